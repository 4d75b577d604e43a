#pragma once

// End-to-end fixture for the application root: the development server in-process on free
// ports, a private data dir pointing the app at it, the manual frame loop, and helpers that
// click and type into the real widgets found by their _ui keys.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "kit/net_spinner.h"
#include "kit/skins.h"
#include "kit/widgets.h"
#include "platform/config_file.h"
#include "platform/frame_loop.h"
#include "platform/l.h"
#include "platform/secret_store.h"
#include "shell/app.h"
#include "shell/resume.h"
#include "shell/site_login.h"
#include "social/settings_screen.h"
#include "support/devserver_fixture.h"
#include "support/temp_data_dir.h"
#include "wire/connection.h"
#include "wire/websockets_client.h"  // Connection::transport() needs the full type

namespace vorn::test {

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_secret_store();
    L::reset();
    loop = std::make_unique<FrameLoop>(FrameLoop::Mode::Manual);
    backgrounded = 0;
    Resume::set_background_action([this] { ++backgrounded; });
    SiteLogin::set_open_url([this](const QUrl& url) { opened_urls.push_back(url); });
  }

  void TearDown() override {
    app.reset();
    Resume::set_background_action({});
    SiteLogin::set_open_url({});
    SecretStore::instance().reset_for_tests();
    server.stop();
    loop.reset();
  }

  // Inside tools/with_keyring.sh: the token lives in a real Secret Service. Elsewhere the test
  // main hides the session bus and the settings file holds it.
  static bool keyring_run() { return qEnvironmentVariable("VORN_EXPECT_KEYRING") == "1"; }

  // Each test starts as a fresh install. A Secret Service outlives the test's data dir (it
  // belongs to the user), so the token is erased there too; the settings file is new anyway.
  static void clear_secret_store() {
    SecretStore& store = SecretStore::instance();
    store.reset_for_tests();
    if (keyring_run()) {
      store.start();
      EXPECT_FALSE(store.using_settings_file())
          << "VORN_EXPECT_KEYRING=1, but the keyring of tools/with_keyring.sh did not answer";
      QObject context;
      bool erased = false;
      store.erase(SecretStore::TOKEN_NAME, &context, [&](bool) { erased = true; });
      EXPECT_TRUE(QTest::qWaitFor([&] { return erased; }, 10000));
      store.reset_for_tests();
    }
  }

  // Starts the server and writes its port into app.cfg, as a user's "network" section would.
  void start_server(const DevServerFixture::Options& options = {}) {
    ASSERT_TRUE(server.start(options));
    config_set("network", "port", Value(int64_t(server.ws_port())));
  }

  void start_app() {
    app = std::make_unique<App>();
    app->show();
  }

  // Restarts the app as after the user closed it (the data dir stays).
  void restart_app() {
    app.reset();
    SecretStore::instance().reset_for_tests();
    start_app();
  }

  bool wait(const std::function<bool()>& pred, double timeout_sec = 10.0) {
    return loop->run_until(pred, timeout_sec);
  }
  // Like wait(), in frames so short that the app's timers stay where they are (a loaded
  // machine may need many frames before a socket delivers).
  bool wait_still(const std::function<bool()>& pred) { return loop->run_until(pred, 10.0, 1e-5); }
  bool wait_screen(const QString& key, double timeout_sec = 10.0) {
    return wait([&] { return app->screen == key; }, timeout_sec);
  }

  template <typename T = QWidget>
  T* ui(const QString& key) const {
    return qobject_cast<T*>(app->_ui.value(key).data());
  }
  void click(const QString& key) {
    auto* button = ui<QPushButton>(key);
    ASSERT_NE(button, nullptr) << qPrintable(key);
    QTest::mouseClick(button, Qt::LeftButton);
  }
  void click_widget(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton);
  }
  void type(const QString& key, const QString& text) {
    auto* edit = ui<QLineEdit>(key);
    ASSERT_NE(edit, nullptr) << qPrintable(key);
    edit->clear();
    QTest::keyClicks(edit, text);
  }
  QString message() const {
    auto* label = ui<QLabel>("login_message");
    return label ? label->text() : QString();
  }
  bool message_is_error() const { return app->_login_message_error; }

  // Signs in with a password and waits for the character list.
  void sign_in(const QString& login = "demo", const QString& password = "demo") {
    ASSERT_TRUE(wait_screen("login"));
    type("login_edit", login);
    type("password_edit", password);
    click("login_button");
    ASSERT_TRUE(wait_screen("chars")) << qPrintable(message());
    ASSERT_TRUE(wait([&] { return SecretStore::instance().has_token(); }));
  }
  // Signs in and enters the character with that id from the list.
  void enter(qint64 id = 1001) {
    sign_in();
    QWidget* row = app->findChild<QWidget*>(QString("char_%1").arg(id));
    click_widget(row);
    ASSERT_TRUE(wait([&] { return app->_entered() && app->screen == "home"; }));
  }

  // Sends a ping and waits for its answer. The server handles a connection's packets in order,
  // so by then it has handled everything sent before: a count of what it received is final.
  // False when the connection is closed (nothing can have been sent).
  bool round_trip() {
    if (!app->conn->is_open()) return false;
    app->conn->send(Connection::PING);
    return wait([&] { return app->conn->unanswered_pings() == 0; });
  }

  // Hands the app a packet as if the server had sent it.
  void deliver(const char* action, const Value::Array& payloads) {
    emit app->conn->packet_received(action, payloads);
  }

  // Action names the server received since the last clear.
  std::vector<std::string> received_actions() const {
    std::vector<std::string> out;
    for (const DevLogEntry& entry : server.received()) out.push_back(entry.action);
    return out;
  }

  test::TempDataDir data;
  std::unique_ptr<FrameLoop> loop;
  DevServerFixture server;
  std::unique_ptr<App> app;
  int backgrounded = 0;
  std::vector<QUrl> opened_urls;
};

}  // namespace vorn::test
