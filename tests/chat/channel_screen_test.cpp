// Party and guild channels against the development server: the friends page's cards and
// counts, the two rules for being named, non-members, the summary, the view on new lines,
// answers that say no kind, and a skin change that keeps every channel.
#include "channel_fixture.h"
#include "platform/config_file.h"
#include "support/seen_text.h"

namespace vorn::test {
namespace {

using ChannelScreenTest = ChannelTest;

// The line arrives while the friends page is open, so the card and the tab must change in place;
// tapping the card then opens the party and clears its count. Lines that come while the party is
// on screen are not counted.
TEST_F(ChannelScreenTest, APartyLineOnTheFriendsPageRaisesTheCardsBadgeAndTheTabCount) {
  enter_as();
  app->_select_page("friends");
  frames();
  ASSERT_TRUE(probe(ui<RowList>("friends_list"), "party_card"));
  // Taken before the line is said: the check compares the tab with its own earlier text and so
  // does not fix how the count is worded.
  const QString nav_before = ui<QPushButton>("nav_friends")->text();
  // Connected before the first line and kept to the end, so the last check for zero covers both
  // party lines.
  QSignalSpy announced(app->notify, &Notify::announced);
  dev().group_say("party", "Alice", "всем привет");
  ASSERT_TRUE(wait([&] { return app->_party->unread() == 1; }));
  frames();
  EXPECT_TRUE(probe(ui<RowList>("friends_list"), "party_card").texts().contains(" 1 "));
  EXPECT_NE(ui<QPushButton>("nav_friends")->text(), nav_before);
  EXPECT_EQ(announced.count(), 0) << "\"party\" is off by default";
  EXPECT_NE(toast_text(), "Группа · Alice: всем привет");
  EXPECT_EQ(app->_guild->unread(), 0);

  ASSERT_TRUE(probe(ui<RowList>("friends_list"), "party_card").tap("party_open"));
  EXPECT_EQ(app->screen, "party");
  EXPECT_EQ(app->_party->unread(), 0);
  // This line names the user, which would raise a mention elsewhere; with the party on screen even
  // that stays silent.
  dev().group_say("party", "Sova", "Aria, ты тут?");
  // The sender of the last line is waited for, because the count stays at 0 and cannot show that
  // the line has arrived.
  ASSERT_TRUE(wait([&] { return app->party_channel->lines().back().sender == "Sova"; }));
  EXPECT_EQ(app->_party->unread(), 0) << "shown: no count and no event";
  EXPECT_EQ(announced.count(), 0);
}

// The same question is put to both channels, and the event name tells which rule took it. A party
// line counts as a mention when the name stands in it, a guild line needs the at sign, and neither
// looks at case.
TEST_F(ChannelScreenTest, APartyNamesTheUserAnywhereAGuildOnlyWithAnAt) {
  enter_as();
  // With plain guild lines announced too, a line without the at sign still raises an event, and
  // its name shows that it was not taken for a mention.
  app->notify->set_value("guild", "on", Value(true));
  QSignalSpy announced(app->notify, &Notify::announced);
  auto last_event = [&] { return announced.last()[0].toString(); };

  // Plain party lines are off by default, so this announcement can come from the mention alone.
  // "ariadne" merely begins with the name; "aria" stands there as a word of its own.
  dev().group_say("party", "Alice", "ariadne или aria, идёшь?");
  ASSERT_TRUE(wait([&] { return announced.count() == 1; }));
  EXPECT_EQ(last_event(), "party_mention");
  EXPECT_EQ(toast_text(), "Группа · Alice: ariadne или aria, идёшь?");

  dev().group_say("guild", "Mirek", "aria, идёшь?");
  ASSERT_TRUE(wait([&] { return announced.count() == 2; }));
  EXPECT_EQ(last_event(), "guild");
  EXPECT_EQ(toast_text(), "Гильдия · Mirek: aria, идёшь?");

  dev().group_say("guild", "Tarn", "@ARIA загляни на склад");
  ASSERT_TRUE(wait([&] { return announced.count() == 3; }));
  EXPECT_EQ(last_event(), "guild_mention");
  // A mention counts like a plain line: two lines in the guild, one in the party.
  EXPECT_EQ(app->_guild->unread(), 2);
  EXPECT_EQ(app->_party->unread(), 1);
}

// Borin belongs to one of the two channels, so the missing party card and the present guild card
// are checked side by side on the same page.
TEST_F(ChannelScreenTest, ANonMemberSeesTheKindsTextNoCardAndNoLiveLines) {
  enter_as(1002);  // Borin: in the guild, in no party
  EXPECT_FALSE(app->_party->member());
  EXPECT_TRUE(app->_guild->member());
  app->_select_page("friends");
  frames();
  EXPECT_FALSE(probe(ui<RowList>("friends_list"), "party_card"));
  EXPECT_TRUE(probe(ui<RowList>("friends_list"), "guild_card"));

  // The server pushes the line straight to Borin although he is in no party, to show that the
  // client drops it by itself.
  server.send("Borin", "PartyChat", {"Alice", "ты не с нами"});
  // The client has nothing to show for a dropped line, so the wait is on the server's count of
  // sent messages; the frames after it give the client time to handle the line.
  ASSERT_TRUE(wait([&] { return server.sent_count("PartyChat") == 1; }));
  frames();
  EXPECT_TRUE(app->party_channel->lines().empty());
  EXPECT_EQ(app->_party->unread(), 0);

  app->_party->open();
  ASSERT_TRUE(wait([&] { return !app->party_channel->awaiting(); }));
  frames();
  // Without a record there is no party name to put in the title, which falls back to the bare
  // kind.
  EXPECT_EQ(test::seen(app->_party->header->title->text()), "Группа");
  auto* hint = app->_party->findChild<QLabel*>("party_hint");
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->text(), "Вы не в группе. Собрать группу или вступить в неё — в игре.");
}

TEST_F(ChannelScreenTest, TheSummaryCountsMembersInTheGameAndInTheApp) {
  // Five members give 1 in the game and 2 in the app; the two offline ones count in the total and
  // get no part of their own.
  enter_as();
  // Aria and Sova in the app, Alice in the game, Mirek and Kestrel offline.
  EXPECT_EQ(app->party_channel->summary(), "5 участн. · 1 в игре · 2 в приложении");
  EXPECT_EQ(test::seen(app->party_channel->title()), "Группа «Искатели»");
  app->_select_page("friends");
  frames();
  EXPECT_TRUE(probe(ui<RowList>("friends_list"), "party_card")
                  .texts()
                  .contains("5 участн. · 1 в игре · 2 в приложении"));

  app->_guild->open();
  // The server's own answer has to be in first, or it could arrive later and replace the record
  // made below.
  ASSERT_TRUE(wait([&] { return !app->guild_channel->awaiting(); }));
  // "moon" is a place the summary has no word for: B counts among the 2 members but in neither
  // place, and the part for the game, now zero, is left out.
  const Value::Array members{Value::map({{"name", "A"}, {"where", "app"}}),
                             Value::map({{"name", "B"}, {"where", "moon"}})};
  server.send("Aria", "ChannelHistory",
              {Value::map({{"kind", "guild"},
                           {"id", 9},
                           {"name", "Двое"},
                           {"members", Value(members)},
                           {"messages", Value::Array{}}})});
  // The new title is the sign that the made record was taken; the summary is read after that.
  ASSERT_TRUE(wait([&] { return test::seen(app->guild_channel->title()) == "Гильдия «Двое»"; }));
  EXPECT_EQ(app->guild_channel->summary(), "2 участн. · 1 в приложении");
  frames();
  EXPECT_EQ(app->_guild->header->subtitle->text(), "2 участн. · 1 в приложении");
  auto* hint = app->_guild->findChild<QLabel*>("guild_hint");
  ASSERT_NE(hint, nullptr) << "a member without messages";
}

// Goes through three cases on one list: the user's own line scrolls to the end, another's line
// leaves a scrolled-up view alone, and a fresh record keeps the row being read at the same height.
TEST_F(ChannelScreenTest, TheOwnEchoBringsTheViewDownAnothersLineAndANewRecordKeepIt) {
  enter_as();
  // Twenty-five lines are more than the view holds, which the later checks of the bar against its
  // maximum rely on.
  for (int i = 0; i < 25; ++i) dev().group_say("party", "Alice", QString("строка %1").arg(i));
  ASSERT_TRUE(wait([&] { return app->party_channel->lines().back().text == "строка 24"; }));
  // Index of the first of the 25 new lines: with 3 lines there before, 28 - 25 = 3.
  const int first_new = int(app->party_channel->lines().size()) - 25;
  app->_party->open();
  // The record the opening asks for comes while the view is at the new lines: it stays there.
  ASSERT_TRUE(wait([&] { return !app->party_channel->awaiting(); }));
  frames();
  ChatLines* rows = app->_party->rows;
  EXPECT_EQ(rows->row_rect(first_new).top(), 0) << "opened at the first new line";
  EXPECT_LT(bar(rows)->value(), bar(rows)->maximum());
  // Away from the end first, so that reaching the maximum afterwards can come only from the own
  // line.
  bar(rows)->setValue(0);
  const size_t held = app->party_channel->lines().size();
  // The spaces around the word are cut on sending, so the line comes back as "иду".
  app->_party->edit->setText(" иду ");
  click_widget(app->_party->findChild<QPushButton*>("party_send"));
  ASSERT_TRUE(wait([&] { return app->party_channel->lines().size() == held + 1; }));
  frames();
  EXPECT_TRUE(app->party_channel->lines().back().mine);
  EXPECT_EQ(app->party_channel->lines().back().text, "иду");
  EXPECT_EQ(bar(rows)->value(), bar(rows)->maximum());
  EXPECT_TRUE(app->_party->edit->text().isEmpty());

  // Scrolled up, with every older row built: another's line leaves the view where it is.
  for (int pages = 0; pages < 10 && (rows->first() > 0 || bar(rows)->value() > 0); ++pages) {
    // Reaching the top can put older rows in front and move the bar off 0 again, hence the repeat
    // until the first row is 0 and the bar rests at the top; ten rounds bound it.
    bar(rows)->setValue(0);
    frames();
  }
  ASSERT_EQ(rows->first(), 0);
  const int position = bar(rows)->value();
  dev().group_say("party", "Sova", "я тоже");
  ASSERT_TRUE(wait([&] { return app->party_channel->lines().size() == held + 2; }));
  frames();
  EXPECT_EQ(bar(rows)->value(), position);
  EXPECT_LT(bar(rows)->value(), bar(rows)->maximum());
  // The held lines plus the own one and Sova's, all of them built as rows.
  EXPECT_EQ(rows->shown(), int(held + 2));

  // Reading older lines in the middle, a new record of the channel keeps what is on screen.
  bar(rows)->setValue(bar(rows)->maximum() / 2);
  frames();
  const int top = rows->place().top;
  // The row is remembered by its text and its height on screen, since a new record may give the
  // same line another index.
  const QString reading = app->party_channel->lines()[size_t(top)].text;
  const int at = on_screen(rows, top);
  app->_party->request();
  ASSERT_TRUE(wait([&] { return !app->party_channel->awaiting(); }));
  frames();
  const int now = rows->place().top;
  EXPECT_EQ(app->party_channel->lines()[size_t(now)].text, reading);
  EXPECT_EQ(on_screen(rows, now), at);
  EXPECT_LT(bar(rows)->value(), bar(rows)->maximum());
}

// An empty answer carries no kind, so the client has to give it to the channel that is waiting for
// one.
TEST_F(ChannelScreenTest, AnAnswerWithoutARecordGoesToTheKindThatAsked) {
  enter_as();
  ASSERT_TRUE(app->_party->member());
  ASSERT_TRUE(app->_guild->member());
  // The request comes first: it marks the guild as the one waiting. The empty answer then takes
  // its membership away, and the server's real answer to the same request brings it back.
  app->_guild->request();
  server.send("Aria", "ChannelHistory", {Value()});
  ASSERT_TRUE(wait([&] { return !app->_guild->member(); }));
  EXPECT_TRUE(app->_party->member()) << "the party is not wiped";
  ASSERT_TRUE(wait([&] { return app->_guild->member(); })) << "the server's own answer";
}

TEST_F(ChannelScreenTest, ASkinChangeKeepsEveryChannel) {
  enter_as();
  world().open();
  frames();
  dev().group_say("party", "Alice", "до смены");
  dev().say("market", "Mirek", "S> до смены");
  // One unread line in the party and one in the market, so both kinds of channel have a count that
  // could be lost.
  ASSERT_TRUE(wait([&] { return app->_party->unread() == 1 && channels().unread("market") == 1; }));
  const size_t world_lines = lines("world");
  const size_t party_lines = app->party_channel->lines().size();
  const int shown = world().rows->shown();

  app->_set_skin("white");
  // The change replaces the screens, so the world screen is read from the app again and may be
  // null for a while; rows on it mean the rebuild is done.
  ASSERT_TRUE(wait([&] { return app->_world && app->_world->rows->shown() > 0; }));
  frames();
  EXPECT_EQ(app->screen, "world");
  EXPECT_EQ(lines("world"), world_lines);
  EXPECT_EQ(app->_world->rows->shown(), shown);
  EXPECT_EQ(channels().unread("market"), 1);
  EXPECT_EQ(app->party_channel->lines().size(), party_lines);
  EXPECT_EQ(app->_party->unread(), 1);
  EXPECT_TRUE(app->_party->member());
  app->_world->close();
  app->_select_page("friends");
  frames();
  EXPECT_TRUE(probe(ui<RowList>("friends_list"), "party_card"));
  EXPECT_TRUE(probe(ui<RowList>("friends_list"), "guild_card"));
}

// The seen id runs ahead in memory while lines come in and is written when the character changes.
TEST_F(ChannelScreenTest, SeenIdsAreSavedBeforeAnotherCharacterIsLoaded) {
  enter_as();
  const qint64 id = dev().say("world", "Alice", "увидено вживую");
  ASSERT_TRUE(wait([&] { return channel("world").lines.back().id == id; }));
  EXPECT_LT(ConfigFile::read().get_int("world_seen", "1001_world"), id) << "not per live line";
  app->_change_character();
  ASSERT_TRUE(wait_screen("chars"));
  click_widget(app->findChild<QWidget*>("char_1002"));
  // Once 1002 is loaded the id must already be saved under the key of 1001, the character it
  // belongs to.
  ASSERT_TRUE(wait([&] { return channels().seen_character() == 1002; }));
  EXPECT_EQ(ConfigFile::read().get_int("world_seen", "1001_world"), id);
}

}  // namespace
}  // namespace vorn::test
