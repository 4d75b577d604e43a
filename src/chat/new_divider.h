#pragma once

// The "Новые сообщения" divider of a chat list: the words in the middle of a muted line
// across the row, above the first line that was unread when the list was opened. The
// conversation paints it into the room above a row; the channels put the widget above theirs.
//
// Interface thread only.

#include <QColor>
#include <QWidget>

class QPainter;

namespace vorn {

class NewDivider : public QWidget {
 public:
  static constexpr int HEIGHT = 48;
  static constexpr int FONT_SIZE = 22;
  static constexpr int GAP = 16;  // between the words and the line on each side

  explicit NewDivider(const QColor& muted, QWidget* parent = nullptr);

  // Paints the divider across band with the widget's font made FONT_SIZE.
  static void paint(QPainter& painter, const QRect& band, const QColor& muted, QFont font);

  QSize sizeHint() const override { return {0, HEIGHT}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor _muted;
};

}  // namespace vorn
