/*
 * Presents a RichLabel and its links to assistive tools through Qt's accessibility classes. Qt
 * calls the factory for a label, and the resulting interface creates a child for a link when one
 * is first asked for. _links keeps the id of each child by target, so later queries and focus
 * events reach the same object. The children store no text or geometry; they ask the label each
 * time.
 */
#include "kit/rich_label_accessible.h"

#include "kit/part_accessible.h"
#include "kit/rich_label.h"
#include "kit/spoken.h"

namespace vorn {
namespace {

class RichLinkAccessible : public PartAccessible {
 public:
  RichLinkAccessible(RichLabel* label, const QString& target)
      : PartAccessible(label), _target(target) {}
  QAccessible::Role role() const override { return QAccessible::Link; }
  QAccessible::State state() const override {
    QAccessible::State s = PartAccessible::state();
    s.focusable = true;
    // isValid() is tested first, so an invalid link does not reach label() here.
    s.focused = isValid() && label()->hasFocus() && label()->focus_link() == _target;
    return s;
  }

 protected:
  RichLabel* label() const { return static_cast<RichLabel*>(list()); }
  bool present() const override { return label()->has_link(_target); }
  QString name() const override { return label()->link_name(_target); }
  QString description() const override { return {}; }
  QRect on_screen() const override { return global_rect(label(), label()->anchor_rect(_target)); }
  // The same signal as a click or the Enter key, so the owner needs one handler for all three.
  void press() override { emit label()->link_activated(_target); }

 private:
  QString _target;
};

// Qt tries the class name and then its base classes, and a null result lets it go on looking. The
// string must match the class with its namespace: after a rename, labels would silently lose this
// interface.
QAccessibleInterface* rich_label_factory(const QString& class_name, QObject* object) {
  if (class_name != QLatin1String("vorn::RichLabel")) return nullptr;
  return new RichLabelAccessible(static_cast<RichLabel*>(object));
}

}  // namespace

RichLabelAccessible::RichLabelAccessible(RichLabel* label)
    : WidgetAccessible(label, QAccessible::StaticText) {}

// Registered interfaces belong to Qt's cache, which would keep the links after this object is gone
// unless they are deleted by id.
RichLabelAccessible::~RichLabelAccessible() {
  for (QAccessible::Id id : std::as_const(_links)) QAccessible::deleteAccessibleInterface(id);
}

void RichLabelAccessible::install() {
  static const bool installed = [] {
    QAccessible::installFactory(rich_label_factory);
    return true;
  }();
  Q_UNUSED(installed);
}

void RichLabelAccessible::focused(RichLabel* label, const QString& target) {
  // Without an active assistive tool no interfaces are built just to report focus.
  if (!QAccessible::isActive()) return;
  auto* face = dynamic_cast<RichLabelAccessible*>(QAccessible::queryAccessibleInterface(label));
  if (!face) return;
  QAccessibleEvent event(face->_link(target), QAccessible::Focus);
  QAccessible::updateAccessibility(&event);
}

RichLabel* RichLabelAccessible::label() const {
  return static_cast<RichLabel*>(widget());
}

QString RichLabelAccessible::text(QAccessible::Text t) const {
  if (t != QAccessible::Name) return WidgetAccessible::text(t);
  const QString given = widget()->accessibleName();
  return given.isEmpty() ? spoken_text(label()->shown_text()) : given;
}

int RichLabelAccessible::childCount() const {
  return int(label()->link_targets().size());
}

// The index is a place in the current text, while the interface follows the target. If links a, b
// become just b, b moves from index 1 to 0 and keeps its interface.
QAccessibleInterface* RichLabelAccessible::child(int index) const {
  const QStringList targets = label()->link_targets();
  return index >= 0 && index < targets.size() ? _link(targets[index]) : nullptr;
}

int RichLabelAccessible::indexOfChild(const QAccessibleInterface* child) const {
  const QStringList targets = label()->link_targets();
  for (int i = 0; i < targets.size(); ++i) {
    // Looks up without creating: a link with no id yet cannot be the child asked about.
    const QAccessible::Id id = _links.value(targets[i]);
    if (id && QAccessible::accessibleInterface(id) == child) return i;
  }
  return -1;
}

QAccessibleInterface* RichLabelAccessible::childAt(int x, int y) const {
  const QString target = label()->anchor_at(label()->mapFromGlobal(QPoint(x, y)));
  return target.isEmpty() ? nullptr : _link(target);
}

// Storing the id at once is what makes the next call return this same interface, including when a
// target disappears and later comes back.
QAccessibleInterface* RichLabelAccessible::_link(const QString& target) const {
  if (const QAccessible::Id id = _links.value(target)) return QAccessible::accessibleInterface(id);
  auto* link = new RichLinkAccessible(label(), target);
  _links.insert(target, QAccessible::registerAccessibleInterface(link));
  return link;
}

}  // namespace vorn
