#include "kit/wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QWheelEvent>

namespace vorn {

void WheelGuard::install(QObject* owner) {
  qApp->installEventFilter(new WheelGuard(owner));
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Wheel) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget) return false;
  // A number box's field counts as the box, whose focus proxy it is.
  if (auto* box = qobject_cast<QAbstractSpinBox*>(widget->parentWidget())) widget = box;
  const bool picker = qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget);
  // A number box being typed into may take the wheel; a drop-down only while its list is open,
  // and that list is a widget of its own.
  if (!picker || (qobject_cast<QAbstractSpinBox*>(widget) && widget->hasFocus())) return false;
  // The list around scrolls instead.
  for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
    auto* area = qobject_cast<QAbstractScrollArea*>(up);
    if (!area) continue;
    const auto* wheel = static_cast<QWheelEvent*>(event);
    QWidget* viewport = area->viewport();
    const QPointF at = viewport->mapFromGlobal(wheel->globalPosition());
    QWheelEvent passed(at, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
                       wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
                       wheel->source());
    QCoreApplication::sendEvent(viewport, &passed);
    break;
  }
  return true;
}

}  // namespace vorn
