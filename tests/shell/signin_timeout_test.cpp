// A sign-in the server never answers gives up after the connection's silence limit, with the
// lost-connection text, and then follows the usual reconnect rules, against a scripted peer
// that answers only what each case lets it.
#include <map>

#include "app_fixture.h"
#include "shell/splash_screen.h"
#include "support/scripted_peer.h"

namespace vorn::test {
namespace {

using SignInTimeoutTest = AppTest;

const Value CHARACTER_LIST =
    Value::map({{"character_data", Value::array({Value::array({1001, "Aria", 55, 0, 12})})}});

struct Case {
  const char* unanswered;
  bool saved_token;
  // Answers the peer gives, by received action; the unanswered one has none.
  std::map<std::string, Packet> answers;
  bool code_by_hand;
};

// The peer answers every packet of an incoming message that has an answer in the table.
void answer_from(ScriptedPeer& peer, const std::map<std::string, Packet>& answers) {
  QObject::connect(
      &peer, &ScriptedPeer::message_received, &peer, [&peer, answers](const QByteArray& m) {
        for (const Bytes& bytes : split_frame(
                 ByteView(reinterpret_cast<const uint8_t*>(m.constData()), size_t(m.size())))) {
          const auto it = answers.find(from_bytes(bytes).action);
          if (it != answers.end()) peer.send_packets({it->second});
        }
      });
}

TEST_F(SignInTimeoutTest, UnansweredSignInGivesUpAfterTheSilenceLimit) {
  const Packet characters("UserCharacters", {CHARACTER_LIST});
  const std::vector<Case> cases{
      {"Login", false, {}, false},
      {"TwoFactorCode", false, {{"Login", Packet("TwoFactor", {Value("")})}}, true},
      {"AppLogin", true, {}, false},
      {"CompanionEnter", true, {{"AppLogin", characters}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.unanswered) + (c.saved_token ? " with a token" : " by hand"));
    ScriptedPeer peer;
    peer.use_for_connection();
    // Keep-alive pings are answered: only the sign-in step itself goes unanswered.
    peer.answer_pings = true;
    answer_from(peer, c.answers);
    if (c.saved_token) {
      SecretStore::instance().start();
      SecretStore::instance().set_token("saved-token");
      config_set("account", "actor", Value(int64_t(1001)));
    }
    start_app();
    if (!c.saved_token) {
      type("login_edit", "demo");
      type("password_edit", "demo");
      click("login_button");
    }
    if (c.code_by_hand) {
      ASSERT_TRUE(wait([&] { return app->_awaiting_code; }));
      type("code_edit", "123456");
      click("login_button");
    }
    ASSERT_TRUE(wait_still([&] { return peer.count(c.unanswered) == 1; }));

    // Frame time runs on, and each keep-alive ping is answered before it runs further.
    auto pass = [&](double seconds) {
      for (double t = 0; t < seconds; t += 0.5) {
        loop->step(0.5);
        ASSERT_TRUE(wait_still([&] { return app->conn->unanswered_pings() == 0; }));
      }
    };
    pass(Connection::DEAD_SEC - 1.0);
    EXPECT_TRUE(app->conn->is_open());
    pass(1.5);
    EXPECT_FALSE(app->conn->is_open());
    if (app->_session_wanted) {
      // A wanted session retries on the usual schedule and signs in again.
      EXPECT_TRUE(app->_reconnect_timer->active());
      EXPECT_EQ(app->_reconnect_timer->wait_time(), App::RECONNECT_DELAYS[0]);
      EXPECT_TRUE(app->_spinner->showing());
      loop->step(app->_reconnect_timer->time_left() + 0.01);
      ASSERT_TRUE(wait([&] { return peer.count(c.unanswered) == 2; }));
      EXPECT_EQ(peer.connection_count(), 2);
    } else {
      // A manual attempt ends on the login screen with the lost-connection text.
      EXPECT_EQ(app->screen, "login");
      EXPECT_EQ(message(), Connection::CONNECTION_LOST);
      EXPECT_TRUE(message_is_error());
      EXPECT_TRUE(ui("login_button")->isEnabled());
      EXPECT_FALSE(app->_reconnect_timer->active());
    }
    app.reset();
    SecretStore::instance().reset_for_tests();
    clear_secret_store();
    config_erase("account", "actor");
    config_erase("account", "token");
  }
}

}  // namespace
}  // namespace vorn::test
