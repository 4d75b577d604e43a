// The online page against the development server: counters, cards, player rows with their
// marks, badges and buttons, the navigation count, and a crowd of 2000 players.
#include "social_fixture.h"

namespace vorn::test {
namespace {

using OnlineTest = SocialTest;

// The test sends no list of its own, so the counters and people checked here come from the data
// the server starts with. A row is judged by the text it shows and by the buttons it offers under
// their names.
TEST_F(OnlineTest, PlayersShowMarksAndOnlyTheButtonsThatMakeSense) {
  enter_aria();
  EXPECT_EQ(ui<QLabel>("count_game")->text(), "4");
  EXPECT_EQ(ui<QLabel>("count_app")->text(), "3");
  RowList* list = online_list();
  // The world chat card comes first, with its button.
  EXPECT_EQ(list->find("world_card"), 0);
  EXPECT_TRUE(probe(list, "world_card").offers("world_open"));
  // Two paddings around one row height: the card must be exactly as tall as a single line needs.
  EXPECT_EQ(list->row_rect(0).height(), CardPainter::PADDING * 2 + Widgets::ROW_HEIGHT);

  // A friend can be written to but not added again, so the heart and the missing add button go
  // together.
  Person alice = online_person("Alice");  // a friend in the game
  ASSERT_TRUE(alice);
  EXPECT_EQ(alice.title(), "Alice  ♥");
  EXPECT_EQ(alice.text(), "Wizard · Lv 64");
  EXPECT_TRUE(alice.offers("online_chat"));
  EXPECT_FALSE(alice.offers("online_add"));

  Person nox = online_person("Nox");  // incognito stranger
  EXPECT_EQ(nox.title(), "Nox  ?");
  EXPECT_TRUE(nox.offers("online_add"));

  // The player's own row shows the app suffix but has neither button, since one cannot write to or
  // befriend oneself.
  Person own = online_person("Aria");
  EXPECT_EQ(own.text(), "Assassin · Lv 55 · в приложении");
  EXPECT_FALSE(own.offers("online_chat"));
  EXPECT_FALSE(own.offers("online_add"));
  EXPECT_EQ(own.badge(), 0);

  // "+" asks the server for that very player.
  ASSERT_TRUE(nox.tap("online_add"));
  // The tap returns before the request has reached the server, so the test runs the loop until the
  // server has logged it.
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
  // Sova's record has no level and no job, which the spoken text below fills in as "Novice · Lv
  // 0". Nothing in the record says she is a friend; the app adds the heart from what it already
  // knows.
  server.send("Aria", "OnlineList",
              {Value::map({{"online", 3},
                           {"app", 0},
                           {"players", Value::array({Value::map({{"name", "???"}, {"level", 9}}),
                                                     Value::map({{"name", ""}, {"level", 3}}),
                                                     Value::map({{"name", "Sova"},
                                                                 {"invisible", true},
                                                                 {"incognito", true}})})}})});
  // The counter read 4 at the start, so a 3 shows that this record has been drawn and the rows
  // below are the new ones.
  ASSERT_TRUE(wait([&] { return ui<QLabel>("count_game")->text() == "3"; }));
  for (const QString name : {"???", ""}) {
    Person row = online_person(name);
    ASSERT_TRUE(row) << name.toStdString();
    EXPECT_FALSE(row.offers("online_chat"));
    EXPECT_FALSE(row.offers("online_add"));
    EXPECT_EQ(row.badge(), 0);
  }
  // The order is fixed: friend, invisible, incognito, with two spaces before each mark.
  EXPECT_EQ(online_person("Sova").title(), "Sova  ♥  🕶  ?");
  // A screen reader hears those marks in words, and each button names whom it is for.
  RowList* list = online_list();
  const int sova = list->find("Sova");
  EXPECT_EQ(list->spoken_of(sova), "Sova, друг, невидимка, инкогнито, в игре, Novice · Lv 0");
  QStringList parts;
  for (const RowPart& part : list->parts_of(sova)) parts << part.name;
  // The exact list also proves that there is no add button, as Sova is a friend already.
  EXPECT_EQ(parts, (QStringList{"Написать Sova", "Игнорировать Sova"}));
  // With the friend flag false, one mark is left. Its two leading spaces belong to the mark, so it
  // can be put straight after a name.
  EXPECT_EQ(OnlineView::marks(Value::map({{"incognito", true}}), false), "  ?");
}

// An array arrives where a map is expected. The page must fall back to zeros and the "nobody" row
// instead of keeping the four players it showed before.
TEST_F(OnlineTest, ARecordThatIsNotAMapShowsZeroAndNobody) {
  enter_aria();
  server.send("Aria", "OnlineList", {Value::array({1, 2})});
  ASSERT_TRUE(wait([&] { return ui<QLabel>("count_game")->text() == "0"; }));
  EXPECT_EQ(ui<QLabel>("count_app")->text(), "0");
  EXPECT_EQ(probe(online_list(), "nobody").texts(), QStringList{"Сейчас никого нет"});
}

// The card and the navigation label follow different rules: the card names whoever has written,
// while the label counts unread messages from people who are not friends.
TEST_F(OnlineTest, UnreadCardListsSendersButOnlyStrangersCountOnTheLabel) {
  enter_aria();
  server.send("Aria", "Whisper", {"Alice", "привет"});
  ASSERT_TRUE(wait([&] { return app->chats->unread_of("Alice") == 1; }));
  settle();
  // A friend's whispers count on the friends page, not here.
  EXPECT_EQ(nav("online"), "● Онлайн");
  EXPECT_EQ(nav("friends"), "Друзья (2)");  // Tarn's request and Alice's whisper
  // Reads the card afresh on each call, because its lines change as whispers arrive. With no card
  // on the page the result is an empty list, so a comparison fails plainly instead of asking for a
  // card at a bad index.
  auto unread_names = [&] {
    QStringList names;
    const RowProbe card = probe(online_list(), "unread_card");
    if (!card) return names;
    for (const CardLine& line : app->_online_view->card(card.index).lines)
      names << Person::shown(line.title);
    return names;
  };
  EXPECT_EQ(unread_names(), QStringList{"Alice  ♥"});
  // The card's texts are its heading, then the sender with the mark, then the unread count padded
  // with a space on both sides.
  EXPECT_EQ(probe(online_list(), "unread_card").texts(),
            (QStringList{"Вам написали", "Alice  ♥", " 1 "}));
  EXPECT_EQ(online_person("Alice").badge(), 1);

  // Tarn gets one message put straight into the chats and one through the server, which makes the
  // 2 awaited below.
  app->chats->add("Tarn", "Tarn", "эй", false);
  server.send("Aria", "Whisper", {"Tarn", "ответь"});
  ASSERT_TRUE(wait([&] { return app->chats->unread_of("Tarn") == 2; }));
  app->_render_online();
  settle();
  QStringList names = unread_names();
  // Sorted because the order of the senders is not what this test is about.
  names.sort();
  EXPECT_EQ(names, (QStringList{"Alice  ♥", "Tarn"}));
  // Messages are counted, not senders: Tarn's two make 2, and Alice's one is left out because she
  // is a friend.
  EXPECT_EQ(nav("online"), "Онлайн (2)");
  EXPECT_EQ(app->_online_view->strangers_unread(), 2);
}

// Eight senders overflow the card, which names five and sums up the rest in one closing line: 8 -
// 5 = 3. With 400 senders the same line says 395.
TEST_F(OnlineTest, TheUnreadCardNamesTheNewestSendersAndCountsTheRest) {
  enter_aria();
  for (int i = 0; i < 8; ++i)
    server.send("Aria", "Whisper", {QString("Stranger%1").arg(i).toStdString(), "эй"});
  ASSERT_TRUE(wait([&] { return app->_online_view->strangers_unread() == 8; }));
  settle();
  const RowProbe unread = probe(online_list(), "unread_card");
  ASSERT_TRUE(unread);
  const Card card = app->_online_view->card(unread.index);
  // One line for each named sender plus the closing line. With fewer senders than the limit there
  // would be nothing to sum up.
  ASSERT_EQ(card.lines.size(), size_t(OnlineView::UNREAD_SHOWN + 1));
  EXPECT_EQ(card.lines.back().line, "и ещё 3");
  // The closing line stands for several people, so it has no single conversation to open.
  EXPECT_TRUE(card.lines.back().buttons.empty());
  EXPECT_EQ(nav("online"), "Онлайн (8)");
  // The card stays as tall as its few lines, however many write.
  for (int i = 8; i < 400; ++i) app->chats->add(QString("Stranger%1").arg(i), "x", "эй", false);
  app->_render_online();
  settle();
  // The old index still fits, since more unread chats change the card's lines but not its place in
  // the list.
  EXPECT_EQ(app->_online_view->card(unread.index).lines.back().line, "и ещё 395");
  // A card that gave a line to each of the 400 senders would far exceed this bound.
  EXPECT_LT(online_list()->row_rect(unread.index).height(), 800);
  // ✉ on a named line opens that sender's conversation.
  const QString second = Person::shown(app->_online_view->card(unread.index).lines[1].title);
  const std::vector<RowPart> parts = online_list()->parts_of(unread.index);
  ASSERT_GE(parts.size(), 2u);
  online_list()->scroll_to(unread.index);
  // A part's rectangle is relative to its row. Adding the row's top left corner turns it into a
  // point on the list widget, where the click is sent.
  QTest::mouseClick(
      online_list(), Qt::LeftButton, {},
      parts[1].rect.translated(online_list()->row_rect(unread.index).topLeft()).center());
  EXPECT_EQ(app->chat_with, second);
}

// A hidden page is marked dirty instead of being drawn, but the navigation label stays current
// because it is visible from the other pages.
TEST_F(OnlineTest, AListWhileAnotherPageIsShownOnlyUpdatesTheLabelUntilThePageReturns) {
  enter_aria();
  app->_select_page("friends");
  settle();
  const int draws = app->_online_view->draws();
  app->chats->add("Tarn", "Tarn", "эй", false);
  server.send("Aria", "OnlineList", {crowd(5)});
  // The wait looks at the stored record, not at the counter label, which keeps its old text for as
  // long as the page is hidden.
  ASSERT_TRUE(wait([&] { return app->online.get(std::string_view("online")).as_int() == 5; }));
  settle();
  EXPECT_EQ(app->_online_view->draws(), draws);
  EXPECT_TRUE(app->_online_view->dirty());
  EXPECT_EQ(nav("online"), "Онлайн (1)");
  app->_select_page("online");
  // No loop step lies between the selection and this check: a dirty page is drawn as part of being
  // selected, so old rows are not shown for a frame.
  EXPECT_EQ(app->_online_view->draws(), draws + 1);
  EXPECT_EQ(ui<QLabel>("count_game")->text(), "5");
}

// A redraw request only notes that one is due, and the next frame does the work. Twenty requests
// therefore cost one draw, and a second frame with no request costs none.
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

// Names run from P0000 to P1999, so a name gives its player's place in the crowd and a tap that
// acted on a neighbour would show up in the payload.
TEST_F(OnlineTest, TwoThousandPlayersBuildOnlyTheRowsOnScreenAndEachButtonActsOnItsRow) {
  enter_aria();
  server.send("Aria", "OnlineList", {crowd(2000)});
  ASSERT_TRUE(wait([&] { return ui<QLabel>("count_game")->text() == "2000"; }));
  settle();
  RowList* list = online_list();
  QScrollBar* bar = list->area()->verticalScrollBar();
  while (bar->value() < bar->maximum()) bar->setValue(bar->value() + 700);
  // Painted: no row is a widget, however long the list.
  EXPECT_EQ(list->rows_made(), 0);
  Person last = online_person("P1999");
  ASSERT_TRUE(last);
  EXPECT_EQ(last.text(), "Acolyte · Lv 20");
  EXPECT_EQ(list->visible().back(), last.index);
  // QRect::bottom() is top + height - 1, so a row at top 0 with height 10 has its bottom at 9; the
  // added 1 gives the edge where the list ends.
  EXPECT_EQ(list->row_rect(last.index).bottom() + 1, list->total_height());
  EXPECT_EQ(bar->value() + list->area()->viewport()->height(), list->total_height());

  // A refresh while scrolled keeps the place.
  const int value = bar->value();
  // At zero, the check that the place is kept would pass even if the refresh had jumped to the
  // top.
  ASSERT_GT(value, 0);
  server.send("Aria", "OnlineList", {crowd(2000)});
  ASSERT_TRUE(wait([&] { return app->_online_view->draws() > 0 && !app->_online_view->dirty(); }));
  settle();
  EXPECT_EQ(bar->value(), value);

  ASSERT_TRUE(online_person("P1990").tap("online_add"));
  ASSERT_TRUE(wait([&] { return server.received_count("FriendAdd") == 1; }));
  EXPECT_EQ(server.last_received("FriendAdd")->payloads, (Value::Array{Value("P1990")}));
  ASSERT_TRUE(online_person("P1995").tap("online_chat"));
  EXPECT_EQ(app->chat_with, "P1995");
}

// A list taller than a Qt widget may be. The widget holds a part of it and moves that part along,
// so positions in the whole list (top_of) differ from positions on the widget (row_rect).
TEST_F(OnlineTest, AQuarterMillionPlayersCanBeScrolledToTheLastRow) {
  enter_aria();
  constexpr int PLAYERS = 250000;
  // Names only, so the list fits the largest message the app takes.
  Value::Array players;
  // Padded to six digits: player 7 is "Q000007" and the last one is "Q249999".
  for (int i = 0; i < PLAYERS; ++i)
    players.push_back(
        Value::map({{"name", QString("Q%1").arg(i, 6, 10, QChar('0')).toStdString()}}));
  server.send("Aria", "OnlineList",
              {Value::map({{"online", PLAYERS}, {"players", Value(std::move(players))}})});
  ASSERT_TRUE(wait([&] { return ui<QLabel>("count_game")->text() == QString::number(PLAYERS); }));
  settle();
  RowList* list = online_list();
  QScrollBar* bar = list->area()->verticalScrollBar();
  const int view = list->area()->viewport()->height();
  // If the list fitted into one widget, the rest of the test would not reach the case it is for.
  ASSERT_GT(list->total_height(), QWIDGETSIZE_MAX);
  // Where the view begins in the whole list, as the rows on screen say.
  const auto view_top = [&] {
    // Say the first visible row lies at 5000 in the list and at 300 on the widget, with the bar at
    // 320. It begins 20 pixels above the view, so the view begins at 5000 - (300 - 320) = 5020.
    const int first = list->visible().front();
    return list->top_of(first) - (list->row_rect(first).top() - bar->value());
  };
  // A scroll across the edge of what the widget holds moves the view by just the scroll.
  list->scroll_to(PLAYERS / 2);
  int top = view_top();
  // Goes on until the view has moved by more than the window's size from the middle, which forces
  // at least one crossing of its edge. The step limit stops a bar that makes no progress.
  for (int step = 0; step < 3000 && bar->value() < bar->maximum(); ++step) {
    bar->setValue(bar->value() + 700);
    // The bar's own value cannot be compared here, as it may shift when the widget takes up
    // another part of the list. The position in the whole list must grow by exactly 700.
    ASSERT_EQ(view_top(), top + 700) << step;
    top += 700;
    if (top > list->top_of(PLAYERS / 2) + RowList::WINDOW_PX) break;
  }
  // The end of the scroll bar is the end of the list: the last row, whole, at the bottom.
  bar->setValue(bar->maximum());
  Person last = online_person("Q249999");
  ASSERT_TRUE(last);
  EXPECT_EQ(list->visible().back(), last.index);
  EXPECT_EQ(list->row_rect(last.index).bottom() + 1 - bar->value(), view);
  EXPECT_EQ(list->top_of(last.index) + list->row_rect(last.index).height(), list->total_height());
  ASSERT_TRUE(last.tap("online_add"));
  ASSERT_TRUE(wait([&] { return server.received_count("FriendAdd") == 1; }));
  EXPECT_EQ(server.last_received("FriendAdd")->payloads, (Value::Array{Value("Q249999")}));
  // And its top is the top of the list.
  bar->setValue(0);
  EXPECT_EQ(list->visible().front(), 0);
  EXPECT_EQ(list->row_rect(0).top(), 0);
}

// The first click on the online tab only returns to the page, and the offset must survive it. The
// second finds the page already shown, and that is what scrolls it up.
TEST_F(OnlineTest, TappingTheTabOfTheShownPageTakesItsListBackToTheTop) {
  enter_aria();
  server.send("Aria", "OnlineList", {crowd(300)});
  ASSERT_TRUE(wait([&] { return ui<QLabel>("count_game")->text() == "300"; }));
  settle();
  QScrollBar* bar = online_list()->area()->verticalScrollBar();
  online_list()->scroll_to(200);
  ASSERT_GT(bar->value(), 0);
  // Another page's tab leaves this list where it is; its own tab brings it back up.
  click("nav_friends");
  click("nav_online");
  EXPECT_GT(bar->value(), 0);
  click("nav_online");
  EXPECT_EQ(bar->value(), 0);
}

TEST_F(OnlineTest, AddingOfflineKeepsNothingSilentlyAndSendsNothing) {
  enter_aria();
  server.drop("Aria");
  // The server closes the connection, and the app learns of it some frames later. A tap before
  // that would still go out on a connection believed open.
  ASSERT_TRUE(wait([&] { return !app->conn->is_open(); }));
  ASSERT_TRUE(online_person("Nox").tap("online_add"));
  EXPECT_EQ(ui<QLabel>("toast")->text(), "Нет связи с сервером — попробуйте ещё раз");
  EXPECT_EQ(server.received_count("FriendAdd"), 0);
}

// New data and the redraw of the rows are two steps, and a tap can fall between them. It must act
// on the player who was on screen at that point, not on whoever holds the place in the new data.
TEST_F(OnlineTest, ATapInTheFrameOfANewListActsOnThePlayerItsRowShowed) {
  enter_aria();
  server.send("Aria", "OnlineList", {crowd(10)});
  ASSERT_TRUE(wait([&] { return ui<QLabel>("count_game")->text() == "10"; }));
  settle();
  RowList* list = online_list();
  // The rectangles are taken while the old list is shown, just as a finger would aim at it.
  const QRect gone_add = part_at(list, "P0003", "online_add");
  const QRect moved_add = part_at(list, "P0008", "online_add");
  const QRect moved_chat = part_at(list, "P0006", "online_chat");
  ASSERT_FALSE(gone_add.isEmpty() || moved_add.isEmpty() || moved_chat.isEmpty());
  // P0003 leaves: every player after it moves up one place.
  Value shorter = crowd(10);
  // The array is edited in place inside the record, so erasing index 3, which is P0003, changes
  // what gets sent.
  Value::Array& players = shorter.mut_map().set("players", shorter["players"]).mut_array();
  players.erase(players.begin() + 3);
  shorter.mut_map().set("online", 9);
  server.send("Aria", "OnlineList", {shorter});
  // The clicks run in the very frame in which the new count arrives, before the rows are drawn
  // again.
  ASSERT_TRUE(
      in_the_frame([&] { return app->online.get(std::string_view("online")).as_int() == 9; },
                   [&] {
                     // In the new data these places belong to P0004, P0009 and P0007. A tap
                     // resolved by place would reach those players instead.
                     for (const QRect& rect : {gone_add, moved_add, moved_chat})
                       QTest::mouseClick(list, Qt::LeftButton, {}, rect.center());
                   }));
  ASSERT_TRUE(wait([&] { return server.received_count("FriendAdd") >= 1; }));
  // The tap for the player who left comes first, so a request made for it would raise this count
  // to 2.
  EXPECT_EQ(server.received_count("FriendAdd"), 1);
  EXPECT_EQ(server.last_received("FriendAdd")->payloads, (Value::Array{Value("P0008")}));
  EXPECT_EQ(app->chat_with, "P0006");
}

}  // namespace
}  // namespace vorn::test
