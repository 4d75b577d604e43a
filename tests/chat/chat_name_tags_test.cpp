// Finding name tags: known names whole (spaces, letter case), the 24-character cut, e-mail
// addresses, names to skip, and positions that always fit the original text.

#include "chat/chat_name_tags.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

struct Case {
  const char* text;
  std::vector<NameTag> tags;
};

TEST(ChatNameTagsTest, FindsTags) {
  const QStringList known = {"Old Man Jo", "Old", "Aria", "Арья Старк"};
  const QString thirty = QString("a").repeated(30);
  const Case cases[] = {
      {"hi @Aria!", {{3, 5, "Aria"}}},
      {"@aria", {{0, 5, "Aria"}}},
      {"@old man jo, come", {{0, 11, "Old Man Jo"}}},
      {"@Old Mangrove", {{0, 4, "Old"}}},
      {"@арья старк тут", {{0, 11, "Арья Старк"}}},
      {"@Stranger_1 and @Aria", {{0, 11, "Stranger_1"}, {16, 5, "Aria"}}},
      {"mail aria@host.org", {}},
      {"@ alone", {}},
      {"@@Aria", {{1, 5, "Aria"}}},
      {"(@Borin)", {}},
      {"x@Aria @Aria", {{7, 5, "Aria"}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChatNameTags::find(QString::fromUtf8(c.text), known, {"borin"}), c.tags) << c.text;
  const auto cut = ChatNameTags::find("@" + thirty);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].name, QString("a").repeated(24));
  EXPECT_EQ(cut[0].length, 25);
  // Known names longer than the limit are never matched whole.
  const auto long_known = ChatNameTags::find("@" + QString("b").repeated(25) + " x",
                                             {QString("b").repeated(25) + " x"});
  ASSERT_EQ(long_known.size(), 1u);
  EXPECT_EQ(long_known[0].length, 25);
}

TEST(ChatNameTagsTest, PositionsFitTextWhoseLowerCaseHasAnotherLength) {
  // "İ" lower-cases to two characters: a search in a lower-cased copy would point past the name.
  const QString text = QString::fromUtf8("İİİİ @Aria");
  const auto tags = ChatNameTags::find(text, {"aria"});
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(text.mid(tags[0].start, tags[0].length), "@Aria");
  EXPECT_EQ(tags[0].name, "aria");
}

TEST(ChatNameTagsTest, NamesOfPlayerLists) {
  Value::Map a, b, empty;
  a.set("name", Value("Aria"));
  b.set("name", Value("Borin"));
  const Value::Array first = {Value(a), Value(empty)};
  const Value::Array second = {Value(b)};
  EXPECT_EQ(ChatNameTags::names_of({&first, nullptr, &second}), (QStringList{"Aria", "Borin"}));
}

// The name at a position as a scan over every known name finds it: the longest that matches
// ignoring case and ends the text or a word, the first of equal length.
QString scanned_name(const QString& text, int from, const QStringList& known) {
  QString best;
  for (const QString& name : known) {
    if (name.isEmpty() || name.size() > ChatNameTags::NAME_MAX_CHARS || name.size() <= best.size())
      continue;
    if (from + name.size() > text.size()) continue;
    if (QStringView(text).mid(from, name.size()).compare(name, Qt::CaseInsensitive) != 0) continue;
    if (from + name.size() < text.size() &&
        ChatNameTags::is_word(text[from + name.size()].unicode()))
      continue;
    best = name;
  }
  return best;
}

TEST(ChatNameTagsTest, TheIndexFindsWhatAScanOverEveryNameFinds) {
  const QStringList known = {"Ann",
                             "ann",
                             "Anna",
                             "Ann Lee",
                             "ANNA K",
                             "Σίσυφος",
                             "σίσυφοσ",
                             "Ærin",
                             "ærin_",
                             "😀Joy",
                             "Straße",
                             "x",
                             QString("z").repeated(24),
                             QString("y").repeated(25)};
  const KnownNames index(known);
  const QStringList texts = {"ann",
                             "Anna",
                             "anna k.",
                             "ann lee and",
                             "annab",
                             "ΣΊΣΥΦΟΣ!",
                             "ærin_",
                             "ÆRIN ok",
                             "😀joy 😀",
                             "STRASSE",
                             "straße",
                             "x_",
                             "X",
                             "",
                             "an",
                             QString("Z").repeated(24),
                             QString("y").repeated(25)};
  for (const QString& text : texts)
    EXPECT_EQ(index.longest_at(text, 0), scanned_name(text, 0, known)) << qPrintable(text);
  const QString line = texts.join(" @");
  for (int at = 0; at < line.size(); ++at)
    EXPECT_EQ(index.longest_at(line, at), scanned_name(line, at, known)) << at;
}

}  // namespace
}  // namespace vorn
