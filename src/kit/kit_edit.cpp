#include "kit/kit_edit.h"

#include <QApplication>
#include <QPainter>

#include "kit/kit_style.h"

namespace vorn {

KitEdit::KitEdit(const QColor& caret, QWidget* parent) : QLineEdit(parent), caret_(caret) {
  // Typing and moving the caret show it at once and start the blink over, as Qt's own caret
  // timer does at the same moments.
  connect(this, &QLineEdit::cursorPositionChanged, this, &KitEdit::_restart_blink);
  connect(this, &QLineEdit::textChanged, this, &KitEdit::_restart_blink);
}

void KitEdit::_restart_blink() {
  blink_clock_.start();
}

bool KitEdit::caret_on() const {
  const int half_period = QApplication::cursorFlashTime() / 2;
  if (half_period <= 0 || !blink_clock_.isValid()) return true;
  // Qt's timer repaints the caret every half period from its last start, shown first: the
  // half periods passed (rounded, as the timer fires a little late) say which half this is.
  const qint64 halves = (blink_clock_.elapsed() + half_period / 2) / half_period;
  return halves % 2 == 0;
}

void KitEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  _restart_blink();
}

void KitEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  update();
}

void KitEdit::paintEvent(QPaintEvent* event) {
  KitStyle::set_caret_hidden(true);
  QLineEdit::paintEvent(event);
  KitStyle::set_caret_hidden(false);
  if (!hasFocus() || !caret_on() || isReadOnly() || hasSelectedText()) return;
  const QRect around = cursorRect();
  QPainter painter(this);
  painter.fillRect(
      QRect(around.center().x() - CARET_PX / 2, around.top() + 2, CARET_PX, around.height() - 4),
      caret_);
}

}  // namespace vorn
