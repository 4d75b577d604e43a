#include "kit/kit_edit.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleHints>

#include "kit/kit_style.h"

namespace vorn {
namespace {

// What antialiasing may touch round a rectangle scaled by a view, in view pixels.
constexpr int VIEW_MARGIN_PX = 2;

// Draws rect of widget now, wherever it is shown: in its own window, or through every view
// of the scene its window is embedded in (each view scales it its own way).
void repaint_now(QWidget* widget, const QRect& rect) {
  QWidget* top = widget->window();
  QGraphicsProxyWidget* proxy = top->graphicsProxyWidget();
  if (!proxy || !proxy->scene()) {
    widget->repaint(rect);
    return;
  }
  // The proxy's own coordinates are those of the widget it embeds.
  const QRectF in_scene =
      proxy->mapRectToScene(QRectF(QRect(widget->mapTo(top, rect.topLeft()), rect.size())));
  for (QGraphicsView* view : proxy->scene()->views()) {
    const QRect shown = view->mapFromScene(in_scene).boundingRect().adjusted(
        -VIEW_MARGIN_PX, -VIEW_MARGIN_PX, VIEW_MARGIN_PX, VIEW_MARGIN_PX);
    view->viewport()->repaint(shown);
  }
}

}  // namespace

KitEdit::KitEdit(const QColor& caret, QWidget* parent) : QLineEdit(parent), caret_(caret) {
  // The text engine QLineEdit makes for itself runs the caret timer.
  for (QObject* child : children())
    if (!child->isWidgetType() && child->inherits("QWidgetLineControl")) line_control_ = child;
  if (line_control_) line_control_->installEventFilter(this);
  connect(this, &QLineEdit::cursorPositionChanged, this, &KitEdit::_restart_blink);
  connect(this, &QLineEdit::textChanged, this, &KitEdit::_restart_blink);
}

bool KitEdit::_is_blink(int timer_id) const {
  // The text engine's only other timer echoes a typed password character, at another period.
  const int half_period = QGuiApplication::styleHints()->cursorFlashTime() / 2;
  const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(line_control_);
  for (const auto& timer : timers)
    if (timer.timerId == timer_id) return timer.interval == half_period;
  return false;
}

bool KitEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == line_control_ && event->type() == QEvent::Timer &&
      _is_blink(static_cast<QTimerEvent*>(event)->timerId())) {
    _toggle_caret();
    return true;
  }
  return QLineEdit::eventFilter(watched, event);
}

void KitEdit::_toggle_caret() {
  if (!hasFocus()) {
    // The focus went without a word to the field: Qt's clearFocus on a widget inside a
    // graphics scene says nothing to it. What it missed stops the blink.
    QFocusEvent lost(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(this, &lost);
    return;
  }
  caret_on_ = !caret_on_;
  if (isVisible()) repaint_now(this, _caret_rect());
}

void KitEdit::_restart_blink() {
  caret_on_ = true;
}

void KitEdit::keyPressEvent(QKeyEvent* event) {
  QLineEdit::keyPressEvent(event);
  // Qt starts its caret timer over after every key it takes.
  if (event->isAccepted()) _restart_blink();
}

void KitEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  _restart_blink();
}

void KitEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  update(_caret_rect());
}

QRect KitEdit::_caret_rect() const {
  const QRect around = cursorRect();
  return QRect(around.center().x() - CARET_PX / 2, around.top() + 2, CARET_PX, around.height() - 4);
}

void KitEdit::paintEvent(QPaintEvent* event) {
  KitStyle::set_caret_hidden(true);
  QLineEdit::paintEvent(event);
  KitStyle::set_caret_hidden(false);
  if (!hasFocus() || !caret_on_ || isReadOnly() || hasSelectedText()) return;
  QPainter painter(this);
  painter.fillRect(_caret_rect(), caret_);
}

}  // namespace vorn
