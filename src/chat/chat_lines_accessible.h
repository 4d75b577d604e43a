#pragma once

// What a screen reader sees of a painted chat list (ChatLines): every pressable part of the
// rows on screen (a sender's name, a link, "↻", "Показать полностью") as a button of its own,
// with the part's name, the row's text as description, its place on screen and a press action
// that taps it. Parts are read afresh from the list at every question.
//
// Interface thread only.

#include <QAccessibleWidget>

namespace vorn {

class ChatLines;

class ChatLinesAccessible : public QAccessibleWidget {
 public:
  explicit ChatLinesAccessible(ChatLines* lines);
  ~ChatLinesAccessible() override;

  // Registers the interface for every ChatLines (once per process).
  static void install();

  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;

 private:
  ChatLines* _lines() const;
  // Made anew for each question and dropped with the next: a row's parts change as it scrolls.
  mutable std::vector<QAccessible::Id> _made;
};

}  // namespace vorn
