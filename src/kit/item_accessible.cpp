/*
 * Answers a screen reader's questions about one row of a list that paints its rows itself,
 * building the replies from the subclass's hooks at query time. Validity is checked before the
 * hooks that need a valid row are called. Part interfaces are made on first request, registered
 * with Qt, remembered by key and deleted with the row.
 */
#include "kit/item_accessible.h"

#include <QWindow>

namespace vorn {

void ItemAccessible::tell(QAccessibleInterface* object, QAccessible::Event event) {
  if (!object) return;
  QAccessibleEvent told(object, event);
  QAccessible::updateAccessibility(&told);
}

void ItemAccessible::tell_focus(QAccessibleInterface* row, int part) {
  if (!row) return;
  // A part that has gone meanwhile gives null, and the focus is then reported on the row itself.
  QAccessibleInterface* focus = part >= 0 ? row->child(part) : nullptr;
  tell(focus ? focus : row, QAccessible::Focus);
}

ItemAccessible::~ItemAccessible() {
  for (QAccessible::Id id : std::as_const(_parts)) QAccessible::deleteAccessibleInterface(id);
}

bool ItemAccessible::renamed() {
  const QString now = text(QAccessible::Name);
  if (now == _said) return false;
  _said = now;
  return true;
}

QWindow* ItemAccessible::window() const {
  return _list ? _list->window()->windowHandle() : nullptr;
}

QAccessibleInterface* ItemAccessible::parent() const {
  return _list ? QAccessible::queryAccessibleInterface(_list.data()) : nullptr;
}

QAccessibleInterface* ItemAccessible::child(int index) const {
  if (!isValid()) return nullptr;
  const QStringList keys = part_keys();
  if (index < 0 || index >= keys.size()) return nullptr;
  const QString& key = keys[index];
  // Looking up by key rather than by index lets a part keep its object when it moves, say from
  // place 0 to place 1.
  if (const QAccessible::Id id = _parts.value(key, 0)) return QAccessible::accessibleInterface(id);
  QAccessibleInterface* made = make_part(key);
  _parts.insert(key, QAccessible::registerAccessibleInterface(made));
  return made;
}

// Makes no objects: a part that child() has not yet been asked for cannot be the one passed in.
int ItemAccessible::indexOfChild(const QAccessibleInterface* child) const {
  const QStringList keys = part_keys();
  for (int i = 0; i < keys.size(); ++i)
    if (const QAccessible::Id id = _parts.value(keys[i], 0);
        id && QAccessible::accessibleInterface(id) == child)
      return i;
  return -1;
}

QAccessibleInterface* ItemAccessible::childAt(int x, int y) const {
  for (int i = 0; i < childCount(); ++i)
    if (QAccessibleInterface* part = child(i); part && part->rect().contains(x, y)) return part;
  return nullptr;
}

QString ItemAccessible::text(QAccessible::Text t) const {
  return t == QAccessible::Name && isValid() ? name() : QString();
}

QAccessible::State ItemAccessible::state() const {
  QAccessible::State state;
  state.invalid = !isValid();
  if (state.invalid) return state;
  state.focusable = true;
  state.selectable = true;
  // With -2 the row is neither focused nor selected, with -1 it is both, and with 0 it is selected
  // only, because the focus is then on its first part.
  const int at = focus();
  state.focused = at == -1;
  state.selected = at >= -1;
  state.offscreen = !in_view();
  return state;
}

void* ItemAccessible::interface_cast(QAccessible::InterfaceType type) {
  // The cast matters: the action interface is a second base class at its own address, and the void
  // pointer loses the type that would adjust it later.
  return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                              : nullptr;
}

QStringList ItemAccessible::actionNames() const {
  if (!isValid()) return {};
  // A reader may move the keyboard's focus to the row (AT-SPI's GrabFocus).
  return part_keys().isEmpty() ? QStringList{setFocusAction()}
                               : QStringList{pressAction(), setFocusAction()};
}

void ItemAccessible::doAction(const QString& name) {
  if (!isValid()) return;
  if (name == setFocusAction())
    take_focus();
  else if (name == pressAction() && !part_keys().isEmpty())
    press_part(0);
}

}  // namespace vorn
