#include "kit/kit_edit.h"

#include <QApplication>
#include <QPainter>

#include "kit/kit_style.h"

namespace vorn {

KitEdit::KitEdit(const QColor& caret, QWidget* parent) : QLineEdit(parent), caret_(caret) {
  connect(&blink_, &QTimer::timeout, this, [this] {
    caret_on_ = !caret_on_;
    update();
  });
  // Typing and moving the caret show it at once, as Qt's own caret does.
  connect(this, &QLineEdit::cursorPositionChanged, this, &KitEdit::_restart_blink);
  connect(this, &QLineEdit::textChanged, this, &KitEdit::_restart_blink);
}

void KitEdit::_restart_blink() {
  if (!hasFocus()) return;
  caret_on_ = true;
  const int half_period = QApplication::cursorFlashTime() / 2;
  if (half_period > 0) blink_.start(half_period);
  update();
}

void KitEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  _restart_blink();
}

void KitEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  blink_.stop();
  caret_on_ = false;
  update();
}

void KitEdit::paintEvent(QPaintEvent* event) {
  KitStyle::set_caret_hidden(true);
  QLineEdit::paintEvent(event);
  KitStyle::set_caret_hidden(false);
  if (!hasFocus() || !caret_on_ || isReadOnly() || hasSelectedText()) return;
  const QRect around = cursorRect();
  QPainter painter(this);
  painter.fillRect(
      QRect(around.center().x() - CARET_PX / 2, around.top() + 2, CARET_PX, around.height() - 4),
      caret_);
}

}  // namespace vorn
