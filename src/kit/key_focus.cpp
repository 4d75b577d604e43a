/*
 * Tracks from one application-wide event filter which widget has the focus and whether a key or a
 * pointer acted last. Both facts live in the single instance; when either changes, the widget
 * concerned is asked to repaint, and its paint event comes back through the same filter, where the
 * ring is decided. Beside that stand helpers that walk Qt's focus chain to find a screen's first
 * and last control, used to wrap Tab and to place the focus after a screen change.
 */
#include "kit/key_focus.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace vorn {
namespace {

constexpr const char* OWN_RING = "vorn_own_ring";

bool is_text_field(const QWidget* widget) {
  return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
         qobject_cast<const QPlainTextEdit*>(widget);
}

// Keys that move through the controls or between screens; in a text field the arrows and
// Home/End only move the caret.
bool moves_focus(const QKeyEvent* key, const QWidget* focused) {
  switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Back:
      return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
      return !is_text_field(focused);
    default:
      // Any other key counts only with Ctrl held. Ctrl+Left in a text field does not get here: the
      // arrow case above has already answered false.
      return key->modifiers() & Qt::ControlModifier;
  }
}

bool is_pointer_press(QEvent::Type type) {
  return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
         type == QEvent::TouchBegin || type == QEvent::TabletPress;
}

// Visibility is judged relative to the screen, so controls are found even while the screen itself
// is hidden. A widget with a focus proxy is passed over, because the focus would land on the
// proxy, which is judged on its own.
bool takes_tab(const QWidget* widget, const QWidget* screen) {
  return widget != screen && screen->isAncestorOf(widget) && widget->isEnabled() &&
         widget->isVisibleTo(screen) && (widget->focusPolicy() & Qt::TabFocus) &&
         !widget->focusProxy();
}

// Where the ring of a focused widget is drawn: a scroll area draws in its viewport.
QWidget* ring_surface(QWidget* focused) {
  if (auto* area = qobject_cast<QAbstractScrollArea*>(focused)) return area->viewport();
  return focused;
}

// Only schedules a paint; whether a ring appears is decided when that paint event reaches
// _paint_over().
void repaint_ring(QWidget* focused) {
  if (focused) ring_surface(focused)->update();
}

}  // namespace

KeyFocus::KeyFocus() {
  qApp->installEventFilter(this);
}

// The QApplication must exist before the first call, since the constructor installs the filter on
// it. keyboard() and color() come through here too, so even a mere query can be that first call.
KeyFocus& KeyFocus::instance() {
  static KeyFocus* focus = [] {
    auto* made = new KeyFocus();
    made->setParent(qApp);  // goes with the application
    return made;
  }();
  return *focus;
}

bool KeyFocus::keyboard() {
  return instance()._keyboard;
}

void KeyFocus::set_color(const QColor& accent, const QColor& ground) {
  KeyFocus& focus = instance();
  focus._color = accent;
  focus._ground = ground;
  repaint_ring(focus._focused);
}

QColor KeyFocus::color() {
  return instance()._color;
}

void KeyFocus::paint_ring(QPainter& painter, const QRectF& rect, qreal radius) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(color(), RING_WIDTH));
  // The pen is centred on its path, so half its width is taken off to keep the ring inside rect.
  // For 100 x 40 the path is 96 x 36 and covers the outer 4 pixels; the inner line, 3 further in,
  // covers pixels 4 to 6, and its radius drops from 16 to 13 to stay parallel.
  const qreal inset = RING_WIDTH / 2;
  const QRectF ring = rect.adjusted(inset, inset, -inset, -inset);
  const qreal r = std::min({radius, ring.width() / 2, ring.height() / 2});
  painter.drawRoundedRect(ring, r, r);
  if (const QColor ground = instance()._ground; ground.isValid()) {
    const qreal in = (RING_WIDTH + INNER_WIDTH) / 2;
    const QRectF inner = ring.adjusted(in, in, -in, -in);
    const qreal ri = std::max<qreal>(0, r - in);
    painter.setPen(QPen(ground, INNER_WIDTH));
    painter.drawRoundedRect(inner, ri, ri);
  }
  painter.restore();
}

void KeyFocus::set_own_ring(QWidget* widget) {
  widget->setProperty(OWN_RING, true);
}

QWidget* KeyFocus::first_control(QWidget* screen) {
  if (!screen) return nullptr;
  // The focus chain runs through the whole window in Tab order; the screen's part of it is
  // what Tab visits there.
  for (QWidget* next = screen->nextInFocusChain(); next && next != screen;
       next = next->nextInFocusChain()) {
    if (takes_tab(next, screen)) return next;
  }
  return nullptr;
}

// The chain is a circle, so the end is known only after a full round back to the screen; the
// latest match wins.
QWidget* KeyFocus::last_control(QWidget* screen) {
  if (!screen) return nullptr;
  QWidget* last = nullptr;
  for (QWidget* next = screen->nextInFocusChain(); next && next != screen;
       next = next->nextInFocusChain()) {
    if (takes_tab(next, screen)) last = next;
  }
  return last;
}

// Does not check that the focus is at an end: the caller decides when to wrap. With a single
// control both ends are the same widget and the result is still true.
bool KeyFocus::wrap(QWidget* screen, bool next) {
  QWidget* end = next ? first_control(screen) : last_control(screen);
  if (!end) return false;
  end->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

void KeyFocus::focus_screen(QWidget* screen) {
  if (!screen || !screen->isVisible()) return;
  // The window remembers its focus widget even while inactive, so a choice made there earlier is
  // respected too.
  QWidget* focused = screen->window()->focusWidget();
  if (focused && screen->isAncestorOf(focused) && focused->isVisible()) return;
  if (QWidget* first = first_control(screen))
    first->setFocus(Qt::OtherFocusReason);
  else
    screen->setFocus(Qt::OtherFocusReason);  // nothing hidden keeps the keys
}

void KeyFocus::_set_keyboard(bool keyboard) {
  if (_keyboard == keyboard) return;
  // Set before the repaint and the signal, so that listeners asking keyboard() get the new mode.
  _keyboard = keyboard;
  repaint_ring(_focused);
  emit keyboard_changed(keyboard);
}

void KeyFocus::_follow(QWidget* focused) {
  if (_focused == focused) return;
  // Both widgets need a repaint, the old one to lose its ring and the new one to gain it. _focused
  // is a guarded pointer, so a widget deleted meanwhile reads as null.
  repaint_ring(_focused);
  _focused = focused;
  repaint_ring(_focused);
}

bool KeyFocus::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // Tested before the widget check, so a press delivered to a window object counts as well. It is
  // not consumed.
  if (is_pointer_press(type)) {
    _set_keyboard(false);
    return false;
  }
  if (!watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  switch (type) {
    case QEvent::KeyPress:
      if (moves_focus(static_cast<QKeyEvent*>(event), widget)) _set_keyboard(true);
      return _press_focused(widget, event);
    case QEvent::FocusIn:
      // Only a key sets the mode: Qt also moves the focus "by Tab" when the focused widget is
      // hidden (a screen change after a tap).
      _follow(widget);
      return false;
    case QEvent::FocusOut:
      // Losing the focus clears the record only for the widget being followed; a FocusOut from
      // another one must not wipe out its successor.
      if (widget == _focused) _follow(nullptr);
      return false;
    case QEvent::Paint:
      return _paint_over(widget, event);
    default:
      return false;
  }
}

bool KeyFocus::_paint_over(QWidget* widget, QEvent* event) {
  if (!_focused || !_keyboard || _painting || _focused->property(OWN_RING).toBool() ||
      widget != ring_surface(_focused))
    return false;
  // The widget paints itself first; the ring goes over its edge.
  _painting = true;
  static_cast<QObject*>(widget)->event(event);  // public on QObject
  _painting = false;
  QPainter painter(widget);
  paint_ring(painter, QRectF(widget->rect()));
  return true;
}

bool KeyFocus::_press_focused(QWidget* widget, QEvent* event) {
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
  // Enter on the number pad carries KeypadModifier and still presses; with Shift, Ctrl or Alt the
  // key goes on to the widget.
  if (key->modifiers() & ~Qt::KeypadModifier) return false;
  auto* button = qobject_cast<QAbstractButton*>(widget);
  // An unhandled key travels up to the parents and passes this filter again for each, so only the
  // button that really has the focus may answer.
  if (!button || !button->hasFocus() || !button->isEnabled()) return false;
  button->click();
  return true;
}

}  // namespace vorn
