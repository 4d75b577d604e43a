#include "chat/chat_name_tags.h"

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
  if (text[at].isLowSurrogate() && at > 0 && text[at - 1].isHighSurrogate()) --at;
  return ChatNameTags::is_word(code_point_at(text, at, &units));
}

bool word_at(const QString& text, int i) {
  int units = 1;
  return i < text.size() && ChatNameTags::is_word(code_point_at(text, i, &units));
}

// The longest known name written at from (letter case ignored) that ends the text or a word;
// at equal length the first in the list. Empty when none.
QString known_at(const QString& text, int from, const QStringList& known) {
  QString best;
  const QStringView view(text);
  for (const QString& name : known) {
    if (name.isEmpty() || name.size() > ChatNameTags::NAME_MAX_CHARS || name.size() <= best.size())
      continue;
    if (from + name.size() > text.size()) continue;
    if (view.mid(from, name.size()).compare(name, Qt::CaseInsensitive) != 0) continue;
    if (word_at(text, from + name.size())) continue;
    best = name;
  }
  return best;
}

// Units of the word characters at from, at most NAME_MAX_CHARS characters of them.
int word_run(const QString& text, int from) {
  int at = from;
  for (int count = 0; count < ChatNameTags::NAME_MAX_CHARS && at < text.size(); ++count) {
    int units = 1;
    if (!ChatNameTags::is_word(code_point_at(text, at, &units))) break;
    at += units;
  }
  return at - from;
}

}  // namespace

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

std::vector<NameTag> ChatNameTags::find(const QString& text, const QStringList& known,
                                        const QStringList& skip) {
  std::vector<NameTag> tags;
  int at = text.indexOf(MARK);
  while (at >= 0) {
    int next = at + 1;
    if (!word_before(text, at)) {
      QString name = known_at(text, at + 1, known);
      const int units = name.isEmpty() ? word_run(text, at + 1) : int(name.size());
      if (name.isEmpty()) name = text.mid(at + 1, units);
      if (!name.isEmpty()) {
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
