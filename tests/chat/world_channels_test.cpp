// The channel models without widgets: name tags, rare-drop sentences, older pages merged by
// id, the line limits, the record's owner, and the mention bar's rules.
#include "chat/world_channels.h"

#include <gtest/gtest.h>

#include <limits>

#include "chat/group_channel.h"
#include "chat/mention_bar.h"
#include "platform/l.h"
#include "support/seen_text.h"
#include "support/temp_data_dir.h"

namespace vorn::test {
namespace {

// The id is the last field; the time stays 0 because these tests tell lines apart by id.
WorldLine line(qint64 id, const QString& sender = "Alice") {
  return {sender, QString("строка %1").arg(id), 0, false, false, id};
}

// Both ends are included: lines(100, 140) gives 41 lines.
std::vector<WorldLine> lines(qint64 from, qint64 to) {
  std::vector<WorldLine> out;
  for (qint64 id = from; id <= to; ++id) out.push_back(line(id));
  return out;
}

std::vector<qint64> ids(const WorldChannels::Channel& c) {
  std::vector<qint64> out;
  for (const WorldLine& l : c.lines) out.push_back(l.id);
  return out;
}

TEST(WorldChannelsTest, TaggedNeedsTheNameWhole) {
  struct Case {
    const char* text;
    const char* name;
    bool tagged;
  };
  // Case is ignored, and the name must not run on into a letter, digit or underscore, Cyrillic
  // letters included. A longer name earlier in the text does not end the search: "@Arian и @Aria."
  // still counts. Nothing is asked of the character before the @, and an empty name is never
  // tagged.
  const Case cases[] = {
      {"@Aria", "Aria", true},
      {"привет, @aria!", "Aria", true},
      {"@ARIA идёшь?", "Aria", true},
      {"@Arian", "Aria", false},
      {"@Aria_x", "Aria", false},
      {"@Ariaй", "Aria", false},
      {"@Aria7", "Aria", false},
      {"@Arian и @Aria.", "Aria", true},
      {"mail@Aria", "Aria", true},
      {"Aria без собаки", "Aria", false},
      {"@", "", false},
      {"@Sir Lance", "Sir Lance", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WorldChannels::tagged(QString::fromUtf8(c.text), QString::fromUtf8(c.name)), c.tagged)
        << c.text;
}

TEST(WorldChannelsTest, RareTextUsesTheLanguagesDecimalMark) {
  test::TempDataDir data;
  L::reset();
  const auto rare = [](const QString& player, qint64 rate) {
    return test::seen(WorldChannels::rare_text(player, "B", "C", rate));
  };
  // The rate counts hundredths of a percent: 1 reads 0,01 and 9999 reads 99,99.
  EXPECT_EQ(test::seen(WorldChannels::rare_text("Alice", "Карта Поринга", "Поринга", 1)),
            "Alice получает Карта Поринга с Поринга (шанс 0,01 %)");
  EXPECT_EQ(rare("A", 9999), "A получает B с C (шанс 99,99 %)");
  // A "%s" inside a player's name must come out as typed, not be taken for a placeholder of the
  // sentence.
  EXPECT_EQ(rare("A%s", 0), "A%s получает B с C (шанс 0,00 %)");
  // A chance is a share whatever the server sends.
  EXPECT_EQ(rare("A", 12345), "A получает B с C (шанс 100,00 %)");
  // Rates are held between 0 and 100 percent: 12345 would read 123,45 and gives 100,00, and the
  // lowest possible number gives 0,00 without overflowing.
  EXPECT_EQ(rare("A", std::numeric_limits<qint64>::min()), "A получает B с C (шанс 0,00 %)");
  L::set_language("en");
  EXPECT_EQ(rare("A", 25), "A gets B from C (chance 0.25 %)");
  L::reset();
}

TEST(WorldChannelsTest, AnOlderPageIsMergedByIdInFrontOfTheHeldLines) {
  WorldChannels channels;
  channels.take_history("world", lines(100, 140), true, false);
  ASSERT_TRUE(channels.may_ask_older("world"));
  channels.mark_older_asked("world", channels.oldest_id("world"));
  EXPECT_FALSE(channels.may_ask_older("world")) << "one request at a time";
  // The page overlaps the held lines: the overlap is not doubled and nothing newer is lost.
  const WorldChannels::HistoryOutcome outcome =
      channels.take_history("world", lines(80, 105), true, false);
  EXPECT_TRUE(outcome.older_page);
  // Ids 80 to 105 are 26 lines, of which 100 to 105 are already held: 20 are new, and 41 + 20 =
  // 61.
  EXPECT_EQ(outcome.added, 20);
  const std::vector<qint64> held = ids(channels.channel("world"));
  ASSERT_EQ(held.size(), 61u);
  EXPECT_EQ(held.front(), 80);
  EXPECT_EQ(held.back(), 140);
  EXPECT_TRUE(std::is_sorted(held.begin(), held.end()));

  // An empty answer to a request only says there is nothing older.
  channels.mark_older_asked("world", 80);
  // The third argument is true as before, yet more ends up false: while a page is awaited, the
  // empty answer itself decides.
  const WorldChannels::HistoryOutcome empty = channels.take_history("world", {}, true, false);
  EXPECT_TRUE(empty.older_page);
  EXPECT_FALSE(channels.channel("world").more);
  EXPECT_EQ(channels.channel("world").lines.size(), 61u);

  // Unasked, an empty answer is the whole (empty) recent history.
  channels.take_history("world", {}, false, false);
  // With no request waiting, the same empty list clears all 61 lines instead of leaving them
  // alone.
  EXPECT_TRUE(channels.channel("world").lines.empty());
}

TEST(WorldChannelsTest, AFullChannelAsksForNothingOlderAndKeepsItsNewest) {
  WorldChannels channels;
  channels.take_history("market", lines(1, 700), true, false);
  const WorldChannels::Channel& market = channels.channel("market");
  ASSERT_EQ(market.lines.size(), size_t(WorldChannels::MAX_MESSAGES));
  // 700 lines came in and the oldest 100 were dropped, which leaves 101 to 700. The append below
  // pushes out 101 in turn.
  EXPECT_EQ(market.lines.front().id, 101);
  // Refused although the history came with the same flag that allowed asking in the test above: a
  // full channel has no room for older lines.
  EXPECT_FALSE(channels.may_ask_older("market"));
  EXPECT_FALSE(channels.shows_older_button("market"));
  EXPECT_TRUE(channels.append("market", line(701)));
  EXPECT_EQ(market.lines.front().id, 102);
  EXPECT_EQ(market.lines.size(), size_t(WorldChannels::MAX_MESSAGES));
}

TEST(WorldChannelsTest, ANewerHistoryWhileAPageIsAwaitedIsTheFullHistory) {
  WorldChannels channels;
  channels.take_history("world", lines(100, 140), true, false);
  channels.mark_older_asked("world", 100);
  // Lines older than 100 were asked for, and an answer starting at 120 cannot be that page. It
  // replaces the held lines, so 100 to 119 are gone, and the request stays open.
  const WorldChannels::HistoryOutcome outcome =
      channels.take_history("world", lines(120, 160), true, false);
  EXPECT_FALSE(outcome.older_page);
  EXPECT_EQ(ids(channels.channel("world")).front(), 120);
  EXPECT_EQ(channels.channel("world").older_asked, 100) << "the page may still come";
  channels.forget_older_requests();
  // Zero stands for no request waiting.
  EXPECT_EQ(channels.channel("world").older_asked, 0);
}

TEST(GroupChannelTest, LinesAreCappedAndTheRecordKeepsNoMessages) {
  GroupChannel party("party");
  Value::Array rows;
  for (int i = 0; i < 650; ++i)
    rows.push_back(Value::array({"Alice", std::to_string(i), 1, false}));
  // This row has three fields where the others have four, so whether it is the user's own has to
  // come from comparing the sender with "Aria". It is also the 651st row, and being the newest it
  // survives the cap.
  rows.push_back(Value::array({"Aria", "моё", 2}));
  party.take_record(Value::map({{"kind", "party"},
                                {"id", 3},
                                {"name", "Трио"},
                                {"members", Value::Array{}},
                                {"messages", Value(rows)}}),
                    "Aria");
  EXPECT_TRUE(party.member());
  // The messages are kept as lines only, so the record holds no second copy that could go stale.
  EXPECT_FALSE(party.record().contains("messages"));
  ASSERT_EQ(party.lines().size(), size_t(GroupChannel::MAX_MESSAGES));
  EXPECT_TRUE(party.lines().back().mine) << "the sender tells when the row leaves it out";
  // A full group still accepts a line: the oldest makes way and the count stays the same.
  EXPECT_TRUE(party.append({"Sova", "ещё", 3, false}));
  EXPECT_EQ(party.lines().size(), size_t(GroupChannel::MAX_MESSAGES));
  EXPECT_EQ(party.lines().back().text, "ещё");
  // A value that is no record means the user is not in the group, and the lines go with the
  // membership.
  party.take_record(Value("not a member"), "Aria");
  EXPECT_FALSE(party.member());
  EXPECT_TRUE(party.lines().empty());
}

TEST(GroupChannelTest, AnAnswerWithoutARecordGoesToTheKindAskedFirst) {
  GroupChannel party("party");
  GroupChannel guild("guild");
  // The order of these two calls is what is tested: an answer naming no kind goes to the earliest
  // open request and uses it up, so guild comes first and party second.
  guild.asked();
  party.asked();
  EXPECT_EQ(&GroupChannel::owner_of(party, guild, Value()), &guild);
  EXPECT_EQ(&GroupChannel::owner_of(party, guild, Value()), &party);
  EXPECT_EQ(&GroupChannel::owner_of(party, guild, Value()), &party) << "nothing asked: party";
  guild.asked();
  // A kind named in the answer outranks the order of asking, and only a guild record closes the
  // guild's request.
  EXPECT_EQ(&GroupChannel::owner_of(party, guild, Value::map({{"kind", "party"}})), &party);
  EXPECT_TRUE(guild.awaiting()) << "a party record answers no guild request";
  EXPECT_EQ(&GroupChannel::owner_of(party, guild, Value::map({{"kind", "guild"}})), &guild);
  EXPECT_FALSE(guild.awaiting());
}

TEST(GroupChannelTest, APartyNamesTheUserAnywhereAGuildOnlyWithAnAt) {
  const GroupChannel party("party");
  const GroupChannel guild("guild");
  struct Case {
    const char* text;
    bool party;
    bool guild;
  };
  // For a party the name may be the start of a longer word, in either case, so "Ariadne" counts. A
  // guild needs the @ and the whole name, so "@Ariadne" does not.
  const Case cases[] = {
      {"aria, идёшь?", true, false}, {"Ariadne пришла", true, false}, {"@Aria загляни", true, true},
      {"@Ariadne", true, false},     {"Мирек, идёшь?", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(party.names_user(QString::fromUtf8(c.text), "Aria"), c.party) << c.text;
    EXPECT_EQ(guild.names_user(QString::fromUtf8(c.text), "Aria"), c.guild) << c.text;
  }
  // An empty name is contained in every text, so it has to be ruled out explicitly.
  EXPECT_FALSE(party.names_user("что угодно", ""));
}

TEST(MentionBarTest, TagStartAndSuggestions) {
  struct Case {
    const char* text;
    int caret;
    int start;
  };
  // The result is the index of the @ whose tag the caret is in, or -1. In "hi @an" with the caret
  // at 6 it is 3. A letter right before the @ rules the tag out, as does a caret in front of it,
  // and 26 letters are too many for a name.
  const Case cases[] = {
      {"@an", 3, 0},      {"hi @an", 6, 3},
      {"hi a@an", 7, -1}, {"hi @an rest", 6, 3},
      {"no tag", 6, -1},  {"@", 1, 0},
      {"@an", 0, -1},     {"hi @abcdefghijklmnopqrstuvwxyz", 30, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MentionBar::tag_start(QString::fromUtf8(c.text), c.caret), c.start) << c.text;

  const Value::Array players{
      Value::map({{"name", "anna10"}, {"app", false}}),
      Value::map({{"name", "ANNE"}, {"app", true}}),
      Value::map({{"name", "Anna2"}, {"app", false}}),
      Value::map({{"name", "???"}}),
      Value::map({{"name", ""}}),
      Value::map({{"name", "Annabel"}}),
      Value::map({{"name", "Bob"}}),
  };
  // Names are matched by their start and sorted without regard to case, with numbers by value, so
  // 2 comes before 10. The user's own name, Annabel, is left out, and the app flag does not move
  // ANNE forward.
  EXPECT_EQ(MentionBar::matches(players, "an", "Annabel"),
            (QStringList{"Anna2", "anna10", "ANNE"}));
  EXPECT_EQ(MentionBar::matches(players, "", "x").size(), 5);
  Value::Array many;
  for (int i = 0; i < 12; ++i) many.push_back(Value::map({{"name", "p" + std::to_string(i)}}));
  EXPECT_EQ(MentionBar::matches(many, "P", "x").size(), MentionBar::MAX_NAMES);
  // Sorted as plain text, "p10" would stand here, right after "p0" and "p1".
  EXPECT_EQ(MentionBar::matches(many, "P", "x")[2], "p2");
}

}  // namespace
}  // namespace vorn::test
