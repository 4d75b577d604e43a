/*
 * Answers a screen reader from the live list, with isValid as the gate: name, description, focus
 * and press reach the subclass only after it passes. A part that is gone gives empty text and an
 * invalid state, and ignores its action.
 */
#include "kit/part_accessible.h"

#include <QWindow>

namespace vorn {

QRect global_rect(const QWidget* widget, const QRect& local) {
  return local.isEmpty() ? QRect()
                         : QRect(widget->mapToGlobal(local.topLeft()),
                                 widget->mapToGlobal(local.bottomRight()));
}

bool PartAccessible::isValid() const {
  // The list is tested first, since present() may read it.
  return _list && present();
}

QAccessibleInterface* PartAccessible::parent() const {
  if (_item) return _item;
  return _list ? QAccessible::queryAccessibleInterface(_list.data()) : nullptr;
}

QString PartAccessible::text(QAccessible::Text t) const {
  if (!isValid()) return {};
  if (t == QAccessible::Name) return name();
  if (t == QAccessible::Description) return description();
  return {};
}

QAccessible::State PartAccessible::state() const {
  QAccessible::State state;
  state.invalid = !isValid();
  state.focusable = true;
  state.focused = isValid() && focused();
  return state;
}

QWindow* PartAccessible::window() const {
  return _list ? _list->window()->windowHandle() : nullptr;
}

void* PartAccessible::interface_cast(QAccessible::InterfaceType type) {
  // The cast is needed: the action base lies at another address than this, which a plain void
  // pointer would lose.
  return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                              : nullptr;
}

void PartAccessible::doAction(const QString& name) {
  if (name == pressAction() && isValid()) press();
}

}  // namespace vorn
