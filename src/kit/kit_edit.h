#pragma once

// The single-line text field of the kit: a QLineEdit whose caret is drawn in the skin's
// accent colour, 2 px wide on whole pixels of the screen (one crisp line at any scale),
// blinking at the system rate while the field has focus. Qt's own caret is never drawn: the
// field tells Qt's text engine, as an input method does, that its cursor is hidden (a caret
// width of 0 is not enough: where the painter scales, Qt still inverts a hairline).
//
// The blink rides on Qt's own caret timer, and each toggle is drawn within the timer's own
// turn of the event loop: the field takes the timer's event from Qt (whose repaint would
// travel a turn at a time through the interface's window, and through the scene and the view
// of a scaled desktop window) and repaints just the caret's rectangle at once, through the
// views that show the field. There is no second timer and no repaint of the whole field.

#include <QColor>
#include <QLineEdit>
#include <QPointer>

namespace vorn {

class KitEdit : public QLineEdit {
  Q_OBJECT
 public:
  static constexpr int CARET_PX = 2;

  explicit KitEdit(const QColor& caret, QWidget* parent = nullptr);

  QColor caret_color() const { return caret_; }
  // The caret's x in widget coordinates.
  int caret_x() const { return cursorRect().center().x(); }
  // The caret is in the shown half of its blink (focus aside).
  bool caret_on() const { return caret_on_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // Qt's caret timer fired: the caret's other half, drawn now.
  bool _is_blink(int timer_id) const;
  void _toggle_caret();
  // Shown at once, the blink starting over (Qt restarts its timer at the same moments).
  void _restart_blink();
  QRect _caret_rect() const;
  // What a toggle repaints: the caret with the pixel it may move by to sit on whole pixels.
  QRect _caret_area() const;

  QColor caret_;
  bool caret_on_ = true;
  QPointer<QObject> line_control_;  // Qt's text engine of the field, which owns the timer
};

}  // namespace vorn
