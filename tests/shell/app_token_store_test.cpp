// The login token's life in the real App, end to end against the development server, in
// whichever home the token has on this machine: the Secret Service (run inside
// tools/with_keyring.sh with VORN_EXPECT_KEYRING=1) or, without one, the settings file.
// tools/test.sh runs this suite both ways.
#include <sys/stat.h>

#include <QFile>

#include "app_fixture.h"
#include "platform/logging.h"
#include "support/file_probe.h"
#include "support/secret_service_entry.h"

namespace vorn::test {
namespace {

class TokenStoreTest : public AppTest {
 protected:
  void TearDown() override {
    for (const QString& token : seen_tokens) {
      EXPECT_FALSE(log.contains(token.toStdString())) << "a log line carries the token";
    }
    set_verbose(false);
    AppTest::TearDown();
  }

  // Waits until the store has run every write and erase started before (it runs its jobs in
  // order), so what the platform holds can be looked at.
  void settle() {
    QObject context;
    bool answered = false;
    SecretStore::instance().read(SecretStore::TOKEN_NAME, &context,
                                 [&](bool, QString) { answered = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 10000));
  }

  // Where the token is kept ("" for none) in the mode of this run: the Secret Service with
  // app.cfg free of it, or app.cfg readable by the user only.
  void expect_saved_token(const QString& token) {
    settle();
    // The store must be the one this run was started for, or half the assertions test nothing.
    ASSERT_EQ(SecretStore::instance().using_settings_file(), !keyring_run());
    const QString cfg_path = data.file("app.cfg");
    if (SecretStore::instance().using_settings_file()) {
      EXPECT_EQ(ConfigFile::read().get_string("account", "token"), token);
      EXPECT_EQ(file_mode(cfg_path), 0600);
    } else {
      EXPECT_EQ(secret_service_entry(), token);
      EXPECT_FALSE(ConfigFile::read().has("account", "token"));
      if (!token.isEmpty()) {
        EXPECT_FALSE(file_bytes(cfg_path).contains(token.toUtf8()));
      }
    }
    if (!token.isEmpty()) seen_tokens << token;
  }

  // What a fresh start of the app would find.
  QString token_after_restart() {
    SecretStore::instance().reset_for_tests();
    SecretStore::instance().start();
    return SecretStore::instance().token();
  }

  AppLogCapture log;
  QStringList seen_tokens;
};

TEST_F(TokenStoreTest, SavedAtLoginUsedAfterRestartErasedAtSignOut) {
  set_verbose(true);
  start_server();
  start_app();
  enter(1002);
  const QString token = SecretStore::instance().token();
  ASSERT_FALSE(token.isEmpty());
  expect_saved_token(token);

  // A second App in the same data dir enters with the saved token, no password asked.
  server.clear_log();
  restart_app();
  ASSERT_TRUE(wait([&] { return app->_entered() && app->screen == "home"; }));
  EXPECT_EQ(app->_me_id(), 1002);
  EXPECT_EQ(server.received_count("Login"), 0);
  EXPECT_EQ(server.last_received("AppLogin")->payloads.size(), 2u);
  expect_saved_token(token);

  app->_show("settings");
  click_widget(app->findChild<QPushButton*>("settings_sign_out"));
  loop->step(0.31);
  EXPECT_EQ(app->screen, "login");
  expect_saved_token("");
  EXPECT_EQ(token_after_restart(), "");
  restart_app();
  EXPECT_EQ(app->screen, "login");
  EXPECT_TRUE(ui("password_row")->isVisible());
}

TEST_F(TokenStoreTest, RefusedTokenAndAnotherAccountEraseTheSavedToken) {
  start_server();
  SecretStore::instance().set_token("not-a-token-the-server-knows");
  expect_saved_token("not-a-token-the-server-knows");
  SecretStore::instance().reset_for_tests();
  start_app();
  ASSERT_TRUE(wait_screen("login"));
  ASSERT_TRUE(wait([&] { return !SecretStore::instance().has_token(); }));
  expect_saved_token("");
  EXPECT_EQ(token_after_restart(), "");

  // "Войти в другой аккаунт" on the login screen of a remembered account.
  restart_app();
  sign_in();
  expect_saved_token(SecretStore::instance().token());
  app->_end_session(QString(), false);
  click("other_account");
  expect_saved_token("");
  EXPECT_EQ(token_after_restart(), "");
}

TEST_F(TokenStoreTest, TokenLeftInTheSettingsFileByAnEarlierBuildIsMovedAndUsed) {
  start_server();
  start_app();
  sign_in();
  const QString token = SecretStore::instance().token();
  settle();
  app.reset();
  // As an earlier build left it: the token in app.cfg, the file readable by everyone.
  SecretStore::instance().erase_token();
  settle();
  ASSERT_TRUE(config_set("account", "token", Value(token.toStdString())));
  QFile::setPermissions(data.file("app.cfg"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadGroup | QFileDevice::ReadOther);
  SecretStore::instance().reset_for_tests();

  set_verbose(true);
  server.clear_log();
  start_app();
  ASSERT_TRUE(wait_screen("chars"));
  EXPECT_EQ(server.received_count("Login"), 0);
  EXPECT_EQ(server.last_received("AppLogin")->payloads.size(), 2u);
  expect_saved_token(token);
  EXPECT_EQ(token_after_restart(), token);
}

TEST_F(TokenStoreTest, EachDataDirSignsInWithItsOwnAccount) {
  start_server();
  start_app();
  enter(1001);
  app.reset();
  {
    // A second install beside the first (--data-dir): it starts signed out. The first data dir
    // is back in use when this block ends, however it ends.
    struct BackToFirst {
      QString dir;
      ~BackToFirst() { DataDir::set_override(dir); }
    } back{data.path()};
    TempDataDir other;
    config_set("network", "port", Value(int64_t(server.ws_port())));
    SecretStore::instance().reset_for_tests();
    start_app();
    EXPECT_EQ(app->screen, "login");
    EXPECT_TRUE(ui("password_row")->isVisible());
    sign_in("gm", "gm");
    click_widget(app->findChild<QWidget*>("char_1201"));
    ASSERT_TRUE(wait([&] { return app->_entered(); }));
    app.reset();
  }
  restart_app();
  ASSERT_TRUE(wait([&] { return app->_entered() && app->screen == "home"; }));
  EXPECT_EQ(app->_me_id(), 1001);
}

}  // namespace
}  // namespace vorn::test
