#pragma once

// Player-made text on screen without tricks of direction or invisibility. A name or a line from
// another player may hold a right-to-left override, a zero-width space or an unclosed
// embedding; shown as it is, "\u202eecilA" and "Ali\u200bce" read as "Alice", and an unclosed
// override reverses the app's own words that follow it on the line. These functions are for
// display only: a name keeps the server's bytes wherever it identifies a player (whispers,
// friends, tags).
//
// Pure functions, callable from any thread.

#include <QString>

namespace vorn {

// Shown in a name in place of each invisible or direction-control character.
inline constexpr char16_t HIDDEN_CHAR_MARK = u'\uFFFD';

// What the game shows for a player whose name is not to be known (an incognito one), and what
// the app shows for a name that draws nothing.
inline constexpr const char* UNKNOWN_NAME = "???";

// The name as it may be shown: every invisible, control and direction-control character
// replaced by HIDDEN_CHAR_MARK (the joiners and variation selectors of an emoji sequence
// stay), the whole wrapped in a first-strong isolate so the name takes its own direction
// and cannot turn the text around it. Empty for an empty name; UNKNOWN_NAME for a name of
// nothing but blank space.
QString visible_name(const QString& name);
// A name that does not say who the player is: empty, UNKNOWN_NAME, or nothing but blank space
// of any kind (spaces, the ideographic space, the braille blank). Nothing is offered for it
// (a conversation, a tag, a friend request would all go to nobody in particular).
bool unknown_name(const QString& name);
// The same without the isolate: for a part of a name, such as an avatar's initial.
QString with_hidden_marked(const QString& name);

// Other player-made text (a message, a lot's name, a sentence part) wrapped in a first-strong
// isolate, line by line. The text's own direction controls keep working inside it; a stray
// closing isolate is dropped and the ones left open are closed, so nothing the text opens
// reaches past its end. Empty for an empty text.
QString isolate(const QString& player_text);

}  // namespace vorn
