// Names and player text shown without direction tricks: hidden characters become visible in
// names, and whatever a player's text opens ends where the text ends, as Qt lays it out.

#include "kit/bidi_text.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QTextLayout>

namespace vorn {
namespace {

struct Case {
  const char16_t* input;
  const char16_t* shown;
};

TEST(BidiTextTest, VisibleNameMarksHiddenCharactersAndIsolatesTheName) {
  // Each hidden character becomes one replacement mark, and the whole name is put between U+2068
  // and U+2069. The same character can be kept or marked by its place: a joiner between two emoji
  // stays, one at the end of the name is marked, and a variation selector stays after the heart
  // but not after a letter. An empty name gets no wrapping.
  const Case cases[] = {
      {u"Alice", u"\u2068Alice\u2069"},
      {u"\u202eecilA", u"\u2068\uFFFDecilA\u2069"},
      {u"Ali\u200bce", u"\u2068Ali\uFFFDce\u2069"},
      {u"Alice\u200f", u"\u2068Alice\uFFFD\u2069"},
      {u"A\u2066b\u2069\u202a\u202c\u061c", u"\u2068A\uFFFDb\uFFFD\uFFFD\uFFFD\uFFFD\u2069"},
      {u"B\ufeffob\u00ad\u2060", u"\u2068B\uFFFDob\uFFFD\uFFFD\u2069"},
      {u"Bo\u0007b\nx\u2028", u"\u2068Bo\uFFFDb\uFFFDx\uFFFD\u2069"},
      {u"\u3164\u115fEve\ufe0f\u034f", u"\u2068\uFFFD\uFFFDEve\uFFFD\uFFFD\u2069"},
      {u"Ева", u"\u2068Ева\u2069"},
      {u"سارا", u"\u2068سارا\u2069"},
      // An emoji sequence keeps its joiner and its variation selectors.
      {u"Kim\u2764\ufe0f", u"\u2068Kim\u2764\ufe0f\u2069"},
      {u"\U0001F469\u200d\U0001F52C", u"\u2068\U0001F469\u200d\U0001F52C\u2069"},
      {u"\U0001F44D\U0001F3FD\u200d", u"\u2068\U0001F44D\U0001F3FD\uFFFD\u2069"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    const QString input = QString::fromUtf16(c.input);
    EXPECT_EQ(visible_name(input), QString::fromUtf16(c.shown)) << input.toStdString();
  }
}

TEST(BidiTextTest, IsolateBalancesWhatTheTextOpensPerLine) {
  // Unlike visible_name, the text keeps its direction characters. An isolate left open gets its
  // missing U+2069, and a U+2069 that closes nothing is dropped, since it would end the outer
  // wrapping early. An open override needs no closing of its own, as the end of the surrounding
  // isolate ends it. Isolates do not reach past a line break, so each line is wrapped by itself;
  // \r\n counts as two breaks with an empty wrapped line between.
  const Case cases[] = {
      {u"hello", u"\u2068hello\u2069"},
      {u"\u202eevil", u"\u2068\u202eevil\u2069"},
      {u"\u2067open", u"\u2068\u2067open\u2069\u2069"},
      {u"x\u2069\u202ey", u"\u2068x\u202ey\u2069"},
      {u"\u2066a\u2069b\u2069", u"\u2068\u2066a\u2069b\u2069"},
      {u"\u202ea\nb", u"\u2068\u202ea\u2069\n\u2068b\u2069"},
      {u"\u2068a\r\nb", u"\u2068\u2068a\u2069\u2069\r\u2068\u2069\n\u2068b\u2069"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    const QString input = QString::fromUtf16(c.input);
    EXPECT_EQ(isolate(input), QString::fromUtf16(c.shown)) << input.toStdString();
  }
}

// Horizontal positions of the characters at the given indexes, as one laid-out line.
QList<qreal> positions(const QString& text, QList<int> indexes) {
  QTextLayout layout(text, QFont("DejaVu Sans", 20));
  layout.beginLayout();
  QTextLine line = layout.createLine();
  // Wide enough that nothing wraps, so the single line holds all the text and the positions can be
  // compared.
  line.setLineWidth(10000);
  layout.endLayout();
  QList<qreal> xs;
  for (int i : indexes) xs << line.cursorToX(i);
  return xs;
}

bool left_to_right(const QList<qreal>& xs) {
  // Equal positions fail too, so callers must leave out characters that have no width.
  for (qsizetype i = 1; i < xs.size(); ++i)
    if (xs[i] <= xs[i - 1]) return false;
  return true;
}

// The app's own words after a player's text stay in reading order, whatever the text opened.
TEST(BidiTextTest, TextAfterAnIsolatedOverrideKeepsItsOrder) {
  const QString tails[] = {QStringLiteral(" продал за 100"), QStringLiteral(" sold x3")};
  // A bare override, a stray U+2069 meant to close the wrapping before the override, and an
  // override inside an isolate left open.
  const QString hostile[] = {QString::fromUtf16(u"\u202eLoot"),
                             QString::fromUtf16(u"a\u2069\u202eb"),
                             QString::fromUtf16(u"\u2066\u202ex")};
  for (const QString& tail : tails) {
    for (const QString& text : hostile) {
      const QString raw = text + tail;
      const QString safe = isolate(text) + tail;
      const auto at = [&](const QString& s) {
        // Counted from the end, because isolate adds characters in front of the tail.
        const int start = s.size() - tail.size();
        return positions(s, {start + 1, start + 2, start + 3, int(s.size()) - 1});
      };
      // The raw text has to fail, or the check below would prove nothing.
      EXPECT_FALSE(left_to_right(at(raw))) << "an unclosed override turns the tail around";
      EXPECT_TRUE(left_to_right(at(safe))) << safe.toStdString();
    }
  }
  const QString name = visible_name(QString::fromUtf16(u"\u202eecilA"));
  const QString line = name + QStringLiteral(" вошёл");
  // Index 0 and index 7 are the isolate characters; without width they would break the strict
  // rise.
  EXPECT_TRUE(left_to_right(positions(line, {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12})));
}

TEST(BidiTextTest, IsolatesDrawNothing) {
  const QString text = QStringLiteral("Loot");
  const QFontMetricsF metrics(QFont("DejaVu Sans", 20));
  EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(isolate(text)), metrics.horizontalAdvance(text));
  EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(visible_name(text)), metrics.horizontalAdvance(text));
}

}  // namespace
}  // namespace vorn
