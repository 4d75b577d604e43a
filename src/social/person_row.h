#pragma once

// The line of a player in the people lists (online players, friends, friend requests), as a
// painted card line: the avatar with an optional status dot, the name over a muted line, an
// unread badge and the line's buttons. The name is shown through visible_name, so a name
// cannot hide characters or turn the text around it; the record keeps the server's bytes.
//
// Runs on the interface thread.

#include <QColor>
#include <QString>
#include <string_view>
#include <vector>

#include "kit/card_rows.h"
#include "wire/value.h"

namespace vorn {

class PersonRow {
 public:
  static constexpr int NAME_FONT_SIZE = 28;

  // A line for name: suffix follows the shown name (the online marks); line under it (empty:
  // none); dot transparent: no dot; unread above 0 shows the badge. avatar false: no avatar.
  static CardLine line(const QString& name, const QString& suffix, const QString& line,
                       const QColor& dot, int unread, std::vector<CardButton> buttons,
                       bool avatar = true);
  // A card of that one line, keyed by the name.
  static Card card(const QString& name, CardLine line);
  // A name that does not say who the player is: such a row offers no conversation, no friend
  // request and no removal (they would all go to the same "???").
  static bool hidden_name(const QString& name);
  // A part's name for a screen reader: the pattern through L::t with the name as shown
  // ("Написать %s" -> "Написать Alice").
  static QString spoken(const char* pattern, const QString& name);
  // A button whose name a reader hears is pattern with the name ("Написать %s"), worked out
  // only when asked.
  static CardButton button(const QString& text, int id, bool accent, const QString& object_name,
                           const char* pattern, const QString& name);
  // The record a row shows, found again in a list that may have been replaced since the row
  // was drawn: the one with that name and id (the id read as the record says it, 0 without
  // one), looked for at hint first; null when it is gone.
  static const Value* find(const Value::Array& records, int hint, std::string_view name, qint64 id);
};

}  // namespace vorn
