#include "kit/kit_edit.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleHints>
#include <QTransform>
#include <algorithm>
#include <cmath>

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

// rect moved and sized to whole pixels of the device a painter draws on, at least one wide: a
// scaled caret stays one crisp line instead of two faint ones.
QRectF on_whole_pixels(const QRectF& rect, const QTransform& to_device) {
  if (to_device.type() > QTransform::TxScale) return rect;
  const QRectF shown = to_device.mapRect(rect);
  const qreal width = std::max<qreal>(1, std::round(shown.width()));
  const qreal left = std::round(shown.center().x() - width / 2);
  const qreal top = std::round(shown.top());
  const qreal bottom = std::max(top + 1, std::round(shown.bottom()));
  return to_device.inverted().mapRect(QRectF(left, top, width, bottom - top));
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
  if (isVisible()) repaint_now(this, _caret_area());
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
  // Qt's own caret stays hidden: nothing typed, only the input method's word that the
  // cursor is not drawn (an edit that echoes a password only while edited would clear).
  if (!isReadOnly() && echoMode() != QLineEdit::PasswordEchoOnEdit) {
    QInputMethodEvent hide_cursor(QString(), {{QInputMethodEvent::Cursor, 0, 0, QVariant()}});
    QLineEdit::inputMethodEvent(&hide_cursor);
  }
}

void KitEdit::inputMethodEvent(QInputMethodEvent* event) {
  // The input method's own events say whether the cursor shows: here it never does.
  QList<QInputMethodEvent::Attribute> attributes = event->attributes();
  bool cursor_said = false;
  for (QInputMethodEvent::Attribute& attribute : attributes) {
    if (attribute.type != QInputMethodEvent::Cursor) continue;
    attribute.length = 0;
    cursor_said = true;
  }
  if (!cursor_said)
    attributes.push_back(
        {QInputMethodEvent::Cursor, int(event->preeditString().size()), 0, QVariant()});
  QInputMethodEvent hidden(event->preeditString(), attributes);
  hidden.setCommitString(event->commitString(), event->replacementStart(),
                         event->replacementLength());
  QLineEdit::inputMethodEvent(&hidden);
  event->setAccepted(hidden.isAccepted());
}

void KitEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  update(_caret_area());
}

QRect KitEdit::_caret_rect() const {
  const QRect around = cursorRect();
  return QRect(around.center().x() - CARET_PX / 2, around.top() + 2, CARET_PX, around.height() - 4);
}

QRect KitEdit::_caret_area() const {
  return _caret_rect().adjusted(-1, -1, 1, 1);
}

void KitEdit::paintEvent(QPaintEvent* event) {
  KitStyle::set_caret_hidden(true);
  QLineEdit::paintEvent(event);
  KitStyle::set_caret_hidden(false);
  if (!hasFocus() || !caret_on_ || isReadOnly() || hasSelectedText()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, false);  // it fills whole pixels
  painter.fillRect(on_whole_pixels(QRectF(_caret_rect()), painter.deviceTransform()), caret_);
}

}  // namespace vorn
