/*
 * Gives a screen reader an object tree for a list whose rows are mostly drawn, not widgets. Child
 * numbers run over the widget children first and then over the painted items on screen. Row
 * objects are made on demand by row(), registered with Qt and remembered in _rows by row key, and
 * each looks up its item number again through RowList::find() when asked. Changes in the list come
 * in through changed(), refilled() and focused(), which do nothing unless accessibility is active,
 * and which compare the list with _rows to decide what to announce.
 */
#include "kit/row_list_accessible.h"

#include <QPointer>
#include <QWindow>
#include <algorithm>

#include "kit/item_accessible.h"
#include "kit/part_accessible.h"
#include "kit/row_list.h"

namespace vorn {

namespace {

// Row objects kept at most; past that the ones off screen are dropped.
constexpr int KEPT_ROWS = 400;

// The rectangle is left out, so a part that only moves within its row keeps its identity. A part
// with object name "buy" and name "Buy" gets "buy|Buy".
QString part_key(const RowPart& part) {
  return part.object_name + QLatin1Char('|') + part.name;
}

class RowAccessible;

// One pressable part of a painted row, known by its row's key and its own object name and
// name, read afresh from the list at every question.
class RowPartAccessible : public PartAccessible {
 public:
  RowPartAccessible(RowList* list, RowAccessible* row, QString key);

 protected:
  // The other answers index parts_of() with _part() unchecked, so they hold only while this is
  // true.
  bool present() const override { return _part() >= 0; }
  QString name() const override { return rows()->parts_of(_index())[size_t(_part())].name; }
  QString description() const override { return rows()->spoken_of(_index()); }
  QRect on_screen() const override {
    return global_rect(rows(), rows()->part_rect(_index(), _part()));
  }
  void press() override { rows()->tap_part(_index(), _part()); }
  bool focused() const override {
    return rows()->hasFocus() && rows()->focus_row() == _index() && rows()->focus_part() == _part();
  }

 private:
  RowList* rows() const { return static_cast<RowList*>(list()); }
  // Defined after RowAccessible, whose members it needs and which is only declared at this point.
  int _index() const;
  int _part() const;

  const RowAccessible* _row;  // owns this part
  QString _key;
};

// A painted row, known by its key.
class RowAccessible : public ItemAccessible {
 public:
  RowAccessible(RowList* list, QString key) : ItemAccessible(list), _key(std::move(key)) {}

  // Looked up at each call, so the object follows its row through a reset. A list that is gone and
  // a key no longer in the list both give -1, which makes present() false for the row and, through
  // _index(), for its parts.
  int index() const { return list() ? rows()->find(_key) : -1; }
  using ItemAccessible::part_number;

 protected:
  bool present() const override { return index() >= 0; }
  QString name() const override { return rows()->spoken_of(index()); }
  QRect on_screen() const override { return global_rect(rows(), rows()->row_rect(index())); }
  bool in_view() const override {
    const std::vector<int> seen = rows()->visible();
    return std::find(seen.begin(), seen.end(), index()) != seen.end();
  }
  QStringList part_keys() const override {
    QStringList keys;
    for (const RowPart& part : rows()->parts_of(index())) keys << part_key(part);
    return keys;
  }
  // The part keeps a pointer to this row and finds its item through it, so it must not outlive the
  // row. The cast is needed because this method is const while the part takes a plain pointer.
  QAccessibleInterface* make_part(const QString& key) const override {
    return new RowPartAccessible(rows(), const_cast<RowAccessible*>(this), key);
  }
  // -2 means the focus is not in this row at all. It has to differ from -1, which focus_part()
  // gives when the row as a whole has the focus.
  int focus() const override {
    if (!rows()->hasFocus() || rows()->focus_row() != index()) return -2;
    return rows()->focus_part();
  }
  void press_part(int part) override { rows()->tap_part(index(), part); }
  // Taking the widget focus can make focusInEvent() pick a row in view, so the move to this row
  // comes last and decides where the focus ends up.
  void take_focus() override {
    rows()->activateWindow();
    rows()->setFocus(Qt::OtherFocusReason);
    rows()->set_focus_row(index());
  }

 private:
  RowList* rows() const { return static_cast<RowList*>(list()); }

  QString _key;
};

RowPartAccessible::RowPartAccessible(RowList* list, RowAccessible* row, QString key)
    : PartAccessible(list, row), _row(row), _key(std::move(key)) {}

int RowPartAccessible::_index() const {
  return _row->index();
}

// The row is checked first, because part_number() is of use only while there is an item whose
// parts can be listed.
int RowPartAccessible::_part() const {
  return _index() < 0 ? -1 : _row->part_number(_key);
}

// Qt hands each installed factory a class name with its namespace. A null answer leaves the object
// to the other factories.
QAccessibleInterface* make_interface(const QString& class_name, QObject* object) {
  if (class_name == QLatin1String("vorn::RowList"))
    if (auto* list = qobject_cast<RowList*>(object)) return new RowListAccessible(list);
  return nullptr;
}

// Leaving early while accessibility is inactive spares ordinary use the cost of making these
// objects. The cast relies on install() having run before Qt first makes, and then caches, an
// interface for the list.
RowListAccessible* interface_of(RowList* list) {
  if (!QAccessible::isActive()) return nullptr;
  return static_cast<RowListAccessible*>(QAccessible::queryAccessibleInterface(list));
}

}  // namespace

RowListAccessible::RowListAccessible(RowList* list) : WidgetAccessible(list, QAccessible::List) {}

// Registered row objects belong to Qt's table, not to the hash, so they have to be deleted by id
// here.
RowListAccessible::~RowListAccessible() {
  for (QAccessible::Id id : std::as_const(_rows)) QAccessible::deleteAccessibleInterface(id);
}

void RowListAccessible::install() {
  // The static's initializer runs on the first call only, so later calls add nothing.
  static const bool installed = [] {
    QAccessible::installFactory(make_interface);
    return true;
  }();
  (void)installed;
}

void RowListAccessible::changed(RowList* list) {
  if (RowListAccessible* iface = interface_of(list)) iface->_update();
}

void RowListAccessible::refilled(RowList* list, int index) {
  RowListAccessible* iface = interface_of(list);
  if (!iface) return;
  // 0 stands for a row without an object. None is made here: a row that was never asked for has no
  // earlier name to differ from.
  const QAccessible::Id id = iface->_rows.value(list->key_of(index), 0);
  if (auto* row = static_cast<RowAccessible*>(id ? QAccessible::accessibleInterface(id) : nullptr))
    if (row->renamed()) ItemAccessible::tell(row, QAccessible::NameChanged);
}

void RowListAccessible::focused(RowList* list, int index) {
  RowListAccessible* iface = interface_of(list);
  if (iface) ItemAccessible::tell_focus(iface->row(index), list->focus_part());
}

// Rows that went are dropped first, so the name check meets only rows still in the list. New rows
// come after it, since row() records their first name and they need no name change as well. The
// first loop walks the copy that keys() returns, because _drop() takes entries out of _rows.
void RowListAccessible::_update() {
  // Rows that went: their objects become invalid and go.
  for (const QString& key : _rows.keys())
    if (_list()->find(key) < 0) _drop(key);
  for (const QAccessible::Id id : std::as_const(_rows))
    if (auto* row = static_cast<RowAccessible*>(QAccessible::accessibleInterface(id));
        row && row->renamed())
      ItemAccessible::tell(row, QAccessible::NameChanged);
  // Rows that came into view.
  for (int index : _shown())
    if (!_rows.contains(_list()->key_of(index)))
      ItemAccessible::tell(row(index), QAccessible::ObjectCreated);
  // Sent once after the single events, when _rows already matches the list, so a reader that asks
  // for the children again gets the new order.
  QAccessibleEvent reorder(_list(), QAccessible::ObjectReorder);
  QAccessible::updateAccessibility(&reorder);
}

// The key leaves _rows before the event, so a lookup during it can't find the dying row, while the
// object itself is deleted only after the event that names it.
void RowListAccessible::_drop(const QString& key) {
  const QAccessible::Id id = _rows.take(key);
  QAccessibleInterface* row = id ? QAccessible::accessibleInterface(id) : nullptr;
  if (!row) return;
  ItemAccessible::tell(row, QAccessible::ObjectDestroyed);
  QAccessible::deleteAccessibleInterface(id);
}

RowList* RowListAccessible::_list() const {
  return static_cast<RowList*>(widget());
}

// Widget rows are filtered out because WidgetAccessible already counts them as children; leaving
// them in would list them twice.
std::vector<int> RowListAccessible::_shown() const {
  std::vector<int> out;
  // A list not shown (another page) has no rows on screen.
  if (!_list()->isVisible()) return out;
  for (int item : _list()->visible())
    if (_list()->painted(item)) out.push_back(item);
  return out;
}

QAccessibleInterface* RowListAccessible::row(int index) const {
  if (!_list()->painted(index)) return nullptr;
  const QString key = _list()->key_of(index);
  if (const QAccessible::Id id = _rows.value(key, 0)) return QAccessible::accessibleInterface(id);
  // Makes room before adding. With 400 kept and 12 of them on screen, 388 go and the new one is
  // the thirteenth. Rows on screen are spared even if that leaves more than the limit.
  if (_rows.size() >= KEPT_ROWS) {
    const std::vector<int> shown = _shown();
    QStringList seen;
    for (int item : shown) seen << _list()->key_of(item);
    for (const QString& kept : _rows.keys())
      if (!seen.contains(kept)) const_cast<RowListAccessible*>(this)->_drop(kept);
  }
  auto* made = new RowAccessible(_list(), key);
  made->renamed();  // what it says now, against which later changes are told
  _rows.insert(key, QAccessible::registerAccessibleInterface(made));
  return made;
}

int RowListAccessible::childCount() const {
  return WidgetAccessible::childCount() + int(_shown().size());
}

// With 2 widget children and items 5, 6 and 8 shown, child 3 is shown[1], item 6, and child 5 is
// null.
QAccessibleInterface* RowListAccessible::child(int index) const {
  const int widgets = WidgetAccessible::childCount();
  if (index < widgets) return WidgetAccessible::child(index);
  const std::vector<int> shown = _shown();
  if (index - widgets >= int(shown.size())) return nullptr;
  return row(shown[size_t(index - widgets)]);
}

// The reverse of child(), using the same order: with 2 widget children and items 5, 6 and 8 shown,
// the object of item 8 gives 4. It compares ids from _rows instead of calling row(), so asking
// makes no new objects.
int RowListAccessible::indexOfChild(const QAccessibleInterface* child) const {
  const int widgets = WidgetAccessible::childCount();
  const std::vector<int> shown = _shown();
  const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child));
  for (int i = 0; i < int(shown.size()); ++i)
    if (_rows.value(_list()->key_of(shown[size_t(i)]), 0) == id) return widgets + i;
  return WidgetAccessible::indexOfChild(child);
}

// The point comes in screen coordinates and is mapped into the list's, in which row_rect()
// answers. Painted rows have no widget to be hit, so they are tried before the widget search.
QAccessibleInterface* RowListAccessible::childAt(int x, int y) const {
  const QPoint local = _list()->mapFromGlobal(QPoint(x, y));
  for (int index : _shown())
    if (_list()->row_rect(index).contains(local)) return row(index);
  return WidgetAccessible::childAt(x, y);
}

// Part numbers serve as child numbers of the row object. If the row has no child for that part,
// the row itself is the answer.
QAccessibleInterface* RowListAccessible::focusChild() const {
  const int index = _list()->hasFocus() ? _list()->focus_row() : -1;
  QAccessibleInterface* focused = index >= 0 ? row(index) : nullptr;
  if (!focused) return WidgetAccessible::focusChild();
  const int part = _list()->focus_part();
  return part >= 0 && focused->child(part) ? focused->child(part) : focused;
}

}  // namespace vorn
