#pragma once

// One row of the whisper conversation: the bubble of a message record (its text, and under
// it the stamp, or for own messages the delivery status with its mark) with room left on the
// side away from the sender, and the "↻" button beside a failed own message. The row paints
// the bubble's rounded panel itself: a widget less to style per row.
//
// Runs on the interface thread.

#include <functional>

class QLayout;
class QPainter;

#include "chat/chat_store.h"
#include "kit/boxes.h"
#include "kit/skins.h"

namespace vorn {

class App;
class ChatLinks;

class ChatRow : public HBox {
  Q_OBJECT
 public:
  static constexpr int SIDE_SPACE = 90;
  static constexpr int RADIUS = 22;
  static constexpr int MARGIN = 16;
  static constexpr int STATUS_SPACING = 6;
  static constexpr int STATUS_FONT_SIZE = 22;
  static constexpr int DIVIDER_HEIGHT = 64;
  static constexpr int MATCH_RING = 3;
  static constexpr int CURRENT_RING = 6;

  // How a search shows the row: a ring around a matching bubble, a bolder one around the
  // current match.
  enum class Mark { None, Match, Current };

  using Retry = std::function<void(const ChatRecord& record)>;
  ChatRow(App& app, ChatLinks& links, ChatRecord record, const Retry& retry,
          QWidget* parent = nullptr);

  // The record this row shows; rows are matched to the store by it.
  const ChatRecord& record() const { return record_; }
  // Where the bubble is painted, in the row.
  QRect bubble_rect() const;
  // The "Новые сообщения" divider, painted in room above the bubble.
  void set_divider(bool shown);
  bool has_divider() const { return divider_; }
  void set_mark(Mark mark);
  Mark mark() const { return mark_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLayout* _bubble(App& app, ChatLinks& links, const Retry& retry);
  QLayout* _status_line(App& app);
  void _paint_divider(QPainter& painter);

  ChatRecord record_;
  StyleBox box_;
  QColor muted_;
  QColor accent_;
  bool divider_ = false;
  Mark mark_ = Mark::None;
  QLayout* bubble_ = nullptr;
};

}  // namespace vorn
