#pragma once

// Finds name tags in message text: "@" and a player's name. A known name (online players,
// friends, party and guild members) is matched whole, spaces and letter case included; else
// the word characters after the "@" make the name. An "@" right after a word character (an
// e-mail address) is no tag.
//
// Pure functions, callable from any thread.

#include <QString>
#include <QStringList>
#include <vector>

#include "wire/value.h"

namespace vorn {

struct NameTag {
  int start = 0;   // index of the "@"
  int length = 0;  // including the "@"
  QString name;    // as the known list writes it, else as the text writes it

  bool operator==(const NameTag&) const = default;
};

class ChatNameTags {
 public:
  static constexpr QChar MARK = u'@';
  static constexpr int NAME_MAX_CHARS = 24;  // longest name (NAME_MAX is the C library's)

  static std::vector<NameTag> find(const QString& text, const QStringList& known = {},
                                   const QStringList& skip = {});
  // The non-empty "name" values of lists of player records, in order.
  static QStringList names_of(const std::vector<const Value::Array*>& lists);
  // A Unicode letter, a number character of any kind, or "_".
  static bool is_word(char32_t c);
};

}  // namespace vorn
