#include "kit/bidi_text.h"

#include <QChar>
#include <QList>
#include <algorithm>

namespace vorn {
namespace {

constexpr char32_t FSI = U'\u2068';
constexpr char32_t PDI = U'\u2069';

bool is_isolate_opener(char32_t c) {
  return c == U'\u2066' || c == U'\u2067' || c == FSI;
}

// Characters that end a paragraph for the bidirectional algorithm: every isolate and
// embedding ends there, so each line gets an isolate of its own.
bool ends_paragraph(char32_t c) {
  return c == U'\n' || c == U'\r' || (c >= 0x1C && c <= 0x1E) || c == 0x85 || c == 0x2028 ||
         c == 0x2029;
}

bool is_variation_selector(char32_t c) {
  return (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
}

bool is_emoji_modifier(char32_t c) {
  return c >= 0x1F3FB && c <= 0x1F3FF;
}

bool is_symbol(char32_t c) {
  return QChar::category(c) == QChar::Symbol_Other;
}

// Characters that draw nothing (or only move the text) although they are not spaces.
bool is_hidden(char32_t c) {
  switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
      return true;
    default:
      break;
  }
  return is_variation_selector(c) || c == 0x034F || c == 0x115F || c == 0x1160 || c == 0x3164 ||
         c == 0xFFA0 || (c >= 0x180B && c <= 0x180F);
}

// A variation selector after a pictograph, or a joiner between two, is part of how an emoji
// sequence draws and stays.
bool belongs_to_emoji(const QList<uint>& cps, qsizetype i) {
  const char32_t c = cps[i];
  if (i == 0) return false;
  const char32_t before = cps[i - 1];
  if (is_variation_selector(c)) return is_symbol(before);
  if (c != U'\u200D' || i + 1 >= cps.size()) return false;
  const bool after_pictograph = is_symbol(before) || is_emoji_modifier(before) ||
                                (is_variation_selector(before) && i >= 2 && is_symbol(cps[i - 2]));
  return after_pictograph && is_symbol(cps[i + 1]);
}

void append(QString& out, char32_t c) {
  if (QChar::requiresSurrogates(c)) {
    out += QChar(QChar::highSurrogate(c));
    out += QChar(QChar::lowSurrogate(c));
  } else {
    out += QChar(char16_t(c));
  }
}

void close_isolates(QString& out, int open) {
  for (int i = 0; i < open; ++i) append(out, PDI);
}

}  // namespace

QString with_hidden_marked(const QString& name) {
  const QList<uint> cps = name.toUcs4();
  QString out;
  out.reserve(name.size());
  for (qsizetype i = 0; i < cps.size(); ++i) {
    const bool hidden = is_hidden(cps[i]) && !belongs_to_emoji(cps, i);
    append(out, hidden ? char32_t(HIDDEN_CHAR_MARK) : cps[i]);
  }
  return out;
}

namespace {

// A character that draws as empty room: any white space, and the braille blank, which is a
// symbol to the character tables and so passes for a letter.
bool is_blank(char32_t c) {
  return QChar::isSpace(c) || c == U'\u2800';
}

bool blank(const QString& name) {
  const QList<uint> cps = name.toUcs4();
  return std::all_of(cps.begin(), cps.end(), [](uint c) { return is_blank(c); });
}

}  // namespace

bool unknown_name(const QString& name) {
  return name.isEmpty() || name == QLatin1String(UNKNOWN_NAME) || blank(name);
}

QString visible_name(const QString& name) {
  if (name.isEmpty()) return {};
  if (blank(name)) return QString::fromLatin1(UNKNOWN_NAME);
  QString out;
  out.reserve(name.size() + 2);
  append(out, FSI);
  out += with_hidden_marked(name);
  append(out, PDI);
  return out;
}

QString isolate(const QString& player_text) {
  if (player_text.isEmpty()) return {};
  QString out;
  out.reserve(player_text.size() + 2);
  append(out, FSI);
  int open = 0;  // isolates the text itself opened on this line
  for (const uint c : player_text.toUcs4()) {
    if (ends_paragraph(c)) {
      close_isolates(out, open + 1);
      append(out, c);
      append(out, FSI);
      open = 0;
      continue;
    }
    if (c == PDI) {
      if (open == 0) continue;
      --open;
    } else if (is_isolate_opener(c)) {
      ++open;
    }
    append(out, c);
  }
  close_isolates(out, open + 1);
  return out;
}

}  // namespace vorn
