#pragma once

// Finds name tags in message text: "@" and a player's name. A known name (online players,
// friends, party and guild members) is matched whole, spaces and letter case included; else
// the word characters after the "@" make the name. An "@" right after a word character (an
// e-mail address) is no tag.
//
// Pure functions, callable from any thread.

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <vector>

#include "wire/value.h"

namespace vorn {

struct NameTag {
  int start = 0;   // index of the "@"
  int length = 0;  // including the "@"
  QString name;    // as the known list writes it, else as the text writes it

  bool operator==(const NameTag&) const = default;
};

// The known names as a tree of their letters, letter case folded, so that finding the name
// after an "@" walks at most NAME_MAX_CHARS letters of the text whatever the number of names:
// tagging a line costs as much as the line is long. Names longer than NAME_MAX_CHARS are
// never matched whole. Cheap to copy.
class KnownNames {
 public:
  KnownNames() = default;
  KnownNames(const QStringList& names);  // NOLINT: a list of names is a set of known names
  KnownNames(std::initializer_list<QString> names) : KnownNames(QStringList(names)) {}
  // The longest known name written at from (letter case ignored) that ends the text or is
  // followed by a character that is no word character; at equal length the first in the list.
  // Empty when none.
  QString longest_at(const QString& text, int from) const;
  bool empty() const { return names_.isEmpty(); }

 private:
  QStringList names_;
  // The tree's edges, (node << 32 | folded code point) + 1 -> child node, in one table with
  // open addressing (a key of 0 is a free slot): built for thousands of names in a frame.
  int _child(quint64 edge) const;
  int _add_child(quint64 edge);

  std::vector<quint64> edge_keys_;
  std::vector<int> edge_children_;
  quint64 edge_mask_ = 0;
  int edge_shift_ = 60;                // 64 - log2 of the table's size
  std::vector<int> name_of_node_{-1};  // index into names_, -1 where no name ends
};

class ChatNameTags {
 public:
  static constexpr QChar MARK = u'@';
  static constexpr int NAME_MAX_CHARS = 24;  // longest name (NAME_MAX is the C library's)

  static std::vector<NameTag> find(const QString& text, const KnownNames& known = {},
                                   const QStringList& skip = {});
  // The non-empty "name" values of lists of player records, in order.
  static QStringList names_of(const std::vector<const Value::Array*>& lists);
  // A Unicode letter, a number character of any kind, or "_".
  static bool is_word(char32_t c);
};

}  // namespace vorn
