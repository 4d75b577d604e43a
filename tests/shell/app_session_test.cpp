// Login, session and reconnection, end to end against the development server.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>

#include "app_fixture.h"
#include "kit/net_spinner.h"
#include "platform/logging.h"
#include "shell/splash_screen.h"
#include "support/seen_text.h"

namespace vorn::test {
namespace {

using SessionTest = AppTest;

TEST_F(SessionTest, FreshInstallShowsThePasswordFormAndRefusesEmptyFields) {
  start_server();
  start_app();
  EXPECT_EQ(app->screen, "login");
  EXPECT_TRUE(ui("password_row")->isVisible());
  EXPECT_TRUE(ui("site_button")->isVisible());
  EXPECT_FALSE(ui("other_account")->isVisible());
  EXPECT_FALSE(ui("code_edit")->isVisible());
  EXPECT_FALSE(ui<QLineEdit>("login_edit")->isReadOnly());
  EXPECT_EQ(ui<QPushButton>("site_button")->text(), "Войти через Google или сайт");

  // The eye shows and hides the password.
  click("eye");
  EXPECT_EQ(ui<QLineEdit>("password_edit")->echoMode(), QLineEdit::Normal);
  click("eye");
  EXPECT_EQ(ui<QLineEdit>("password_edit")->echoMode(), QLineEdit::Password);

  type("login_edit", "demo");
  click("login_button");
  EXPECT_EQ(message(), "Введите логин и пароль");
  EXPECT_TRUE(message_is_error());
  EXPECT_EQ(server.connections(), 0);
}

TEST_F(SessionTest, PasswordLoginSavesTheTokenAndDropsThePassword) {
  start_server();
  start_app();
  sign_in("demo", "demo");
  EXPECT_TRUE(app->_password.isEmpty());
  EXPECT_TRUE(ui<QLineEdit>("password_edit")->text().isEmpty());
  EXPECT_TRUE(app->conn->keepalive());
  EXPECT_TRUE(app->_session_wanted);
  EXPECT_EQ(ConfigFile::read().get_string("account", "login"), "demo");
  // The token lives in the secret store, never in the settings file.
  if (!SecretStore::instance().using_settings_file()) {
    EXPECT_FALSE(ConfigFile::read().has("account", "token"));
  }

  // "SetLanguage" first, then the login, then the token request once the list arrived.
  const auto actions = received_actions();
  ASSERT_GE(actions.size(), 3u);
  EXPECT_EQ(actions[0], "SetLanguage");
  EXPECT_EQ(actions[1], "Login");
  EXPECT_EQ(server.received_count("AppLogin"), 1);
  EXPECT_TRUE(server.last_received("AppLogin")->payloads.empty());

  // Rows show name, then job and level; the remembered account hides the password form.
  auto* aria = app->findChild<QPushButton*>("char_1001");
  ASSERT_NE(aria, nullptr);
  EXPECT_EQ(test::seen(aria->text()), QString("Aria\n%1 · Lv 55").arg(app->job_name(12)));
  EXPECT_NE(app->job_name(12), "Novice");
  EXPECT_EQ(app->job_name(987654), "Novice");
  EXPECT_FALSE(ui("password_row")->isVisibleTo(ui("login_button")->window()));
}

TEST_F(SessionTest, RestartWithTokenEntersTheLastCharacterWithoutTheList) {
  start_server();
  start_app();
  enter(1002);
  EXPECT_EQ(ConfigFile::read().get_int("account", "actor"), 1002);

  server.clear_log();
  restart_app();
  EXPECT_EQ(app->screen, "splash");
  EXPECT_TRUE(app->_session_wanted);
  QStringList seen;
  ASSERT_TRUE(wait([&] {
    if (seen.isEmpty() || seen.last() != app->screen) seen << app->screen;
    return app->_entered() && app->screen == "home";
  }));
  EXPECT_FALSE(seen.contains("chars")) << qPrintable(seen.join(","));
  EXPECT_FALSE(seen.contains("login")) << qPrintable(seen.join(","));
  EXPECT_EQ(app->_me_id(), 1002);
  EXPECT_EQ(server.last_received("AppLogin")->payloads.size(), 2u);
  EXPECT_EQ(server.received_count("Login"), 0);
  EXPECT_FALSE(app->_spinner->showing());
}

TEST_F(SessionTest, SecondFactorShowsTheErrorAndKeepsTheCodeField) {
  start_server();
  start_app();
  type("login_edit", "twofa");
  type("password_edit", "twofa");
  click("login_button");
  ASSERT_TRUE(wait([&] { return app->_awaiting_code; }));
  EXPECT_TRUE(ui("code_edit")->isVisible());
  EXPECT_EQ(message(), "Введите код 2FA");
  EXPECT_FALSE(message_is_error());
  EXPECT_TRUE(ui("login_button")->isEnabled());

  type("code_edit", " 000000 ");
  click("login_button");
  ASSERT_TRUE(wait([&] { return message_is_error(); }));
  EXPECT_FALSE(message().isEmpty());
  EXPECT_TRUE(ui("code_edit")->isVisible());
  EXPECT_TRUE(ui<QLineEdit>("code_edit")->text().isEmpty());

  type("code_edit", "123456");
  QTest::keyClick(ui("code_edit"), Qt::Key_Return);
  ASSERT_TRUE(wait_screen("chars"));
  EXPECT_FALSE(app->_awaiting_code);
  EXPECT_FALSE(ui("code_edit")->isVisibleTo(ui("login_button")->parentWidget()));
  EXPECT_EQ(server.received_count("TwoFactorCode"), 2);
}

TEST_F(SessionTest, RefusedTokenIsErasedAndTheRefusalShown) {
  start_server();
  SecretStore::instance().start();
  SecretStore::instance().set_token("not-a-token-the-server-knows");
  start_app();
  ASSERT_TRUE(wait_screen("login"));
  ASSERT_TRUE(wait([&] { return !SecretStore::instance().has_token(); }));
  EXPECT_TRUE(message_is_error());
  EXPECT_FALSE(message().isEmpty());
  EXPECT_FALSE(app->_session_wanted);
  EXPECT_TRUE(ui("password_row")->isVisible());
}

TEST_F(SessionTest, MaintenanceKeepsTheTokenAndRetriesUntilTheServerIsBack) {
  start_server();
  start_app();
  enter(1001);
  const QString token = SecretStore::instance().token();

  server.set_maintenance(true);
  ASSERT_TRUE(wait([&] { return app->_reconnect_timer->active(); }));
  EXPECT_EQ(app->_splash->text(), "Сервер обновляется");
  // The retry logs in with the token and is refused for maintenance: the token stays.
  loop->step(app->_reconnect_timer->time_left() + 0.01);
  ASSERT_TRUE(wait([&] { return server.received_count("AppLogin") >= 2; }));
  ASSERT_TRUE(wait([&] { return app->_reconnect_timer->active(); }));
  EXPECT_EQ(SecretStore::instance().token(), token);
  EXPECT_TRUE(app->_session_wanted);
  EXPECT_EQ(app->_splash->text(), "Сервер обновляется");

  server.set_maintenance(false);
  const int entries = server.received_count("CompanionEnter");
  loop->step(app->_reconnect_timer->time_left() + 0.01);
  ASSERT_TRUE(wait([&] { return server.received_count("CompanionEnter") > entries; }));
  ASSERT_TRUE(wait([&] { return app->_reconnects == 0; }));
  EXPECT_EQ(app->screen, "home");
  EXPECT_EQ(app->_me_id(), 1001);
  EXPECT_EQ(app->_reconnects, 0);
}

TEST_F(SessionTest, ManualAttemptDuringMaintenanceEndsOnTheLoginScreenWithTheToken) {
  start_server();
  start_app();
  sign_in();
  const QString token = SecretStore::instance().token();
  // A remembered account on the login screen: "Войти" logs in with the token, no retries.
  app->_end_session(QString(), false);
  server.set_maintenance(true);
  click("login_button");
  ASSERT_TRUE(wait([&] { return message_is_error(); }));
  EXPECT_TRUE(message().startsWith("Сервер обновляется")) << qPrintable(message());
  EXPECT_FALSE(app->_reconnect_timer->active());
  EXPECT_EQ(app->screen, "login");
  // Maintenance says nothing about the token: the next attempt can still use it.
  EXPECT_EQ(SecretStore::instance().token(), token);
  server.set_maintenance(false);
  click("login_button");
  ASSERT_TRUE(wait_screen("chars"));
}

TEST_F(SessionTest, ReconnectsFollowTheGrowingScheduleWhileTheServerIsDown) {
  start_server();
  start_app();
  enter(1001);
  server.stop();
  ASSERT_TRUE(wait([&] { return app->_reconnect_timer->active(); }));
  std::vector<double> delays{app->_reconnect_timer->wait_time()};
  for (int i = 0; i < 7; ++i) {
    loop->step(app->_reconnect_timer->time_left() + 0.01);
    ASSERT_TRUE(wait([&] { return app->_reconnect_timer->active(); }));
    delays.push_back(app->_reconnect_timer->wait_time());
  }
  EXPECT_EQ(delays, (std::vector<double>{1, 2, 5, 10, 20, 30, 30, 30}));
  EXPECT_TRUE(app->_spinner->showing());
  EXPECT_TRUE(app->_spinner->is_long());
  EXPECT_EQ(app->screen, "home");  // the entered character stays on screen while retrying

  // A tap on the spinner says so, starts the schedule again and retries at once.
  const int before = app->_reconnects;
  EXPECT_GT(before, 6);
  QTest::mouseClick(app->_spinner, Qt::LeftButton);
  EXPECT_EQ(test::seen(ui<QLabel>("toast")->text()), "Нет связи с сервером — переподключаюсь");
  ASSERT_TRUE(wait([&] { return app->_reconnect_timer->active(); }));
  EXPECT_EQ(app->_reconnect_timer->wait_time(), 1.0);
  EXPECT_EQ(app->_reconnects, 1);

  // A cold start with a saved token and no server keeps the splash up while retrying.
  restart_app();
  EXPECT_EQ(app->screen, "splash");
  EXPECT_FALSE(app->_spinner->showing());
  ASSERT_TRUE(wait([&] { return app->_reconnect_timer->active(); }));
  EXPECT_EQ(app->_splash->text(), "Нет связи, пробую снова");
  loop->step(app->_reconnect_timer->time_left() + 0.01);
  ASSERT_TRUE(wait([&] { return app->_reconnects == 2 && app->_reconnect_timer->active(); }));
  EXPECT_EQ(app->_reconnect_timer->wait_time(), 2.0);
  EXPECT_EQ(app->screen, "splash");
}

TEST_F(SessionTest, ManualLoginWithoutServerShowsTheFailureAndDoesNotRetry) {
  start_server();
  server.stop();
  start_app();
  type("login_edit", "demo");
  type("password_edit", "demo");
  click("login_button");
  EXPECT_EQ(message(), "Подключение…");
  EXPECT_FALSE(ui("login_button")->isEnabled());
  ASSERT_TRUE(wait([&] { return message_is_error(); }));
  EXPECT_TRUE(message() == "Не удалось подключиться к серверу" ||
              message() == "Соединение с сервером потеряно")
      << qPrintable(message());
  EXPECT_FALSE(app->_reconnect_timer->active());
  EXPECT_TRUE(ui("login_button")->isEnabled());
}

TEST_F(SessionTest, SignOutSendsItsThreePacketsThenClosesAndKeepsTheCharacter) {
  start_server();
  start_app();
  enter(1001);
  // A trip to the background leaves the snapshot of the screens on disk.
  app->_on_app_state(Qt::ApplicationHidden);
  ASSERT_TRUE(QFile::exists(Resume::path()));
  const int entries = server.received_count("CompanionEnter");
  app->_on_app_state(Qt::ApplicationActive);
  ASSERT_TRUE(wait([&] {
    return server.received_count("CompanionEnter") > entries && app->_entered() &&
           !app->_spinner->showing();
  }));
  ASSERT_TRUE(QFile::exists(Resume::path()));
  const QString token = SecretStore::instance().token();
  server.clear_log();
  app->_show("settings");
  click_widget(app->findChild<QPushButton*>("settings_sign_out"));
  // The packets leave at once; the connection stays for 0.3 s so they get out.
  ASSERT_TRUE(wait([&] { return server.received_count("AppLogin") == 1; }));
  EXPECT_TRUE(app->conn->is_open());
  auto actions = received_actions();
  const auto logout = std::find(actions.begin(), actions.end(), "Logout");
  ASSERT_NE(logout, actions.end());
  actions.erase(actions.begin(), logout);
  // Nothing else between them: the push withdrawal would sit in the middle.
  EXPECT_EQ(actions, (std::vector<std::string>{"Logout", "AppLogin"}));
  EXPECT_EQ(server.last_received("AppLogin")->payloads.size(), 1u);
  loop->step(0.31);
  EXPECT_EQ(app->screen, "login");
  EXPECT_FALSE(app->conn->is_open());
  EXPECT_FALSE(SecretStore::instance().has_token());
  EXPECT_TRUE(message().isEmpty());
  EXPECT_FALSE(app->_entered());
  EXPECT_EQ(ConfigFile::read().get_int("account", "actor"), 1001);
  EXPECT_TRUE(ui("password_row")->isVisible());
  EXPECT_FALSE(QFile::exists(Resume::path())) << "nothing of the account stays to be shown";
}

TEST_F(SessionTest, SigningOutNeverShowsTheListThatAnswersItsLogout) {
  start_server();
  start_app();
  enter(1001);
  const int lists = server.sent_count("UserCharacters");
  app->_show("settings");
  click_widget(app->findChild<QPushButton*>("settings_sign_out"));
  QStringList seen{"settings"};
  ASSERT_TRUE(wait([&] {
    if (seen.last() != app->screen) seen << app->screen;
    return app->screen == "login";
  }));
  EXPECT_GT(server.sent_count("UserCharacters"), lists);
  EXPECT_EQ(seen.join(","), "settings,login");
  EXPECT_FALSE(app->_session_wanted);
  EXPECT_FALSE(app->conn->is_open());
}

// A "network" port that no connection can use: the start leaves the splash for the login
// screen with a message saying what to fix, logs it and tries nothing more; the token stays.
TEST_F(SessionTest, AnUnusableServerPortInTheSettingsIsSaidOnTheLoginScreen) {
  start_server();
  start_app();
  enter(1001);
  for (const Value& port : {Value(99999), Value(-1), Value(0), Value("восемь"), Value(1.5e12)}) {
    SCOPED_TRACE(port.debug());
    config_set("network", "port", port);
    AppLogCapture log;
    restart_app();
    ASSERT_TRUE(wait_screen("login"));
    EXPECT_EQ(message(), L::t(App::BAD_SERVER_ADDRESS));
    EXPECT_TRUE(message_is_error());
    EXPECT_TRUE(log.contains("App: the server address in app.cfg [network] is not usable"));
    EXPECT_FALSE(app->_reconnect_timer->active());
    EXPECT_TRUE(SecretStore::instance().has_token());
    // The button says the same and stays usable.
    click("login_button");
    EXPECT_EQ(message(), L::t(App::BAD_SERVER_ADDRESS));
    EXPECT_TRUE(ui<QPushButton>("login_button")->isEnabled());
  }
  // Put right, the next start signs in again.
  config_set("network", "port", Value(int64_t(server.ws_port())));
  restart_app();
  ASSERT_TRUE(wait([&] { return app->_entered(); }));
}

TEST_F(SessionTest, AnotherAccountForgetsTokenAndCharacter) {
  start_server();
  start_app();
  enter(1001);
  restart_app();
  ASSERT_TRUE(wait([&] { return app->_entered(); }));
  app->_end_session(QString(), false);
  EXPECT_TRUE(ui("other_account")->isVisible());
  EXPECT_TRUE(ui<QLineEdit>("login_edit")->isReadOnly());
  click("other_account");
  EXPECT_FALSE(SecretStore::instance().has_token());
  EXPECT_FALSE(ConfigFile::read().has("account", "actor"));
  EXPECT_TRUE(ui("password_row")->isVisible());
  EXPECT_FALSE(ui("other_account")->isVisible());
  EXPECT_FALSE(ui<QLineEdit>("login_edit")->isReadOnly());
}

TEST_F(SessionTest, SiteSignInOpensTheBrowserOnceAndSignsInAfterConfirmation) {
  start_server();
  start_app();
  click("site_button");
  EXPECT_EQ(message(),
            "Войдите на сайте в открывшемся браузере, подтвердите вход и вернитесь сюда");
  EXPECT_EQ(ui<QPushButton>("site_button")->text(), "Отменить вход через сайт");
  const QString code = app->_site->code;
  EXPECT_EQ(code.size(), 32);
  EXPECT_FALSE(code.contains('+') || code.contains('/') || code.contains('='));
  ASSERT_TRUE(wait([&] { return !opened_urls.empty(); }));
  EXPECT_EQ(opened_urls[0].toString(), server.site_url() + "/app/login/" + code);

  // A dropped connection during the sign-in is reopened by the poll; no second browser.
  server.drop();
  loop->step(SiteLogin::POLL_SEC);
  ASSERT_TRUE(wait([&] { return server.sent_count("AuthConfig") >= 2; }));
  loop->step(0.1);
  EXPECT_EQ(opened_urls.size(), 1u);
  EXPECT_EQ(app->screen, "login");

  // The user confirms on the site's page: its button posts the page's form.
  QNetworkAccessManager web;
  QNetworkReply* shown = web.get(QNetworkRequest(opened_urls[0]));
  ASSERT_TRUE(wait([&] { return shown->isFinished(); }));
  static const QRegularExpression token_re("name=\"token\" value=\"([^\"]+)\"");
  const QString token = token_re.match(QString::fromUtf8(shown->readAll())).captured(1);
  shown->deleteLater();
  QNetworkRequest form(opened_urls[0]);
  form.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
  QNetworkReply* reply = web.post(form, "token=" + token.toLatin1());
  ASSERT_TRUE(wait([&] { return reply->isFinished(); }));
  EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
  reply->deleteLater();
  loop->step(SiteLogin::POLL_SEC);
  ASSERT_TRUE(wait_screen("chars"));
  EXPECT_FALSE(app->_site->active());
  ASSERT_TRUE(wait([&] { return SecretStore::instance().has_token(); }));
  EXPECT_GE(server.received_count("AppLink"), 1);
}

TEST_F(SessionTest, SiteSignInCancelsOnSecondPressAndExpiresAfterTenMinutes) {
  start_server();
  start_app();
  click("site_button");
  ASSERT_TRUE(wait([&] { return !opened_urls.empty(); }));
  click("site_button");
  EXPECT_FALSE(app->_site->active());
  EXPECT_TRUE(message().isEmpty());
  EXPECT_TRUE(ui("login_button")->isEnabled());
  EXPECT_EQ(ui<QPushButton>("site_button")->text(), "Войти через Google или сайт");
  loop->step(0.1);
  EXPECT_FALSE(app->conn->is_open());

  click("site_button");
  ASSERT_TRUE(wait([&] { return opened_urls.size() == 2; }));
  EXPECT_NE(opened_urls[0], opened_urls[1]);
  loop->advance(SiteLogin::WAIT_SEC + 1.0, 1.0);
  EXPECT_EQ(message(), "Вход через сайт не подтвердили за 10 минут — попробуйте ещё раз");
  EXPECT_TRUE(message_is_error());
  EXPECT_FALSE(app->_site->active());
  EXPECT_FALSE(app->conn->is_open());
}

TEST_F(SessionTest, NoLogLineCarriesThePasswordOrTheToken) {
  // An account whose password appears nowhere else.
  const QString password = "Zq7-secret-Pw-93";
  QJsonObject world = QJsonDocument::fromJson(default_world_json()).object();
  QJsonArray accounts = world["accounts"].toArray();
  accounts.append(
      QJsonObject{{"login", "keeper"}, {"email", "keeper@vorn.local"}, {"password", password}});
  world["accounts"] = accounts;
  QJsonArray characters = world["characters"].toArray();
  characters.append(QJsonObject{{"id", 3001},
                                {"name", "Keeper"},
                                {"account", "keeper"},
                                {"job_class", 4},
                                {"level", 9},
                                {"location", "harbor"}});
  world["characters"] = characters;
  QFile file(data.file("world.json"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QJsonDocument(world).toJson());
  file.close();

  AppLogCapture capture;
  set_verbose(true);
  DevServerFixture::Options options;
  options.data_file = data.file("world.json");
  options.verbose = true;
  start_server(options);
  start_app();
  sign_in("keeper", password);
  const QString token = SecretStore::instance().token();
  click_widget(app->findChild<QPushButton*>("char_3001"));
  ASSERT_TRUE(wait([&] { return app->_entered(); }));
  restart_app();
  ASSERT_TRUE(wait([&] { return app->_entered(); }));
  app->_sign_out();
  loop->step(0.31);
  set_verbose(false);

  ASSERT_FALSE(token.isEmpty());
  EXPECT_FALSE(capture.contains(password.toStdString()));
  EXPECT_FALSE(capture.contains(token.toStdString()));
  for (const QWidget* widget : app->findChildren<QWidget*>()) {
    if (auto* label = qobject_cast<const QLabel*>(widget)) {
      EXPECT_FALSE(label->text().contains(token));
      EXPECT_FALSE(label->text().contains(password));
    }
  }
}

}  // namespace
}  // namespace vorn::test
