// The desktop's push plugin against a notification service on a private session bus: an event
// while the app's window is not active becomes a system notification, a click on it comes back
// as the notification the user opened, and nothing is shown while the window is active.
#include "vorn_push/desktop_push.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <algorithm>
#include <map>

#include "chat/chat_store.h"
#include "dev_market.h"
#include "market/auction_state.h"
#include "shell/app_fixture.h"
#include "social/notify.h"
#include "social/push.h"
#include "vorn_push/native_singletons.h"

namespace vorn::test {

// Stands in for the desktop's notification daemon (org.freedesktop.Notifications): keeps what
// it was asked to show and can play the user's click.
class NotificationService : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
 public:
  struct Shown {
    uint id;
    uint replaced;
    QString app, icon, summary, body;
    QStringList actions;
    QVariantMap hints;
  };
  std::vector<Shown> shown;
  std::vector<uint> closed;
  QStringList capabilities{"actions", "body", "body-markup"};

  // The notifications still on screen: the newest call for each id not closed since.
  std::map<uint, Shown> on_screen() const {
    std::map<uint, Shown> out;
    for (const Shown& s : shown) out[s.id] = s;
    for (uint id : closed) out.erase(id);
    return out;
  }

 public slots:
  uint Notify(const QString& app_name, uint replaces_id, const QString& app_icon,
              const QString& summary, const QString& body, const QStringList& actions,
              const QVariantMap& hints, int) {
    // As a notification service does: a known id is replaced in place, else a new one is made.
    const bool known = std::any_of(shown.begin(), shown.end(),
                                   [&](const Shown& s) { return s.id == replaces_id; });
    const uint id = replaces_id != 0 && known ? replaces_id : next_id_++;
    shown.push_back({id, replaces_id, app_name, app_icon, summary, body, actions, hints});
    return id;
  }
  void CloseNotification(uint id) { closed.push_back(id); }
  QStringList GetCapabilities() { return capabilities; }

 signals:
  void ActionInvoked(uint id, const QString& action_key);
  void NotificationClosed(uint id, uint reason);

 private:
  uint next_id_ = 7;
};

namespace {

// A private session bus for one test: its own dbus-daemon, gone with the object.
class PrivateBus {
 public:
  PrivateBus() {
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    if (daemon.isEmpty()) return;
    process_.start(daemon, {"--session", "--nofork", "--nopidfile", "--print-address=1"});
    if (!process_.waitForStarted(5000)) return;
    if (!QTest::qWaitFor([&] { return process_.canReadLine(); }, 5000)) return;
    address_ = QString::fromUtf8(process_.readLine().trimmed());
  }
  ~PrivateBus() {
    for (const QString& name : names_) QDBusConnection::disconnectFromBus(name);
    process_.kill();
    process_.waitForFinished(5000);
  }
  bool ok() const { return !address_.isEmpty(); }
  QDBusConnection connect(const QString& name) {
    names_ << name;
    return QDBusConnection::connectToBus(address_, name);
  }

 private:
  QProcess process_;
  QString address_;
  QStringList names_;
};

class DesktopPushTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    if (!bus.ok()) GTEST_SKIP() << "no dbus-daemon on this machine";
    QDBusConnection service_bus = bus.connect("notification-service");
    ASSERT_TRUE(service_bus.isConnected());
    ASSERT_TRUE(service_bus.registerService(DesktopPush::SERVICE));
    ASSERT_TRUE(service_bus.registerObject(
        DesktopPush::PATH, &service,
        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    plugin = std::make_unique<DesktopPush>(bus.connect("vorn-plugin"));
    NativeSingletons::add(VornPush::SINGLETON_NAME, plugin.get());
  }
  void TearDown() override {
    AppTest::TearDown();
    plugin.reset();
  }
  // The window goes out of sight, as when minimised: no window of the app is active.
  void deactivate() {
    app->hide();
    ASSERT_TRUE(wait([] { return !DesktopPush::window_active(); }));
  }
  // Another program takes the focus, as on a desktop (hiding alone leaves it where it was on
  // the offscreen platform).
  void focus_elsewhere() {
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(wait([&] { return other.isActiveWindow(); }));
    other.hide();
    deactivate();
  }
  void activate() {
    app->show();
    app->activateWindow();
    ASSERT_TRUE(wait([] { return DesktopPush::window_active(); }));
  }

  // Signs in and enters Aria from the character list.
  void enter_from_list() {
    sign_in();
    click_widget(app->findChild<QWidget*>("char_1001"));
    ASSERT_TRUE(wait([&] { return app->_entered(); }));
  }

  PrivateBus bus;
  NotificationService service;
  std::unique_ptr<DesktopPush> plugin;
};

TEST_F(DesktopPushTest, AWhisperWhileTheWindowIsInactiveReachesTheNotificationService) {
  start_server();
  start_app();
  ASSERT_EQ(Push::plugin(), plugin.get());
  enter();
  ASSERT_TRUE(wait([&] { return !app->notify->held; }, 20.0));

  activate();
  server.send("Aria", "Whisper", {Value("Borin"), Value("привет")});
  ASSERT_TRUE(wait([&] { return app->chats && app->chats->unread_of("Borin") > 0; }));

  deactivate();
  server.send("Aria", "Whisper", {Value("Borin"), Value("ты тут?")});
  const auto shown_with = [&](const QString& body) {
    return std::count_if(service.shown.begin(), service.shown.end(),
                         [&](const NotificationService::Shown& s) { return s.body == body; });
  };
  ASSERT_TRUE(wait([&] { return shown_with("ты тут?") > 0; }));
  // The service takes the app's calls in order: the later one is in, so an earlier one
  // would be too.
  EXPECT_EQ(shown_with("привет"), 0) << "an active window shows its own toast only";
  ASSERT_EQ(service.shown.size(), 1u);
  const NotificationService::Shown& shown = service.shown.back();
  EXPECT_EQ(shown.app, "Vorn");
  EXPECT_EQ(shown.summary, "Borin");
  EXPECT_EQ(shown.body, "ты тут?");
  EXPECT_TRUE(shown.actions.contains("default"));
  EXPECT_EQ(shown.hints.value("x-vorn-channel").toString(), "message_ui_button_1");
  EXPECT_TRUE(shown.hints.value("suppress-sound").toBool()) << "the app plays its own sound";

  QSignalSpy opened(plugin.get(), &DesktopPush::opened);
  ASSERT_TRUE(wait([&] { return plugin->shown() == 1; }));
  emit service.ActionInvoked(shown.id, "default");
  ASSERT_TRUE(wait([&] { return opened.count() == 1; }));
  // The tap opens the conversation it is about.
  ASSERT_TRUE(wait([&] { return app->screen == "chat" && app->chat_with == "Borin"; }));
  EXPECT_EQ(plugin->takeOpened(), "") << "taken by the app";

  // What the app showed can be cleared.
  server.send("Aria", "Whisper", {Value("Cinder"), Value("ау")});
  ASSERT_TRUE(wait([&] { return plugin->shown() == 1; }));
  const uint cinder = service.shown.back().id;
  plugin->clear();
  ASSERT_TRUE(wait([&] {
    return std::find(service.closed.begin(), service.closed.end(), cinder) != service.closed.end();
  }));
}

TEST_F(DesktopPushTest, ABurstIsOneNotificationPerConversationClearedOnReturn) {
  start_server();
  start_app();
  enter();
  ASSERT_TRUE(wait([&] { return !app->notify->held; }, 20.0));
  focus_elsewhere();
  for (int i = 1; i <= 12; ++i)
    server.send("Aria", "Whisper", {Value("Borin"), Value(QString::number(i).toStdString())});
  server.send("Aria", "Whisper", {Value("Cinder"), Value("ау")});
  auto newest = [&](const QString& sender) {
    NotificationService::Shown last{};
    for (const auto& [id, s] : service.on_screen())
      if (s.summary.startsWith(sender)) last = s;
    return last;
  };
  ASSERT_TRUE(wait([&] {
    return newest("Borin").summary == "Borin: 12 новых сообщений" && newest("Cinder").id != 0;
  }));
  EXPECT_EQ(newest("Borin").body, "12");
  EXPECT_EQ(newest("Cinder").summary, "Cinder");
  EXPECT_EQ(service.on_screen().size(), 2u);
  const uint borin = newest("Borin").id;
  for (const NotificationService::Shown& s : service.shown) {
    if (s.summary.startsWith("Borin") && s.summary != "Borin") {
      EXPECT_EQ(s.replaced, borin) << qPrintable(s.summary);
    }
  }
  EXPECT_EQ(DesktopPush::summary_text("Borin", 3), "Borin: 3 новых сообщения");
  EXPECT_EQ(DesktopPush::summary_text("Borin", 21), "Borin: 21 новое сообщение");
  EXPECT_EQ(DesktopPush::summary_text("Borin", 11), "Borin: 11 новых сообщений");

  // Back in front, the app's notifications go; the next whisper starts afresh.
  activate();
  ASSERT_TRUE(wait([&] { return service.on_screen().empty(); }));
  deactivate();
  server.send("Aria", "Whisper", {Value("Borin"), Value("снова")});
  ASSERT_TRUE(wait([&] { return newest("Borin").body == "снова"; }));
  EXPECT_EQ(newest("Borin").summary, "Borin");
  EXPECT_NE(newest("Borin").id, borin);
}

TEST_F(DesktopPushTest, PlayerTextArrivesAsPlainTextWithTheAppsPicture) {
  start_server();
  start_app();
  enter();
  ASSERT_TRUE(wait([&] { return !app->notify->held; }, 20.0));
  deactivate();
  server.send("Aria", "Whisper",
              {Value("Borin"),
               Value("<a href=https://evil.com>x</a> <img src=file:///etc/passwd> Я тебя <3, "
                     "Tom&Jerry")});
  ASSERT_TRUE(wait([&] { return !service.shown.empty(); }));
  const NotificationService::Shown& shown = service.shown.back();
  EXPECT_EQ(shown.body,
            "&lt;a href=https://evil.com&gt;x&lt;/a&gt; &lt;img src=file:///etc/passwd&gt; Я тебя "
            "&lt;3, Tom&amp;Jerry");
  // No desktop has an icon named after the app: the picture goes with the call.
  EXPECT_EQ(shown.icon, "");
  const QVariant picture = shown.hints.value("image-data");
  ASSERT_TRUE(picture.canConvert<QDBusArgument>());
  EXPECT_EQ(qvariant_cast<QDBusArgument>(picture).currentSignature(), "(iiibiiay)");

  // A service that shows bodies as they are gets them unescaped; long ones are cut.
  struct Case {
    QString body;
    bool markup;
    QString sent;
  };
  const QString long_text(250, QChar('a'));
  const Case cases[] = {{"Tom&Jerry <3", false, "Tom&Jerry <3"},
                        {"Tom&Jerry <3 \"q\"", true, "Tom&amp;Jerry &lt;3 &quot;q&quot;"},
                        {long_text, false, long_text.left(199) + "…"},
                        {QString(199, 'a') + "😀" + "b", false, QString(199, 'a') + "…"},
                        {QString(200, '<') + "a", true, QString(199, '<').toHtmlEscaped() + "…"}};
  for (const Case& c : cases)
    EXPECT_EQ(DesktopPush::body_text(c.body, c.markup), c.sent) << qPrintable(c.body);
}

TEST_F(DesktopPushTest, AClickOnAnAuctionNoticeOpensTheWatchList) {
  start_server();
  start_app();
  enter();
  ASSERT_TRUE(wait([&] { return !app->notify->held; }, 20.0));
  app->conn->send("AuctionWatch", {Value("add"), Value("Красное зелье"), Value(1000)});
  ASSERT_TRUE(round_trip());
  deactivate();
  DevLot lot;
  lot.item_id = 501;
  lot.price = 800;
  lot.seller = "Alice";
  server.server().feature<DevMarket>()->list_lot(lot);
  ASSERT_TRUE(wait([&] { return plugin->shown() == 1; }));
  const uint id = service.shown.back().id;
  emit service.ActionInvoked(id, "default");
  ASSERT_TRUE(wait([&] { return app->page == "auction" && app->screen == "home"; }));
  EXPECT_EQ(AuctionState::of(*app).section, "watch");
  // The clicked one is closed, where a service keeps it up.
  ASSERT_TRUE(wait([&] { return !service.closed.empty(); }));
  EXPECT_EQ(service.closed.front(), id);
}

TEST_F(DesktopPushTest, StartedFromATapTheAppOpensTheConversationOnceEntered) {
  plugin->set_opened("message\tBorin");  // what --opened "message<TAB>Borin" does
  start_server();
  start_app();
  enter_from_list();
  ASSERT_TRUE(wait([&] { return app->screen == "chat" && app->chat_with == "Borin"; }));
}

TEST_F(DesktopPushTest, WithoutASessionBusTheEventsAreOnlyLogged) {
  DesktopPush alone{QDBusConnection(QString())};
  EXPECT_TRUE(alone.available());
  QSignalSpy failed(&alone, &VornPush::failed);
  alone.showLocal("message_ui_button_1", "Borin", "привет", "message\tBorin");
  alone.showLocal("message_ui_button_1", "Borin", "ещё", "message\tBorin");
  EXPECT_EQ(failed.count(), 1) << "said once";
  EXPECT_EQ(alone.shown(), 0);
}

TEST_F(DesktopPushTest, MovingToTheBackMinimisesTheWindow) {
  start_server();
  start_app();
  ASSERT_FALSE(app->isMinimized());
  plugin->moveToBack();
  ASSERT_TRUE(wait([&] { return app->isMinimized(); }));
}

TEST_F(DesktopPushTest, AClickOnAnotherAppsNotificationOpensNothing) {
  QSignalSpy opened(plugin.get(), &DesktopPush::opened);
  plugin->setChannels("[]");
  plugin->showLocal("message_ui_button_1", "Borin", "привет", "message\tBorin");
  ASSERT_TRUE(wait([&] { return plugin->shown() == 1; }));
  const uint own = service.shown.back().id;
  ASSERT_NE(own, 99u);
  // The service's signals come in the order it sent them: once the click on the app's own
  // notification is in, the click on the other app's has been handled.
  emit service.ActionInvoked(99, "default");
  emit service.ActionInvoked(own, "default");
  ASSERT_TRUE(wait([&] { return opened.count() > 0; }));
  EXPECT_EQ(opened.count(), 1);
  EXPECT_EQ(plugin->takeOpened(), "message\tBorin");
}

TEST_F(DesktopPushTest, TheTokenIsMadeOnceAndKeptInTheSecretStore) {
  QSignalSpy tokens(plugin.get(), &VornPush::token);
  plugin->requestToken();
  ASSERT_TRUE(wait([&] { return tokens.count() == 1; }));
  const QString first = tokens[0][0].toString();
  EXPECT_GE(first.size(), 32);
  plugin->requestToken();
  ASSERT_TRUE(wait([&] { return tokens.count() == 2; }));
  EXPECT_EQ(tokens[1][0].toString(), first);
  // Without a keyring the settings file keeps it, in the secret store's own section.
  if (SecretStore::instance().using_settings_file()) {
    EXPECT_EQ(ConfigFile::read().get_string(SecretStore::SETTINGS_SECTION, DesktopPush::TOKEN_NAME),
              first);
  }
}

}  // namespace
}  // namespace vorn::test

#include "desktop_push_test.moc"
