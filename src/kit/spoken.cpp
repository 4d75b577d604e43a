/*
 * Turns displayed text into phrases for a screen reader. The cleaning is one pass in
 * spoken_text(), which holds back a space until a character follows it; the caption and join
 * functions run it first, then trim symbols from the ends or put commas between parts. The unread
 * count is separate and picks a Russian word form.
 */
#include "kit/spoken.h"

#include <QList>

#include "platform/l.h"

namespace vorn {

namespace {

// Pictographs, arrows, quotation-mark arrows and the joiners and selectors of an emoji.
bool is_decoration(char32_t c) {
  switch (QChar::category(c)) {
    case QChar::Symbol_Other:
    case QChar::Symbol_Math:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
      return true;
    default:
      break;
  }
  // Joiners, selectors and skin tones are outside the categories above; without them U+263A U+FE0F
  // would stop the trimming at its selector.
  return c == U'\u200D' || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x1F3FB && c <= 0x1F3FF) ||
         QChar::isSpace(c);
}

bool is_direction_mark(QChar c) {
  const char16_t u = c.unicode();
  return u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

}  // namespace

QString spoken_text(const QString& shown) {
  QString out;
  out.reserve(shown.size());
  bool space = false;
  for (const QChar c : shown) {
    if (is_direction_mark(c) || c == QChar::ObjectReplacementCharacter) continue;
    if (c == QLatin1Char('\n')) {
      while (out.endsWith(QLatin1Char(' '))) out.chop(1);
      // Blank lines add no second comma: "a\n\nb" gives "a, b".
      if (!out.isEmpty() && !out.endsWith(QLatin1String(", "))) out += QLatin1String(", ");
      space = false;
      continue;
    }
    if (c.isSpace()) {
      space = true;
      continue;
    }
    if (space && !out.isEmpty() && !out.endsWith(QLatin1Char(' '))) out += QLatin1Char(' ');
    space = false;
    out += c;
  }
  if (out.endsWith(QLatin1String(", "))) out.chop(2);
  return out;
}

QString spoken_caption(const QString& shown) {
  const QList<uint> cps = spoken_text(shown).toUcs4();
  qsizetype first = 0;
  qsizetype end = cps.size();
  while (first < end && is_decoration(cps[first])) ++first;
  while (end > first && is_decoration(cps[end - 1])) --end;
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(cps.constData()) + first, end - first);
}

QString spoken_join(const QStringList& parts) {
  QStringList said;
  for (const QString& part : parts)
    if (const QString text = spoken_text(part); !text.isEmpty()) said << text;
  return said.join(QLatin1String(", "));
}

QString unread_words(int count) {
  // The singular goes with 1, 21 and 101, but not with 11 or 111, whose last two digits are 11.
  const bool one = count % 10 == 1 && count % 100 != 11;
  return (one ? L::t("%d непрочитанное") : L::t("%d непрочитанных"))
      .replace("%d", QString::number(count));
}

}  // namespace vorn
