#include "kit/row_list_accessible.h"

#include "kit/part_accessible.h"
#include "kit/row_list.h"

namespace vorn {

namespace {

// Cached part interfaces beyond this many are dropped when they are off screen.
constexpr int KEPT_PARTS = 200;

// One pressable part of a painted row, read afresh from the list at every question.
class RowPartAccessible : public PartAccessible {
 public:
  RowPartAccessible(RowList* list, int item, int part)
      : PartAccessible(list), _item(item), _part(part) {}

 protected:
  bool present() const override {
    return _item < rows()->count() && _part < int(rows()->parts_of(_item).size());
  }
  QString name() const override { return rows()->parts_of(_item)[size_t(_part)].name; }
  QString description() const override { return rows()->text_of(_item); }
  QRect on_screen() const override {
    const QRect local = rows()->part_rect(_item, _part);
    return QRect(rows()->mapToGlobal(local.topLeft()), local.size());
  }
  void press() override { rows()->tap_part(_item, _part); }

 private:
  RowList* rows() const { return static_cast<RowList*>(list()); }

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
