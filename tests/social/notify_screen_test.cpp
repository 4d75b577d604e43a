// The notification settings screen against the development server: every control saved at
// once, registered again with the server, and shown as saved after a restart; building the
// screen changes nothing; the friend switches follow the friend list.
#include "social/notify_screen.h"

#include <QAbstractItemView>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include "platform/logging.h"
#include "shell/app_fixture.h"
#include "social/notify.h"
#include "social/push.h"
#include "social/recording_push.h"
#include "social/settings_controls.h"
#include "support/seen_text.h"

namespace vorn::test {
namespace {

// Drives the running app by clicks, keys, wheel and touch, then checks the result in the widgets,
// the settings file, the app log and the messages the development server received. A test starts
// the server, then the app, enters the game and only then opens the screen, since the helpers that
// follow need a live app. Widgets are looked up by object name at the moment of use, because a
// restart, a skin change or a new friend list replaces them. Much of this arrives later than the
// act that caused it, so tests wait for a condition before they read the outcome.
class NotifyScreenTest : public AppTest {
 protected:
  // The base teardown runs first, so the plugin is destroyed only after it has finished.
  void TearDown() override {
    AppTest::TearDown();
    plugin.reset();
  }
  // Gives nullptr when no such child exists. The tests use that as the sign that a switch is not
  // built yet or has been removed.
  template <typename T>
  T* named(const QString& name) const {
    return app->findChild<T*>(name);
  }
  SettingsSwitch* toggle(const QString& name) const { return named<SettingsSwitch>(name); }
  SettingsPicker* picker(const QString& name) const { return named<SettingsPicker>(name); }
  // A failed ASSERT in a helper leaves only the helper; the calling test goes on with its next
  // line.
  void open_notify_screen() {
    click_widget(named<QPushButton>("home_settings"));
    ASSERT_TRUE(wait_screen("settings"));
    press_configure();
  }
  void press_configure() {
    click_widget(named<QPushButton>("settings_notify"));
    ASSERT_TRUE(wait_screen("notify"));
  }
  // Counts only the AppPush messages whose second payload is a map. One with a single payload, or
  // with something else in second place, adds nothing.
  int registrations() const {
    int n = 0;
    for (const DevLogEntry& e : server.received("AppPush"))
      if (e.payloads.size() > 1 && e.payloads[1].is_map()) ++n;
    return n;
  }
  // A friend list of these names, as the server sends it.
  Value::Array friend_list(const QStringList& names) const {
    Value::Array friends;
    for (const QString& name : names)
      friends.push_back(Value::map({{"name", name.toStdString()}, {"online", false}}));
    // The result is the payload list of one message: a single map, with the other two lists sent
    // empty.
    return {Value::map({{"friends", Value(std::move(friends))},
                        {"requests", Value::Array{}},
                        {"sent", Value::Array{}}})};
  }
  QStringList friend_switches() const {
    QStringList names;
    // The names come in the order of the child objects, not by position on screen, so the order
    // checks rest on the order of the children. isVisibleTo asks about visibility relative to the
    // list, so hidden switches are left out even if the window itself is not shown.
    for (auto* s : named<QWidget>("notify_friends")->findChildren<SettingsSwitch*>())
      if (s->isVisibleTo(named<QWidget>("notify_friends"))) names << test::seen(s->text());
    return names;
  }

  // Climbs from the parent upwards and stops at the nearest scroll area; nullptr if the widget is
  // in none.
  static QScrollArea* scroll_around(QWidget* widget) {
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget())
      if (auto* area = qobject_cast<QScrollArea*>(w)) return area;
    return nullptr;
  }

  std::unique_ptr<RecordingPush> plugin;
  AppLogCapture logs;
};

TEST_F(NotifyScreenTest, EveryControlIsSavedRegisteredAndRestoredAfterARestart) {
  plugin = std::make_unique<RecordingPush>();
  start_server();
  start_app();
  enter();
  // The registration made on entering has to arrive before the count is read; it is the 1 that the
  // steps below start from.
  ASSERT_TRUE(server.wait_received("AppPush"));
  open_notify_screen();
  ASSERT_TRUE(wait([&] { return toggle("notify_friend_Alice") != nullptr; }));
  // Building the screen (its pickers filled, its switches set) changed nothing.
  EXPECT_TRUE(ConfigFile::read().keys("notify").isEmpty());
  EXPECT_EQ(logs.count("Notify: play"), 0u);
  EXPECT_EQ(registrations(), 1);

  struct Step {
    const char* what;
    std::function<void()> act;
  };
  // Each step makes one change from a default. Up picks the previous entry, so the quiet hours go
  // from 23 to 22 and from 8 to 7; Down moves friend_game from poring_move to se_equip_item_01.
  const Step steps[] = {
      {"party on", [&] { click_widget(toggle("notify_on_party")); }},
      {"message vibration off", [&] { click_widget(toggle("notify_vibrate_message")); }},
      {"friend_game sound",
       [&] { QTest::keyClick(picker("notify_sound_friend_game"), Qt::Key_Down); }},
      {"quiet on", [&] { click_widget(toggle("quiet_on")); }},
      {"quiet from 22", [&] { QTest::keyClick(picker("quiet_from"), Qt::Key_Up); }},
      {"quiet to 7", [&] { QTest::keyClick(picker("quiet_to"), Qt::Key_Up); }},
      {"Alice muted", [&] { click_widget(toggle("notify_friend_Alice")); }},
  };
  int expected = 1;
  for (const Step& step : steps) {
    step.act();
    ++expected;
    // Waiting after each act keeps its registration apart from the next one, so a failure names
    // the step that caused it.
    EXPECT_TRUE(server.wait_until([&] { return registrations() == expected; })) << step.what;
  }
  EXPECT_EQ(logs.count("Notify: play se_equip_item_01"), 1u) << "the picked sound, once";

  const ConfigFile cfg = ConfigFile::read();
  EXPECT_EQ(cfg.get("notify", "party")["on"], Value(true));
  EXPECT_EQ(cfg.get("notify", "message")["vibrate"], Value(false));
  EXPECT_EQ(cfg.get("notify", "friend_game")["sound"], Value("se_equip_item_01"));
  EXPECT_EQ(cfg.get("notify", "quiet")["on"], Value(true));
  EXPECT_EQ(cfg.get("notify", "quiet")["from"], Value(22));
  EXPECT_EQ(cfg.get("notify", "quiet")["to"], Value(7));
  // The mute list holds the name in lower case, though the switch is named after "Alice".
  EXPECT_EQ(cfg.get("notify", "mute"), Value::array({"alice"}));
  const Value::Array& last = server.last_received("AppPush")->payloads;
  EXPECT_EQ(last[1]["events"]["friend_game"]["channel"], Value("friend_game_se_equip_item_01_0"));
  EXPECT_EQ(last[1]["mute"], Value::array({"alice"}));

  restart_app();
  ASSERT_TRUE(wait([&] { return app->_entered(); }));
  app->_show("notify");
  EXPECT_TRUE(toggle("notify_on_party")->isChecked());
  EXPECT_FALSE(toggle("notify_vibrate_message")->isChecked());
  // Never touched above: saving the other controls must leave this one at its default.
  EXPECT_TRUE(toggle("notify_vibrate_friend_request")->isChecked());
  // The picker shows the label, while the file holds the key se_equip_item_01.
  EXPECT_EQ(picker("notify_sound_friend_game")->currentText(), "Звяк");
  EXPECT_TRUE(toggle("quiet_on")->isChecked());
  EXPECT_EQ(picker("quiet_from")->currentText(), "22:00");
  EXPECT_EQ(picker("quiet_to")->currentText(), "07:00");
  ASSERT_TRUE(wait([&] { return toggle("notify_friend_Alice") != nullptr; }));
  // A friend's switch is the reverse of the mute list: off means muted. Borin, who is not on the
  // list, stays on.
  EXPECT_FALSE(toggle("notify_friend_Alice")->isChecked());
  EXPECT_TRUE(toggle("notify_friend_Borin")->isChecked());
}

TEST_F(NotifyScreenTest, AWheelOverAClosedPickerScrollsTheScreenAndChangesNothing) {
  start_server();
  start_app();
  enter();
  open_notify_screen();
  SettingsPicker* sound = picker("notify_sound_message");
  ASSERT_NE(sound, nullptr);
  const int index = sound->currentIndex();
  QScrollArea* scroll = scroll_around(sound);
  ASSERT_NE(scroll, nullptr);
  const int top = scroll->verticalScrollBar()->value();
  for (int tick = 0; tick < 3; ++tick) {
    const QPointF at = sound->rect().center();
    // Qt counts the angle in eighths of a degree, so -120 is one notch downwards. A combo box
    // would normally change its entry on this; here the event has to end up at the scroll area.
    QWheelEvent wheel(at, sound->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(sound, &wheel);
  }
  EXPECT_EQ(sound->currentIndex(), index);
  EXPECT_TRUE(ConfigFile::read().keys("notify").isEmpty()) << "nothing saved";
  EXPECT_EQ(logs.count("Notify: play"), 0u);
  EXPECT_GT(scroll->verticalScrollBar()->value(), top) << "the screen scrolled instead";
}

TEST_F(NotifyScreenTest, AFingerDraggingFromAClosedPickerChangesNothingAndOnlyATapOpensIt) {
  start_server();
  start_app();
  enter();
  open_notify_screen();
  SettingsPicker* sound = picker("notify_sound_message");
  ASSERT_NE(sound, nullptr);
  const int index = sound->currentIndex();
  QScrollBar* page = scroll_around(sound)->verticalScrollBar();
  const int page_before = page->value();
  QPointingDevice* finger = QTest::createTouchDevice();
  QWidget* window = app.get();
  // Touch points are given in window coordinates, so the picker's centre is mapped first.
  const QPoint start = sound->mapTo(window, sound->rect().center());
  QTest::touchEvent(window, finger).press(0, start, window);
  // Twenty moves of 10 pixels upwards, 200 in all, with one frame after each so that the scrolling
  // can follow the finger. Dragging up moves the page down, which raises the scroll bar's value.
  for (int dy = 10; dy <= 200; dy += 10) {
    QTest::touchEvent(window, finger).move(0, start - QPoint(0, dy), window);
    loop->step(1.0 / 60);
  }
  QTest::touchEvent(window, finger).release(0, start - QPoint(0, 200), window);
  EXPECT_FALSE(sound->view()->isVisible()) << "the drag opened the picker";
  EXPECT_EQ(sound->currentIndex(), index);
  EXPECT_TRUE(ConfigFile::read().keys("notify").isEmpty()) << "nothing saved";
  EXPECT_GT(page->value(), page_before) << "the drag scrolled the page";

  // The drag may have carried the picker out of view, so it is brought back and its centre mapped
  // again; the old start point no longer lies on it.
  scroll_around(sound)->ensureWidgetVisible(sound);
  const QPoint tap = sound->mapTo(window, sound->rect().center());
  QTest::touchEvent(window, finger).press(0, tap, window);
  QTest::touchEvent(window, finger).release(0, tap, window);
  EXPECT_TRUE(sound->view()->isVisible()) << "a tap opens it";
  EXPECT_EQ(sound->currentIndex(), index);
  // Closes the popup so that it is not still open when the app is torn down.
  sound->hidePopup();
}

TEST_F(NotifyScreenTest, FriendSwitchesFollowTheFriendListInNaturalOrder) {
  start_server();
  start_app();
  enter();
  open_notify_screen();
  ASSERT_TRUE(wait([&] { return toggle("notify_friend_Alice") != nullptr; }));
  click_widget(toggle("notify_friend_Alice"));
  ASSERT_EQ(app->notify->muted, QStringList{"alice"});

  // Without case and with digits read as numbers, Bob2 comes before bob10 (2 < 10), then carol,
  // then Zed. A plain character sort would put Zed before bob10.
  server.send("Aria", "FriendList", friend_list({"bob10", "Zed", "Bob2", "carol"}));
  ASSERT_TRUE(wait([&] { return toggle("notify_friend_Alice") == nullptr; }));
  loop->advance(0.1);
  EXPECT_EQ(friend_switches(), (QStringList{"Bob2", "bob10", "carol", "Zed"}));
  // Muting belongs to the name, not to the switch, so removing the switch must not clear it.
  EXPECT_EQ(app->notify->muted, QStringList{"alice"}) << "a friend who left keeps the mute";

  server.send("Aria", "FriendList", friend_list({}));
  ASSERT_TRUE(wait([&] { return named<QLabel>("notify_no_friends") != nullptr; }));
  EXPECT_EQ(named<QLabel>("notify_no_friends")->text(), "Друзей пока нет.");
}

TEST_F(NotifyScreenTest, TheScreenBuiltWhenFirstShownShowsWhatChangedBefore) {
  start_server();
  start_app();
  enter();
  app->notify->set_value("party", "on", Value(true));
  server.send("Aria", "FriendList", friend_list({"Dana", "Bob2"}));
  // The friend list must have reached the app before the screen exists; otherwise the screen could
  // get it as a later update and the test would prove nothing about building.
  ASSERT_TRUE(wait([&] { return app->friends.size() == 2; }));
  EXPECT_TRUE(app->findChildren<NotifyScreen*>().isEmpty()) << "not built before it is shown";

  open_notify_screen();
  EXPECT_TRUE(toggle("notify_on_party")->isChecked());
  ASSERT_TRUE(wait([&] { return toggle("notify_friend_Dana") != nullptr; }));
  loop->advance(0.1);
  EXPECT_EQ(friend_switches(), (QStringList{"Bob2", "Dana"}));
  click_widget(named<QPushButton>("notify_back"));
  ASSERT_TRUE(wait_screen("settings"));
  press_configure();
  EXPECT_EQ(app->findChildren<NotifyScreen*>().size(), 1) << "shown again, built once";
}

TEST_F(NotifyScreenTest, NaturalOrderComparesDigitRunsByValueAndIgnoresCase) {
  // The left name must sort before the right one. "x9" and "x09a" tie on the number 9, so the one
  // that ends first wins; "alice" before "Bob" fails if case counts, as capitals have lower codes.
  const std::pair<const char*, const char*> less[] = {
      {"Bob2", "bob10"}, {"alice", "Bob"}, {"a", "ab"}, {"x9", "x09a"}, {"Ива", "яна"},
  };
  for (const auto& [a, b] : less) {
    EXPECT_TRUE(NotifyScreen::natural_less(a, b)) << a << " < " << b;
    // The reverse must be false too, as a sort needs a strict order.
    EXPECT_FALSE(NotifyScreen::natural_less(b, a)) << b << " !< " << a;
  }
  EXPECT_FALSE(NotifyScreen::natural_less("Bob", "bob"));
}

TEST_F(NotifyScreenTest, ARebuiltScreenLeavesNothingBehind) {
  start_server();
  start_app();
  enter();
  open_notify_screen();
  // A QPointer turns null when its object is destroyed, so it can tell that the old screen is
  // really gone and not just hidden.
  QPointer<NotifyScreen> old = named<NotifyScreen>("screen_notify");
  ASSERT_TRUE(old);
  app->_set_skin("blue");
  ASSERT_TRUE(wait([&] { return old.isNull(); }));
  EXPECT_EQ(app->screen, "notify");
  // The new screen alone answers the next friend list.
  server.send("Aria", "FriendList", friend_list({"Dana"}));
  ASSERT_TRUE(wait([&] { return toggle("notify_friend_Dana") != nullptr; }));
  // A leftover screen would still be a child of the app and make this 2.
  EXPECT_EQ(app->findChildren<NotifyScreen*>().size(), 1);
}

}  // namespace
}  // namespace vorn::test
