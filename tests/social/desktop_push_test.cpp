// The desktop's push plugin against a notification service on a private session bus: an event
// while the app's window is not active becomes a system notification, a click on it comes back
// as the notification the user opened, and nothing is shown while the window is active.
#include "vorn_push/desktop_push.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <map>

#include "chat/chat_store.h"
#include "dev_market.h"
#include "market/auction_state.h"
#include "social/desktop_push_fixture.h"
#include "social/notify.h"
#include "social/push.h"
#include "vorn_push/native_singletons.h"

namespace vorn::test {

namespace {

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
  // No desktop has an icon named after the app: the call names the picture's file, written
  // once, instead of carrying its bytes each time.
  EXPECT_EQ(shown.icon, "");
  EXPECT_FALSE(shown.hints.contains("image-data"));
  const QUrl picture(shown.hints.value("image-path").toString());
  ASSERT_TRUE(picture.isLocalFile()) << qPrintable(picture.toString());
  EXPECT_EQ(QImage(picture.toLocalFile()).width(), DesktopPush::ICON_SIDE);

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
