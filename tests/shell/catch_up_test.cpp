// The catch-up hold: the replay after an entry is silent, notifications come back one second
// after the answer to the catch-up ping (and only that answer), or 15 s after the entry.
#include "shell/catch_up.h"

#include <QSignalSpy>

#include "app_fixture.h"
#include "chat/chat_store.h"
#include "dev_catchup.h"
#include "platform/logging.h"
#include "social/notify.h"
#include "support/scripted_peer.h"
#include "support/seen_text.h"

namespace vorn::test {
namespace {

using CatchUpTest = AppTest;

// The character the scripted peer enters. Its id has to match the saved actor in SetUp and the id
// in the peer's character list, 1001 in each.
const Value ARIA = Value::map({{"id", 1001}, {"name", "Aria"}, {"level", 55}, {"job_class", 12}});

// A toast that is not there counts as not shown: the cast of a null pointer gives null.
bool toast_shown(const App& app) {
  auto* toast = qobject_cast<QLabel*>(app._ui.value("toast").data());
  return toast && toast->isVisible();
}

TEST_F(CatchUpTest, ReplayAfterEnteringIsSilentAndALaterWhisperSounds) {
  start_server();
  start_app();
  sign_in();
  auto* replay = server.server().feature<DevCatchUp>();
  ASSERT_NE(replay, nullptr);
  for (const char* text : {"раз", "два", "три"}) replay->queue(1001, 1002, text);

  // What had arrived when the answer to the catch-up ping came.
  int whispers = 0;
  // Stays at -1 until the answer comes, so 0 would mean an answer that overtook the whispers. It
  // is set once, and answers to later pings leave it alone.
  int whispers_before_answer = -1;
  QObject probe;
  QObject::connect(app->conn, &Connection::packet_received, &probe,
                   [&](const std::string& action, const Value::Array&) {
                     if (action == "Whisper") ++whispers;
                     if (action == "CompanionPing" && app->_entered() && whispers_before_answer < 0)
                       whispers_before_answer = whispers;
                   });
  // The spy and the log capture start before the click that enters, so nothing announced during
  // the replay can slip past them.
  QSignalSpy announced(app->notify, &Notify::announced);
  AppLogCapture log;

  click_widget(app->findChild<QWidget*>("char_1001"));
  ASSERT_TRUE(wait_still([&] { return app->_entered() && !app->_catch_up->awaiting_answer(); }));
  EXPECT_EQ(whispers_before_answer, 3);
  EXPECT_EQ(replay->queued(1001), 0u);
  EXPECT_TRUE(app->notify->held);
  EXPECT_EQ(announced.count(), 0);
  // A sound is seen through its log line. The same text is expected once the hold is over, which
  // gives its absence here a meaning.
  EXPECT_FALSE(log.contains("Notify: play"));
  EXPECT_FALSE(toast_shown(*app));

  // The grace is counted from the answer: with one second of it, 0.9 s is still held and 1.1 s is
  // not.
  loop->step(CatchUp::GRACE_SEC - 0.1);
  EXPECT_TRUE(app->notify->held);
  loop->step(0.2);
  EXPECT_FALSE(app->notify->held);

  // Two seconds after the answer a whisper is announced with its sound and toast.
  loop->advance(1.0, 0.1);
  server.send("Aria", "Whisper", {Value("Borin"), Value("ты тут?")});
  ASSERT_TRUE(wait([&] { return announced.count() == 1; }));
  EXPECT_TRUE(log.contains("Notify: play ui_button"));
  EXPECT_TRUE(toast_shown(*app));
  EXPECT_EQ(test::seen(ui<QLabel>("toast")->text()), "Borin: ты тут?");
}

// A scripted server: the test decides when each answer comes.
class CatchUpPeerTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    peer.use_for_connection();
    QObject::connect(&peer, &ScriptedPeer::message_received, &peer, [this] {
      // The signal comes for every message while the count of logins only grows, so each login is
      // answered once: the first finds 1 > 0, and the CompanionEnter after it finds 1 > 1 and
      // sends nothing.
      if (peer.count("AppLogin") > answered_logins) {
        ++answered_logins;
        peer.send_packets(
            {Packet("UserCharacters",
                    {Value::map({{"character_data",
                                  Value::array({Value::array({1001, "Aria", 55, 0, 12})})}})})});
      }
    });
    SecretStore::instance().start();
    // With a token and an actor saved before the start, the app goes on to CompanionEnter by
    // itself, with no sign-in or click in the tests.
    SecretStore::instance().set_token("saved-token");
    config_set("account", "actor", Value(int64_t(1001)));
  }
  void whisper(const char* text) {
    peer.send_packets({Packet("Whisper", {Value("Borin"), Value(text)})});
  }

  ScriptedPeer peer;
  size_t answered_logins = 0;
};

TEST_F(CatchUpPeerTest, OnlyTheAnswerToTheCatchUpPingEndsTheHold) {
  start_app();
  EXPECT_TRUE(app->notify->held);  // from the start
  ASSERT_TRUE(wait([&] { return peer.count("CompanionEnter") == 1; }));
  // A keep-alive ping leaves before the entry is answered.
  app->conn->send(Connection::PING);
  peer.send_packets({Packet("CompanionEnter", {ARIA})});
  ASSERT_TRUE(wait_still([&] { return peer.count("CompanionPing") == 2; }));
  EXPECT_TRUE(app->_entered());
  EXPECT_TRUE(app->_catch_up->awaiting_answer());

  QSignalSpy announced(app->notify, &Notify::announced);
  // The keep-alive's answer comes first: the replay is still on.
  peer.send_packets({Packet("CompanionPing")});
  // Two pings were out and one answer leaves one. The answers carry nothing to tell them apart, so
  // only their order shows which ping is meant.
  ASSERT_TRUE(wait_still([&] { return app->conn->unanswered_pings() == 1; }));
  EXPECT_TRUE(app->_catch_up->awaiting_answer());
  // Longer than the grace but far below the 15 s limit: a hold ended by the wrong answer would be
  // over by now.
  loop->advance(CatchUp::GRACE_SEC + 0.5, 0.1);
  EXPECT_TRUE(app->notify->held);
  whisper("из истории");
  // The stored message proves the whisper was handled, so the zero below means silence and not a
  // packet still on its way.
  ASSERT_TRUE(wait_still([&] { return app->chats->messages("Borin").size() == 1; }));
  EXPECT_EQ(announced.count(), 0);

  peer.send_packets({Packet("CompanionPing")});
  ASSERT_TRUE(wait_still([&] { return !app->_catch_up->awaiting_answer(); }));
  loop->advance(CatchUp::GRACE_SEC + 0.05, 0.1);
  EXPECT_FALSE(app->notify->held);
  whisper("уже вживую");
  ASSERT_TRUE(wait([&] { return announced.count() == 1; }));
}

TEST_F(CatchUpPeerTest, UnansweredCatchUpPingHoldsForFifteenSeconds) {
  start_app();
  ASSERT_TRUE(wait([&] { return peer.count("CompanionEnter") == 1; }));
  peer.send_packets({Packet("CompanionEnter", {ARIA})});
  // The hold began with the entry.
  ASSERT_TRUE(wait_still([&] { return app->_entered(); }));
  // No answer is ever sent here, so only the limit can end the hold: 14.8 s is held, 15.1 s is
  // not.
  loop->advance(CatchUp::HOLD_MAX_SEC - 0.2, 0.1);
  EXPECT_TRUE(app->notify->held);
  loop->advance(0.3, 0.1);
  EXPECT_FALSE(app->notify->held);
}

TEST_F(CatchUpTest, BackgroundHoldsAndAReturnWithoutASessionReleasesAtOnce) {
  start_server();
  start_app();
  loop->advance(CatchUp::HOLD_MAX_SEC + 0.1, 0.5);
  EXPECT_FALSE(app->notify->held);
  app->_on_app_state(Qt::ApplicationHidden);
  EXPECT_TRUE(app->notify->held);
  app->_on_app_state(Qt::ApplicationActive);
  EXPECT_FALSE(app->notify->held);

  // With a session the return re-enters, and the hold ends after the new catch-up.
  enter(1001);
  // The limit of 20 outlasts even a hold that runs its full 15 s.
  ASSERT_TRUE(wait([&] { return !app->notify->held; }, 20.0));
  app->_on_app_state(Qt::ApplicationHidden);
  EXPECT_TRUE(app->notify->held);
  EXPECT_FALSE(app->conn->is_open());
  // Taken while the connection is closed, so a higher count can only come from the return.
  const int entries = server.received_count("CompanionEnter");
  app->_on_app_state(Qt::ApplicationActive);
  EXPECT_TRUE(app->notify->held);
  ASSERT_TRUE(wait([&] { return server.received_count("CompanionEnter") > entries; }));
  // The server having the request does not mean the app has its answers, so the grace is measured
  // only after both conditions hold.
  ASSERT_TRUE(wait_still([&] { return !app->_catch_up->awaiting_answer() && app->_entered(); }));
  EXPECT_TRUE(app->notify->held);
  loop->advance(CatchUp::GRACE_SEC + 0.05, 0.1);
  EXPECT_FALSE(app->notify->held);
}

}  // namespace
}  // namespace vorn::test
