#pragma once

// A RichLabel as a screen reader sees it. Its QLabel text stays empty (the label draws its
// own RichText), so the label tells its shown text as its name, without the drawing's
// direction marks and picture placeholders, and each link is a pressable child known by its
// target: a picture-only link (an emoji of the picker) takes the name the label's owner gives
// it. A link that is gone stays invalid until the label goes.
//
// Interface thread only.

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>

#include "kit/widget_accessible.h"

namespace vorn {

class RichLabel;

class RichLabelAccessible : public WidgetAccessible {
 public:
  explicit RichLabelAccessible(RichLabel* label);
  ~RichLabelAccessible() override;

  // Makes Qt build labels' interfaces with this class (once per process).
  static void install();
  // Tells screen readers that the keyboard is on this link of the label now.
  static void focused(RichLabel* label, const QString& target);

  QString text(QAccessible::Text t) const override;
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;

 private:
  RichLabel* label() const;
  QAccessibleInterface* _link(const QString& target) const;

  mutable QHash<QString, QAccessible::Id> _links;
};

}  // namespace vorn
