#pragma once

// One row of a painted list as a screen reader sees it: a list item named with what the row
// says, its pressable parts as children (each made once per part and kept while the row is),
// its place on screen, whether the keyboard's focus is on it, and two actions: press (its first
// part) and set focus (the keyboard's row focus moves to it). The list owns no widget for the
// row; its parent is the list's interface. A subclass says which row it is, read afresh from
// its list at every question, so a row that moves keeps its object and one that goes makes it
// invalid.
//
// Interface thread only.

#include <QAccessibleInterface>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace vorn {

class ItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  explicit ItemAccessible(QWidget* list) : _list(list) {}
  ~ItemAccessible() override;

  // The name changed since it was last asked (the owner asks once when it makes the row):
  // true once, with the new name kept.
  bool renamed();

  bool isValid() const override { return _list && present(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* parent() const override;
  int childCount() const override { return isValid() ? int(part_keys().size()) : 0; }
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override { return isValid() ? on_screen() : QRect(); }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;
  QStringList actionNames() const override;
  void doAction(const QString& name) override;
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  // Tells an active reader of an event of the object (nothing for null).
  static void tell(QAccessibleInterface* object, QAccessible::Event event);
  // Tells it the keyboard's focus is on the row, or on its part (-1: the row itself).
  static void tell_focus(QAccessibleInterface* row, int part);

  // The part of that key now, -1 when the row has no such part.
  int part_number(const QString& key) const { return int(part_keys().indexOf(key)); }

 protected:
  // The list, null once it is gone.
  QWidget* list() const { return _list.data(); }
  // Asked only while the list lives: whether the row is still in it.
  virtual bool present() const = 0;
  // Asked only while the row is valid.
  virtual QString name() const = 0;
  virtual QRect on_screen() const = 0;
  virtual bool in_view() const = 0;
  // The keys of the row's parts now, in order (what each part is known by).
  virtual QStringList part_keys() const = 0;
  // A new object for the part of that key (its parent is this row).
  virtual QAccessibleInterface* make_part(const QString& key) const = 0;
  // -2: the keyboard's row focus is not on this row; -1: on the row; else on that part.
  virtual int focus() const = 0;
  virtual void press_part(int part) = 0;
  virtual void take_focus() = 0;

 private:
  QPointer<QWidget> _list;
  QString _said;
  mutable QHash<QString, QAccessible::Id> _parts;  // part key -> its object
};

}  // namespace vorn
