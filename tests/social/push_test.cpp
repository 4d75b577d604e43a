// Push registration against the development server: channel ids, the registration record,
// the plugin calls on entering and on every change, permission asked once, the withdrawal at
// sign-out, and a plugin that is not available left alone.
#include "social/push.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "dev_push.h"
#include "shell/app_fixture.h"
#include "social/notify.h"
#include "social/recording_push.h"

namespace vorn::test {
namespace {

// Runs the app's push registration between two recorders: the plugin notes what the app asks of
// the phone, and the development server notes what the app sends. A test that needs a plugin makes
// it before start_app(), because its constructor registers it as the singleton the app looks up.
// Changes to the notification settings then travel through Push to both sides, where the tests
// read them back.
class PushTest : public AppTest {
 protected:
  // The base class tears down first, so the plugin is still registered while that happens and goes
  // away afterwards.
  void TearDown() override {
    AppTest::TearDown();
    plugin.reset();
  }
  // The newest registration the server received: [token, record, true].
  const Value::Array* last_registration() const {
    // Null when nothing has arrived yet, so callers check it before reading the payload.
    const DevLogEntry* entry = server.last_received("AppPush");
    return entry ? &entry->payloads : nullptr;
  }
  // Counts the messages that carry a settings record. A withdrawal and the foreground and
  // background forms have a null in that place, and they are left out.
  int registrations() const {
    int n = 0;
    for (const DevLogEntry& e : server.received("AppPush"))
      if (e.payloads.size() > 1 && e.payloads[1].is_map()) ++n;
    return n;
  }
  std::unique_ptr<RecordingPush> plugin;
};

// An id is the event, the sound and a 1 or 0 for vibration, joined by underscores. Since sounds
// contain underscores too, "message_ui_button_1" is the sound "ui_button" with vibration on, and
// "auction_sale_se_equip_item_01_0" is "se_equip_item_01" with it off.
TEST_F(PushTest, ChannelIdsFollowSoundAndVibration) {
  start_server();
  start_app();
  Push& push = *app->push;
  EXPECT_EQ(push.channel_id("message"), "message_ui_button_1");
  EXPECT_EQ(push.channel_id("friend_app"), "friend_app_none_0");
  EXPECT_EQ(push.channel_id("auction_sale"), "auction_sale_se_equip_item_01_0");
  // An empty sound is written as "none", so the id keeps its three parts.
  app->notify->set_value("message", "sound", Value(""));
  EXPECT_EQ(push.channel_id("message"), "message_none_1");
  app->notify->set_value("message", "vibrate", Value(false));
  EXPECT_EQ(push.channel_id("message"), "message_none_0");

  const QJsonArray list = QJsonDocument::fromJson(push.channels().toUtf8()).array();
  // One channel for quiet hours comes before the events, which moves each event one place along:
  // index 11 is the eleventh event.
  ASSERT_EQ(list.size(), 1 + Notify::EVENT_COUNT);
  EXPECT_EQ(
      list[0].toObject(),
      (QJsonObject{{"id", "quiet"}, {"name", "Тихие часы"}, {"sound", ""}, {"vibrate", false}}));
  EXPECT_EQ(list[1].toObject(), (QJsonObject{{"id", "message_none_0"},
                                             {"name", "Личные сообщения"},
                                             {"sound", ""},
                                             {"vibrate", false}}));
  EXPECT_EQ(list[11].toObject()["id"], "auction_watch_poring_attack_1");
  // Compares the raw text because parsed objects are equal whatever the order of their keys, and
  // would hide a change in order or spacing.
  EXPECT_TRUE(push.channels().startsWith(R"([{"id":"quiet","name":)")) << "compact, id first";
}

// The result is the event and its target, split by a tab. Messages and friends keep the person's
// name, while sales, watches, party and guild have a fixed target whoever caused them. A world
// mention takes the channel it came from, or "world" when none is given.
TEST(PushOpened, EachEventOpensWhatItIsAbout) {
  struct Case {
    const char* event;
    const char* name;
    const char* where;
    const char* opened;
  };
  const Case cases[] = {{"message", "Borin", "", "message\tBorin"},
                        {"friend_game", "Alice", "", "friend_game\tAlice"},
                        {"auction_sale", "", "", "auction_sale\tmine"},
                        {"auction_watch", "", "", "auction_watch\twatch"},
                        {"party_mention", "Borin", "", "party_mention\tparty"},
                        {"guild", "Sova", "", "guild\tguild"},
                        {"world_mention", "Sova", "market", "world_mention\tmarket"},
                        {"world_mention", "Sova", "", "world_mention\tworld"}};
  for (const Case& c : cases)
    EXPECT_EQ(Push::opened_for(c.event, c.name, c.where), c.opened) << c.event;
}

// The record is what the server gets to decide by when the app is not there to do it, so it must
// hold the settings just as they were set.
TEST_F(PushTest, TheRecordHoldsEventsQuietHoursOffsetAndMuteList) {
  start_server();
  start_app();
  Notify& n = *app->notify;
  n.set_quiet("on", Value(true));
  // From 22 to 7 runs past midnight. The two hours go into the record as they are, neither swapped
  // nor split.
  n.set_quiet("from", Value(22));
  n.set_quiet("to", Value(7));
  n.set_friend("Alice", false);
  // A fixed offset of 3 * 60 = 180 minutes keeps the result independent of the time zone of the
  // machine that runs the test.
  app->push->utc_offset_minutes = [] { return 180; };

  const Value record = app->push->settings();
  EXPECT_EQ(record["quiet"]["on"], Value(true));
  EXPECT_EQ(record["quiet"]["from"], Value(22));
  EXPECT_EQ(record["quiet"]["to"], Value(7));
  EXPECT_EQ(record["tz"], Value(180));
  // The name was given as "Alice" but is stored in lower case, so whoever matches against this
  // list has to lower the case too.
  EXPECT_EQ(record["mute"], Value::array({"alice"}));
  ASSERT_EQ(record["events"].size(), size_t(Notify::EVENT_COUNT));
  EXPECT_EQ(record["events"]["message"]["on"], Value(true));
  EXPECT_EQ(record["events"]["message"]["channel"], Value("message_ui_button_1"));
  // An event that is switched off is still listed, with "on" as false, which is why the size above
  // equals the full number of events.
  EXPECT_EQ(record["events"]["party"]["on"], Value(false));
  EXPECT_EQ(record["events"]["guild"]["channel"], Value("guild_none_0"));
}

TEST_F(PushTest, EnteringRegistersAndEveryChangeRegistersAgain) {
  plugin = std::make_unique<RecordingPush>();
  start_server();
  start_app();
  enter();
  ASSERT_TRUE(server.wait_received("AppPush"));
  // Entering: the channels, clearing, then permission or the token (taps are read apart).
  const QStringList calls = plugin->calls.filter(QRegularExpression("^(?!takeOpened)"));
  // This plugin reports that permission is already given, so the token is requested straight away
  // and "requestPermission" does not appear.
  EXPECT_EQ(calls.mid(0, 5),
            (QStringList{"available", "setChannels", "clear", "allowed", "requestToken"}));
  const Value::Array* reg = last_registration();
  ASSERT_NE(reg, nullptr);
  ASSERT_EQ(reg->size(), 3u);
  EXPECT_EQ((*reg)[0], Value("***")) << "the server's log masks the token";
  EXPECT_EQ((*reg)[1]["events"]["message"]["channel"], Value("message_ui_button_1"));
  EXPECT_EQ((*reg)[2], Value(true));

  // The dev server keeps the registration for its /dev/ page.
  const DevPush* dev = server.server().feature<DevPush>();
  ASSERT_NE(dev, nullptr);
  ASSERT_EQ(dev->registrations().size(), 1u);
  // The log hides the token, but the registration itself needs the real one, so it is checked here
  // and not in the payload.
  EXPECT_EQ(dev->registrations()[0].token, "device-token-1");
  EXPECT_EQ(dev->registrations()[0].account, "demo");
  EXPECT_EQ(dev->registrations()[0].character, 1001);
  const QByteArray page = dev_control(server.server(), false, "/dev/push", {}, {}).json;
  EXPECT_TRUE(page.contains(DevPush::token_id("device-token-1").toUtf8()));
  EXPECT_FALSE(page.contains("device-token-1")) << "the page shows a digest, not the token";

  // Both counts are taken before the change, so the checks below measure what that one change
  // caused.
  const int before = registrations();
  const int channel_calls = plugin->count("setChannels");
  app->notify->set_value("message", "sound", Value(""));
  ASSERT_TRUE(server.wait_until([&] { return registrations() == before + 1; }));
  // A channel's id depends on its sound, so the phone has to be given the new channels as well as
  // the server the new record.
  EXPECT_EQ(plugin->count("setChannels"), channel_calls + 1);
  EXPECT_TRUE(plugin->last_channels.contains(R"("id":"message_none_1")"));
  EXPECT_EQ((*last_registration())[1]["events"]["message"]["channel"], Value("message_none_1"));
  EXPECT_EQ(dev->registrations().size(), 1u) << "the same install updates its registration";
  EXPECT_EQ(dev->registrations()[0].updates, 2);

  // The forms for the background and the foreground mark the install's registration.
  app->conn->send("AppPush", {Value(""), Value(), Value(false)});
  ASSERT_TRUE(server.wait_until([&] { return !dev->registrations()[0].foreground; }));
  app->conn->send("AppPush", {Value(""), Value(), Value(true)});
  ASSERT_TRUE(server.wait_until([&] { return dev->registrations()[0].foreground; }));
  // A number as token, a text as record and no flag: wrong in each of the three places.
  app->conn->send("AppPush", {Value(7), Value("bad"), Value()});
  // Nothing visible follows a message that is ignored, so the test lets time pass in which a wrong
  // effect could show.
  loop->advance(0.2);
  EXPECT_EQ(dev->registrations().size(), 1u) << "a payload of the wrong shape changes nothing";
}

// Signed in, but with no character entered. The phone's channels follow the settings even so,
// while the server is told nothing until there is a character to register.
TEST_F(PushTest, WithoutACharacterAChangeUpdatesTheChannelsOnly) {
  plugin = std::make_unique<RecordingPush>();
  start_server();
  start_app();
  sign_in();
  app->notify->set_value("party", "on", Value(true));
  // Exactly one call also shows that signing in did not set the channels by itself.
  EXPECT_EQ(plugin->count("setChannels"), 1);
  loop->advance(0.5);
  EXPECT_EQ(server.received_count("AppPush"), 0);
}

// The plugin is available but permission is not given, and its answer to the request is a refusal.
// It goes on reporting "not allowed" afterwards, so only the app's own memory keeps it from asking
// again on the second entry.
TEST_F(PushTest, PermissionIsAskedOncePerProcessAndARefusalStillAsksForTheToken) {
  plugin = std::make_unique<RecordingPush>(true, false);
  start_server();
  start_app();
  enter();
  ASSERT_TRUE(server.wait_received("AppPush"));
  EXPECT_EQ(plugin->count("requestPermission"), 1);
  EXPECT_EQ(plugin->count("requestToken"), 1) << "after the refusal";

  app->_change_character();
  ASSERT_TRUE(wait_screen("chars"));
  QWidget* row = app->findChild<QWidget*>("char_1001");
  click_widget(row);
  // A second token request shows that the second entry has gone through its push steps, so the
  // permission count read next is final.
  ASSERT_TRUE(wait([&] { return app->_entered() && plugin->count("requestToken") == 2; }));
  EXPECT_EQ(plugin->count("requestPermission"), 1);
}

// A withdrawal carries the token with a null in place of the record. The token tells the server
// which registration to drop, unlike the flag forms, where it is empty.
TEST_F(PushTest, SignOutWithdrawsTheRegistration) {
  plugin = std::make_unique<RecordingPush>();
  start_server();
  start_app();
  enter();
  ASSERT_TRUE(server.wait_received("AppPush"));
  click_widget(app->findChild<QPushButton*>("home_settings"));
  click_widget(app->findChild<QPushButton*>("settings_sign_out"));
  ASSERT_TRUE(wait_screen("login"));
  const Value::Array* last = last_registration();
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(*last, (Value::Array{Value("***"), Value(), Value(true)}));
  EXPECT_TRUE(server.server().feature<DevPush>()->registrations().empty());
}

// The plugin exists as a singleton but says it is not available, so Push::plugin() must treat it
// as absent. Entering, a changed setting and the back action are tried in turn, each a point where
// the app would otherwise call it.
TEST_F(PushTest, APluginThatIsNotAvailableIsLeftAlone) {
  plugin = std::make_unique<RecordingPush>(false);
  start_server();
  start_app();
  EXPECT_EQ(Push::plugin(), nullptr);
  enter();
  loop->advance(0.5);
  app->notify->set_value("party", "on", Value(true));
  app->_go_back();  // home, online page: the outermost back action
  // The exact list also shows that availability is asked once and the answer kept, although
  // several steps here depend on it.
  EXPECT_EQ(plugin->calls, QStringList{"available"}) << "not even the tap of a notification";
  EXPECT_EQ(server.received_count("AppPush"), 0);
}

}  // namespace
}  // namespace vorn::test
