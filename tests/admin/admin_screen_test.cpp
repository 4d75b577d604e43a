// The administration screen against the development server as the staff account: who gets
// it, the market decisions, refused values, input kept across redraws, the maintenance
// countdown, bans that keep an account out, and the account list's navigation.
#include "admin_fixture.h"
#include "dev_admin.h"
#include "kit/drop_down.h"
#include "kit/overlay.h"
#include "server/test_client.h"
#include "support/seen_text.h"

namespace vorn::test {
namespace {

// Compared with the whole error line, so a change of wording in the screen has to be made here
// too. Approving and repricing share this one text.
constexpr char PRICE_REFUSAL[] = "Цена за штуку — целое число больше нуля.";

// Two separate gates are checked: the app's own, which keeps the button hidden and open() without
// effect, and the server's, reached by sending the request past the screen.
TEST_F(AdminTest, OnlyStaffCharactersGetTheScreen) {
  start_server();
  start_app();
  enter(1001);
  auto* button = app->findChild<QPushButton*>("admin_button");
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->isVisible());
  // Nothing assumed: without the server's word the screen stays closed.
  admin().open();
  EXPECT_EQ(app->screen, "home");
  // The count is read only after a round trip, which gives a request wrongly sent by open() time
  // to arrive; read at once, zero would prove nothing.
  ASSERT_TRUE(round_trip());
  EXPECT_EQ(server.received_count("AppAdmin"), 0);
  // Asked all the same, the server refuses and the screen shows it.
  count_answers();
  // Sent straight through the connection, since the screen itself will not ask for this character.
  // The argument of wait_answer is the number of answers already counted, here none.
  app->conn->send("AppAdmin", {Value("market")});
  ASSERT_TRUE(wait_answer(0));
  EXPECT_EQ(admin().error_line()->text(), "Нет доступа: раздел только для ГМ и администраторов");
  // A refusal brings an error and no view, so nothing may be stored as if it were one.
  EXPECT_TRUE(admin().state().data.empty());
}

// Follows two waiting requests until none is left. The counter on the home button and the one on
// the tab have to fall together after each decision: 2, 1, then no number.
TEST_F(AdminTest, MarketApprovalSendsTheTypedPriceAndCountsDown) {
  enter_staff();
  auto* button = app->findChild<QPushButton*>("admin_button");
  EXPECT_EQ(button->text(), "⚒ 2");
  open_admin();
  EXPECT_EQ(find<QPushButton>("admin_tab_market")->text(), "Рынок (2)");
  EXPECT_EQ(find<QPushButton>("admin_tab_market")->property("variation").toString(),
            "AccentButton");
  EXPECT_TRUE(shows("Карта Поринга ×3"));
  EXPECT_TRUE(shows("просит Alice · наценка ×1.5"));
  EXPECT_TRUE(shows("Красное зелье ×40"));
  EXPECT_TRUE(shows("осталось 28 · " + AuctionTrade::zeny(1500) + " z за шт."));
  // The pieces field starts with the quantity asked for, the 3 of the card above; the price has to
  // be typed.
  EXPECT_EQ(find<QLineEdit>("market_pieces_1")->text(), "3");

  // The space is a thousands separator and is dropped: "1 500" goes out as the integer 1500.
  // Approving 2 pieces of the 3 asked for is allowed, and the toast names the approved quantity,
  // not the requested one.
  type_into("market_price_1", "1 500");
  type_into("market_pieces_1", "2");
  press("market_approve_1");
  EXPECT_EQ(last_request(), Value::array({"market_approve", 1, 1500, 2}).as_array());
  EXPECT_EQ(test::seen(ui<QLabel>("toast")->text()), "Одобрено: Карта Поринга ×2 по 1500 z");
  EXPECT_EQ(button->text(), "⚒ 1");
  EXPECT_EQ(find<QPushButton>("admin_tab_market")->text(), "Рынок (1)");

  // The blanks around the reason are cut before sending; the request and the card of the decided
  // request both carry the bare word.
  type_into("market_reason_2", "  дубль  ");
  press("market_reject_2");
  EXPECT_EQ(last_request(), Value::array({"market_reject", 2, "дубль"}).as_array());
  // With nothing waiting the number is left out altogether rather than shown as 0.
  EXPECT_EQ(button->text(), "⚒");
  EXPECT_EQ(find<QPushButton>("admin_tab_market")->text(), "Рынок");
  EXPECT_TRUE(shows("Новых заявок нет."));
  EXPECT_TRUE(shows("Mirek · отклонена · дубль"));

  // Once approved, request 1 is a listing with a price field of its own. The names differ
  // (market_new_price_1 against market_price_1), so the drafts of the two fields cannot mix.
  type_into("market_new_price_1", "1200");
  press("market_reprice_1");
  EXPECT_EQ(last_request(), Value::array({"market_price", 1, 1200}).as_array());
}

TEST_F(AdminTest, EmptyZeroOrMistypedValuesAreRefusedBeforeSending) {
  enter_staff();
  open_admin();
  struct Case {
    const char* field;
    const char* text;
    const char* button;
    const char* refusal;
  };
  // Each row puts one bad text into one field and presses the button that reads it. The twenty
  // nines exceed the largest signed 64-bit integer, 9223372036854775807, so an overflowing number
  // has to be refused like a word, not wrapped or cut down. "1,5" shows that a comma is not
  // skipped the way the space in "1 500" is.
  const Case cases[] = {
      {"market_price_1", "", "market_approve_1", PRICE_REFUSAL},
      {"market_price_1", "0", "market_approve_1", PRICE_REFUSAL},
      {"market_price_1", "abc", "market_approve_1", PRICE_REFUSAL},
      {"market_price_1", "-5", "market_approve_1", PRICE_REFUSAL},
      {"market_price_1", "99999999999999999999", "market_approve_1", PRICE_REFUSAL},
      {"market_pieces_1", "", "market_approve_1", "Сколько штук — целое число больше нуля."},
      {"market_new_price_3", "", "market_reprice_3", PRICE_REFUSAL},
      {"market_new_price_3", "1,5", "market_reprice_3", PRICE_REFUSAL},
  };
  for (const Case& c : cases) {
    // A valid price goes in first, so that the row about pieces can fail only for its pieces.
    // Without this, the twenty nines of the row before would still be there and bring the price
    // refusal instead.
    type_into("market_price_1", "100");
    type_into(c.field, c.text);
    const int before = server.received_count("AppAdmin");
    click_widget(find<QPushButton>(c.button));
    EXPECT_EQ(error_text(), c.refusal) << c.field << " = " << c.text;
    // The refusal must come from the app alone: after a round trip the server has still received
    // no further request.
    ASSERT_TRUE(round_trip());
    EXPECT_EQ(server.received_count("AppAdmin"), before) << c.field << " = " << c.text;
  }
  // A tab change hides the error line.
  show_tab("server");
  EXPECT_TRUE(error_text().isEmpty());
  for (const char* minutes : {"", "0", "abc", "-1"}) {
    type_into("server_maint_minutes", minutes);
    const int before = server.received_count("AppAdmin");
    click_widget(find<QPushButton>("server_maint_announce"));
    EXPECT_EQ(error_text(), "Минуты — целое число больше нуля.") << minutes;
    // The minutes are checked before the question is asked, so a bad value does not even open the
    // dialog.
    EXPECT_FALSE(admin().confirm()->isVisible());
    ASSERT_TRUE(round_trip());
    EXPECT_EQ(server.received_count("AppAdmin"), before);
  }
}

// Typed texts have to outlive the widgets that show them. Three events try this in turn: an
// unrequested answer, a rebuild of all screens and a change of tab.
TEST_F(AdminTest, ARedrawOrARebuildKeepsWhatIsBeingTyped) {
  enter_staff();
  open_admin();
  type_into("market_reason_2", "почти готово");
  // The price is typed last, so it is the field expected to hold the focus after the redraw below.
  type_into("market_price_1", "77");
  // An answer the user did not ask for (another staff member's decision) redraws the list
  // while the user types.
  const int before = answers;
  // Sends the server's real market view without a request from the app, so both requests are still
  // in it and their fields must come back filled.
  server.send("Warden", "AppAdmin", {Value(server.server().feature<DevAdmin>()->market().view())});
  ASSERT_TRUE(wait_answer(before));
  EXPECT_EQ(find<QLineEdit>("market_price_1")->text(), "77");
  EXPECT_EQ(find<QLineEdit>("market_reason_2")->text(), "почти готово");
  EXPECT_TRUE(find<QLineEdit>("market_price_1")->hasFocus());

  show_tab("server");
  auto* motd = find<QPlainTextEdit>("server_motd");
  ASSERT_NE(motd, nullptr);
  motd->setFocus();
  key_in(motd, "Строка 1");
  type_into("server_broadcast", "Ивент");
  // A skin change rebuilds every screen: the tab and the texts stay.
  app->_set_skin("white");
  ASSERT_EQ(app->screen, "admin");
  EXPECT_EQ(admin().state().tab, "server");
  // Looked up again, because the rebuild may have destroyed the widget the earlier pointer refers
  // to.
  ASSERT_NE(find<QPlainTextEdit>("server_motd"), nullptr);
  EXPECT_EQ(find<QPlainTextEdit>("server_motd")->toPlainText(), "Строка 1");
  EXPECT_EQ(find<QLineEdit>("server_broadcast")->text(), "Ивент");
  show_tab("market");
  EXPECT_EQ(find<QLineEdit>("market_price_1")->text(), "77");

  // Once the server takes the operation, its field starts afresh; a refusal keeps it.
  show_tab("server");
  // Blanks alone count as empty. The field keeps them exactly as typed, since a refused operation
  // must not touch its input, not even to trim it.
  type_into("server_broadcast", "   ");
  press("server_broadcast_send");
  EXPECT_EQ(error_text(), "Пустое оповещение не отправить");
  EXPECT_EQ(find<QLineEdit>("server_broadcast")->text(), "   ");
  type_into("server_broadcast", "Ивент в 20:00");
  press("server_broadcast_send");
  EXPECT_TRUE(find<QLineEdit>("server_broadcast")->text().isEmpty());
  EXPECT_TRUE(texts().filter("Warden: Ивент в 20:00").size() == 1);
}

// Answers arrive in the order of the requests, and each must settle only its own. If an answer
// without an error cleared whatever was pending, the refresh would wipe the fields before the
// refusal of the approval came in.
TEST_F(AdminTest, AnOperationsFieldsGoOnlyWithItsOwnAcceptedAnswer) {
  enter_staff();
  open_admin();
  type_into("market_price_1", "1500");
  type_into("market_pieces_1", "9");  // more than the 3 asked for: refused
  // The answer to the refresh comes first, without an error: it settles only the refresh.
  const int before = answers;
  admin().refresh();
  click_widget(find<QPushButton>("market_approve_1"));
  // Two requests are out, so two more answers are due. Stopping at the first would check the
  // fields before the approval was decided.
  ASSERT_TRUE(wait([&] { return answers >= before + 2; }));
  EXPECT_FALSE(error_text().isEmpty());
  EXPECT_EQ(find<QLineEdit>("market_price_1")->text(), "1500");
  EXPECT_EQ(find<QLineEdit>("market_pieces_1")->text(), "9");
  // Accepted behind another refresh, the fields start afresh.
  type_into("market_pieces_1", "2");
  admin().refresh();
  press("market_approve_1");
  // Still counted from the first base: two answers from the refused round and two from this one
  // make four.
  ASSERT_TRUE(wait([&] { return answers >= before + 4; }));
  EXPECT_TRUE(error_text().isEmpty());
  EXPECT_EQ(test::seen(ui<QLabel>("toast")->text()), "Одобрено: Карта Поринга ×2 по 1500 z");
  // Reads the stored draft rather than a field, as the approved request is no longer among the
  // waiting ones whose cards hold that field.
  EXPECT_EQ(admin().state().draft("market_price_1"), "");
}

TEST_F(AdminTest, OfflineActionsKeepTheirInputAndSaySo) {
  enter_staff();
  open_admin();
  type_into("market_price_1", "500");
  server.set_silence(true);
  server.drop("Warden");
  // The click has to wait until the app itself knows the connection is closed; before that it
  // would try to send instead of refusing.
  ASSERT_TRUE(wait([&] { return !app->conn->is_open(); }));
  click_widget(find<QPushButton>("market_approve_1"));
  EXPECT_EQ(error_text(), "Нет связи с сервером — ничего не отправлено, введённое сохранено.");
  EXPECT_EQ(find<QLineEdit>("market_price_1")->text(), "500");
}

// The stored query names the search whose rows are shown, and the pager uses it. Taking over
// "demo" without having sent it would make the pager leaf through a list that is not on screen.
TEST_F(AdminTest, AnOfflineSearchIsNotTakenForTheShownOne) {
  enter_staff();
  open_admin();
  show_tab("accounts");
  server.set_silence(true);
  server.drop("Warden");
  ASSERT_TRUE(wait([&] { return !app->conn->is_open(); }));
  type_into("accounts_search", "demo");
  click_widget(find<QPushButton>("accounts_find"));
  EXPECT_EQ(admin().state().query, "");
  EXPECT_EQ(find<QLineEdit>("accounts_search")->text(), "demo");
}

TEST_F(AdminTest, MaintenanceIsConfirmedAnnouncedAndCancelled) {
  enter_staff();
  open_admin();
  show_tab("server");
  type_into("server_maint_minutes", "15");
  type_into("server_maint_message", "Новая карта");
  // Taken once, before the first click, and compared again after both ways of saying no, so one
  // number covers the open question and the two cancelled ones.
  const int before = server.received_count("AppAdmin");
  click_widget(find<QPushButton>("server_maint_announce"));
  AdminConfirm* confirm = admin().confirm();
  ASSERT_TRUE(confirm->isVisible());
  EXPECT_EQ(confirm->text()->text(),
            "Объявить обновление сервера? Через 15 мин все выйдут из игры с сохранением, вход "
            "закроется до запуска сервера.");
  ASSERT_TRUE(round_trip());
  EXPECT_EQ(server.received_count("AppAdmin"), before);
  // The app's own dialog layer, the topmost over the screen.
  EXPECT_EQ(Overlay::shown_over(confirm->parentWidget()), confirm);
  EXPECT_EQ(confirm->geometry(), confirm->parentWidget()->rect());
  // Saying no, by the button or by Escape, sends nothing.
  click_widget(confirm->no());
  EXPECT_FALSE(confirm->isVisible());
  click_widget(find<QPushButton>("server_maint_announce"));
  ASSERT_TRUE(confirm->isVisible());
  QTest::keyClick(confirm, Qt::Key_Escape);
  EXPECT_FALSE(confirm->isVisible());
  ASSERT_TRUE(round_trip());
  EXPECT_EQ(server.received_count("AppAdmin"), before);

  click_widget(find<QPushButton>("server_maint_announce"));
  // The answers are counted before yes is pressed; counted afterwards, an answer already in would
  // be missed and the wait would run out.
  const int answered = answers;
  click_widget(confirm->yes());
  ASSERT_TRUE(wait_answer(answered));
  EXPECT_EQ(last_request(), Value::array({"maint", 15, "Новая карта"}).as_array());
  auto* line = find<QLabel>("server_maint_line");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->text(), "Объявлено (Warden): все выйдут через 15 мин. Новая карта");
  // While an update is announced, the form gives way to the line and the cancel button, so no
  // second one can be announced over it.
  EXPECT_EQ(find<QPushButton>("server_maint_announce"), nullptr);

  click_widget(find<QPushButton>("server_maint_clear"));
  ASSERT_TRUE(confirm->isVisible());
  EXPECT_TRUE(confirm->text()->text().startsWith("Отменить объявленное обновление?"));
  const int cleared = answers;
  click_widget(confirm->yes());
  ASSERT_TRUE(wait_answer(cleared));
  EXPECT_EQ(last_request(), Value::array({"maint_clear"}).as_array());
  EXPECT_EQ(find<QLabel>("server_maint_line"), nullptr);
  // The form comes back with its default of 10, not the 15 typed before: the accepted announcement
  // used up that draft.
  EXPECT_EQ(find<QLineEdit>("server_maint_minutes")->text(), "10");
  EXPECT_FALSE(server.server().maintenance());
}

TEST_F(AdminTest, ABanAskedForAndConfirmedKeepsTheAccountOut) {
  enter_staff();
  open_admin();
  show_tab("accounts");
  type_into("accounts_search", " demo ");
  press("accounts_find");
  // The search text is trimmed, and the last value is the page, counted from 0.
  EXPECT_EQ(last_request(), Value::array({"accounts", "demo", 0}).as_array());
  const QString demo = "demo · player";
  EXPECT_TRUE(shows(demo));
  EXPECT_TRUE(shows("Aria, Borin, Cinder"));
  tap_card(demo);
  EXPECT_TRUE(admin().state().account_open);
  EXPECT_TRUE(shows("demo@vorn.local"));
  auto* durations = find<QComboBox>("ban_duration_1");
  ASSERT_NE(durations, nullptr);
  EXPECT_EQ(durations->currentText(), "1 день");
  // The kit's drop-down, its arrow in a room of its own.
  auto* drop_down = qobject_cast<DropDown*>(durations);
  ASSERT_NE(drop_down, nullptr);
  // QRect::right() is the last column inside the rectangle, hence width - 1 for a room that
  // reaches the edge.
  EXPECT_EQ(drop_down->arrow_room().right(), drop_down->width() - 1);
  EXPECT_GE(drop_down->arrow_room().width(), DropDown::ARROW_ROOM / 2);

  // The player is online in another app.
  TestClient player;
  ASSERT_TRUE(player.open(server.ws_url()));
  player.send("Login", {Value("demo"), Value("demo"), Value("app/0.1.0/0.616")});
  // The player must be signed in before the ban, otherwise the closing checked further down would
  // say nothing about a running session.
  ASSERT_TRUE(player.wait_count("UserCharacters", 1));

  type_into("ban_reason_1", " Спам ");
  const int before = server.received_count("AppAdmin");
  click_widget(find<QPushButton>("account_ban"));
  ASSERT_TRUE(admin().confirm()->isVisible());
  EXPECT_TRUE(
      test::seen(admin().confirm()->text()->text()).startsWith("Забанить demo (срок: 1 день)?"));
  // The question shows the trimmed reason, the same text that is then sent and that the player
  // will read.
  EXPECT_TRUE(admin().confirm()->text()->text().endsWith("Игрок увидит причину: Спам"));
  ASSERT_TRUE(round_trip());
  EXPECT_EQ(server.received_count("AppAdmin"), before);
  const int answered = answers;
  click_widget(admin().confirm()->yes());
  ASSERT_TRUE(wait_answer(answered));
  EXPECT_EQ(last_request(), Value::array({"ban", 1, "1d", "Спам"}).as_array());
  EXPECT_TRUE(texts().filter("забанен до ").size() == 1);
  ASSERT_TRUE(player.wait_closed());

  // The right password on a fresh connection is refused as well, so the ban holds at sign-in and
  // does not merely end the open session.
  TestClient again;
  ASSERT_TRUE(again.open(server.ws_url()));
  again.send("Login", {Value("demo"), Value("demo"), Value("app/0.1.0/0.616")});
  EXPECT_EQ(QString::fromStdString(again.next("Deny").payloads[0].as_str(""))
                .startsWith("Аккаунт заблокирован до "),
            true);

  click_widget(find<QPushButton>("account_unban"));
  ASSERT_TRUE(admin().confirm()->isVisible());
  EXPECT_TRUE(test::seen(admin().confirm()->text()->text()).startsWith("Снять бан с demo?"));
  const int lifted = answers;
  click_widget(admin().confirm()->yes());
  ASSERT_TRUE(wait_answer(lifted));
  // The expected date goes through the same formatter, which keeps the check independent of the
  // time zone the test runs in.
  EXPECT_TRUE(shows(QString("#1 · с %1 · не забанен").arg(AdminFormat::date(1700000000))));

  // Back returns to the stored list without asking, then home.
  const int requests = server.received_count("AppAdmin");
  admin().back();
  EXPECT_FALSE(admin().state().account_open);
  EXPECT_TRUE(shows(demo));
  admin().back();
  EXPECT_EQ(app->screen, "home");
  ASSERT_TRUE(round_trip());
  EXPECT_EQ(server.received_count("AppAdmin"), requests);
}

}  // namespace
}  // namespace vorn::test
