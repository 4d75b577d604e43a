#pragma once

// The single-line text field of the kit: a QLineEdit whose caret is drawn in the skin's
// accent colour (Qt paints the caret in the text colour), 2 px wide, blinking at the system
// rate while the field has focus. The blink rides on Qt's own caret timer, which repaints
// only the caret's rectangle: there is no second timer and no repaint of the whole field.

#include <QColor>
#include <QElapsedTimer>
#include <QLineEdit>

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
  bool caret_on() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void _restart_blink();

  QColor caret_;
  QElapsedTimer blink_clock_;  // since Qt's caret timer last started over
};

}  // namespace vorn
