// How the administration views are drawn from what the server sends (views sent through the
// development server as the staff character's connection would get them), and the date and
// span rules they use.
#include <QDateTime>
#include <QScrollBar>
#include <QTimeZone>
#include <cmath>
#include <limits>

#include "admin_fixture.h"
#include "platform/local_time.h"
#include "support/seen_text.h"

namespace vorn::test {
namespace {

// Plain functions, tested without app or server. Server values may be missing, out of range or
// unknown, and each helper has a fixed result for that.
TEST(AdminFormat, SpansDatesAndCaptions) {
  struct Span {
    qint64 seconds;
    const char* text;
  };
  // At most the two largest units are shown: 90061 s is 1 day, 1 hour, 1 minute and 1 second and
  // gives "1 д 1 ч"; 3725 s loses its 5 seconds. A zero second unit is dropped, as with 600, and a
  // negative span counts as 0.
  for (const Span& c : {Span{90061, "1 д 1 ч"}, Span{3725, "1 ч 2 мин"}, Span{600, "10 мин"},
                        Span{59, "59 с"}, Span{-5, "0 с"}})
    EXPECT_EQ(AdminFormat::span(c.seconds), c.text) << c.seconds;
  // Zero and negative times mean that no date is set and give a dash.
  EXPECT_EQ(AdminFormat::date(0), "—");
  EXPECT_EQ(AdminFormat::date(-1), "—");
  // Each instant in the offset its zone had then: a summer date in summer time.
  const QTimeZone berlin("Europe/Berlin");
  struct Date {
    qint64 at;
    QTimeZone zone;
    const char* text;
  };
  // The same 14:07 UTC reads 15:07 in Berlin in March and 16:07 in July. 1679792400 is the moment
  // the clocks went forward there: one minute earlier it is 01:59, then 03:00 at once. An instant
  // too far off for a date gives a dash instead of overflowing.
  for (const Date& c :
       {Date{1709647620, QTimeZone(0), "05.03 14:07"}, Date{1709647620, berlin, "05.03 15:07"},
        Date{1719842820, berlin, "01.07 16:07"}, Date{1679792400 - 60, berlin, "26.03 01:59"},
        Date{1679792400, berlin, "26.03 03:00"}, Date{INT64_MAX, berlin, "—"}})
    EXPECT_EQ(AdminFormat::date(c.at, c.zone), c.text) << c.at;
  // A length limit the server sets holds only within 1..INT_MAX.
  struct Limit {
    Value sent;
    int limit;
  };
  // The 200 is the fallback passed by the caller. INT_MAX + 1 fits the 64-bit value sent but not
  // the int returned, so it must fall back rather than be narrowed to a negative limit; INT_MAX
  // itself still holds.
  for (const Limit& c : {Limit{Value(50), 50}, Limit{Value(0), 200}, Limit{Value(-3), 200},
                         Limit{Value(int64_t(INT_MAX) + 1), 200}, Limit{Value("x"), 200},
                         Limit{Value(int64_t(INT_MAX)), INT_MAX}})
    EXPECT_EQ(AdminFormat::length_limit(c.sent, 200), c.limit) << c.sent.debug();
  EXPECT_EQ(AdminFormat::date(LOCAL_TIME_MAX + 1), "—");
  // NaN and infinities have no sensible text and become empty, so they do not show up on a card.
  EXPECT_EQ(AdminFormat::text_of(Value(std::nan(""))), "");
  EXPECT_EQ(AdminFormat::text_of(Value(-std::numeric_limits<double>::infinity())), "");
  EXPECT_EQ(AdminFormat::text_of(Value(1.25)), "1.25");
  EXPECT_EQ(AdminFormat::status_title("sold"), "раскуплено");
  // Unknown codes are treated in two ways: a status or a duration is shown as sent, while an
  // unknown place gives nothing. An empty place is a known one and means offline.
  EXPECT_EQ(AdminFormat::status_title("frozen"), "frozen");
  EXPECT_EQ(AdminFormat::duration_title("30d"), "30 дней");
  EXPECT_EQ(AdminFormat::duration_title("2w"), "2w");
  EXPECT_EQ(AdminFormat::where_title(""), "не в сети");
  EXPECT_EQ(AdminFormat::where_title("moon"), "");
  // The text begins with a line break because it is appended to a card's line; without buyers it
  // is empty, so that no blank line is added. A buyer without a name becomes a dash.
  EXPECT_EQ(
      test::seen(AdminFormat::buyers(Value::array(
          {Value::map({{"buyer", "Ann"}, {"qty", 2}}), Value::map({{"buyer", ""}, {"qty", 1}})}))),
      "\nкупили: Ann ×2, — ×1");
  EXPECT_EQ(AdminFormat::buyers(Value()), "");
}

// Lets a test choose the exact view the screen receives, including states the development server
// would not be in by itself.
class AdminViewTest : public AdminTest {
 protected:
  // The server sends the staff character this answer; returns once the screen has it.
  void answer(Value::Map map) {
    // Counted before sending, so the answer cannot be missed. The assertions here end only this
    // helper, not the test that called it; the test goes on and fails at its own checks.
    const int before = answers;
    ASSERT_EQ(server.send("Warden", "AppAdmin", {Value(std::move(map))}), 1);
    ASSERT_TRUE(wait_answer(before));
  }
};

TEST_F(AdminViewTest, MarketCardsAndAnAnswerWithOnlyAnError) {
  enter_staff();
  open_admin();
  // One request in each of the three states, with zero times, a zero price, an empty reason and an
  // unknown status, so that each fallback shows up on a card.
  const Value::Map market{
      {"view", "market"},
      {"pending", Value::array({Value::map({{"id", 12},
                                            {"item", "Желе"},
                                            {"qty", 5},
                                            {"coef", "1.25"},
                                            {"actor", "<b>Ann</b>"},
                                            {"created_at", 0}})})},
      {"listed", Value::array({Value::map(
                     {{"id", 13},
                      {"item", "Зелье"},
                      {"qty_approved", 4},
                      {"qty_left", 1},
                      {"price", 1234567},
                      {"actor", "Bo"},
                      {"listed_until", 0},
                      {"sales", Value::array({Value::map({{"buyer", "Ann"}, {"qty", 2}}),
                                              Value::map({{"buyer", ""}, {"qty", 1}})})}})})},
      {"done", Value::array({Value::map({{"id", 14},
                                         {"item", "Камень"},
                                         {"qty", 2},
                                         {"price", 0},
                                         {"actor", "Cy"},
                                         {"status", "frozen"},
                                         {"reason", ""}})})}};
  answer(market);
  EXPECT_TRUE(shows("#12 · —"));
  EXPECT_TRUE(shows("просит <b>Ann</b> · наценка ×1.25"));
  // A QLabel guesses the format by default and would render the tags in a player's name. The text
  // check above proves that such a label exists, so this loop cannot pass by finding none.
  for (QLabel* label : find<QWidget>("admin_list")->findChildren<QLabel*>())
    if (label->text().contains("<b>")) {
      EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
  EXPECT_TRUE(shows("осталось 1 · " + AuctionTrade::zeny(1234567) + " z за шт."));
  EXPECT_TRUE(shows("Bo · до —\nкупили: Ann ×2, — ×1"));
  // A decided request without a price has no main line; without a reason no reason part.
  EXPECT_TRUE(shows("Камень ×2"));
  EXPECT_TRUE(shows("Cy · frozen"));
  // Only the listed request has a price line; the decided one has price 0 and must not add a
  // second.
  EXPECT_FALSE(texts().filter(" z за шт.").size() > 1);
  // The number follows the waiting list of the view just received, one entry here, not what the
  // server really holds.
  EXPECT_EQ(app->findChild<QPushButton*>("admin_button")->text(), "⚒ 1");

  answer(Value::Map{{"error", "Занято"}});
  EXPECT_EQ(error_text(), "Занято");
  // An answer with nothing but an error leaves the stored view in place, so the cards stay under
  // the error line.
  EXPECT_TRUE(shows("#12 · —"));
}

TEST_F(AdminViewTest, ServerViewDefaultsAndTheAnnouncedCountdown) {
  enter_staff();
  open_admin();
  show_tab("server");
  answer(Value::Map{
      {"view", "server"},
      {"version", "1.2"},
      {"mail", Value::map({{"waiting", 3}, {"error", "SMTP молчит"}})},
      {"maintenance", Value::map({{"author", "Warden"}, {"left", 600}, {"message", "Скоро"}})}});
  EXPECT_TRUE(shows("Версия 1.2 · статуса нет"));
  // Absent fields fall back one by one: the mail map holds only the waiting count and an error, so
  // the other two counts read 0, and the error takes a line of its own.
  EXPECT_TRUE(
      shows("клиенты от  · приложение от — · письма: ждут 3 · не ушли 0 · за сутки 0"
            "\nSMTP молчит"));
  // The 600 seconds left go through the span rule and read 10 minutes.
  EXPECT_TRUE(shows("Объявлено (Warden): все выйдут через 10 мин. Скоро"));
  EXPECT_EQ(find<QLineEdit>("server_maint_minutes"), nullptr);
  // An answer for another view is kept, and this tab waits for its own.
  answer(Value::Map{{"view", "market"}});
  EXPECT_TRUE(shows("Загрузка…"));
}

TEST_F(AdminViewTest, AccountListPagerAndTheAccountsBanCard) {
  enter_staff();
  open_admin();
  show_tab("accounts");
  // A ban with until 0 has no end, so the card gives no date. The row has no character list at
  // all, which reads the same as having no characters.
  auto rows = Value::array({Value::map({{"id", 7},
                                        {"username", "eve"},
                                        {"role", "player"},
                                        {"email", "e@x"},
                                        {"ban", Value::map({{"until", 0}})}})});
  // Pages are sent from 0 and shown from 1: page 0 of 3 reads "1 из 3" and has no way back, while
  // page 2 is the last and has no way on.
  answer(
      Value::Map{{"view", "accounts"}, {"rows", rows}, {"page", 0}, {"pages", 3}, {"total", 41}});
  EXPECT_TRUE(shows("забанен · персонажей нет"));
  EXPECT_TRUE(shows("Найдено 41 · стр. 1 из 3"));
  EXPECT_EQ(find<QPushButton>("accounts_prev"), nullptr);
  ASSERT_NE(find<QPushButton>("accounts_next"), nullptr);
  answer(
      Value::Map{{"view", "accounts"}, {"rows", rows}, {"page", 2}, {"pages", 3}, {"total", 41}});
  EXPECT_NE(find<QPushButton>("accounts_prev"), nullptr);
  EXPECT_EQ(find<QPushButton>("accounts_next"), nullptr);
  // The pager pages through the last search, not what the field holds now.
  admin().state().query = "ev";
  type_into("accounts_search", "something else");
  press("accounts_prev");
  EXPECT_EQ(last_request(), Value::array({"accounts", "ev", 1}).as_array());

  // Several values test a default: no confirmation mark for the address, so it reads as
  // unconfirmed, and an unknown place, which leaves only the location after the separator.
  const Value::Map account{{"id", 7},
                           {"username", "eve"},
                           {"role", "player"},
                           {"email", "e@x"},
                           {"created_at", 0},
                           {"ban", Value::map({{"until", 0}, {"reason", "Читы"}})},
                           {"chars", Value::array({Value::map({{"name", "Eva"},
                                                               {"job_class", 0},
                                                               {"level", 9},
                                                               {"job_level", 3},
                                                               {"where", "moon"},
                                                               {"location", "x_1"}})})},
                           {"manage", true}};
  answer(
      Value::Map{{"view", "account"}, {"account", account}, {"durations", Value::array({"7d"})}});
  EXPECT_TRUE(shows("e@x (не подтверждена)"));
  EXPECT_TRUE(shows("#7 · с — · забанен навсегда: Читы"));
  EXPECT_TRUE(shows("Novice · 9 / 3"));
  EXPECT_TRUE(shows(" · x_1"));
  // The choices are those the server sent, here just one, and the field's name carries the
  // account's id, 7.
  EXPECT_EQ(find<QComboBox>("ban_duration_7")->currentText(), "7 дней");
  EXPECT_NE(find<QPushButton>("account_unban"), nullptr);

  // A copy that differs in one value, so the missing ban buttons can only be due to manage.
  Value::Map unmanaged = account;
  unmanaged.set("manage", false);
  answer(Value::Map{{"view", "account"}, {"account", Value(unmanaged)}});
  EXPECT_EQ(find<QPushButton>("account_ban"), nullptr);
  EXPECT_EQ(find<QPushButton>("account_unban"), nullptr);
  // An empty account is a valid answer and must give a message instead of a blank card.
  answer(Value::Map{{"view", "account"}, {"account", Value(Value::Map{})}});
  EXPECT_TRUE(shows("Аккаунт не найден."));
}

TEST_F(AdminViewTest, ANonStaffCharacterHidesTheButtonAndForgetsTheViews) {
  enter_staff();
  open_admin();
  ASSERT_FALSE(admin().state().data.empty());
  // Entered again with the screen shown: it asks for its view anew.
  const int asked = server.received_count("AppAdmin");
  server.send("Warden", "CompanionEnter", {Value::map({{"id", 1201}, {"staff", "gm"}})});
  ASSERT_TRUE(wait([&] { return server.received_count("AppAdmin") == asked + 1; }));
  // An empty staff value takes the rights away while the screen is open: the app goes home, and
  // the views are dropped so that they cannot be seen without the role.
  server.send("Warden", "CompanionEnter", {Value::map({{"id", 1201}, {"staff", ""}})});
  ASSERT_TRUE(wait([&] { return app->screen == "home"; }));
  EXPECT_FALSE(app->findChild<QPushButton*>("admin_button")->isVisible());
  EXPECT_TRUE(admin().state().data.empty());
  // The number of waiting requests comes with the entry itself, so button and tab can show 3
  // before a market view has been received.
  server.send("Warden", "CompanionEnter",
              {Value::map({{"id", 1201}, {"staff", "gm"}, {"market_pending", 3}})});
  ASSERT_TRUE(wait([&] { return app->findChild<QPushButton*>("admin_button")->isVisible(); }));
  EXPECT_EQ(app->findChild<QPushButton*>("admin_button")->text(), "⚒ 3");
  EXPECT_EQ(find<QPushButton>("admin_tab_market")->text(), "Рынок (3)");
}

// A search that lists 5,000 accounts, and a market view with 300 requests waiting: only the
// rows on screen exist, the list ends on its last row, and that row's button opens its own
// account.
TEST_F(AdminViewTest, LongListsBuildOnlyWhatIsOnScreen) {
  enter_staff();
  open_admin();
  Value::Array pending;
  for (int i = 0; i < 300; ++i)
    pending.push_back(Value::map({{"id", 100 + i},
                                  {"item", "Желе"},
                                  {"qty", 5},
                                  {"coef", "1.5"},
                                  {"actor", "Ann"},
                                  {"created_at", 0}}));
  answer(Value::Map{{"view", "market"}, {"pending", Value(pending)}});
  RowList* list = admin().list();
  // The 300 requests and one more row.
  EXPECT_EQ(list->count(), 301);
  EXPECT_LT(list->rows_made(), 20);
  EXPECT_NE(find<QPushButton>("market_approve_100"), nullptr);
  // The ids run from 100 to 399, so this is the last request, far below the visible part, and its
  // button must not exist yet.
  EXPECT_EQ(find<QPushButton>("market_approve_399"), nullptr);
  list->scroll_to(300);
  // Waited for, because the rows at the new position need not exist the moment scroll_to returns.
  ASSERT_TRUE(wait([&] { return find<QPushButton>("market_approve_399") != nullptr; }));
  EXPECT_LT(list->rows_made(), 20);

  show_tab("accounts");
  Value::Array rows;
  for (int i = 0; i < 5000; ++i)
    rows.push_back(Value::map({{"id", 1 + i},
                               {"username", QString("user%1").arg(i).toStdString()},
                               {"role", "player"},
                               {"email", "u@x"}}));
  answer(Value::Map{
      {"view", "accounts"}, {"rows", Value(rows)}, {"page", 0}, {"pages", 1}, {"total", 5000}});
  EXPECT_LT(list->rows_made(), 20);
  const int last_card = list->count() - 2;  // above the pager
  EXPECT_EQ(painted_lines(last_card).value(0), "user4999 · player");
  tap_card("user4999 · player");
  EXPECT_EQ(last_request(), Value::array({"account", 5000}).as_array());
  QScrollBar* bar = admin().pull()->area()->verticalScrollBar();
  admin().back();
  list->scroll_to(list->count() - 1);
  // Scrolling to the last row has to end at the bar's maximum; a lower value would mean that the
  // list goes on below its last row.
  EXPECT_EQ(bar->value(), bar->maximum());
  // QRect::bottom() is the last line inside the rectangle, so one more gives the edge. It must
  // equal the total height, which leaves neither a gap below the pager nor a part cut off.
  EXPECT_EQ(list->row_rect(list->count() - 1).bottom() + 1, list->total_height());
}

}  // namespace
}  // namespace vorn::test
