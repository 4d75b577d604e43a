// The auction page against the development server: requests, paging, capabilities, the
// trading flows with their refusals, the watch list and its notice, own sections.
#include "market/auction_view.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimeZone>

#include "chat/chat_links.h"
#include "chat/chat_screen.h"
#include "dev_market.h"
#include "kit/drop_down.h"
#include "kit/number_box.h"
#include "kit/pull_scroll.h"
#include "kit/row_list.h"
#include "market/auction_trade.h"
#include "shell/app_fixture.h"
#include "social/notify.h"
#include "support/seen_text.h"

namespace vorn::test {
namespace {

// Drives the real page against the development server. The helpers look up market, view and state
// afresh on each call, because a skin change replaces the view and a kept pointer would go stale;
// state() needs a view that exists.
class AuctionTest : public AppTest {
 protected:
  DevMarket& market() { return *server.server().feature<DevMarket>(); }
  AuctionView* view() { return app->_auction.data(); }
  AuctionState& state() { return view()->state(); }

  // Aria on the auction page with the first search page shown.
  void open_auction(qint64 character = 1001) {
    // The server is started before the app that connects to it, and the character is entered
    // before the page is selected. The open answer fills the tree and the first search fills
    // list_data, so the wait covers both.
    start_server();
    start_app();
    enter(character);
    app->_select_page("auction");
    ASSERT_TRUE(wait([&] { return !state().list_data.empty() && !state().tree.empty(); }));
  }

  // Copies the payload of the latest packet of this action, so the result survives a cleared log;
  // with none received it is an empty array, which then fails a comparison with expected values.
  Value::Array last(const std::string& action) {
    const DevLogEntry* entry = server.last_received(action);
    return entry ? entry->payloads : Value::Array{};
  }

  // Gives the first row with such a button, or -1, which press() rejects. On the search pages the
  // cards come first and in the order of state().lots, so the index also serves for that list.
  int row_with(const QString& button_text) {
    const auto& rows = view()->rows();
    for (size_t i = 0; i < rows.size(); ++i)
      for (const AuctionRow::Button& b : rows[i].buttons)
        if (b.text == button_text) return int(i);
    return -1;
  }

  // Clicks button k of row i as shown on screen.
  void press(int i, int k) {
    ASSERT_GE(i, 0);
    tap_part(i, k);
  }
  // Taps part k of painted row i where the list shows it (a card's buttons, then its picture).
  void tap_part(int i, int k) {
    // A row can be tapped once it is painted, so the list scrolls there first. Parts count the
    // buttons from 0 and then the picture: with two buttons the picture is part 2.
    RowList* list = view()->list();
    list->scroll_to(i);
    ASSERT_TRUE(list->painted(i));
    const QRect part = list->part_rect(i, k);
    ASSERT_FALSE(part.isEmpty());
    QTest::mouseClick(list, Qt::LeftButton, {}, part.center());
  }

  void press_more() {
    const int i = int(view()->rows().size()) - 2;  // above the count line and the hint
    ASSERT_EQ(view()->rows()[size_t(i) - 1].kind, AuctionRow::More);
    view()->list()->scroll_to(i - 1);
    // Unlike the painted cards this row has a real button, whose widget may appear some time after
    // the scroll, so the test waits for it.
    ASSERT_TRUE(wait([&] { return view()->list()->row_at(i - 1) != nullptr; }));
    click_widget(view()->list()->row_at(i - 1)->findChild<QPushButton*>("auction_more"));
  }

  QWidget* dialog() { return app->findChild<QWidget*>("amount_dialog"); }
  // Looks inside the open dialog and gives null without one, so the caller can assert on the
  // result.
  template <typename T>
  T* in_dialog(const char* name) {
    return dialog() ? dialog()->findChild<T*>(name) : nullptr;
  }
  QString toast_text() { return test::seen(ui<QLabel>("toast")->text()); }
};

TEST_F(AuctionTest, FirstShowAsksOpenThenTheSearchTheControlsDescribe) {
  open_auction();
  const auto actions = received_actions();
  const auto open = std::find(actions.begin(), actions.end(), "AuctionOpen");
  ASSERT_NE(open, actions.end());
  // Searching from the position of AuctionOpen checks the order of the two requests, not just that
  // both came.
  EXPECT_NE(std::find(open, actions.end(), "AuctionSearch"), actions.end());
  EXPECT_EQ(server.last_received("AuctionOpen")->payloads.size(), 0u);
  // With untouched controls the request is no kind, no sub-kind, no text, cheapest first, page 0.
  EXPECT_EQ(Value(last("AuctionSearch")).debug(), Value::array({"", "", "", false, 0}).debug());

  auto* kinds = view()->findChild<QComboBox*>("auction_kinds");
  ASSERT_NE(qobject_cast<DropDown*>(kinds), nullptr)
      << "the kit's drop-down, with room for its arrow";
  const int dagger = kinds->findData(QStringList{"weapon", "dagger"});
  ASSERT_GT(dagger, 0);
  EXPECT_EQ(kinds->itemText(dagger), "    Кинжалы");
  kinds->setCurrentIndex(dagger);
  view()->findChild<QLineEdit*>("auction_search_edit")->setText("меч");
  // Clearing the log keeps the wait below from being satisfied by the first search.
  server.clear_log();
  click_widget(view()->findChild<QPushButton*>("auction_sort"));
  ASSERT_TRUE(server.wait_received("AuctionSearch"));
  EXPECT_EQ(Value(last("AuctionSearch")).debug(),
            Value::array({"weapon", "dagger", "меч", true, 0}).debug());
  EXPECT_EQ(view()->findChild<QPushButton*>("auction_sort")->text(), "Цена ▼");

  // The buy-order search carries a sixth element; a lot page that comes late is dropped.
  click_widget(view()->findChild<QPushButton*>("auction_tab_orders"));
  ASSERT_TRUE(server.wait_received("AuctionSearch", 2));
  EXPECT_EQ(Value(last("AuctionSearch")).debug(),
            Value::array({"weapon", "dagger", "меч", true, 0, true}).debug());
  // The stray page says orders false while the section shows buy orders; the change waited for
  // must therefore come from the orders answer.
  const Value::Map before = state().list_data;
  server.send("Aria", "AuctionList", {Value::map({{"orders", false}, {"page", 0}, {"total", 1}})});
  ASSERT_TRUE(wait([&] { return state().list_data != before; }));
  EXPECT_TRUE(state().list_data.get(std::string_view("orders")).as_bool());

  // A new tree keeps the chosen entry while it has it, else falls back to all kinds.
  server.send(
      "Aria", "AuctionOpen",
      {Value::map({{"tree", Value::array({Value::array({"weapon", Value::array({"dagger"})})})}})});
  // The three entries are all kinds, weapon and dagger, and the choice survives the refill. With
  // card as the sole kind the old choice is gone and index 0 is taken.
  ASSERT_TRUE(wait([&] { return kinds->count() == 3; }));
  EXPECT_EQ(kinds->currentData().toStringList(), (QStringList{"weapon", "dagger"}));
  server.send("Aria", "AuctionOpen",
              {Value::map({{"tree", Value::array({Value::array({"card", Value::array({})})})}})});
  ASSERT_TRUE(wait([&] { return kinds->count() == 2; }));
  EXPECT_EQ(kinds->currentIndex(), 0);
  // Without order_max the buy-order tab goes; the section stays.
  EXPECT_FALSE(view()->findChild<QPushButton*>("auction_tab_orders")->isVisibleTo(view()));
  EXPECT_EQ(state().section, "orders");
}

TEST_F(AuctionTest, MoreRepeatsTheShownSearchAndTakesOnlyTheNextPage) {
  open_auction();
  const qint64 pages = state().list_data.get(std::string_view("pages")).as_int();
  ASSERT_GE(pages, 5);
  ASSERT_EQ(state().lots.size(), size_t(DevMarket::PAGE_SIZE));
  // Typed but not searched: "Ещё" still continues the shown search.
  view()->findChild<QLineEdit*>("auction_search_edit")->setText("меч");
  server.clear_log();
  press_more();
  press_more();  // a double tap asks once
  ASSERT_TRUE(wait([&] { return state().lots.size() == size_t(2 * DevMarket::PAGE_SIZE); }));
  // Counted after the second page has arrived, so a request from the second tap has had time to
  // show up.
  EXPECT_EQ(server.received_count("AuctionSearch"), 1);
  // The text is still empty: the typed word is not part of the shown search, and just the page
  // number moves to 1.
  EXPECT_EQ(Value(last("AuctionSearch")).debug(), Value::array({"", "", "", false, 1}).debug());

  // A page that does not follow the shown ones is not appended; page 0 replaces.
  server.send(
      "Aria", "AuctionList",
      {Value::map(
          {{"page", 3}, {"pages", pages}, {"lots", Value::array({Value::map({{"id", 1}})})}})});
  server.send(
      "Aria", "AuctionList",
      {Value::map({{"page", 0},
                   {"pages", 1},
                   {"total", 1},
                   {"lots", Value::array({Value::map(
                                {{"id", 9}, {"item", Value::map({{"name", "Меч"}})}})})}})});
  ASSERT_TRUE(wait([&] { return state().lots.size() == 1; }));
  // Id 9 shows that the remaining lot is from page 0; the out-of-turn page carried id 1. With
  // pages 0 and 1 shown, page 2 would be next, so page 3 does not fit.
  EXPECT_EQ(state().lots[0]["id"].as_int(), 9);
  EXPECT_EQ(view()->rows()[0].title, "Меч");
  EXPECT_EQ(view()->rows()[1].title, "Найдено: 1");  // no "Ещё" on the last page
}

TEST_F(AuctionTest, CapabilitiesChooseTabsButtonsAndHints) {
  struct Case {
    bool trade, sell, orders;
    const char* search_hint;
    const char* order_hint;
  };
  // Rights shrink from case to case: first everything, then no selling, then no trade, which
  // leaves buy orders to look at but neither Купить, Продать nor the black market.
  const Case cases[] = {
      {true, true, true, AuctionView::HINT_TRADE, AuctionView::ORDER_HINT_SELL},
      {true, false, true, AuctionView::HINT_TRADE, AuctionView::ORDER_HINT_TRADE},
      {false, false, true, AuctionView::HINT, AuctionView::ORDER_HINT},
  };
  open_auction();
  for (const Case& c : cases) {
    // The rights are changed on the server without telling the page, and reach it when on_show()
    // asks again.
    DevTrader& aria = market().trader(1001);
    aria.trade = c.trade, aria.sell = c.sell, aria.orders = c.orders;
    view()->show_section("search");
    // Emptied by hand so that the wait ends on the new answers and not on the data of the previous
    // case.
    state().tree = {};
    state().list_data = {};
    view()->on_show();
    ASSERT_TRUE(wait([&] { return !state().list_data.empty() && !state().tree.empty(); }));
    EXPECT_EQ(view()->rows().back().title, c.search_hint);
    EXPECT_EQ(view()->findChild<QPushButton*>("auction_tab_black")->isVisibleTo(view()), c.trade);
    EXPECT_EQ(row_with("Купить") >= 0, c.trade);
    // Own lots never have "Купить"; every lot has "☆".
    for (const AuctionRow& row : view()->rows()) {
      if (row.kind != AuctionRow::Card) continue;
      EXPECT_EQ(row.buttons.back().text, "☆");
      if (row.muted.endsWith("ваш лот")) {
        // The star is then the single button: an own lot can be watched but not bought.
        EXPECT_EQ(row.buttons.size(), 1u);
      }
    }
    view()->show_section("orders");
    // The flag in the answer tells the orders page from the lots that are shown until it arrives.
    ASSERT_TRUE(wait([&] { return state().list_data.get(std::string_view("orders")).as_bool(); }));
    EXPECT_EQ(view()->rows().back().title, c.order_hint);
    EXPECT_EQ(row_with("Продать") >= 0, c.sell);
    server.clear_log();
  }
}

TEST_F(AuctionTest, BuyingALotThroughTheAmountDialog) {
  open_auction();
  const int i = row_with("Купить");
  const Value lot = state().lots[size_t(i)];
  const qint64 price = lot["price"].as_int(), quantity = lot["quantity"].as_int();
  // With a single piece the dialog would hide its spinner, and the test goes on to buy two.
  ASSERT_GE(quantity, 2);
  const qint64 zeny_before = market().zeny(1001);
  // Escape closes the dialog without buying; the page stays.
  press(i, 0);
  ASSERT_NE(dialog(), nullptr);
  // The key goes to whatever has the focus, so the closing also shows that the dialog took the
  // focus from the page.
  QTest::keyClick(app->focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(wait([&] { return dialog() == nullptr; }));
  EXPECT_EQ(app->page, "auction");
  press(i, 0);
  ASSERT_NE(dialog(), nullptr);
  auto* spin = in_dialog<QSpinBox>("amount_spin");
  EXPECT_FALSE(spin->isHidden());
  EXPECT_NE(qobject_cast<NumberBox*>(spin), nullptr)
      << "the kit's number box, with room for its steps";
  EXPECT_TRUE(spin->isAncestorOf(app->focusWidget())) << "the keys go to the dialog";
  EXPECT_EQ(spin->maximum(), quantity);
  spin->setValue(2);
  EXPECT_EQ(in_dialog<QLabel>("amount_total")->text(), AuctionTrade::total_text(price, 2, false));

  // Offline the dialog keeps its amount and says why nothing happened.
  server.drop("Aria");
  ASSERT_TRUE(wait([&] { return !app->conn->is_open(); }));
  click_widget(in_dialog<QPushButton>("amount_confirm"));
  EXPECT_EQ(toast_text(), L::t(AuctionTrade::NO_CONNECTION));
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(spin->value(), 2);
  // The count from before the reconnect lets the wait recognise a new entry, where a check of the
  // app's state alone could be met by the earlier one.
  const int entered_before = server.sent_count("CompanionEnter");
  app->_reconnect_now();
  ASSERT_TRUE(wait([&] { return server.sent_count("CompanionEnter") > entered_before; }, 40));
  ASSERT_TRUE(wait([&] { return app->conn->is_open() && app->_entered(); }));

  // Enter in the amount confirms it.
  server.clear_log();
  // The amount of 2 has survived the lost connection, so Return sends exactly what was chosen
  // before it.
  QTest::keyClick(spin, Qt::Key_Return);
  ASSERT_TRUE(server.wait_received("AuctionBuy"));
  EXPECT_EQ(Value(last("AuctionBuy")).debug(), Value::array({lot["id"], 2}).debug());
  ASSERT_TRUE(wait([&] { return toast_text().startsWith("Куплено"); })) << qPrintable(toast_text());
  EXPECT_TRUE(wait([&] { return dialog() == nullptr; }));
  EXPECT_EQ(market().zeny(1001), zeny_before - 2 * price);
  // A success reloads the shown search from its first page.
  ASSERT_TRUE(server.wait_received("AuctionSearch"));
  EXPECT_EQ(last("AuctionSearch")[4].as_int(), 0);
}

TEST_F(AuctionTest, SellingToABuyOrderAndRefusalsAsToasts) {
  open_auction();
  // Set before the switch, because the search for buy orders takes its text from this field.
  view()->findChild<QLineEdit*>("auction_search_edit")->setText("красное зелье");
  view()->show_section("orders");
  ASSERT_TRUE(wait([&] { return row_with("Продать") >= 0; }));
  const int i = row_with("Продать");
  const Value order = state().lots[size_t(i)];
  EXPECT_TRUE(view()->rows()[size_t(i)].muted.endsWith(" · у вас 25"));
  press(i, 0);
  auto* spin = in_dialog<QSpinBox>("amount_spin");
  ASSERT_NE(spin, nullptr);
  // The ceiling is the smaller of what she carries and what the order still wants: an order for
  // 100 would allow 25, one for 10 just 10.
  EXPECT_EQ(spin->maximum(), std::min<qint64>(25, order["quantity"].as_int()));
  EXPECT_EQ(in_dialog<QPushButton>("amount_confirm")->text(), "Продать");
  spin->setValue(10);
  click_widget(in_dialog<QPushButton>("amount_confirm"));
  ASSERT_TRUE(server.wait_received("AuctionOrder"));
  EXPECT_EQ(Value(last("AuctionOrder")).debug(), Value::array({"fill", order["id"], 10}).debug());
  ASSERT_TRUE(wait([&] { return toast_text().startsWith("Продано: Красное зелье ×10"); }));

  // A placement the server refuses keeps the form as typed.
  view()->show_orders_view("mine");
  AuctionTrade* trade = view()->trade();
  trade->name_field()->setText("Нет такой вещи");
  trade->pieces_field()->setText("2");
  trade->price_field()->setText("1 000");
  trade->submit();
  // placing is true from the sending until the refusal arrives; input refused locally, as in the
  // loop below, leaves it false.
  EXPECT_TRUE(trade->placing);
  ASSERT_TRUE(wait([&] { return toast_text() == "Такой вещи нет в каталоге"; }));
  EXPECT_FALSE(trade->placing);
  EXPECT_EQ(trade->name_field()->text(), "Нет такой вещи");
  // Zero, a word or an overflowing total is refused before anything is sent.
  for (const char* pieces : {"0", "два", "99999999999"}) {
    server.clear_log();
    trade->pieces_field()->setText(pieces);
    // 99999999999 × 999999999999 is about 10^23, far above the 9.2 × 10^18 a qint64 can hold, so
    // the total is refused although both factors parse.
    trade->price_field()->setText("999999999999");
    trade->submit();
    EXPECT_FALSE(trade->placing) << pieces;
    // The round trip lets anything already sent reach the server first, so a count of 0 means that
    // nothing was sent.
    ASSERT_TRUE(round_trip());
    EXPECT_EQ(server.received_count("AuctionOrder"), 0) << pieces;
  }
  // An accepted placement empties the form.
  trade->name_field()->setText("Кинжал");
  trade->pieces_field()->setText("1");
  trade->price_field()->setText("500");
  trade->submit();
  ASSERT_TRUE(wait([&] { return toast_text().startsWith("Заявка подана"); }));
  EXPECT_TRUE(trade->name_field()->text().isEmpty());
}

TEST_F(AuctionTest, NotEnoughZenyAndNoLicenceAreShown) {
  open_auction(1002);  // Borin: in debt, no licence
  // The dialog opens even though Borin cannot pay: the server judges the money, and its refusal
  // comes back as a toast.
  press(row_with("Купить"), 0);
  click_widget(in_dialog<QPushButton>("amount_confirm"));
  ASSERT_TRUE(wait([&] { return toast_text().startsWith("Не хватает зени"); }));
  view()->show_section("orders");
  view()->show_orders_view("mine");
  // The status line depends on the character's own records, so its text is read once they have
  // arrived.
  ASSERT_TRUE(wait([&] { return !state().mine.empty(); }));
  EXPECT_TRUE(view()->trade()->status_line()->text().endsWith(L::t(AuctionTrade::NO_LICENSE)));
}

TEST_F(AuctionTest, WatchFromALotKeepsTheFieldsUntilAnAcceptedAdd) {
  open_auction();
  int star = -1;
  for (size_t i = 0; i < view()->rows().size() && star < 0; ++i)
    if (state().lots[i]["item"]["name"].as_str() == "Красное зелье") star = int(i);
  ASSERT_GE(star, 0);
  const qint64 price = state().lots[size_t(star)]["price"].as_int();
  press(star, int(view()->rows()[size_t(star)].buttons.size()) - 1);
  EXPECT_EQ(state().section, "watch");
  auto* name = view()->findChild<QLineEdit*>("watch_name");
  auto* field = view()->findChild<QLineEdit*>("watch_price");
  // Opening the section asks for the list; the fields filled from the lot have to outlast its
  // answer.
  ASSERT_TRUE(wait([&] { return !state().watch.empty(); }));
  EXPECT_EQ(name->text(), "Красное зелье");  // the list answer leaves them
  EXPECT_EQ(field->text(), QString::number(price));
  EXPECT_EQ(view()->rows()[size_t(view()->rows().size()) - 2].title, "Следите: 2 из 10");

  server.clear_log();
  // Both bad prices are caught in the page: the error shows at once and no request leaves.
  for (const char* bad : {"10k", ""}) {
    field->setText(bad);
    view()->add_watch();
    EXPECT_EQ(view()->findChild<QLabel*>("watch_error")->text(),
              "Название вещи и цена за штуку — числом");
  }
  ASSERT_TRUE(round_trip());
  EXPECT_EQ(server.received_count("AuctionWatch"), 0);
  // The grouped form 1 000 is read as the number 1000, and Return in the price field acts like the
  // add button.
  field->setText("1 000");
  QTest::keyClick(field, Qt::Key_Return);
  ASSERT_TRUE(server.wait_received("AuctionWatch"));
  EXPECT_EQ(Value(last("AuctionWatch")).debug(),
            Value::array({"add", "Красное зелье", 1000}).debug());
  ASSERT_TRUE(wait([&] { return name->text().isEmpty(); }));
  EXPECT_TRUE(field->text().isEmpty());

  // A refused add keeps both fields and shows why.
  name->setText("Красное зелье");
  field->setText("900");
  click_widget(view()->findChild<QPushButton*>("watch_add"));
  ASSERT_TRUE(wait([&] {
    return view()->findChild<QLabel*>("watch_error")->text() == "Эта вещь уже в списке";
  }));
  EXPECT_EQ(name->text(), "Красное зелье");

  // An offer at the price sends a notice through the rules; the open list is asked again.
  // Notices are held while the server replays what the app missed after entering.
  ASSERT_TRUE(wait([&] { return !app->notify->held; }));
  // Attached after the hold is over, so the spy sees the notice for the new lot and not the
  // replayed ones.
  QSignalSpy announced(app->notify, &Notify::announced);
  server.clear_log();
  DevLot lot;
  lot.item_id = 501;
  // 800 z lies below the 1 000 z of the accepted watch, so listing the lot sets off the notice.
  lot.price = 800;
  lot.seller = "Alice";
  market().list_lot(lot);
  ASSERT_TRUE(wait([&] { return announced.count() > 0; }));
  EXPECT_EQ(announced[0][0].toString(), "auction_watch");
  EXPECT_TRUE(toast_text().startsWith("Появилось на аукционе: Красное зелье"));
  EXPECT_TRUE(server.wait_received("AuctionWatch"));
}

TEST_F(AuctionTest, AnAddIsSettledOnlyByItsOwnAnswer) {
  open_auction();
  // Opening the section asks for the list; an add typed at once goes before that answer is
  // in. The list answer leaves the fields, and the refusal shows over what was typed.
  view()->show_section("watch");
  auto* name = view()->findChild<QLineEdit*>("watch_name");
  {
    // The price field shows its whole placeholder inside the theme's padding.
    auto* price = view()->findChild<QLineEdit*>("watch_price");
    // The option takes over the field's real state and rectangle, from which the style works out
    // the area left for text after the theme's padding.
    QStyleOptionFrame option;
    option.initFrom(price);
    const QRect inside =
        price->style()->subElementRect(QStyle::SE_LineEditContents, &option, price);
    EXPECT_GE(inside.width(), price->fontMetrics().horizontalAdvance(price->placeholderText()));
  }
  name->setText("Нет такой вещи");
  view()->findChild<QLineEdit*>("watch_price")->setText("900");
  // Two answers are now due, the list first and then this add's refusal; the fields must come
  // through both.
  view()->add_watch();
  ASSERT_TRUE(wait([&] {
    return view()->findChild<QLabel*>("watch_error")->text() == "Такой вещи нет в каталоге";
  }));
  EXPECT_EQ(name->text(), "Нет такой вещи");
  EXPECT_EQ(view()->findChild<QLineEdit*>("watch_price")->text(), "900");
  // An accepted add sent right behind a list request empties them at its own answer.
  view()->refresh();
  name->setText("Кинжал");
  // Again a list request and an add are under way. The price is still 900 from before, so the name
  // alone had to be typed.
  view()->add_watch();
  ASSERT_TRUE(wait([&] { return name->text().isEmpty(); }));
  EXPECT_TRUE(view()->findChild<QLabel*>("watch_error")->isHidden());
}

// What was typed goes only at the answer to its own add: a watch list nobody asked for, or the
// list asked after a reconnect while the add of the earlier connection never got its answer,
// leaves the fields as they are.
TEST_F(AuctionTest, AWatchListNobodyAskedForOrAfterAReconnectKeepsTheFields) {
  open_auction();
  view()->show_section("watch");
  ASSERT_TRUE(wait([&] { return !state().watch.empty(); }));
  auto* name = view()->findChild<QLineEdit*>("watch_name");
  auto* price = view()->findChild<QLineEdit*>("watch_price");
  name->setText("Кинжал");
  price->setText("900");
  // An empty list differs from the loaded one, so the wait can tell when the unasked packet has
  // arrived.
  const Value::Map unasked = Value::map({{"watches", Value::array({})}, {"max", 10}}).as_map();
  server.send("Aria", "AuctionWatch", {Value(unasked)});
  ASSERT_TRUE(wait([&] { return state().watch == unasked; }));
  EXPECT_EQ(name->text(), "Кинжал");
  EXPECT_EQ(price->text(), "900");

  // The add goes to a server that reads and forgets it; the connection is then lost.
  server.set_silence(true);
  // Counted before sending: the wait for one more makes sure that the silent server has read the
  // add before the silence ends and the connection is dropped.
  const int adds = server.received_count("AuctionWatch");
  view()->add_watch();
  ASSERT_TRUE(server.wait_received("AuctionWatch", adds + 1));
  server.set_silence(false);
  server.drop("Aria");
  ASSERT_TRUE(wait([&] { return app->_reconnect_timer->active(); }));
  // The loop's clock is moved just past the reconnect time, so the test need not sit out the
  // delay.
  loop->step(app->_reconnect_timer->time_left() + 0.01);
  ASSERT_TRUE(wait([&] { return app->_entered() && app->conn->is_open(); }));
  // Emptied so that the wait ends on the new connection's list. That answer must not be taken for
  // the lost add's, though it has the same action name.
  state().watch = {};
  view()->refresh();  // the list of the new connection
  ASSERT_TRUE(wait([&] { return !state().watch.empty(); }));
  EXPECT_EQ(name->text(), "Кинжал");
  EXPECT_EQ(price->text(), "900");
}

TEST_F(AuctionTest, OwnSectionsDrawTheirRecords) {
  open_auction();
  view()->show_section("mine");
  // A made-up record takes the place of what the server answers to the section's own request; the
  // distinct proceeds of 1 500 000 tell the wait that it has arrived.
  server.send(
      "Aria", "AuctionMine",
      {Value::map({{"proceeds", 1500000},
                   {"lots", Value::array({Value::map({{"item", Value::map({{"name", "Нож"}})},
                                                      {"quantity", 1},
                                                      {"price", 8500},
                                                      {"kind", "vend"},
                                                      {"expired", true},
                                                      {"days", 2}})})},
                   {"orders", Value::array({Value::map({{"id", 7},
                                                        {"quantity", 5},
                                                        {"price", 10},
                                                        {"delivered", 3},
                                                        {"expired", true},
                                                        {"days", 3}}),
                                            Value::map({{"id", 8},
                                                        {"quantity", 5},
                                                        {"price", 10},
                                                        {"delivered", 0},
                                                        {"days", 5}})})}})});
  ASSERT_TRUE(
      wait([&] { return state().mine.get(std::string_view("proceeds")).as_int() == 1500000; }));
  const auto& rows = view()->rows();
  EXPECT_EQ(rows[0].main, AuctionTrade::zeny(1500000) + " z — заберите в игре");
  EXPECT_EQ(rows[1].muted, "не продано — заберите у аукционистки (2 дн.)");
  ASSERT_EQ(rows.size(), 3u);  // no sales heading without sales
  EXPECT_EQ(rows[2].kind, AuctionRow::Hint);

  view()->show_section("orders");
  view()->show_orders_view("mine");
  const auto& orders = view()->rows();
  ASSERT_GE(orders.size(), 3u);
  ASSERT_EQ(orders[0].buttons.size(), 1u);
  // Order 7 has expired with 3 pieces delivered and offers to send them by mail; order 8, still
  // running with nothing delivered, offers ✕ instead.
  EXPECT_EQ(orders[0].buttons[0].text, "На почту");
  ASSERT_EQ(orders[1].buttons.size(), 1u);
  EXPECT_EQ(orders[1].buttons[0].text, "✕");
  EXPECT_EQ(orders[2].title, "Заявки: 2");

  server.send(
      "Aria", "BlackMarketData",
      {Value::map({{"coef", "1.25"},
                   {"message", "Рынок открыт"},
                   {"requests",
                    Value::array({Value::map({{"id", 1}, {"status", "listed"}, {"qty_left", 0}}),
                                  Value::map({{"id", 2}, {"status", "sold"}, {"qty_left", 4}}),
                                  Value::map({{"id", 3},
                                              {"status", "listed"},
                                              {"qty_left", 2},
                                              {"price", 1500},
                                              {"who", "Nox"}})})}})});
  view()->show_section("black");
  ASSERT_TRUE(wait([&] { return toast_text() == "Рынок открыт"; }));
  ASSERT_TRUE(wait([&] { return !state().black.empty(); }));
  const auto& black = view()->rows();
  // The first two requests are left out, one with nothing left and one already sold, so request 3
  // heads the list. It came without an item, hence the question mark.
  EXPECT_EQ(black[0].title, "?");
  EXPECT_EQ(test::seen(black[0].muted), "заказал Nox");
  EXPECT_EQ(test::seen(black[1].title), "Ваш коэффициент: ×1,25");
  EXPECT_EQ(black.back().title, AuctionView::BLACK_HINT);

  // A notice without an event name is a sale; outside the search the section is asked again.
  ASSERT_TRUE(wait([&] { return !app->notify->held; }));
  QSignalSpy announced(app->notify, &Notify::announced);
  server.clear_log();
  server.send("Aria", "AuctionNotice", {Value("Продано: Нож ×1")});
  ASSERT_TRUE(wait([&] { return announced.count() > 0; }));
  // The packet held a text and no event name, so the page falls back to the sale event.
  EXPECT_EQ(announced[0][0].toString(), "auction_sale");
  EXPECT_TRUE(server.wait_received("BlackMarketList"));
  EXPECT_TRUE(wait([&] { return toast_text() == "Продано: Нож ×1"; }));
}

TEST_F(AuctionTest, ItemButtonsOpenTheSheetFromTheRecordOrByTheId) {
  open_auction();
  // The picture is the part after the last button, so the number of buttons is its part number.
  auto click_item = [&](int i) { tap_part(i, int(view()->rows()[size_t(i)].buttons.size())); };
  // A screen reader hears what each button of a card does to which item, and the picture by
  // the item.
  const QString title = view()->rows()[0].title;
  QStringList expected;
  for (const AuctionRow::Button& b : view()->rows()[0].buttons)
    expected << (b.text == "☆" ? "Следить: " + title : b.text + ": " + title);
  expected << "Подробнее: " + title;
  QStringList named;
  for (const RowPart& part : view()->list()->parts_of(0)) named << part.name;
  EXPECT_EQ(named, expected);

  ChatLinks& links = *app->_chat->links;
  server.clear_log();
  click_item(0);  // a lot carries its whole record
  EXPECT_TRUE(links.sheet_open());
  // Gives a needless ItemLink request time to arrive before none is counted.
  ASSERT_TRUE(round_trip());
  EXPECT_EQ(server.received_count("ItemLink"), 0);
  links.hide_sheet();

  view()->show_section("mine");
  ASSERT_TRUE(wait([&] { return !state().mine.empty(); }));
  int sale = -1;
  // A row whose item is a bare integer is a sale; a lot carries the whole record. If there are
  // several sales, the last one is taken.
  for (size_t i = 0; i < view()->rows().size(); ++i)
    if (view()->rows()[i].item.is_int()) sale = int(i);
  ASSERT_GE(sale, 0);
  const qint64 id = view()->rows()[size_t(sale)].item.as_int();
  click_item(sale);  // a sale names only the id: the sheet is asked for
  EXPECT_EQ(links.awaited_key(), QString("%1,0,0,0,0,0,1").arg(id));
  EXPECT_TRUE(server.wait_received("ItemLink"));
}

TEST_F(AuctionTest, AmountDialogLimits) {
  start_app();
  struct Case {
    qint64 most;
    bool spinner;
    int top;
  };
  // With 1, 0 or -4 pieces possible there is nothing to choose: the spinner is hidden and its top
  // held at 1.
  for (const Case& c :
       {Case{1, false, 1}, Case{0, false, 1}, Case{-4, false, 1}, Case{5, true, 5}}) {
    // Stays -1 unless the dialog reports an amount, so after the cancel it proves that the
    // callback was not run.
    qint64 got = -1;
    QWidget* d = AuctionTrade::ask_amount(*app, "Нож", 100, c.most, [&](qint64 n) { got = n; });
    auto* spin = d->findChild<QSpinBox*>("amount_spin");
    EXPECT_EQ(!spin->isHidden(), c.spinner) << c.most;
    EXPECT_EQ(spin->maximum(), c.top) << c.most;
    d->findChild<QPushButton*>("amount_cancel")->click();
    EXPECT_EQ(got, -1);
  }
  // Offline the confirm keeps the dialog and its amount.
  qint64 confirmed = -1;
  // No server was started, so the app is offline here: the confirm may neither run the callback
  // nor close the dialog.
  QWidget* offline =
      AuctionTrade::ask_amount(*app, "Нож", 100, 5, [&](qint64 n) { confirmed = n; });
  offline->findChild<QSpinBox*>("amount_spin")->setValue(3);
  offline->findChild<QPushButton*>("amount_confirm")->click();
  EXPECT_EQ(confirmed, -1);
  EXPECT_EQ(toast_text(), L::t(AuctionTrade::NO_CONNECTION));
  EXPECT_EQ(offline->findChild<QSpinBox*>("amount_spin")->value(), 3);
  EXPECT_TRUE(offline->isVisible());
  offline->findChild<QPushButton*>("amount_cancel")->click();

  QWidget* d = AuctionTrade::ask_amount(*app, "Нож", std::numeric_limits<qint64>::max(), 3, {});
  EXPECT_TRUE(d->findChild<QPushButton*>("amount_confirm")->isEnabled());
  // One piece at the greatest price still fits; two overflow, so the confirm is disabled and the
  // total line says why.
  d->findChild<QSpinBox*>("amount_spin")->setValue(2);
  EXPECT_FALSE(d->findChild<QPushButton*>("amount_confirm")->isEnabled());
  EXPECT_EQ(d->findChild<QLabel*>("amount_total")->text(), "Слишком большая сумма");
}

TEST_F(AuctionTest, OrderFormSuggestsAndKeepsItsFieldsOffline) {
  start_app();
  AuctionTrade* trade = view()->trade();
  trade->set_items(Value::array({Value::array({1, "Короткий меч"}), Value::array({2, "Меч"}),
                                 Value::array({3, "Мечта"}), Value::array({4, "Щит"})})
                       .as_array());
  auto shown = [&] {
    QStringList names;
    for (auto* b : trade->suggestion_box()->findChildren<QPushButton*>("order_suggestion"))
      names << b->text();
    return names;
  };
  // Typed as the keyboard types it (the test helper's key clicks know only ASCII).
  auto type_in = [&](const QString& text) {
    // An event with key 0 and the whole text makes the field insert it as typed input, which a
    // plain setText() would not be.
    trade->name_field()->clear();
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(trade->name_field(), &press);
  };
  type_in("меч");
  // The exact match moves to the front; the two others keep the catalogue's order.
  EXPECT_EQ(shown(), (QStringList{"Меч", "Короткий меч", "Мечта"}));
  type_in("Щит");
  EXPECT_TRUE(shown().isEmpty());  // the only match, written out
  // Щи is no longer the whole name, so the suggestion returns.
  QTest::keyClick(trade->name_field(), Qt::Key_Backspace);
  ASSERT_EQ(shown(), QStringList{"Щит"});
  click_widget(trade->suggestion_box()->findChild<QPushButton*>("order_suggestion"));
  EXPECT_EQ(trade->name_field()->text(), "Щит");
  // The old buttons go by deferred deletion, and findChildren() would still list them until those
  // events are delivered.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(shown().isEmpty());

  // Offline a valid placement keeps everything and says so.
  trade->pieces_field()->setText("2");
  trade->price_field()->setText("1 500");
  trade->submit();
  EXPECT_EQ(toast_text(), L::t(AuctionTrade::NO_CONNECTION));
  EXPECT_FALSE(trade->placing);
  EXPECT_EQ(trade->price_field()->text(), "1 500");
}

TEST_F(AuctionTest, ARebuildKeepsTheSectionAndWhatWasTyped) {
  open_auction();
  view()->show_section("watch");
  view()->findChild<QLineEdit*>("watch_name")->setText("Нож");
  app->_set_skin("white");
  // The skin change builds a new view, so the test waits for it and looks the field up again.
  ASSERT_TRUE(wait([&] { return view() && view()->findChild<QLineEdit*>("watch_name"); }));
  EXPECT_EQ(view()->findChild<QLineEdit*>("watch_name")->text(), "Нож");
  EXPECT_EQ(state().section, "watch");
  // Checked without waiting for another answer: the tree is carried over with the state.
  EXPECT_FALSE(state().tree.empty());
}

TEST_F(AuctionTest, AnotherCharacterStartsFromAnEmptyPage) {
  open_auction();
  view()->show_section("mine");
  ASSERT_TRUE(wait([&] { return !state().mine.empty(); }));
  view()->findChild<QLineEdit*>("watch_name")->setText("Нож");
  app->_change_character();
  ASSERT_TRUE(wait_screen("chars"));
  click_widget(app->findChild<QWidget*>("char_1002"));
  ASSERT_TRUE(wait([&] { return app->_entered() && app->screen == "home"; }));
  app->_select_page("auction");
  // These checks come before the wait for Borin's answers, so what they guard against is data left
  // over from Aria.
  EXPECT_EQ(state().section, "search");
  EXPECT_TRUE(state().mine.empty());  // Aria's lots never show under Borin
  EXPECT_TRUE(view()->findChild<QLineEdit*>("watch_name")->text().isEmpty());
  ASSERT_TRUE(wait([&] { return !state().tree.empty() && !state().list_data.empty(); }));
  EXPECT_FALSE(state().sell_ok);  // Borin's own rights
}

TEST(AuctionTradeTest, SuggestionsStoreLinesAndSaleTimes) {
  std::vector<AuctionTrade::StoreItem> items;
  for (const char* name : {"Короткий меч", "Меч", "Мечта", "Щит"})
    items.push_back({1, name, QString(name).toLower()});
  std::vector<QString> names;
  // The query matches despite its outer spaces and capitals; again the exact name leads and the
  // rest keep their order.
  for (const auto& s : AuctionTrade::suggestions(items, " МЕЧ ")) names.push_back(s.name);
  EXPECT_EQ(names, (std::vector<QString>{"Меч", "Короткий меч", "Мечта"}));
  for (int i = 0; i < 10; ++i)
    items.push_back({2, "Меч " + QString::number(i), "меч " + QString::number(i)});
  // Thirteen entries now match, the three from before and ten new ones, so the cap decides the
  // size.
  EXPECT_EQ(AuctionTrade::suggestions(items, "меч").size(), size_t(AuctionTrade::SUGGEST_MAX));
  EXPECT_TRUE(AuctionTrade::suggestions(items, "  ").empty());

  const QString nb(QChar(AuctionTrade::GROUP_SPACE));
  auto mine = [](Value store) { return Value::map({{"zeny", 12500}, {"store", store}}).as_map(); };
  EXPECT_EQ(AuctionTrade::store_text(mine(Value::map({{"open", true}, {"used", 2}, {"slots", 5}}))),
            "У персонажа 12" + nb + "500 z. Закупка открыта: строк 2 из 5.");
  // Licence 12548 is named in full, while the unknown 999 below appears as its bare number.
  EXPECT_TRUE(AuctionTrade::store_text(mine(Value::map({{"license", 12548}, {"slots", 3}})))
                  .endsWith("потратит Black Market Bulk Buyer Shop License (строк — 3). Нужен "
                            "образец вещи в инвентаре."));
  EXPECT_TRUE(
      AuctionTrade::store_text(mine(Value::map({{"license", 999}}))).contains("потратит 999 "));

  // Each instant in its own offset: a summer sale in summer time, a winter one in winter time.
  const QTimeZone berlin("Europe/Berlin");
  struct Case {
    qint64 at;
    const QTimeZone zone;
    const char* want;
  };
  // The first instant is 22:13 UTC, and three hours on it is past midnight. In Berlin the spring
  // change jumps from 01:59 to 03:00 and the autumn one falls from 02:59 back to 02:00, so cases
  // one minute apart show which offset was used.
  const Case cases[] = {{1700000000, QTimeZone(3 * 3600), "2023-11-15 01:13"},
                        {1679792400 - 60, berlin, "2023-03-26 01:59"},
                        {1679792400, berlin, "2023-03-26 03:00"},
                        {1698541200 - 60, berlin, "2023-10-29 02:59"},
                        {1698541200, berlin, "2023-10-29 02:00"}};
  for (const Case& c : cases) EXPECT_EQ(AuctionView::local_time(c.at, c.zone), c.want) << c.at;
}

}  // namespace
}  // namespace vorn::test
