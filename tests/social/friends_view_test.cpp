// The friends page against the development server: requests, sent requests, friend rows with
// status and place, the remove dialog, offline operations, and lists that end with their
// character.
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <map>

#include "chat/channel_screen.h"
#include "kit/overlay.h"
#include "kit/row_list_accessible.h"
#include "social/friend_requests.h"
#include "social/notify.h"
#include "social_fixture.h"
#include "support/seen_text.h"

namespace vorn::test {
namespace {

using FriendsTest = SocialTest;

// The names of the friend rows, in list order.
QStringList friend_names(RowList* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i)
    if (RowProbe row{list, i}; row.offers("friend_chat")) out << list->text_of(i).split('\n')[0];
  for (QString& name : out) name.remove(QChar(0x2068)).remove(QChar(0x2069));
  return out;
}

TEST_F(FriendsTest, RowsShowRequestsStatusPlaceAndTheCount) {
  enter_aria();
  app->_select_page("friends");
  settle();
  RowList* list = friends_list();
  Person tarn = friends_person("request:Tarn");  // an incoming request
  ASSERT_TRUE(tarn);
  EXPECT_EQ(tarn.text(), "хочет в друзья · Monk · Lv 39");
  EXPECT_EQ(tarn.line().buttons.at(FriendRequests::ACCEPT_BUTTON).text, "Принять");
  // The row is as tall as its card and «Принять» lies inside it, where it is drawn.
  const QRect row = list->row_rect(tarn.index);
  EXPECT_EQ(row.height(), 2 * CardPainter::PADDING + Widgets::ROW_HEIGHT);
  EXPECT_TRUE(row.contains(list->part_rect(tarn.index, FriendRequests::ACCEPT_BUTTON)));
  // The group cards are cards of one line too, however long their summary.
  for (const QString card : {"guild_card", "party_card"}) {
    ASSERT_GE(list->find(card), 0) << card.toStdString();
    EXPECT_EQ(list->row_rect(list->find(card)).height(), row.height()) << card.toStdString();
  }
  EXPECT_EQ(nav("friends"), "Друзья (1)");

  // Alice is in the game at the harbour; Sova in the app; Borin offline.
  struct Case {
    const char* name;
    QString line;
  };
  for (const Case& c : {Case{"Alice", "Wizard · Lv 64 · в игре · Гавань"},
                        Case{"Sova", "Sage · Lv 48 · в приложении"},
                        Case{"Borin", "Blacksmith · Lv 31 · не в сети"}}) {
    Person row = friends_person(c.name);
    ASSERT_TRUE(row) << c.name;
    EXPECT_EQ(row.text(), c.line);
  }
  // In the game first, then in the app, then offline.
  const QStringList names = friend_names(list);
  EXPECT_LT(names.indexOf("Alice"), names.indexOf("Sova"));
  EXPECT_LT(names.indexOf("Sova"), names.indexOf("Borin"));

  // A friend in the game without a map, and one in the app, by the record alone.
  FriendsView& view = *app->_friends_view;
  EXPECT_EQ(view.status(Value::map({{"online", true}, {"map", ""}})), "в игре");
  EXPECT_EQ(view.status(Value::map({{"online", false}, {"app", true}})), "в приложении");
  EXPECT_EQ(view.status(Value::map({{"online", true}, {"map", "nowhere_42"}})),
            "в игре · nowhere_42");
}

TEST_F(FriendsTest, AcceptingKeepsTheCardUntilTheServerAnswersAndASentRequestCanBeCancelled) {
  enter_aria();
  app->_select_page("friends");
  settle();
  // Aria's own request to Lumi is waiting.
  server.send("Aria", "FriendList",
              {Value::map({{"friends", Value(app->friends)},
                           {"requests", Value(app->friend_requests)},
                           {"sent", Value::array({Value::map({{"id", 2}, {"name", "Lumi"}})})}})});
  ASSERT_TRUE(wait([&] { return !app->friend_sent.empty(); }));
  settle();
  Person lumi = friends_person("sent:Lumi");
  ASSERT_TRUE(lumi);
  EXPECT_EQ(lumi.text(), "Lumi — ждёт ответа");
  ASSERT_TRUE(lumi.tap("sent_cancel"));
  ASSERT_TRUE(wait([&] { return server.received_count("FriendCancel") == 1; }));
  EXPECT_EQ(server.last_received("FriendCancel")->payloads, (Value::Array{Value(2)}));

  const Person tarn = friends_person("request:Tarn");
  // What a screen reader holds of the request.
  QAccessibleInterface* held =
      static_cast<RowListAccessible*>(QAccessible::queryAccessibleInterface(friends_list()))
          ->row(tarn.index);
  ASSERT_NE(held, nullptr);
  ASSERT_TRUE(tarn.tap("request_accept"));
  // Nothing changes here until the server's list says so.
  EXPECT_EQ(app->friend_requests.size(), 1u);
  EXPECT_EQ(friends_person("request:Tarn").index, tarn.index);
  EXPECT_TRUE(friends_person("request:Tarn").offers("request_accept"));
  ASSERT_TRUE(wait([&] { return server.received_count("FriendReply") == 1; }));
  EXPECT_EQ(server.last_received("FriendReply")->payloads, (Value::Array{Value(1), Value(true)}));
  ASSERT_TRUE(wait([&] { return app->friend_requests.empty(); }));
  settle();
  EXPECT_TRUE(friend_names(friends_list()).contains("Tarn"));
  // The request's row went: the friend row Tarn now has is another object.
  EXPECT_FALSE(held->isValid());
  EXPECT_EQ(nav("friends"), "♥ Друзья");
}

TEST_F(FriendsTest, AFriendWhoseNameHidesThePlayerOffersNothingAsOnTheOnlinePage) {
  enter_aria();
  app->_select_page("friends");
  settle();
  Value::Array friends = app->friends;
  for (const char* name : {"???", "   "})
    friends.push_back(Value::map({{"id", 77}, {"name", name}, {"online", true}, {"level", 9}}));
  server.send(
      "Aria", "FriendList",
      {Value::map({{"friends", Value(friends)}, {"requests", Value(app->friend_requests)}})});
  ASSERT_TRUE(wait([&] { return app->friends.size() == friends.size(); }));
  settle();
  ASSERT_TRUE(friends_person("???"));
  for (const QString name : {"???", "   "}) {
    const Person row = friends_person(name);
    EXPECT_FALSE(row.offers("friend_chat")) << name.toStdString();
    EXPECT_FALSE(row.offers("friend_remove")) << name.toStdString();
  }
  EXPECT_TRUE(friends_person("Alice").offers("friend_chat"));
  EXPECT_TRUE(friends_person("Alice").offers("friend_remove"));
}

TEST_F(FriendsTest, RemovingAsksFirstAndTheDialogGoesAwayEitherWay) {
  enter_aria();
  app->_select_page("friends");
  settle();
  const Person sova = friends_person("Sova");
  ASSERT_TRUE(sova);
  ASSERT_TRUE(sova.tap("friend_remove"));
  QPointer<Overlay> dialog = app->findChild<Overlay*>("remove_dialog");
  ASSERT_TRUE(dialog);
  EXPECT_FALSE(dialog->isWindow()) << "drawn inside the app, without a desktop frame";
  EXPECT_EQ(test::seen(dialog->findChild<QLabel*>("remove_text")->text()),
            "Удалить Sova из друзей? Он пропадёт и из ваших друзей, и вы — из его.");
  EXPECT_EQ(dialog->panel()->width(), Overlay::panel_width(app->width()));
  QTest::mouseClick(dialog->findChild<QPushButton*>("remove_cancel"), Qt::LeftButton);
  ASSERT_TRUE(wait([&] { return dialog.isNull(); }));
  // Escape cancels too, whatever has the focus.
  ASSERT_TRUE(sova.tap("friend_remove"));
  dialog = app->findChild<Overlay*>("remove_dialog");
  ASSERT_TRUE(dialog);
  QTest::keyClick(app->focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(wait([&] { return dialog.isNull(); }));
  EXPECT_EQ(app->page, "friends");
  ASSERT_TRUE(round_trip());
  EXPECT_EQ(server.received_count("FriendRemove"), 0);

  ASSERT_TRUE(sova.tap("friend_remove"));
  dialog = app->findChild<Overlay*>("remove_dialog");
  ASSERT_TRUE(dialog);
  QTest::mouseClick(dialog->findChild<QPushButton*>("remove_confirm"), Qt::LeftButton);
  ASSERT_TRUE(wait([&] { return server.received_count("FriendRemove") == 1; }));
  EXPECT_EQ(server.last_received("FriendRemove")->payloads, (Value::Array{Value(2003)}));
  ASSERT_TRUE(wait([&] { return dialog.isNull(); }));
  ASSERT_TRUE(wait([&] { return app->_friend("Sova").empty(); }));
}

TEST(OverlayWidth, FollowsTheScreenWithinItsLimits) {
  struct Case {
    double screen;
    int width;
  };
  for (const Case& c : {Case{320, 272}, Case{1080, 640}, Case{247, 200}, Case{100, 200},
                        Case{688.9, 640}, Case{500.7, 452}})
    EXPECT_EQ(Overlay::panel_width(c.screen), c.width) << c.screen;
}

TEST_F(FriendsTest, OfflineTheNameStaysAndEveryOperationSaysThereIsNoConnection) {
  enter_aria();
  app->_select_page("friends");
  settle();
  const Person tarn = friends_person("request:Tarn");
  server.drop("Aria");
  ASSERT_TRUE(wait([&] { return !app->conn->is_open(); }));
  server.clear_log();
  type("friend_edit", "  Lumi ");
  click("friend_add");
  EXPECT_EQ(ui<QLineEdit>("friend_edit")->text(), "  Lumi ");
  EXPECT_EQ(test::seen(ui<QLabel>("toast")->text()), "Нет связи с сервером — попробуйте ещё раз");
  app->toast("—");
  ASSERT_TRUE(tarn.tap("request_decline"));
  EXPECT_EQ(test::seen(ui<QLabel>("toast")->text()), "Нет связи с сервером — попробуйте ещё раз");
  // Removing: the dialog stays with the toast, for another try.
  app->toast("—");
  ASSERT_TRUE(friends_person("Sova").tap("friend_remove"));
  QPointer<Overlay> dialog = app->findChild<Overlay*>("remove_dialog");
  ASSERT_TRUE(dialog);
  QTest::mouseClick(dialog->findChild<QPushButton*>("remove_confirm"), Qt::LeftButton);
  EXPECT_EQ(test::seen(ui<QLabel>("toast")->text()), "Нет связи с сервером — попробуйте ещё раз");
  EXPECT_TRUE(dialog && dialog->isVisible());
  dialog->cancel();
  EXPECT_EQ(server.received_count("FriendAdd"), 0);
  EXPECT_EQ(server.received_count("FriendReply"), 0);

  // Back online the kept name goes out, trimmed, and the field empties.
  ASSERT_TRUE(wait([&] { return app->conn->is_open() && app->_entered(); }, 40));
  click("friend_add");
  ASSERT_TRUE(wait([&] { return server.received_count("FriendAdd") == 1; }));
  EXPECT_EQ(server.last_received("FriendAdd")->payloads, (Value::Array{Value("Lumi")}));
  EXPECT_TRUE(ui<QLineEdit>("friend_edit")->text().isEmpty());
}

TEST_F(FriendsTest, ANoticeWithoutATextShowsNothing) {
  enter_aria();
  ASSERT_TRUE(wait([&] { return !app->notify->held; }));
  app->toast("—");
  for (const Value& first : {Value(5), Value(Value::Map{}), Value()})
    server.send("Aria", "FriendNotice", {first});
  ASSERT_TRUE(round_trip());  // the answer comes after the notices
  EXPECT_EQ(test::seen(ui<QLabel>("toast")->text()), "—");
  server.send("Aria", "FriendNotice", {"Sova теперь в сети"});
  ASSERT_TRUE(wait([&] { return test::seen(ui<QLabel>("toast")->text()) != "—"; }));
  EXPECT_EQ(test::seen(ui<QLabel>("toast")->text()), "Sova теперь в сети");
}

TEST_F(FriendsTest, TheListsEndWithTheSessionAndWithTheCharacter) {
  enter_aria();
  ASSERT_FALSE(app->friend_requests.empty());
  app->_change_character();
  ASSERT_TRUE(wait_screen("chars"));
  EXPECT_TRUE(app->friends.empty());
  EXPECT_TRUE(app->friend_requests.empty());
  settle();
  EXPECT_EQ(nav("friends"), "♥ Друзья");

  QWidget* row = app->findChild<QWidget*>("char_1002");
  click_widget(row);
  ASSERT_TRUE(wait([&] { return app->_me_id() == 1002 && !app->friends.empty(); }));
  app->_sign_out();
  ASSERT_TRUE(wait_screen("login"));
  EXPECT_TRUE(app->friends.empty());
  EXPECT_TRUE(app->friend_sent.empty());
}

TEST_F(FriendsTest, WithNothingThePageSaysHowToAddAFriend) {
  enter_aria();
  app->_select_page("friends");
  server.send("Aria", "FriendList", {Value::map({})});
  ASSERT_TRUE(wait([&] { return app->friends.empty() && app->friend_requests.empty(); }));
  settle();
  RowList* list = friends_list();
  // Only the group cards (Aria is in a guild and a party) and the hint.
  const int groups = int(app->_guild->member()) + int(app->_party->member());
  ASSERT_EQ(list->count(), groups + 1);
  EXPECT_EQ(list->find("no_friends"), groups);
  EXPECT_TRUE(list->text_of(groups).startsWith("Друзей пока нет. Добавьте игрока по имени"));
  EXPECT_EQ(nav("friends"),
            app->nav_text("friends", app->_guild->unread() + app->_party->unread()));
}

TEST_F(FriendsTest, ARequestDuringTheHoldStillShowsItsToast) {
  enter_aria();
  app->notify->held = true;
  server.send("Aria", "FriendRequest", {Value::map({{"name", "Rhea"}, {"id", 9}})});
  ASSERT_TRUE(wait([&] {
    return test::seen(ui<QLabel>("toast")->text()) ==
           "Rhea хочет добавить вас в друзья — ответ во вкладке «Друзья»";
  }));
}

// A new list replaces the records at once and the rows are drawn again only at the end of
// the frame: a tap in that frame acts on the record its row showed, or on nothing once that
// record is gone, never on whoever now stands at its place.
TEST_F(FriendsTest, ATapInTheFrameOfANewListActsOnTheRecordItsRowShowed) {
  enter_aria();
  app->_select_page("friends");
  settle();
  auto person = [](int id, const char* name) {
    return Value::map({{"id", id}, {"name", name}, {"job_class", 4}, {"level", 10}});
  };
  const Value::Array friends = app->friends;
  server.send("Aria", "FriendList",
              {Value::map({{"friends", Value(friends)},
                           {"requests", Value::array({person(1, "Tarn"), person(7, "Kell")})},
                           {"sent", Value::array({person(2, "Lumi"), person(3, "Mira")})}})});
  ASSERT_TRUE(wait([&] { return app->friend_sent.size() == 2; }));
  settle();
  RowList* list = friends_list();
  // Every action of the page, where its row shows it before the new list.
  struct Press {
    const char* row;
    const char* part;
  };
  const std::vector<Press> presses = {
      {"request:Tarn", "request_accept"},   // gone: nothing (its place now shows Kell)
      {"sent:Lumi", "sent_cancel"},         // gone: nothing (its place now shows Mira)
      {"sent:Mira", "sent_cancel"},         // moved up: Mira's request is cancelled
      {"request:Kell", "request_decline"},  // moved up: Kell is declined
      {"Alice", "friend_chat"},             // gone: no conversation opens
      {"Sova", "friend_remove"}};           // stays: asks about Sova
  std::vector<QRect> rects;
  for (const Press& p : presses) {
    rects.push_back(part_at(list, p.row, p.part));
    ASSERT_FALSE(rects.back().isEmpty()) << p.row << " " << p.part;
  }
  Value::Array without_alice;
  for (const Value& f : friends)
    if (f["name"].as_str() != "Alice") without_alice.push_back(f);
  server.send("Aria", "FriendList",
              {Value::map({{"friends", Value(without_alice)},
                           {"requests", Value::array({person(7, "Kell")})},
                           {"sent", Value::array({person(3, "Mira")})}})});
  ASSERT_TRUE(in_the_frame([&] { return app->friend_requests.size() == 1; },
                           [&] {
                             for (const QRect& rect : rects)
                               QTest::mouseClick(list, Qt::LeftButton, {}, rect.center());
                           }));
  ASSERT_TRUE(wait([&] {
    return server.received_count("FriendCancel") >= 1 && server.received_count("FriendReply") >= 1;
  }));
  EXPECT_EQ(server.received_count("FriendCancel"), 1);
  EXPECT_EQ(server.last_received("FriendCancel")->payloads, (Value::Array{Value(3)}));
  EXPECT_EQ(server.received_count("FriendReply"), 1);
  EXPECT_EQ(server.last_received("FriendReply")->payloads, (Value::Array{Value(7), Value(false)}));
  EXPECT_TRUE(app->chat_with.isEmpty());
  auto* text = app->findChild<QLabel*>("remove_text");
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->text().contains("Sova"));
}

}  // namespace
}  // namespace vorn::test
