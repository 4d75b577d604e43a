/*
 * Strips from a drawn text what is there only for the eye. Both readable_text and spoken drop the
 * direction controls first, so that an invisible mark at the edge cannot shield a symbol or space
 * from the trimming that follows. Text is handled as whole code points, because an emoji outside
 * the basic plane takes two QChars.
 */
#include "kit/spoken_text.h"

#include <QChar>
#include <QList>

namespace vorn {
namespace {

bool is_direction_control(char32_t c) {
  return c == U'\u200E' || c == U'\u200F' || c == U'\u061C' || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

// Pictographs, arrows, quotation-mark arrows and the joiners and selectors of an emoji.
bool is_decoration(char32_t c) {
  switch (QChar::category(c)) {
    case QChar::Symbol_Other:
    case QChar::Symbol_Math:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Separator_Space:
      return true;
    default:
      break;
  }
  // These fall outside the categories above: the joiner is a format character, the selectors are
  // marks, the skin tones are modifier symbols, and tabs and line breaks are control characters.
  return c == U'\u200D' || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x1F3FB && c <= 0x1F3FF) ||
         QChar::isSpace(c);
}

}  // namespace

QString without_direction_marks(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (char32_t c : text.toUcs4())
    if (!is_direction_control(c)) out += QString::fromUcs4(&c, 1);
  return out;
}

QString readable_text(const QString& text) {
  QString out = without_direction_marks(text);
  out.remove(QChar(QChar::ObjectReplacementCharacter));
  return out.simplified();
}

QString spoken(const QString& text) {
  const QList<uint> cps = without_direction_marks(text).toUcs4();
  // For "● Онлайн", 8 code points, first stops at 2 and end stays 8.
  qsizetype first = 0;
  qsizetype end = cps.size();
  while (first < end && is_decoration(cps[first])) ++first;
  while (end > first && is_decoration(cps[end - 1])) --end;
  QString out;
  for (qsizetype i = first; i < end; ++i) {
    const char32_t c = cps[i];
    out += QString::fromUcs4(&c, 1);
  }
  return out.simplified();
}

}  // namespace vorn
