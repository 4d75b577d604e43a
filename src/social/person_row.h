#pragma once

// One row of the people lists (online players, friends, friend requests): a card holding an
// avatar with an optional status dot, the name over a muted line, an unread badge and the
// row's buttons. The lists reuse rows while scrolling, so a button acts on the record the row
// shows at the moment it is pressed.
//
// Runs on the interface thread; the button actions too.

#include <QColor>
#include <QFrame>
#include <QString>
#include <functional>
#include <vector>

#include "wire/value.h"

class QLabel;
class QPushButton;

namespace vorn {

class Avatar;
class Widgets;

class PersonRow : public QFrame {
 public:
  static constexpr int SPACING = 14;
  static constexpr int NAME_FONT_SIZE = 28;

  using Action = std::function<void(const Value& record)>;
  struct Button {
    QString text;
    QString variation;  // "FlatButton", "AccentButton"
    QString object_name;
    Action action;
  };

  // avatar_side 0: a row without avatar.
  PersonRow(const Widgets& w, int avatar_side, std::vector<Button> buttons);

  // Shows a record: the avatar of name with the dot (transparent: none), the two texts (an
  // empty text hides its label) and the badge when unread is above 0.
  void show_person(const Value& record, const QString& name, const QString& title,
                   const QString& line, const QColor& dot, int unread);
  void set_button_shown(int index, bool shown);

  const Value& record() const { return _record; }
  Avatar* avatar() const { return _avatar; }
  QLabel* title() const { return _title; }
  QLabel* line() const { return _line; }
  QLabel* badge() const { return _badge; }
  QPushButton* button(int index) const { return _buttons[size_t(index)]; }

 private:
  Value _record;
  Avatar* _avatar = nullptr;
  QLabel* _title = nullptr;
  QLabel* _line = nullptr;
  QLabel* _badge = nullptr;
  std::vector<QPushButton*> _buttons;
};

}  // namespace vorn
