#pragma once

// What a screen reader sees of a RowList: its widget rows as usual, and every painted row on
// screen as a list item of its own, named with what the row says in words, with its pressable
// parts as buttons inside it. Rows and parts are known by what they show (the row's key, the
// part's object name and name), not by their place: a row that moves keeps its object, a row
// that goes makes it invalid, and the list tells an active reader when rows come, go, change
// or take the focus.
//
// Interface thread only.

#include <QAccessibleWidget>
#include <QHash>
#include <QString>

#include "kit/widget_accessible.h"

namespace vorn {

class RowList;

class RowListAccessible : public WidgetAccessible {
 public:
  explicit RowListAccessible(RowList* list);
  ~RowListAccessible() override;

  // Registers the interface for every RowList (once per process).
  static void install();
  // The list's items changed (reset): rows that went are dropped, and an active reader hears
  // of rows that came, went and changed.
  static void changed(RowList* list);
  // One item was filled again: its row's name may have changed.
  static void refilled(RowList* list, int index);
  // The row focus moved to the item (-1: none).
  static void focused(RowList* list, int index);

  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* focusChild() const override;

  // The row object of the item, made when first asked for and kept while its row is in the
  // list; null for an item without a painted row.
  QAccessibleInterface* row(int index) const;

 private:
  RowList* _list() const;
  // The painted items on screen now.
  std::vector<int> _shown() const;
  void _update();
  void _drop(const QString& key);

  // Row objects by row key.
  mutable QHash<QString, QAccessible::Id> _rows;
};

}  // namespace vorn
