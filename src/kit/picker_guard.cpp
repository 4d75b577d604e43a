#include "kit/picker_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace vorn {

namespace {

// The drop-down or number box the widget is (a number box's field counts as the box, whose
// focus proxy it is), or null.
QWidget* picker_of(QWidget* widget) {
  if (auto* box = qobject_cast<QAbstractSpinBox*>(widget->parentWidget())) return box;
  if (qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget)) return widget;
  return nullptr;
}

QAbstractScrollArea* area_around(QWidget* widget) {
  for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
    if (auto* area = qobject_cast<QAbstractScrollArea*>(up)) return area;
  return nullptr;
}

// The list's viewport gets the event as if it had landed there.
void pass_to(QAbstractScrollArea* area, const QMouseEvent* mouse) {
  QWidget* viewport = area->viewport();
  QMouseEvent passed(mouse->type(), viewport->mapFromGlobal(mouse->globalPosition()),
                     mouse->scenePosition(), mouse->globalPosition(), mouse->button(),
                     mouse->buttons(), mouse->modifiers(), mouse->source(),
                     mouse->pointingDevice());
  passed.setTimestamp(mouse->timestamp());
  QCoreApplication::sendEvent(viewport, &passed);
}

// Marks a picker in a list whose click focus the guard took over.
constexpr char CLICK_FOCUS[] = "vorn_click_focus";

// Qt gives a widget the focus as a press lands, before any filter sees the press: a picker in
// a list takes its focus from the guard instead, once the press proves a tap. The keyboard
// still reaches it by Tab.
void take_click_focus(QWidget* picker) {
  if (picker->property(CLICK_FOCUS).isValid()) return;
  const bool clicks = picker->focusPolicy() & Qt::ClickFocus;
  picker->setProperty(CLICK_FOCUS, clicks);
  if (!clicks) return;
  const auto without_click = [](QWidget* widget) {
    widget->setFocusPolicy(Qt::FocusPolicy(widget->focusPolicy() & ~Qt::ClickFocus));
  };
  without_click(picker);
  for (QWidget* part : picker->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    without_click(part);
}

}  // namespace

void PickerGuard::install(QObject* owner) {
  qApp->installEventFilter(new PickerGuard(owner));
}

bool PickerGuard::eventFilter(QObject* watched, QEvent* event) {
  if (!watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  switch (event->type()) {
    case QEvent::Show:
      if ((qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget)) &&
          area_around(widget))
        take_click_focus(widget);
      return false;
    case QEvent::Wheel:
      return _wheel(widget, static_cast<QWheelEvent*>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:  // a second quick tap
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
      return _mouse(widget, static_cast<QMouseEvent*>(event));
    default:
      return false;
  }
}

bool PickerGuard::_wheel(QWidget* widget, QWheelEvent* wheel) {
  QWidget* picker = picker_of(widget);
  // A number box being typed into may take the wheel; a drop-down only while its list is open,
  // and that list is a widget of its own.
  if (!picker || (qobject_cast<QAbstractSpinBox*>(picker) && picker->hasFocus())) return false;
  if (QAbstractScrollArea* area = area_around(picker)) {
    QWidget* viewport = area->viewport();
    QWheelEvent passed(viewport->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                       wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                       wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source());
    QCoreApplication::sendEvent(viewport, &passed);
  }
  return true;
}

bool PickerGuard::_mouse(QWidget* widget, QMouseEvent* mouse) {
  if (_replaying) return false;
  const QEvent::Type type = mouse->type();
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
    QWidget* picker = picker_of(widget);
    QAbstractScrollArea* area = picker ? area_around(picker) : nullptr;
    if (!area || mouse->button() != Qt::LeftButton) return false;
    _held = widget;
    _held_area = area;
    _press.reset(static_cast<QMouseEvent*>(mouse->clone()));
    _dragged = false;
    pass_to(area, mouse);
    return true;
  }
  // The rest of a held press: what propagates to the picker's parents is not looked at.
  if (!_held || widget != _held || !_held_area) return false;
  pass_to(_held_area, mouse);
  if (type == QEvent::MouseMove) {
    const QPointF moved = mouse->globalPosition() - _press->globalPosition();
    _dragged = _dragged || moved.manhattanLength() >= QApplication::startDragDistance();
    return true;
  }
  if (mouse->button() != Qt::LeftButton) return true;
  _held = nullptr;
  if (_dragged) return true;
  // A tap: the picker gets its press now and then the release, as if nothing stood between.
  if (QWidget* picker = picker_of(widget); picker && picker->property(CLICK_FOCUS).toBool())
    picker->setFocus(Qt::MouseFocusReason);
  _replaying = true;
  QCoreApplication::sendEvent(widget, _press.get());
  _replaying = false;
  return false;
}

}  // namespace vorn
