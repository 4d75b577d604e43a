// The player's own business: buy orders ("Мои заявки"), lots with proceeds and sales, and
// the watch list.
#include "kit/bidi_text.h"
#include "market/auction_fields.h"
#include "market/auction_trade.h"
#include "market/auction_view.h"
#include "platform/l.h"
#include "shell/app.h"

namespace vorn {

using namespace auction_fields;

namespace {

// The reference points into the map, so it must not be used after the map is replaced, as
// on_packet does with _s.mine on each AuctionMine answer.
const Value::Array& array_of(const Value::Map& map, std::string_view key) {
  return map.get(key).as_array();
}

}  // namespace

// Shares _s.mine with _draw_mine, as one AuctionMine answer carries both orders and lots. An empty
// map means loading; an answer without orders gives the "none" line and a count of 0.
void AuctionView::_draw_own_orders() {
  if (_s.mine.empty()) return _line(L::t("Загрузка…"));
  const Value::Array& orders = array_of(_s.mine, "orders");
  if (orders.empty()) _line(L::t("Заявок нет."));
  for (const Value& order : orders) {
    const bool expired = order["expired"].as_bool();
    const qint64 delivered = int_of(order["delivered"]);
    const qint64 days = int_of(order["days"]);
    // Expiry is tested first, so a closed order reads as closed even when something was delivered.
    // The buttons are decided separately: an expired order with 3 delivered keeps the mail button
    // if trading is on, but has no cancel button.
    QString state;
    if (expired)
      state = App::fill(L::t("закрыта — купленное ждёт у аукционистки (%d дн.)"), {num(days)});
    else if (delivered > 0)
      state = App::fill(
          L::t("куплено %d — %s · ещё %d дн."),
          {num(delivered), _s.trade_ok ? L::t("«На почту»") : L::t("заберите в игре"), num(days)});
    else
      state = App::fill(L::t("ещё %d дн."), {num(days)});
    AuctionRow& row =
        _card(item_name(order["item"]),
              App::fill(L::t("нужно ×%d · %s z за шт."),
                        {num(int_of(order["quantity"])), zeny(int_of(order["price"]))}),
              state);
    row.has_item = true;
    // Here the item is a map, and anything else becomes an empty one; sales, watches and black
    // market goods put a bare item id in the same field.
    row.item = order["item"].is_map() ? order["item"] : Value(Value::Map{});
    const qint64 id = int_of(order["id"]);
    // The prefix keeps ids of different sections apart: order 7 and watch 7 become "order:7" and
    // "watch:7".
    row.key = "order:" + num(id);
    const QString name = isolate(item_name(order["item"]));
    if (_s.trade_ok && delivered > 0)
      row.buttons.push_back({L::t("На почту"), "AccentButton",
                             [this, id] {
                               _send("AuctionOrder", {Value("take"), Value(id)});
                             },
                             App::fill(L::t("На почту: %s"), {name})});
    if (!expired)
      row.buttons.push_back({"✕", "FlatButton",
                             [this, id] {
                               _send("AuctionOrder", {Value("cancel"), Value(id)});
                             },
                             App::fill(L::t("Отменить заявку: %s"), {name})});
  }
  _line(App::fill(L::t("Заявки: %d"), {num(qint64(orders.size()))}));
}

void AuctionView::_draw_mine() {
  if (_s.mine.empty()) return _line(L::t("Загрузка…"));
  const qint64 proceeds = int_of(_s.mine.get(std::string_view("proceeds")));
  // Zero proceeds, or a value that does not read as a whole number, adds no card.
  if (proceeds > 0)
    _card(L::t("Выручка у аукционистки"),
          App::fill(L::t("%s z — заберите в игре"), {zeny(proceeds)}), QString());
  const Value::Array& lots = array_of(_s.mine, "lots");
  if (lots.empty()) _line(L::t("Сейчас вы ничего не продаёте"));
  for (const Value& lot : lots) {
    const qint64 days = int_of(lot["days"]);
    // Expiry comes before the kind, so an expired lot is shown as waiting at the auctioneer even
    // if its kind is "vend". The days appear just in the two auctioneer texts.
    const QString where =
        lot["expired"].as_bool()
            ? App::fill(L::t("не продано — заберите у аукционистки (%d дн.)"), {num(days)})
        : lot["kind"].as_str() == "vend"
            ? L::t("в лавке")
            : App::fill(L::t("у аукционистки, ещё %d дн."), {num(days)});
    AuctionRow& row = _card(item_name(lot["item"]),
                            App::fill(L::t("×%d · %s z за шт."),
                                      {num(int_of(lot["quantity"])), zeny(int_of(lot["price"]))}),
                            where);
    row.has_item = true;
    row.item = lot["item"].is_map() ? lot["item"] : Value(Value::Map{});
    // Without this test, lots that carry no id would all get the key "lot:0", because int_of falls
    // back to 0.
    if (lot.as_map().contains("id")) row.key = "lot:" + num(int_of(lot["id"]));
  }
  const Value::Array& sales = array_of(_s.mine, "sales");
  // Leaves before the heading is added, so it never stands above an empty list.
  if (sales.empty()) return;
  AuctionRow heading;
  heading.kind = AuctionRow::Heading;
  heading.title = L::t("Продано");
  _rows.push_back(std::move(heading));
  for (const Value& sale : sales) {
    AuctionRow& row =
        _card(App::fill("%s ×%d", {isolate(text_of(sale["name"])), num(int_of(sale["quantity"]))}),
              App::fill("+%s z · %s",
                        {zeny(int_of(sale["income"])), visible_name(text_of(sale["buyer"]))}),
              local_time(int_of(sale["sold_at"])));
    row.has_item = true;
    // A sale gets an item but neither a key nor buttons: it is a finished record with nothing left
    // to act on.
    row.item = Value(int_of(sale["item_id"]));
  }
}

// Has no loading line: the hint appears both before the first answer and for an empty list. The
// count at the end tells them apart, as it needs an answer in _s.watch.
void AuctionView::_draw_watch() {
  const Value::Array& watches = array_of(_s.watch, "watches");
  if (watches.empty())
    _line(
        L::t("Напишите вещь и цену: как только её выставят не дороже — придёт уведомление. "
             "Или нажмите ☆ у лота в поиске."));
  for (const Value& watch : watches) {
    // An absent price reads as 0, which is shown as nothing on sale at the moment.
    const qint64 cheapest = int_of(watch["cheapest"]);
    AuctionRow& row = _card(text_of(watch["name"]),
                            App::fill(L::t("не дороже %s z"), {zeny(int_of(watch["max_price"]))}),
                            cheapest > 0 ? App::fill(L::t("сейчас от %s z"), {zeny(cheapest)})
                                         : L::t("сейчас на аукционе нет"));
    row.has_item = true;
    row.item = Value(int_of(watch["item_id"]));
    const qint64 id = int_of(watch["id"]);
    row.key = "watch:" + num(id);
    // The id is captured by value, because a new AuctionWatch answer replaces _s.watch and the
    // records this loop refers to.
    row.buttons.push_back({"✕", "FlatButton",
                           [this, id] {
                             _send_watch({Value("remove"), Value(id)});
                           },
                           App::fill(L::t("Не следить: %s"), {isolate(text_of(watch["name"]))})});
  }
  // When the answer gives no "max", 10 is assumed: three watches then read as 3 of 10.
  if (!_s.watch.empty())
    _line(App::fill(
        L::t("Следите: %d из %d"),
        {num(qint64(watches.size())), num(int_of(_s.watch.get(std::string_view("max")), 10))}));
}

}  // namespace vorn
