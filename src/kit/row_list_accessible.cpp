#include "kit/row_list_accessible.h"

#include <QPointer>

#include "kit/row_list.h"

namespace vorn {

namespace {

// Cached part interfaces beyond this many are dropped when they are off screen.
constexpr int KEPT_PARTS = 200;

// One pressable part of a painted row, read afresh from the list at every question.
class RowPartAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  RowPartAccessible(RowList* list, int item, int part) : _list(list), _item(item), _part(part) {}

  bool isValid() const override {
    return _list && _item < _list->count() && _part < int(_list->parts_of(_item).size());
  }
  QObject* object() const override { return nullptr; }
  QAccessibleInterface* parent() const override {
    return _list ? QAccessible::queryAccessibleInterface(_list.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    if (!isValid()) return {};
    if (t == QAccessible::Name) return _list->parts_of(_item)[size_t(_part)].name;
    if (t == QAccessible::Description) return _list->text_of(_item);
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect local = _list->part_rect(_item, _part);
    return QRect(_list->mapToGlobal(local.topLeft()), local.size());
  }
  QAccessible::Role role() const override { return QAccessible::Button; }
  QAccessible::State state() const override {
    QAccessible::State state;
    state.invalid = !isValid();
    return state;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                : nullptr;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name == pressAction() && isValid()) _list->tap_part(_item, _part);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPointer<RowList> _list;
  int _item;
  int _part;
};

QAccessibleInterface* make_interface(const QString& class_name, QObject* object) {
  if (class_name == QLatin1String("vorn::RowList"))
    if (auto* list = qobject_cast<RowList*>(object)) return new RowListAccessible(list);
  return nullptr;
}

}  // namespace

RowListAccessible::RowListAccessible(RowList* list) : QAccessibleWidget(list, QAccessible::List) {}

RowListAccessible::~RowListAccessible() {
  for (QAccessible::Id id : std::as_const(_made)) QAccessible::deleteAccessibleInterface(id);
}

void RowListAccessible::install() {
  static const bool installed = [] {
    QAccessible::installFactory(make_interface);
    return true;
  }();
  (void)installed;
}

void RowListAccessible::changed(RowList* list) {
  if (!QAccessible::isActive()) return;
  QAccessibleEvent event(list, QAccessible::ObjectReorder);
  QAccessible::updateAccessibility(&event);
}

RowList* RowListAccessible::_list() const {
  return static_cast<RowList*>(widget());
}

QList<QPair<int, int>> RowListAccessible::_parts() const {
  QList<QPair<int, int>> out;
  for (int item : _list()->visible())
    if (_list()->painted(item))
      for (int part = 0; part < int(_list()->parts_of(item).size()); ++part)
        out.append({item, part});
  return out;
}

int RowListAccessible::childCount() const {
  return QAccessibleWidget::childCount() + int(_parts().size());
}

QAccessibleInterface* RowListAccessible::child(int index) const {
  const int widgets = QAccessibleWidget::childCount();
  if (index < widgets) return QAccessibleWidget::child(index);
  const QList<QPair<int, int>> parts = _parts();
  if (index - widgets >= int(parts.size())) return nullptr;
  const QPair<int, int> wanted = parts[index - widgets];
  return _part(wanted.first, wanted.second);
}

int RowListAccessible::indexOfChild(const QAccessibleInterface* child) const {
  const int widgets = QAccessibleWidget::childCount();
  const QList<QPair<int, int>> parts = _parts();
  for (int i = 0; i < int(parts.size()); ++i)
    if (_made.value(parts[i], 0) == QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child)))
      return widgets + i;
  return QAccessibleWidget::indexOfChild(child);
}

QAccessibleInterface* RowListAccessible::_part(int item, int part) const {
  const QPair<int, int> key(item, part);
  if (const QAccessible::Id id = _made.value(key, 0)) return QAccessible::accessibleInterface(id);
  if (_made.size() > KEPT_PARTS) {
    const QList<QPair<int, int>> shown = _parts();
    for (auto it = _made.begin(); it != _made.end();) {
      if (shown.contains(it.key())) {
        ++it;
        continue;
      }
      QAccessible::deleteAccessibleInterface(it.value());
      it = _made.erase(it);
    }
  }
  auto* made = new RowPartAccessible(_list(), item, part);
  _made.insert(key, QAccessible::registerAccessibleInterface(made));
  return made;
}

}  // namespace vorn
