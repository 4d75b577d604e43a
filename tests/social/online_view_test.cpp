// The online page against the development server: counters, cards, player rows with their
// marks, badges and buttons, the navigation count, and a crowd of 2000 players.
#include "social_fixture.h"

namespace vorn::test {
namespace {

using OnlineTest = SocialTest;

TEST_F(OnlineTest, PlayersShowMarksAndOnlyTheButtonsThatMakeSense) {
  enter_aria();
  EXPECT_EQ(ui<QLabel>("count_game")->text(), "4");
  EXPECT_EQ(ui<QLabel>("count_app")->text(), "3");
  RowList* list = online_list();
  // The world chat card comes first and is drawn.
  ASSERT_NE(list->row_at(0), nullptr);
  EXPECT_FALSE(list->row_at(0)->findChildren<QPushButton*>().isEmpty());
  EXPECT_GT(list->row_at(0)->height(), 40);

  PersonRow* alice = find_person(list, "Alice");  // a friend in the game
  ASSERT_NE(alice, nullptr);
  EXPECT_EQ(alice->title()->text(), "Alice  ♥");
  EXPECT_EQ(alice->line()->text(), "Wizard · Lv 64");
  EXPECT_TRUE(offered(alice, OnlineView::CHAT_BUTTON));
  EXPECT_FALSE(offered(alice, OnlineView::ADD_BUTTON));

  PersonRow* nox = find_person(list, "Nox");  // incognito stranger
  EXPECT_EQ(nox->title()->text(), "Nox  ?");
  EXPECT_TRUE(offered(nox, OnlineView::ADD_BUTTON));

  PersonRow* own = find_person(list, "Aria");
  EXPECT_EQ(own->line()->text(), "Assassin · Lv 55 · в приложении");
  EXPECT_FALSE(offered(own, OnlineView::CHAT_BUTTON));
  EXPECT_FALSE(offered(own, OnlineView::ADD_BUTTON));
  EXPECT_TRUE(own->badge()->isHidden());

  // "+" asks the server for that very player.
  QTest::mouseClick(nox->button(OnlineView::ADD_BUTTON), Qt::LeftButton);
  ASSERT_TRUE(wait([&] { return server.received_count("FriendAdd") == 1; }));
  EXPECT_EQ(server.last_received("FriendAdd")->payloads, (Value::Array{Value("Nox")}));
}

TEST_F(OnlineTest, HiddenPlayersGetNoButtonsAndAnInvisibleIncognitoFriendAllMarks) {
  enter_aria();
  // Whispers from "???" would all land in one conversation.
  server.send("Aria", "Whisper", {"???", "boo"});
  ASSERT_TRUE(wait([&] { return app->chats->unread_of("???") == 1; }));
  settle();
  // The "Вам написали" card lists it, with nothing to write back with.
  EXPECT_TRUE(online_list()->findChildren<QPushButton*>("unread_chat").isEmpty());
  server.send("Aria", "OnlineList",
              {Value::map({{"online", 3},
                           {"app", 0},
                           {"players", Value::array({Value::map({{"name", "???"}, {"level", 9}}),
                                                     Value::map({{"name", ""}, {"level", 3}}),
                                                     Value::map({{"name", "Sova"},
                                                                 {"invisible", true},
                                                                 {"incognito", true}})})}})});
  ASSERT_TRUE(wait([&] { return ui<QLabel>("count_game")->text() == "3"; }));
  for (const QString name : {"???", ""}) {
    PersonRow* row = find_person(online_list(), name);
    ASSERT_NE(row, nullptr) << name.toStdString();
    EXPECT_FALSE(offered(row, OnlineView::CHAT_BUTTON));
    EXPECT_FALSE(offered(row, OnlineView::ADD_BUTTON));
    EXPECT_TRUE(row->badge()->isHidden());
  }
  EXPECT_EQ(find_person(online_list(), "Sova")->title()->text(), "Sova  ♥  🕶  ?");
  EXPECT_EQ(OnlineView::marks(Value::map({{"incognito", true}}), false), "  ?");
}

TEST_F(OnlineTest, ARecordThatIsNotAMapShowsZeroAndNobody) {
  enter_aria();
  server.send("Aria", "OnlineList", {Value::array({1, 2})});
  ASSERT_TRUE(wait([&] { return ui<QLabel>("count_game")->text() == "0"; }));
  EXPECT_EQ(ui<QLabel>("count_app")->text(), "0");
  bool nobody = false;
  for (int i : online_list()->shown())
    if (auto* text = qobject_cast<QLabel*>(online_list()->row_at(i)))
      nobody = nobody || text->text() == "Сейчас никого нет";
  EXPECT_TRUE(nobody);
}

TEST_F(OnlineTest, UnreadCardListsSendersButOnlyStrangersCountOnTheLabel) {
  enter_aria();
  server.send("Aria", "Whisper", {"Alice", "привет"});
  ASSERT_TRUE(wait([&] { return app->chats->unread_of("Alice") == 1; }));
  settle();
  // A friend's whispers count on the friends page, not here.
  EXPECT_EQ(nav("online"), "● Онлайн");
  EXPECT_EQ(nav("friends"), "Друзья (2)");  // Tarn's request and Alice's whisper
  auto unread_names = [&] {
    QStringList names;
    for (QPushButton* open : online_list()->findChildren<QPushButton*>("unread_chat"))
      if (open->isVisibleTo(online_list()))
        names << static_cast<QLabel*>(open->parentWidget()->layout()->itemAt(1)->widget())->text();
    return names;
  };
  EXPECT_EQ(unread_names(), QStringList{"Alice  ♥"});
  EXPECT_TRUE(find_person(online_list(), "Alice")->badge()->isVisible());

  app->chats->add("Tarn", "Tarn", "эй", false);
  server.send("Aria", "Whisper", {"Tarn", "ответь"});
  ASSERT_TRUE(wait([&] { return app->chats->unread_of("Tarn") == 2; }));
  app->_render_online();
  settle();
  QStringList names = unread_names();
  names.sort();
  EXPECT_EQ(names, (QStringList{"Alice  ♥", "Tarn"}));
  EXPECT_EQ(nav("online"), "Онлайн (2)");
  EXPECT_EQ(app->_online_view->strangers_unread(), 2);
}

TEST_F(OnlineTest, AListWhileAnotherPageIsShownOnlyUpdatesTheLabelUntilThePageReturns) {
  enter_aria();
  app->_select_page("friends");
  settle();
  const int draws = app->_online_view->draws();
  app->chats->add("Tarn", "Tarn", "эй", false);
  server.send("Aria", "OnlineList", {crowd(5)});
  ASSERT_TRUE(wait([&] { return app->online.get(std::string_view("online")).as_int() == 5; }));
  settle();
  EXPECT_EQ(app->_online_view->draws(), draws);
  EXPECT_TRUE(app->_online_view->dirty());
  EXPECT_EQ(nav("online"), "Онлайн (1)");
  app->_select_page("online");
  EXPECT_EQ(app->_online_view->draws(), draws + 1);
  EXPECT_EQ(ui<QLabel>("count_game")->text(), "5");
}

TEST_F(OnlineTest, ABurstOfRedrawsInOneFrameDrawsOnce) {
  enter_aria();
  const int draws = app->_online_view->draws();
  for (int i = 0; i < 20; ++i) app->_render_online();
  EXPECT_EQ(app->_online_view->draws(), draws);
  loop->step(0.01);
  EXPECT_EQ(app->_online_view->draws(), draws + 1);
  loop->step(0.01);
  EXPECT_EQ(app->_online_view->draws(), draws + 1);
}

TEST_F(OnlineTest, TwoThousandPlayersBuildOnlyTheRowsOnScreenAndEachButtonActsOnItsRow) {
  enter_aria();
  server.send("Aria", "OnlineList", {crowd(2000)});
  ASSERT_TRUE(wait([&] { return ui<QLabel>("count_game")->text() == "2000"; }));
  settle();
  RowList* list = online_list();
  QScrollBar* bar = list->area()->verticalScrollBar();
  int most = 0;
  while (bar->value() < bar->maximum()) {
    bar->setValue(bar->value() + 700);
    most = std::max(most, list->rows_made());
  }
  EXPECT_LT(most, 60);
  PersonRow* last = person(list, "P1999");
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->line()->text(), "Acolyte · Lv 20");
  EXPECT_EQ(last->geometry().bottom() + 1, list->total_height());
  EXPECT_EQ(bar->value() + list->area()->viewport()->height(), list->total_height());

  // A refresh while scrolled keeps the place.
  const int value = bar->value();
  server.send("Aria", "OnlineList", {crowd(2000)});
  ASSERT_TRUE(wait([&] { return app->_online_view->draws() > 0 && !app->_online_view->dirty(); }));
  settle();
  EXPECT_EQ(bar->value(), value);

  QTest::mouseClick(person(list, "P1990")->button(OnlineView::ADD_BUTTON), Qt::LeftButton);
  ASSERT_TRUE(wait([&] { return server.received_count("FriendAdd") == 1; }));
  EXPECT_EQ(server.last_received("FriendAdd")->payloads, (Value::Array{Value("P1990")}));
  QTest::mouseClick(person(list, "P1995")->button(OnlineView::CHAT_BUTTON), Qt::LeftButton);
  EXPECT_EQ(app->chat_with, "P1995");
}

TEST_F(OnlineTest, AddingOfflineKeepsNothingSilentlyAndSendsNothing) {
  enter_aria();
  PersonRow* nox = find_person(online_list(), "Nox");
  server.drop("Aria");
  ASSERT_TRUE(wait([&] { return !app->conn->is_open(); }));
  QTest::mouseClick(nox->button(OnlineView::ADD_BUTTON), Qt::LeftButton);
  EXPECT_EQ(ui<QLabel>("toast")->text(), "Нет связи с сервером — попробуйте ещё раз");
  EXPECT_EQ(server.received_count("FriendAdd"), 0);
}

}  // namespace
}  // namespace vorn::test
