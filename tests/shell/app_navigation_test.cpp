// Navigation, the back action, packet routing, redraw batching and rebuilds of the root.
#include "app_fixture.h"
#include "chat/channel_screen.h"
#include "chat/chat_screen.h"
#include "chat/chat_store.h"
#include "kit/image_cache.h"
#include "kit/pull_scroll.h"
#include "shell/splash_screen.h"
#include "support/seen_text.h"
#include "wire/error_log.h"

namespace vorn::test {
namespace {

using NavigationTest = AppTest;

TEST_F(NavigationTest, NavTextDropsTheSymbolOnlyWithACount) {
  start_app();
  EXPECT_EQ(app->nav_text("friends", 0), "♥ Друзья");
  EXPECT_EQ(app->nav_text("friends", 3), "Друзья (3)");
  EXPECT_EQ(app->nav_text("online", -2), "● Онлайн");
  EXPECT_EQ(app->nav_text("auction", 12), "Аукцион (12)");
  EXPECT_EQ(ui<QPushButton>("nav_character")->text(), "☺ Персонаж");
  EXPECT_EQ(App::login_version(), "app/" + App::_version() + "/0.616");
}

TEST_F(NavigationTest, BackOnSettingsWithoutCharacterOrConnectionShowsLogin) {
  start_app();
  app->_show("settings");
  app->_go_back();
  EXPECT_EQ(app->screen, "login");
  EXPECT_EQ(backgrounded, 0);
  app->_go_back();
  EXPECT_EQ(backgrounded, 1);
}

TEST_F(NavigationTest, BackActionRules) {
  start_server();
  start_app();
  enter(1001);
  struct Case {
    QString screen;
    QString page;
    QString want_screen;
    QString want_page;
  };
  const Case cases[] = {
      {"chat", "friends", "home", "friends"},   {"party", "online", "home", "online"},
      {"guild", "online", "home", "online"},    {"world", "online", "home", "online"},
      {"admin", "online", "home", "online"},    {"notify", "online", "settings", "online"},
      {"settings", "online", "home", "online"}, {"home", "auction", "home", "online"},
  };
  for (const Case& c : cases) {
    app->_select_page(c.page);
    if (c.screen == "chat")
      app->_open_chat("Alice", false);
    else
      app->_show(c.screen);
    app->_go_back();
    EXPECT_EQ(app->screen, c.want_screen) << qPrintable(c.screen);
    EXPECT_EQ(app->page, c.want_page) << qPrintable(c.screen);
  }
  EXPECT_TRUE(app->chat_with.isEmpty());
  EXPECT_EQ(backgrounded, 0);
  app->_go_back();  // home, online: to the background
  EXPECT_EQ(backgrounded, 1);

  // Settings while on the list: back to the list.
  app->_change_character();
  ASSERT_TRUE(wait_screen("chars"));
  app->_show("settings");
  QTest::keyClick(app.get(), Qt::Key_Back);
  EXPECT_EQ(app->screen, "chars");
}

TEST_F(NavigationTest, OnlineRefreshRunsOnlyOnTheOnlinePage) {
  start_server();
  start_app();
  enter(1001);
  ASSERT_EQ(app->page, "online");
  EXPECT_TRUE(app->_online_timer->active());
  ASSERT_TRUE(wait([&] { return server.received_count("OnlineList") == 1; }));
  app->_select_page("friends");
  EXPECT_FALSE(app->_online_timer->active());
  const int before = server.received_count("OnlineList");
  app->_select_page("online");
  EXPECT_TRUE(app->_online_timer->active());
  ASSERT_TRUE(wait([&] { return server.received_count("OnlineList") == before + 1; }));
  loop->step(App::ONLINE_REFRESH_SEC);
  ASSERT_TRUE(wait([&] { return server.received_count("OnlineList") == before + 2; }));
  EXPECT_EQ(ui<QPushButton>("nav_online")->property("variation").toString(), "AccentButton");
  EXPECT_EQ(ui<QPushButton>("nav_friends")->property("variation").toString(), "FlatButton");
  app->_show("settings");
  EXPECT_FALSE(app->_online_timer->active());
}

TEST_F(NavigationTest, PullRefreshesWhenConnectedAndReconnectsWhenNot) {
  start_server();
  start_app();
  enter(1001);
  const int before = server.received_count("FriendList");
  app->_refresh("FriendList");
  EXPECT_TRUE(ui<PullScroll>("pull_FriendList")->spinning());
  ASSERT_TRUE(wait([&] { return server.received_count("FriendList") == before + 1; }));
  ASSERT_TRUE(wait([&] { return !ui<PullScroll>("pull_FriendList")->spinning(); }));

  // An online list that arrives while another page is shown is drawn when the page returns.
  app->_select_page("friends");
  emit app->conn->packet_received("OnlineList", {Value::map({{"online", 42}})});
  EXPECT_NE(ui<QLabel>("count_game")->text(), "42");
  app->_select_page("online");
  EXPECT_EQ(ui<QLabel>("count_game")->text(), "42");

  // Disconnected, the character list's pull only reconnects.
  server.drop("Aria");
  ASSERT_TRUE(wait([&] { return app->_reconnect_timer->active(); }));
  const int logins = server.received_count("AppLogin");
  app->_refresh(QString());
  EXPECT_FALSE(app->_reconnect_timer->active());
  ASSERT_TRUE(wait([&] { return server.received_count("AppLogin") == logins + 1; }));
}

TEST_F(NavigationTest, AddingAFriendTrimsTheNameAndClearsTheField) {
  start_server();
  start_app();
  enter(1001);
  app->_select_page("friends");
  type("friend_edit", "   ");
  click("friend_add");
  type("friend_edit", "  Lumi ");
  QTest::keyClick(ui("friend_edit"), Qt::Key_Return);
  ASSERT_TRUE(wait([&] { return server.received_count("FriendAdd") == 1; }));
  EXPECT_EQ(server.last_received("FriendAdd")->payloads, (Value::Array{Value("Lumi")}));
  EXPECT_TRUE(ui<QLineEdit>("friend_edit")->text().isEmpty());
}

TEST_F(NavigationTest, RoutingSendsEachPacketToItsOwner) {
  start_server();
  start_app();
  enter(1001);
  deliver("ChannelHistory", {Value::map({{"kind", "guild"}, {"id", 5}, {"name", "Wolves"}})});
  EXPECT_TRUE(app->_guild->member());
  EXPECT_FALSE(app->_party->member());
  deliver("ChannelHistory", {Value::map({{"kind", "party"}, {"id", 9}, {"name", "Trio"}})});
  EXPECT_TRUE(app->_party->member());
  deliver("PartyChat", {"Alice", "hi"});
  EXPECT_EQ(app->_party->unread(), 1);
  EXPECT_EQ(app->_guild->unread(), 0);
  deliver("GuildChat", {"Mirek", "yo"});
  EXPECT_EQ(app->_guild->unread(), 1);

  // Five elements: the site is https on the configured host alone.
  deliver("AuthConfig", {1, 2, 3, 4, 5});
  EXPECT_EQ(ImageCache::site(), "https://127.0.0.1");
  deliver("AuthConfig", {1, 2, 3, 4, 5, server.site_url().toStdString()});
  EXPECT_EQ(ImageCache::site(), server.site_url());

  deliver("PartyNotice", {"Группа собрана"});
  EXPECT_EQ(test::seen(ui<QLabel>("toast")->text()), "Группа собрана");
  deliver("OnlineList", {Value::map({{"online", 7}, {"app", 2}})});
  loop->step(0.01);  // drawn at the end of the frame
  EXPECT_EQ(ui<QLabel>("count_game")->text(), "7");
  EXPECT_EQ(ui<QLabel>("count_app")->text(), "2");
  deliver("CompanionCharacter", {Value::map({{"hp", 10}})});
  EXPECT_EQ(Value(app->sheet)["hp"].as_int(), 10);
  deliver("FriendRequest", {Value::map({{"name", "Tarn"}})});
  EXPECT_EQ(test::seen(ui<QLabel>("toast")->text()),
            "Tarn хочет добавить вас в друзья — ответ во вкладке «Друзья»");
}

TEST_F(NavigationTest, MalformedPacketsAreDroppedWithALine) {
  start_server();
  start_app();
  enter(1001);
  LogCapture log;
  deliver("CompanionEnter", {"not a record"});
  EXPECT_TRUE(log.contains("App: CompanionEnter without a character id"));
  EXPECT_EQ(app->_me_id(), 1001);
  deliver("Whisper", {});
  EXPECT_TRUE(log.contains("App: a whisper without a sender was dropped"));
  deliver("AppLogin", {});
  EXPECT_TRUE(log.contains("App: the server issued an empty token"));
  EXPECT_TRUE(SecretStore::instance().has_token());
  // Wrong kinds read as empty: nothing breaks, the lists are simply empty.
  deliver("OnlineList", {Value::array({1, 2})});
  EXPECT_TRUE(app->online.empty());
  deliver("FriendList", {Value::map({{"friends", "many"}})});
  EXPECT_TRUE(app->friends.empty());
  loop->step(0.01);  // the queued drawing copes with it
  deliver("ChannelHistory", {});
  EXPECT_FALSE(app->_party->member());
  deliver("UserCharacters", {Value::map({{"character_data", 7}})});
  EXPECT_TRUE(app->characters.empty());
  EXPECT_EQ(app->screen, "chars");
}

TEST_F(NavigationTest, WhispersToastUnlessTheirConversationIsOpen) {
  start_server();
  start_app();
  enter(1001);
  loop->advance(App::TOAST_SEC + 0.1);
  EXPECT_FALSE(ui("toast")->isVisible());
  app->_open_chat("Alice", false);
  const size_t had = app->chats->messages("Alice").size();  // the history of the entry
  emit app->conn->packet_received("Whisper", {"Alice", "hello"});
  EXPECT_FALSE(ui("toast")->isVisible());
  EXPECT_EQ(app->chats->unread_of("Alice"), 0);
  EXPECT_EQ(app->chats->messages("Alice").size(), had + 1);

  app->_close_chat();
  emit app->conn->packet_received("Whisper", {"Sova", "<item=501,0,0,0,0,0,1>Зелье</item> ok"});
  EXPECT_TRUE(ui("toast")->isVisible());
  EXPECT_EQ(test::seen(ui<QLabel>("toast")->text()), "Sova: [Зелье] ok");
  EXPECT_EQ(app->chats->unread_of("Sova"), 1);
  loop->advance(App::TOAST_SEC + 0.1);
  EXPECT_FALSE(ui("toast")->isVisible());
}

TEST_F(NavigationTest, TwoFriendListsInOneFrameDrawOnce) {
  start_server();
  start_app();
  enter(1001);
  loop->step(0.01);
  const int draws = app->_friends_draws;
  const Value list = Value::map({{"friends", Value::array({Value::map({{"name", "Alice"}})})}});
  emit app->conn->packet_received("FriendList", {list});
  emit app->conn->packet_received("FriendList", {list});
  app->_render_friends();
  EXPECT_EQ(app->_friends_draws, draws);
  loop->step(0.01);
  EXPECT_EQ(app->_friends_draws, draws + 1);
  EXPECT_EQ(app->friends.size(), 1u);
  loop->step(0.01);
  EXPECT_EQ(app->_friends_draws, draws + 1);
}

TEST_F(NavigationTest, SkinChangeKeepsCharacterPageAndConversation) {
  start_server();
  start_app();
  enter(1001);
  app->_select_page("friends");
  app->_open_chat("Alice", false);
  QPointer<QWidget> old_login = ui("login_edit");
  app->toast("Привет");
  app->_set_skin("white");
  EXPECT_EQ(test::seen(ui<QLabel>("toast")->text()),
            "Привет");  // a toast on screen survives the rebuild
  loop->step(0.01);
  EXPECT_EQ(app->skin->name, "white");
  EXPECT_EQ(ConfigFile::read().get_string("ui", "skin"), "white");
  EXPECT_EQ(app->_me_id(), 1001);
  EXPECT_EQ(app->page, "friends");
  EXPECT_EQ(app->screen, "chat");
  EXPECT_EQ(app->chat_with, "Alice");
  EXPECT_EQ(test::seen(app->_chat->header->title->text()), "Alice");
  EXPECT_TRUE(app->_chat->isVisible());
  EXPECT_NE(ui("login_edit"), old_login.data());
  EXPECT_EQ(test::seen(ui<Header>("home_header")->title->text()), "Aria");
  EXPECT_TRUE(ui("page_friends")->isVisibleTo(ui("page_friends")->parentWidget()));
}

TEST_F(NavigationTest, SplashCountsDotsWhileVisible) {
  start_server();
  SecretStore::instance().start();
  SecretStore::instance().set_token("some-token");
  server.set_silence(true);  // the login is never answered: the splash stays up
  start_app();
  ASSERT_EQ(app->screen, "splash");
  SplashScreen* splash = app->_splash;
  EXPECT_EQ(splash->shown_text(), "Загрузка");
  const char* const expected[] = {"Загрузка.", "Загрузка..", "Загрузка...", "Загрузка"};
  for (const char* want : expected) {
    loop->step(SplashScreen::DOT_SEC);
    EXPECT_EQ(splash->shown_text(), want);
  }
  loop->step(SplashScreen::DOT_SEC);
  splash->set_text("Нет связи, пробую снова");
  EXPECT_EQ(splash->shown_text(), "Нет связи, пробую снова");
  EXPECT_FALSE(app->_spinner->showing());  // the splash itself says it is connecting
}

}  // namespace
}  // namespace vorn::test
