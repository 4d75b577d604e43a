// The search section: lots and buy orders of the current search, "Ещё" and the count.
#include <QLineEdit>

#include "kit/bidi_text.h"
#include "market/auction_fields.h"
#include "market/auction_trade.h"
#include "market/auction_view.h"
#include "platform/l.h"
#include "shell/app.h"
#include "wire/connection.h"

namespace vorn {

using namespace auction_fields;

// Draws the current search from the stored answer and sends nothing itself. With no lots, an empty
// list_data means that no answer is held yet, so the loading line shows; a filled one means the
// search found nothing. The count line waits for an answer in the same way.
void AuctionView::_draw_search() {
  if (_s.lots.empty()) {
    _line(_s.list_data.empty() ? L::t("Загрузка…") : L::t("Ничего не нашлось"));
  }
  for (const Value& entry : _s.lots) {
    if (entry["order"].as_bool())
      _order_row(entry);
    else
      _lot_row(entry);
  }
  // Pages count from 0 and a missing page total reads as 1, so the button row appears only while
  // another page exists: page 0 of 3 gives 1 < 3 and adds it, page 2 gives 3 < 3 and does not.
  const qint64 page = int_of(_s.list_data.get(std::string_view("page")));
  const qint64 pages = int_of(_s.list_data.get(std::string_view("pages")), 1);
  if (page + 1 < pages) {
    AuctionRow more;
    more.kind = AuctionRow::More;
    _rows.push_back(std::move(more));
  }
  if (!_s.list_data.empty())
    _line(
        App::fill(L::t("Найдено: %d"), {num(int_of(_s.list_data.get(std::string_view("total"))))}));
}

void AuctionView::_lot_row(const Value& lot) {
  const Value& item = lot["item"];
  const QString name = item_name(item);
  const bool mine = lot["mine"].as_bool();
  const qint64 price = int_of(lot["price"]);
  const qint64 quantity = int_of(lot["quantity"]);
  const QString where = mine                             ? L::t("ваш лот")
                        : lot["kind"].as_str() == "vend" ? L::t("лавка")
                                                         : L::t("у аукционистки");
  // The reference points into _rows, so the row must be filled in before anything else is pushed
  // there.
  AuctionRow& row = _card(name, App::fill(L::t("×%d · %s z за шт."), {num(quantity), zeny(price)}),
                          App::fill("%s · %s", {visible_name(text_of(lot["seller"])), where}));
  row.has_item = true;
  row.item = item.is_map() ? item : Value(Value::Map{});
  // The prefix keeps a lot and an order with the same id apart: "lot:7" against "order:7".
  row.key = "lot:" + num(int_of(lot["id"]));
  if (_s.trade_ok && !mine) {
    const qint64 id = int_of(lot["id"]);
    row.buttons.push_back({L::t("Купить"), "AccentButton",
                           [this, name, price, quantity, id] {
                             // The inner callback holds the App and the id but not this page,
                             // which may be rebuilt while the dialog is open.
                             App& app = _app;
                             AuctionTrade::ask_amount(
                                 app, name, price, quantity, [&app, id](qint64 amount) {
                                   app.conn->send("AuctionBuy", {Value(id), Value(amount)});
                                 });
                           },
                           App::fill(L::t("Купить: %s"), {isolate(name)})});
  }
  row.buttons.push_back({"☆", "FlatButton", [this, lot] { _watch_lot(lot); },
                         App::fill(L::t("Следить: %s"), {isolate(name)})});
}

// Prefills the watch bar and opens its section without sending an "add"; the player still confirms
// it there. Setting the texts fires textChanged, which copies them into the state.
void AuctionView::_watch_lot(const Value& lot) {
  _watch_name->setText(item_name(lot["item"]));
  _watch_price->setText(num(int_of(lot["price"])));
  show_section("watch");
}

void AuctionView::_order_row(const Value& order) {
  const Value& item = order["item"];
  const QString name = item_name(item);
  const bool mine = order["mine"].as_bool();
  const qint64 have = int_of(order["have"]);
  const qint64 quantity = int_of(order["quantity"]);
  const qint64 price = int_of(order["price"]);
  QString state = mine ? L::t("ваша заявка") : L::t("скупает");
  // The amount in hand is told only with sell_ok and on someone else's order; a missing "have"
  // counts as 0.
  if (_s.sell_ok && !mine)
    state += have > 0 ? App::fill(L::t(" · у вас %d"), {num(have)}) : L::t(" · у вас нет");
  AuctionRow& row =
      _card(name, App::fill(L::t("нужно ×%d · %s z за шт."), {num(quantity), zeny(price)}),
            App::fill("%s · %s", {visible_name(text_of(order["buyer"])), state}));
  row.has_item = true;
  row.item = item.is_map() ? item : Value(Value::Map{});
  row.key = "order:" + num(int_of(order["id"]));
  if (_s.sell_ok && !mine && have > 0) {
    const qint64 id = int_of(order["id"]);
    // An order for 50 with 12 in hand offers at most 12; an order for 5 offers 5.
    const qint64 most = std::min(quantity, have);
    row.buttons.push_back(
        {L::t("Продать"), "AccentButton",
         [this, name, price, most, id] {
           App& app = _app;
           AuctionTrade::ask_amount(
               app, name, price, most,
               [&app, id](qint64 amount) {
                 app.conn->send("AuctionOrder", {Value("fill"), Value(id), Value(amount)});
               },
               true);
         },
         App::fill(L::t("Продать: %s"), {isolate(name)})});
  }
}

}  // namespace vorn
