#pragma once

// One row of the whisper conversation: the bubble of a message record (its text, and under
// it the stamp, or for own messages the delivery status with its mark) with room left on the
// side away from the sender, and the "↻" button beside a failed own message. The row paints
// the bubble's rounded panel itself: a widget less to style per row.
//
// Runs on the interface thread.

#include <functional>

class QLayout;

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

  using Retry = std::function<void(const ChatRecord& record)>;
  ChatRow(App& app, ChatLinks& links, ChatRecord record, const Retry& retry,
          QWidget* parent = nullptr);

  // The record this row shows; rows are matched to the store by it.
  const ChatRecord& record() const { return record_; }
  // Where the bubble is painted, in the row.
  QRect bubble_rect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLayout* _bubble(App& app, ChatLinks& links, const Retry& retry);
  QLayout* _status_line(App& app);

  ChatRecord record_;
  StyleBox box_;
  QLayout* bubble_ = nullptr;
};

}  // namespace vorn
