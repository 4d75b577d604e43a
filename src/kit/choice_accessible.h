#pragma once

// Buttons that pick one of several, as a screen reader sees them: a page tab that is selected
// (the home pages, the chat channels, the auction sections) or an option that is checked (a
// skin, a language). The look stays the screen's (accent for the chosen one); only what a
// reader is told changes, and a change of the choice is announced as a state change.
//
// Interface thread only.

class QAbstractButton;
class QObject;

namespace vorn {

enum class ChoiceKind { Tab, Option };

// Makes the button a tab or an option for screen readers (once, when it is built).
void set_choice_kind(QAbstractButton* button, ChoiceKind kind);
// Whether it is the chosen one; tells readers when that changes.
void set_chosen(QAbstractButton* button, bool chosen);
bool is_chosen(const QAbstractButton* button);

// Qt makes a widget's accessible interface while the widget is being constructed, before a
// factory can tell what it is: this drops it, so the next question gets the right one.
void renew_accessible(QObject* object);

}  // namespace vorn
