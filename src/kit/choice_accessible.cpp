/*
 * Presents plain buttons to screen readers as page tabs or radio buttons, with the kind and the
 * choice kept as dynamic properties on the button itself. set_choice_kind writes the kind and
 * drops the present interface, so Qt's next query runs choice_factory, which reads that kind.
 * set_chosen stores the choice and sends the event; the accessible object reads the same property
 * at query time and holds no copy that could go stale.
 */
#include "kit/choice_accessible.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>

#include "kit/spoken.h"
#include "kit/widget_accessible.h"

namespace vorn {
namespace {

constexpr const char* KIND = "vorn_choice";
constexpr const char* CHOSEN = "vorn_chosen";
constexpr int TAB = 1;
constexpr int OPTION = 2;

class ChoiceAccessible : public WidgetAccessible {
 public:
  ChoiceAccessible(QAbstractButton* button, bool tab)
      : WidgetAccessible(button, tab ? QAccessible::PageTab : QAccessible::RadioButton),
        _tab(tab) {}

  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name) return WidgetAccessible::text(t);
    const QString given = widget()->accessibleName();
    return given.isEmpty() ? spoken_caption(button()->text()) : given;
  }

  QAccessible::State state() const override {
    QAccessible::State s = WidgetAccessible::state();
    const bool chosen = is_chosen(button());
    if (_tab) {
      s.selectable = true;
      s.selected = chosen;
    } else {
      s.checkable = true;
      s.checked = chosen;
    }
    return s;
  }

  QStringList actionNames() const override {
    return QStringList{pressAction()} + WidgetAccessible::actionNames();
  }

  void doAction(const QString& name) override {
    if (name == pressAction() && button()->isEnabled())
      button()->click();
    else
      WidgetAccessible::doAction(name);
  }

 private:
  QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
  bool _tab;
};

QAccessibleInterface* choice_factory(const QString&, QObject* object) {
  auto* button = qobject_cast<QAbstractButton*>(object);
  if (!button) return nullptr;
  const int kind = button->property(KIND).toInt();
  // A button without the property yields 0, which is neither TAB nor OPTION, so null leaves it to
  // Qt's other factories.
  if (kind != TAB && kind != OPTION) return nullptr;
  return new ChoiceAccessible(button, kind == TAB);
}

}  // namespace

void set_choice_kind(QAbstractButton* button, ChoiceKind kind) {
  static const bool installed = [] {
    QAccessible::installFactory(choice_factory);
    return true;
  }();
  Q_UNUSED(installed);
  // The kind must be stored before the old interface is dropped, because the factory reads it when
  // the next one is made.
  button->setProperty(KIND, kind == ChoiceKind::Tab ? TAB : OPTION);
  renew_accessible(button);
}

void set_chosen(QAbstractButton* button, bool chosen) {
  // An unset property reads as false, so a first set_chosen(false) announces nothing.
  if (is_chosen(button) == chosen) return;
  button->setProperty(CHOSEN, chosen);
  // The flags in the event say which states changed, not their new values. A reader gets those
  // from state(), so the property is written first.
  QAccessible::State changed;
  if (button->property(KIND).toInt() == TAB)
    changed.selected = true;
  else
    changed.checked = true;
  QAccessibleStateChangeEvent event(button, changed);
  QAccessible::updateAccessibility(&event);
}

void renew_accessible(QObject* object) {
  if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(object))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

bool is_chosen(const QAbstractButton* button) {
  return button->property(CHOSEN).toBool();
}

}  // namespace vorn
