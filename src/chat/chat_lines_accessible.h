#pragma once

// What a screen reader sees of a painted chat list (ChatLines): every row on screen as a list
// item named with who wrote it, the text, the time and an own whisper's delivery state, and
// its pressable parts (a sender's name, a link, "↻", "Показать полностью") as buttons inside
// it. A row's object is known by its record (the layout its copies share), so it stays the
// same object while the line is in the list, follows it as rows come or go above it, and is
// invalid once the line is gone. An active reader hears of rows that come, go, change (a
// whisper delivered) or take the keyboard's focus.
//
// Interface thread only.

#include <QAccessibleWidget>
#include <QHash>

#include "kit/widget_accessible.h"

namespace vorn {

class ChatLines;
struct PaintedLine;

class ChatLinesAccessible : public WidgetAccessible {
 public:
  explicit ChatLinesAccessible(ChatLines* lines);
  ~ChatLinesAccessible() override;

  // Registers the interface for every ChatLines (once per process).
  static void install();
  // The rows shown or their layout changed.
  static void changed(ChatLines* lines);
  // The row focus moved to the row at index.
  static void focused(ChatLines* lines, int index);

  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* focusChild() const override;

  // The object of the row at index, made when first asked for; null when it is not shown.
  QAccessibleInterface* row(int index) const;

 private:
  ChatLines* _lines() const;
  void _update();
  void _drop(const PaintedLine* key);

  // Row objects by their record's layout; each holds the layout weakly.
  mutable QHash<const PaintedLine*, QAccessible::Id> _rows;
  bool _updating = false;
};

}  // namespace vorn
