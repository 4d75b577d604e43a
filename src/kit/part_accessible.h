#pragma once

// One pressable part of a painted list as a screen reader sees it: a button with a name, the
// row's text as description, its place on screen and a press action. The list owns no widget
// for it, so the part has no object of its own; its parent is its row's object (item) or, for
// a part of no row, the list's interface. A subclass says where the part is and what it
// shows, read afresh from its list at every question.
//
// Interface thread only.

#include <QAccessibleInterface>
#include <QPointer>
#include <QWidget>

namespace vorn {

// A rectangle of the widget in screen coordinates, with both corners mapped: in the scaled
// desktop window its size is scaled too. Empty stays empty.
QRect global_rect(const QWidget* widget, const QRect& local);

class PartAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  explicit PartAccessible(QWidget* list, QAccessibleInterface* item = nullptr)
      : _list(list), _item(item) {}

  bool isValid() const override;
  QObject* object() const override { return nullptr; }
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override { return isValid() ? on_screen() : QRect(); }
  QAccessible::Role role() const override { return QAccessible::Button; }
  QAccessible::State state() const override;
  QWindow* window() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override;
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 protected:
  // The list, null once it is gone.
  QWidget* list() const { return _list.data(); }
  // Whether the part is still in the list; asked only while the list lives.
  virtual bool present() const { return true; }
  // Asked only while the part is valid.
  virtual QString name() const = 0;
  virtual QString description() const = 0;
  virtual QRect on_screen() const = 0;
  virtual void press() = 0;
  // Whether the keyboard's focus is on the part now.
  virtual bool focused() const { return false; }

 private:
  QPointer<QWidget> _list;
  QAccessibleInterface* _item;  // owns this part, or null
};

}  // namespace vorn
