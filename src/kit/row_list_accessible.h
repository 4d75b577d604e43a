#pragma once

// What a screen reader sees of a RowList: its widget rows as usual, and every pressable part
// of the painted rows on screen as a button of its own, with the part's name, the row's text
// as description, its place on screen and a press action that taps it.
//
// Interface thread only.

#include <QAccessibleWidget>
#include <QHash>
#include <QPair>

namespace vorn {

class RowList;

class RowListAccessible : public QAccessibleWidget {
 public:
  explicit RowListAccessible(RowList* list);
  ~RowListAccessible() override;

  // Registers the interface for every RowList (once per process).
  static void install();
  // The list's rows changed: tells an active screen reader to read them again.
  static void changed(RowList* list);

  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;

 private:
  RowList* _list() const;
  // The painted parts on screen now, as {item, part}.
  QList<QPair<int, int>> _parts() const;
  QAccessibleInterface* _part(int item, int part) const;

  // One interface per part asked for, kept so a reader sees the same object twice.
  mutable QHash<QPair<int, int>, QAccessible::Id> _made;
};

}  // namespace vorn
