/*
 * Splits message text into "@" name tags and looks names up without trying them one by one.
 * KnownNames builds a tree of folded letters in its constructor, one hash entry per edge, and only
 * reads it afterwards. ChatNameTags::find() goes from mark to mark, asks longest_at() for a known
 * name and, failing that, takes a run of word characters. Positions and lengths are UTF-16 units,
 * while letters are compared as whole code points, so surrogate pairs stay together.
 */
#include "chat/chat_name_tags.h"

#include <algorithm>

namespace vorn {

namespace {

// The code point at i and how many UTF-16 units it takes.
char32_t code_point_at(const QString& text, int i, int* units) {
  const QChar c = text[i];
  if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
    *units = 2;
    return QChar::surrogateToUcs4(c, text[i + 1]);
  }
  *units = 1;
  return c.unicode();
}

bool word_before(const QString& text, int i) {
  if (i <= 0) return false;
  int units = 1;
  int at = i - 1;
  // Steps back over both halves of a pair: a low half alone is no letter, and an "@" right after
  // such a letter would then start a tag.
  if (text[at].isLowSurrogate() && at > 0 && text[at - 1].isHighSurrogate()) --at;
  return ChatNameTags::is_word(code_point_at(text, at, &units));
}

bool word_at(const QString& text, int i) {
  int units = 1;
  return i < text.size() && ChatNameTags::is_word(code_point_at(text, i, &units));
}

// Letter case is compared the way QString compares ignoring case: code point by code point.
quint64 edge(int node, char32_t c) {
  // The + 1 keeps 0 free as the mark of an empty slot. Node 2 with 'A' folds to 'a' (0x61) and
  // gives 0x200000062.
  return ((quint64(node) << 32) | QChar::toCaseFolded(c)) + 1;
}

// Fibonacci hashing: the top bits of the product mix every bit of the key.
size_t slot_of(quint64 key, int shift) {
  return size_t((key * 0x9E3779B97F4A7C15ull) >> shift);
}

// Units of the word characters at from, at most NAME_MAX_CHARS characters of them.
int word_run(const QString& text, int from) {
  // The limit counts characters, the result units: 24 letters that take a surrogate pair each give
  // 48.
  int at = from;
  for (int count = 0; count < ChatNameTags::NAME_MAX_CHARS && at < text.size(); ++count) {
    int units = 1;
    if (!ChatNameTags::is_word(code_point_at(text, at, &units))) break;
    at += units;
  }
  return at - from;
}

}  // namespace

KnownNames::KnownNames(const QStringList& names) : names_(names) {
  qsizetype letters = 0;
  for (const QString& name : names_)
    letters += std::min<qsizetype>(name.size(), ChatNameTags::NAME_MAX_CHARS);
  // At most half full, so a probe ends soon.
  size_t table_size = 16;
  edge_shift_ = 60;
  // Each letter adds one edge at most. With 20 letters the table grows from 16 to 32 to 64 and the
  // shift falls to 58, leaving 6 bits for a slot number.
  while (table_size < size_t(letters) * 2) {
    table_size *= 2;
    --edge_shift_;
  }
  edge_keys_.assign(table_size, 0);
  edge_children_.assign(table_size, 0);
  edge_mask_ = table_size - 1;
  name_of_node_.reserve(size_t(letters) + 1);
  for (int i = 0; i < names_.size(); ++i) {
    const QString& name = names_[i];
    if (name.isEmpty() || name.size() > ChatNameTags::NAME_MAX_CHARS) continue;
    int node = 0;
    for (int at = 0, units = 1; at < name.size(); at += units) {
      node = _add_child(edge(node, code_point_at(name, at, &units)));
    }
    // Names that differ only in case end at one node, and the first in the list keeps it.
    if (name_of_node_[node] < 0) name_of_node_[node] = i;
  }
}

// With "Max" and "Max Power" known, "@max power!" first records "Max" at the space, then the
// longer name at the "!". "@Maxim" finds neither, because a word character follows "Max".
QString KnownNames::longest_at(const QString& text, int from) const {
  int best = -1;
  int node = 0;
  const int end = std::min<int>(text.size(), from + ChatNameTags::NAME_MAX_CHARS);
  for (int at = from, units = 1; at < end;) {
    const int child = _child(edge(node, code_point_at(text, at, &units)));
    if (child < 0) break;
    node = child;
    at += units;
    if (name_of_node_[node] >= 0 && at <= end && !word_at(text, at)) best = name_of_node_[node];
  }
  return best < 0 ? QString() : names_[best];
}

int KnownNames::_child(quint64 edge) const {
  // A default-built KnownNames has no table at all, so probing must not start.
  if (edge_keys_.empty()) return -1;
  for (size_t slot = slot_of(edge, edge_shift_);; slot = (slot + 1) & edge_mask_) {
    if (edge_keys_[slot] == edge) return edge_children_[slot];
    if (edge_keys_[slot] == 0) return -1;
  }
}

int KnownNames::_add_child(quint64 edge) {
  size_t slot = slot_of(edge, edge_shift_);
  for (; edge_keys_[slot] != 0; slot = (slot + 1) & edge_mask_)
    if (edge_keys_[slot] == edge) return edge_children_[slot];
  edge_keys_[slot] = edge;
  edge_children_[slot] = int(name_of_node_.size());
  name_of_node_.push_back(-1);
  return edge_children_[slot];
}

bool ChatNameTags::is_word(char32_t c) {
  if (c == U'_') return true;
  switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
      return true;
    default:
      return false;
  }
}

std::vector<NameTag> ChatNameTags::find(const QString& text, const KnownNames& known,
                                        const QStringList& skip) {
  std::vector<NameTag> tags;
  int at = text.indexOf(MARK);
  while (at >= 0) {
    int next = at + 1;
    if (!word_before(text, at)) {
      QString name = known.longest_at(text, at + 1);
      const int units = name.isEmpty() ? word_run(text, at + 1) : int(name.size());
      if (name.isEmpty()) name = text.mid(at + 1, units);
      if (!name.isEmpty()) {
        // A skipped name gives no tag, yet the search still goes on behind it.
        if (!skip.contains(name, Qt::CaseInsensitive)) tags.push_back({at, units + 1, name});
        next = at + 1 + units;
      }
    }
    at = text.indexOf(MARK, next);
  }
  return tags;
}

QStringList ChatNameTags::names_of(const std::vector<const Value::Array*>& lists) {
  QStringList names;
  for (const Value::Array* list : lists) {
    if (!list) continue;
    for (const Value& record : *list) {
      const QString name = QString::fromStdString(record["name"].as_str());
      if (!name.isEmpty()) names.append(name);
    }
  }
  return names;
}

}  // namespace vorn
