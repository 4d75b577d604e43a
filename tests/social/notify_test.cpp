// The notification rules: quiet hours, friend notices in both languages, the mute list, the
// hold, the sound gap, and the settings file read strictly and written whole.
#include "social/notify.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <memory>

#include "platform/config_file.h"
#include "platform/frame_loop.h"
#include "platform/logging.h"
#include "support/temp_data_dir.h"

namespace vorn {
namespace {

// Checks the notification rules on a bare Notify, with no app or server, by controlling both of
// its clocks: the hour comes from this variable through test_hour, and the time between sounds
// from a manual frame loop. Outcomes are read from return values, signals, the settings file and
// the log, where sounds and vibrations leave their lines. Since make() reads the file anew, a
// second call in a test stands for a restart.
int fixed_hour = 12;
int test_hour() {
  return fixed_hour;
}

class NotifyTest : public ::testing::Test {
 protected:
  // The hour is a global and would carry over from the test before. The manual loop moves only
  // when a test advances it, so the sound gap can be measured exactly.
  void SetUp() override {
    fixed_hour = 12;
    loop = std::make_unique<FrameLoop>(FrameLoop::Mode::Manual);
  }
  // A Notify that reads the settings file as it is now.
  Notify& make() {
    // Replaces the previous Notify, so a reference from an earlier make() is dead after this.
    notify = std::make_unique<Notify>();
    notify->hour_now = &test_hour;
    return *notify;
  }
  size_t plays(const char* key) const { return logs.count(std::string("Notify: play ") + key); }
  size_t vibrations() const { return logs.count("Notify: vibrate 250 ms"); }

  // Members are destroyed in reverse order: the Notify goes before the frame loop, and the data
  // directory outlives both.
  test::TempDataDir data;
  std::unique_ptr<FrameLoop> loop;
  std::unique_ptr<Notify> notify;
  AppLogCapture logs;
};

TEST_F(NotifyTest, QuietHoursCrossMidnightAndAnEqualSpanIsNeverQuiet) {
  struct Case {
    int from, to, hour;
    bool quiet;
  };
  // The first hour is quiet and the last is not: 23 to 8 covers 23, 0 and 7 but not 8. When from
  // is the larger, the span wraps past midnight. Equal hours give an empty span, not a whole day.
  const Case cases[] = {
      {23, 8, 23, true}, {23, 8, 7, true}, {23, 8, 8, false}, {23, 8, 22, false},
      {23, 8, 0, true},  {8, 23, 8, true}, {8, 23, 22, true}, {8, 23, 23, false},
      {8, 23, 7, false}, {8, 8, 8, false}, {8, 8, 3, false},  {0, 0, 0, false},
  };
  Notify& n = make();
  for (const Case& c : cases) {
    n.quiet = {true, c.from, c.to};
    EXPECT_EQ(n.is_quiet(c.hour), c.quiet) << c.from << "-" << c.to << " at " << c.hour;
  }
  // The switch wins over the hours: 23 lies in the span but is not quiet.
  n.quiet = {false, 23, 8};
  EXPECT_FALSE(n.is_quiet(23));
}

TEST_F(NotifyTest, FriendNoticesInBothLanguages) {
  struct Case {
    const char* text;
    bool shown;
    const char* sound;  // played, or nullptr
  };
  const Case cases[] = {
      {"Друг Alice вошёл в игру", true, "poring_move"},
      {"Friend Alice entered the game", true, "poring_move"},
      {"Друг Alice зашёл в приложение", false, nullptr},  // friend_app is off by default
      {"Friend Alice opened the app", false, nullptr},
      {"Друг Alice вышел из игры", true, nullptr},  // departures never sound
      {"Friend Alice left the game", true, nullptr},
      {"Друг Alice вышел из приложения", false, nullptr},
      {"Friend Alice left the app", false, nullptr},
      {"Запрос в друзья отправлен: Bob", true, nullptr},  // any other friend message
  };
  for (const Case& c : cases) {
    // A new Notify for each case, because no time passes between them. The first two cases are the
    // same event, and with a shared Notify the sound gap would swallow the second sound.
    Notify& n = make();
    logs.clear();
    EXPECT_EQ(n.notice(QString::fromUtf8(c.text)), c.shown) << c.text;
    EXPECT_EQ(logs.count("Notify: play"), c.sound ? 1u : 0u) << c.text;
    if (c.sound) {
      EXPECT_EQ(plays(c.sound), 1u) << c.text;
    }
  }
}

TEST_F(NotifyTest, MutedFriendsAreSilentAndHiddenWhateverTheCase) {
  Notify& n = make();
  n.set_friend("Alice", false);
  // The same friend in another case must not make a second entry.
  n.set_friend("ALICE", false);
  EXPECT_EQ(n.muted, QStringList{"alice"});
  EXPECT_FALSE(n.friend_on("aLiCe"));
  EXPECT_FALSE(n.notice("Друг ALICE вошёл в игру"));
  EXPECT_FALSE(n.notice("Friend alice left the game"));
  EXPECT_EQ(logs.count("Notify: play"), 0u);
  EXPECT_TRUE(n.notice("Друг Bob вошёл в игру"));
  // A text that names nobody is never muted.
  EXPECT_TRUE(n.notice("вышел из игры"));

  const Value stored = ConfigFile::read().get("notify", "mute");
  EXPECT_EQ(stored, Value::array({"alice"}));
  n.set_friend("Alice", true);
  EXPECT_TRUE(n.muted.isEmpty());
  EXPECT_TRUE(n.friend_on("ALICE"));
}

TEST_F(NotifyTest, NoticeNames) {
  // The first pair holds the text and the phrase to look for, the second begins with the expected
  // name. The leading "Друг" or "Friend" is optional and never part of the name, so with nothing
  // else before the phrase the name is empty. When the phrase occurs twice, the last one ends the
  // name.
  const std::pair<const char*, const char*> cases[][2] = {
      {{"Друг Alice вошёл в игру", "вошёл в игру"}, {"Alice", nullptr}},
      {{"Friend Bob Smith left the game", "left the game"}, {"Bob Smith", nullptr}},
      {{"Alice opened the app", "opened the app"}, {"Alice", nullptr}},
      {{"вошёл в игру", "вошёл в игру"}, {"", nullptr}},
      {{"Друг вошёл в игру", "вошёл в игру"}, {"", nullptr}},
      {{"Друг Eve вошёл в игру, и снова вошёл в игру", "вошёл в игру"},
       {"Eve вошёл в игру, и снова", nullptr}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Notify::notice_name(QString::fromUtf8(c[0].first), QString::fromUtf8(c[0].second)),
              QString::fromUtf8(c[1].first))
        << c[0].first;
  }
}

TEST_F(NotifyTest, FireFollowsTheSwitchesTheHoldAndTheQuietHours) {
  Notify& n = make();
  EXPECT_FALSE(n.fire("party")) << "off by default";
  EXPECT_FALSE(n.fire("no_such_event"));
  n.set_value("auction_sale", "sound", Value(""));
  logs.clear();
  // The result of fire says whether the notification is shown, not whether it was heard.
  EXPECT_TRUE(n.fire("auction_sale")) << "on, but neither sound nor vibration";
  EXPECT_EQ(logs.count("Notify:"), 0u);

  // While held, even messages that sound nothing are refused, such as a departure or a text of no
  // known kind.
  n.held = true;
  EXPECT_FALSE(n.fire("message"));
  EXPECT_FALSE(n.notice("Друг Alice вошёл в игру"));
  EXPECT_FALSE(n.notice("Друг Alice вышел из игры"));
  EXPECT_FALSE(n.notice("Запрос отправлен"));
  n.held = false;
  EXPECT_EQ(logs.count("Notify:"), 0u);

  // The hours are still the defaults, 23 to 8, so 2 is quiet and 12 is not.
  n.set_quiet("on", Value(true));
  fixed_hour = 2;
  EXPECT_TRUE(n.fire("message")) << "the toast still shows in quiet hours";
  EXPECT_EQ(logs.count("Notify:"), 0u) << "but silently";
  fixed_hour = 12;
  // No frame time has passed since the silent fire, yet this one sounds: only a sound that was
  // played starts the gap.
  EXPECT_TRUE(n.fire("message"));
  EXPECT_EQ(plays("ui_button"), 1u);
  EXPECT_EQ(vibrations(), 1u);
}

TEST_F(NotifyTest, ABurstOfOneEventSoundsOnceInTwoSeconds) {
  Notify& n = make();
  QSignalSpy announced(&n, &Notify::announced);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(n.fire("message", "Aria", "hi"));
  EXPECT_TRUE(n.notice("Друг Alice вошёл в игру")) << "another event has its own gap";
  EXPECT_EQ(plays("ui_button"), 1u);
  EXPECT_EQ(vibrations(), 1u);
  EXPECT_EQ(plays("poring_move"), 1u);
  // Five messages and one notice: the gap limits sound and vibration, not the announcements.
  EXPECT_EQ(announced.count(), 6);
  EXPECT_EQ(announced[0], (QVariantList{"message", "Aria", "hi", ""}));

  // At 1.9 s the gap still holds. The next fire comes at 2.1 s after the first sound but only 0.2
  // s after this silent one, so a silent fire must not restart the gap.
  loop->advance(1.9);
  n.fire("message");
  EXPECT_EQ(plays("ui_button"), 1u);
  loop->advance(0.2);
  n.fire("message");
  EXPECT_EQ(plays("ui_button"), 2u);
}

TEST_F(NotifyTest, SettingsOfTheWrongKindOrRangeKeepTheirDefaults) {
  ConfigFile cfg;
  // Each field is judged alone: the unknown sound falls back to ui_button, while the number 0 is
  // taken as false and turns off a vibration that is on by default.
  cfg.set("notify", "message", Value::map({{"on", "yes"}, {"sound", "bogus"}, {"vibrate", 0}}));
  cfg.set("notify", "friend_game", Value::array({1, 2}));
  cfg.set("notify", "party", Value::map({{"on", true}, {"sound", "levelup"}, {"extra", 1}}));
  // 25 is no hour and "3" is a string, so both hours keep their defaults, 23 and 8, while the
  // valid switch beside them is still taken.
  cfg.set("notify", "quiet", Value::map({{"on", true}, {"from", 25}, {"to", "3"}}));
  // The number and the empty name are dropped, "bob" repeats "Bob", and the rest keeps its order
  // in lower case: bob, alice.
  cfg.set("notify", "mute", Value::array({"Bob", 5, "bob", "ALICE", ""}));
  // Must be on disk before make(), which reads the file.
  ASSERT_TRUE(cfg.save());

  Notify& n = make();
  const Notify::Setting& message = n.settings[Notify::event_index(u"message")];
  EXPECT_TRUE(message.on);
  EXPECT_EQ(message.sound, "ui_button");
  EXPECT_FALSE(message.vibrate);
  const Notify::Setting& friend_game = n.settings[Notify::event_index(u"friend_game")];
  EXPECT_TRUE(friend_game.on);
  EXPECT_EQ(friend_game.sound, "poring_move");
  const Notify::Setting& party = n.settings[Notify::event_index(u"party")];
  EXPECT_TRUE(party.on);
  EXPECT_EQ(party.sound, "levelup");
  EXPECT_FALSE(party.vibrate);
  EXPECT_TRUE(n.quiet.on);
  EXPECT_EQ(n.quiet.from, 23);
  EXPECT_EQ(n.quiet.to, 8);
  EXPECT_EQ(n.muted, (QStringList{"bob", "alice"}));
}

TEST_F(NotifyTest, EveryChangeWritesTheWholeSectionAndLeavesTheRestOfTheFile) {
  ASSERT_TRUE(config_set("ui", "skin", Value("pink")));
  ASSERT_TRUE(config_set("world_seen", "12_world", Value(40)));
  Notify& n = make();
  QSignalSpy changed(&n, &Notify::changed);

  n.set_value("message", "vibrate", Value(false));
  n.set_quiet("from", Value(22));
  n.set_quiet("to", Value(7));
  n.set_friend("Eve", true);  // already on: still saved
  EXPECT_EQ(changed.count(), 4);

  const ConfigFile cfg = ConfigFile::read();
  EXPECT_EQ(cfg.get_string("ui", "skin"), "pink");
  EXPECT_EQ(cfg.get_int("world_seen", "12_world"), 40);
  // One key per event plus "quiet" and "mute"; the mute list is written even when empty.
  EXPECT_EQ(cfg.keys("notify").size(), Notify::EVENT_COUNT + 2);
  const Value& message = cfg.get("notify", "message");
  EXPECT_EQ(message["on"], Value(true));
  EXPECT_EQ(message["sound"], Value("ui_button"));
  EXPECT_EQ(message["vibrate"], Value(false));
  const Value& quiet = cfg.get("notify", "quiet");
  EXPECT_EQ(quiet["on"], Value(false));
  EXPECT_EQ(quiet["from"], Value(22));
  EXPECT_EQ(quiet["to"], Value(7));

  // Reads the file back in a new Notify; n is gone from here on.
  Notify& again = make();
  EXPECT_FALSE(again.settings[0].vibrate);
  EXPECT_EQ(again.quiet.from, 22);
  EXPECT_EQ(again.quiet.to, 7);
}

TEST_F(NotifyTest, ChoosingASoundPlaysItOnceEvenInQuietHours) {
  Notify& n = make();
  n.set_quiet("on", Value(true));
  fixed_hour = 1;
  // Created after the quiet switch is set, so that change is not among the two counted below.
  QSignalSpy changed(&n, &Notify::changed);
  n.set_value("message", "sound", Value("levelup"));
  EXPECT_EQ(plays("levelup"), 1u);
  // The empty sound is a valid choice and counts as a change, unlike "bogus" and hour 24, which
  // are refused and leave the last accepted values in place.
  n.set_value("message", "sound", Value(""));
  EXPECT_EQ(logs.count("Notify: play"), 1u) << "\"Без звука\" plays nothing";
  n.set_value("message", "sound", Value("bogus"));
  n.set_quiet("from", Value(24));
  EXPECT_EQ(changed.count(), 2) << "refused values change nothing";
  EXPECT_EQ(n.settings[0].sound, "");
  EXPECT_EQ(n.quiet.from, 23);
}

}  // namespace
}  // namespace vorn
