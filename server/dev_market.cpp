// The development market's requests, answers and simulated life.
#include "dev_market.h"

#include <QDateTime>
#include <algorithm>

#include "dev_server.h"
#include "dev_session.h"
#include "dev_texts.h"
#include "platform/json_value.h"

namespace vorn {

namespace {

// The server's own wording, in the connection's language.
QString say(const DevSession& s, const char* ru, const char* en) {
  return QString::fromUtf8(s.language() == QLatin1String("en") ? en : ru);
}

// Groups the digits in threes from the right, so 1234567 becomes "1 234 567". Inserting from the
// right keeps the positions still to come valid, and the bound of 1 for negative amounts keeps a
// space from landing right after the minus: -500 stays "-500".
QString money(int64_t amount) {
  QString digits = QString::number(amount);
  for (qsizetype i = digits.size() - 3; i > (amount < 0 ? 1 : 0); i -= 3) digits.insert(i, u' ');
  return digits;
}

// A missing argument reads as 0, which the handlers refuse as an amount or price, so they can ask
// for any position of a short payload.
int64_t arg_int(const Value::Array& p, size_t i) {
  return i < p.size() ? p[i].as_int(0) : 0;
}

QString arg_text(const Value::Array& p, size_t i) {
  return i < p.size() ? dev_qstring(p[i]) : QString();
}

bool contains_ci(const QString& text, const QString& part) {
  return part.isEmpty() || text.contains(part, Qt::CaseInsensitive);
}

}  // namespace

// Fills the catalogue, market and traders, then binds each action to its handler. The routes ask
// for DevNeed::Character, so the handlers use s.character() without checking it; an action added
// with a weaker need would break that.
DevMarket::DevMarket(DevServer& server) : DevFeature(server) {
  _fill_catalogue();
  _fill_market();
  _fill_traders();
  using namespace std::placeholders;
  const std::pair<const char*, void (DevMarket::*)(DevSession&, const Value::Array&)> routes[] = {
      {"AuctionOpen", &DevMarket::_on_open},
      {"AuctionSearch", &DevMarket::_on_search},
      {"AuctionMine", &DevMarket::_on_mine},
      {"AuctionWatch", &DevMarket::_on_watch},
      {"BlackMarketList", &DevMarket::_on_black_list},
      {"AuctionBuy", &DevMarket::_on_buy},
      {"AuctionOrder", &DevMarket::_on_order},
      {"BlackMarketBuy", &DevMarket::_on_black_buy}};
  for (const auto& [action, handler] : routes)
    server_.add_route(action, DevNeed::Character, std::bind(handler, this, _1, _2));
  _install_controls();
}

// Looks the item up through item_index_, which maps an id to its position in items_, so the two
// must change together. The pointer leads into items_ and is null for an unknown id.
const DevStoreItem* DevMarket::item(int64_t id) const {
  const auto it = item_index_.find(id);
  return it == item_index_.end() ? nullptr : &items_[it->second];
}

const DevStoreItem* DevMarket::item_named(const QString& name) const {
  const QString wanted = name.trimmed();
  for (const DevStoreItem& i : items_)
    if (i.name.compare(wanted, Qt::CaseInsensitive) == 0) return &i;
  return nullptr;
}

// Creates a default trader on first use, so even a read through here can add an entry to traders_.
DevTrader& DevMarket::trader(int64_t character) {
  return traders_[character];
}

// --- the character's sheet

int64_t DevMarket::zeny(int64_t character) const {
  const DevCharacter* c = server_.world().character(character);
  return c ? c->sheet["zeny"].as_int(0) : 0;
}

// A negative delta takes money. There is no lower limit here, so callers compare the price with
// zeny() first. A sum that overflows leaves the sheet unchanged.
void DevMarket::_add_zeny(int64_t character, int64_t delta) {
  DevCharacter* c = server_.world().character(character);
  if (!c) return;
  int64_t now = c->sheet["zeny"].as_int(0);
  if (__builtin_add_overflow(now, delta, &now)) return;
  c->sheet.mut_map().set("zeny", now);
}

// Adds up all stacks of the item, since one id may fill several entries. An entry without a
// quantity counts as 1; _take_items must use the same default, or the two would disagree about
// what can be given.
int64_t DevMarket::_have(int64_t character, int64_t item_id) const {
  const DevCharacter* c = server_.world().character(character);
  int64_t have = 0;
  if (c)
    for (const Value& entry : c->sheet["items"].as_array())
      if (entry["item_id"].as_int(0) == item_id) have += entry["quantity"].as_int(1);
  return have;
}

// Rebuilds the list instead of erasing while walking it. Stacks are used up in order: taking 7
// from stacks of 5 and 4 drops the first and leaves 2 in the second. If the character has too
// little, all it has of the item goes and nothing reports the shortage, so _fill checks _have
// first.
void DevMarket::_take_items(int64_t character, int64_t item_id, int64_t quantity) {
  DevCharacter* c = server_.world().character(character);
  if (!c) return;
  Value::Array kept;
  for (const Value& entry : c->sheet["items"].as_array()) {
    if (quantity > 0 && entry["item_id"].as_int(0) == item_id) {
      const int64_t here = entry["quantity"].as_int(1);
      const int64_t taken = std::min(here, quantity);
      quantity -= taken;
      if (here == taken) continue;
      Value left = entry;
      left.mut_map().set("quantity", here - taken);
      kept.push_back(std::move(left));
      continue;
    }
    kept.push_back(entry);
  }
  c->sheet.mut_map().set("items", Value(std::move(kept)));
}

// Multiplies a price by a decimal factor given as text, using whole numbers so that no
// floating-point error enters. The factor becomes hundredths, "1.5" giving 150, and digits past
// the second are dropped. The result is rounded up: 101 at 1.5 is 15150 hundredths and costs 152.
// Overflow gives nullopt.
std::optional<int64_t> DevMarket::_with_coef(int64_t price, const QString& coef) {
  const QStringList parts = coef.split(u'.');
  const int64_t whole = parts.value(0).toLongLong();
  const int64_t hundredths =
      whole * 100 + parts.value(1).leftJustified(2, u'0').left(2).toLongLong();
  int64_t scaled = 0;
  // The second test leaves room for the 99 added when rounding up.
  if (__builtin_mul_overflow(price, hundredths, &scaled) || scaled > INT64_MAX - 99)
    return std::nullopt;
  return (scaled + 99) / 100;
}

// --- records

Value DevMarket::_item_record(int64_t item_id) const {
  const DevStoreItem* i = item(item_id);
  if (!i) return Value::map({{"item_id", item_id}});
  Value::Map record{{"name", dev_value(i->name)},
                    {"item_id", item_id},
                    {"item_type", dev_value(i->type)},
                    {"weight", i->type == "weapon" ? 800 : 10}};
  if (i->type == "weapon" || i->type == "armor")
    record.set("slots", i->name.contains(u'«') ? 1 : 4);
  if (i->type == "healing") {
    record.set("heal_hp", 45);
    record.set("heal_hp_max", 65);
  }
  record.set("description", dev_value(QStringLiteral("%1 с городского рынка.").arg(i->name)));
  return Value(std::move(record));
}

// The viewer's id decides "mine". The test for 0 keeps lots that belong to no character from
// matching a viewer id of 0.
Value DevMarket::_lot_record(const DevLot& lot, int64_t viewer) const {
  return Value::map({{"id", lot.id},
                     {"item", _item_record(lot.item_id)},
                     {"quantity", lot.quantity},
                     {"price", lot.price},
                     {"seller", dev_value(lot.seller)},
                     {"kind", dev_value(lot.kind)},
                     {"mine", lot.seller_id != 0 && lot.seller_id == viewer}});
}

// Depends on the viewer: "have" is how many of the item the viewer holds, which limits a sale in
// _fill together with the order's quantity. "order" marks the record, since orders and lots travel
// in the same "lots" list of the search answer.
Value DevMarket::_order_record(const DevOrder& order, int64_t viewer) const {
  return Value::map({{"id", order.id},
                     {"item", _item_record(order.item_id)},
                     {"quantity", order.quantity},
                     {"price", order.price},
                     {"buyer", dev_value(order.buyer)},
                     {"mine", order.buyer_id != 0 && order.buyer_id == viewer},
                     {"have", _have(viewer, order.item_id)},
                     {"order", true}});
}

// Collects the character's side of the market by walking all lots and orders. Expired ones are
// included and flagged, unlike in the search, because a withdrawn order may still hold goods to
// collect.
Value DevMarket::_mine(int64_t character) {
  DevTrader& t = trader(character);
  Value::Array lots, sales, orders;
  for (const DevLot& lot : lots_) {
    if (lot.seller_id != character) continue;
    lots.push_back(Value::map({{"item", _item_record(lot.item_id)},
                               {"quantity", lot.quantity},
                               {"price", lot.price},
                               {"kind", dev_value(lot.kind)},
                               {"expired", lot.expired},
                               {"days", lot.days}}));
  }
  // New sales are added at the end, so walking backwards lists the newest first.
  for (auto it = t.sales.rbegin(); it != t.sales.rend(); ++it)
    sales.push_back(Value::map({{"name", dev_value(it->name)},
                                {"quantity", it->quantity},
                                {"income", it->income},
                                {"buyer", dev_value(it->buyer)},
                                {"sold_at", it->sold_at},
                                {"item_id", it->item_id}}));
  int64_t used = 0;
  for (const DevOrder& order : orders_) {
    if (order.buyer_id != character) continue;
    // Expired orders are listed but do not take up a line; _place counts the same way.
    if (!order.expired) ++used;
    orders.push_back(Value::map({{"id", order.id},
                                 {"item", _item_record(order.item_id)},
                                 {"quantity", order.quantity},
                                 {"price", order.price},
                                 {"delivered", order.delivered},
                                 {"days", order.days},
                                 {"expired", order.expired}}));
  }
  const Value store = Value::map(
      {{"open", t.store_open}, {"used", used}, {"slots", t.lines}, {"license", t.license}});
  return Value::map({{"proceeds", t.proceeds},
                     {"lots", Value(std::move(lots))},
                     {"sales", Value(std::move(sales))},
                     {"orders", Value(std::move(orders))},
                     {"store", store},
                     {"zeny", zeny(character)}});
}

Value DevMarket::_watch_list(int64_t character, const QString& error) {
  Value::Array watches;
  for (const DevWatch& w : trader(character).watches) {
    // 0 stands for no lot found yet, and is also what is sent when there is none.
    int64_t cheapest = 0;
    for (const DevLot& lot : lots_)
      if (lot.item_id == w.item_id && !lot.expired && (cheapest == 0 || lot.price < cheapest))
        cheapest = lot.price;
    const DevStoreItem* i = item(w.item_id);
    watches.push_back(Value::map({{"id", w.id},
                                  {"name", dev_value(i ? i->name : QString::number(w.item_id))},
                                  {"max_price", w.max_price},
                                  {"cheapest", cheapest},
                                  {"item_id", w.item_id}}));
  }
  return Value::map(
      {{"watches", Value(std::move(watches))}, {"max", WATCH_MAX}, {"error", dev_value(error)}});
}

// Shows each good at the price this trader would pay, using the same _with_coef as the purchase.
// If that overflows, the plain price is shown, while _on_black_buy refuses the good. Sold goods
// are listed too, with their status.
Value DevMarket::_black_list(int64_t character, const QString& message) {
  const QString coef = trader(character).coef;
  Value::Array requests;
  for (const DevBlackGood& g : black_) {
    const DevStoreItem* i = item(g.item_id);
    requests.push_back(Value::map({{"id", g.id},
                                   {"name", dev_value(i ? i->name : QString("?"))},
                                   {"item_id", g.item_id},
                                   {"price", _with_coef(g.price, coef).value_or(g.price)},
                                   {"qty_left", g.qty_left},
                                   {"who", dev_value(g.who)},
                                   {"status", dev_value(g.status)}}));
  }
  return Value::map({{"requests", Value(std::move(requests))},
                     {"coef", dev_value(coef)},
                     {"message", dev_value(message)}});
}

void DevMarket::_result(DevSession& s, bool ok, const QString& text) {
  s.send(Packet("AuctionResult", {Value(ok), dev_value(text)}));
}

// --- requests

void DevMarket::_on_open(DevSession& s, const Value::Array&) {
  const DevTrader& t = trader(s.character());
  Value::Array store;
  store.reserve(items_.size());
  for (const DevStoreItem& i : items_) store.push_back(Value::array({i.id, dev_value(i.name)}));
  Value::Map open{{"tree", tree_}, {"trade", t.trade}, {"sell", t.sell}};
  if (t.orders) open.set("order_max", ORDER_MAX);
  open.set("store_items", Value(std::move(store)));
  s.send(Packet("AuctionOpen", {Value(std::move(open))}));
}

// The payload holds kind, sub, text, a descending flag, the page, and whether to search orders
// instead of lots; missing arguments mean no filter, ascending order and page 0. All hits are
// collected and sorted before one page is cut out, so total and pages describe the full result.
void DevMarket::_on_search(DevSession& s, const Value::Array& p) {
  const QString kind = arg_text(p, 0), sub = arg_text(p, 1), text = arg_text(p, 2).trimmed();
  const bool desc = p.size() > 3 && p[3].as_bool();
  const int64_t page = std::max<int64_t>(0, arg_int(p, 4));
  const bool want_orders = p.size() > 5 && p[5].as_bool();
  auto matches = [&](int64_t item_id) {
    const DevStoreItem* i = item(item_id);
    // An item outside the catalogue has no kind or name to compare, so it shows up only when
    // neither filter is set.
    if (!i) return kind.isEmpty() && text.isEmpty();
    return (kind.isEmpty() || i->kind == kind) && (sub.isEmpty() || i->sub == sub) &&
           contains_ci(i->name, text);
  };
  struct Hit {
    int64_t price, id;
    Value record;
  };
  std::vector<Hit> hits;
  if (want_orders) {
    for (const DevOrder& o : orders_)
      if (!o.expired && o.quantity > 0 && matches(o.item_id))
        hits.push_back({o.price, o.id, _order_record(o, s.character())});
  } else {
    for (const DevLot& l : lots_)
      if (!l.expired && l.quantity > 0 && matches(l.item_id))
        hits.push_back({l.price, l.id, _lot_record(l, s.character())});
  }
  // The stable sort keeps equal prices in their listing order.
  std::stable_sort(hits.begin(), hits.end(), [desc](const Hit& a, const Hit& b) {
    return desc ? a.price > b.price : a.price < b.price;
  });
  const int64_t total = int64_t(hits.size());
  // Rounds up, so PAGE_SIZE + 1 hits make 2 pages; an empty result still counts as 1 page.
  const int64_t pages = std::max<int64_t>(1, (total + PAGE_SIZE - 1) / PAGE_SIZE);
  Value::Array shown;
  for (int64_t i = page * PAGE_SIZE; i < std::min(total, (page + 1) * PAGE_SIZE); ++i)
    shown.push_back(std::move(hits[i].record));
  s.send(Packet("AuctionList", {Value::map({{"orders", want_orders},
                                            {"page", page},
                                            {"pages", pages},
                                            {"total", total},
                                            {"lots", Value(std::move(shown))}})}));
}

void DevMarket::_on_mine(DevSession& s, const Value::Array&) {
  s.send(Packet("AuctionMine", {_mine(s.character())}));
}

// "add" and "remove" change the list and any other verb just reads it; the full list goes back in
// each case. The checks for "add" run from unknown item to full list, and the first that fails
// supplies the error.
void DevMarket::_on_watch(DevSession& s, const Value::Array& p) {
  const QString verb = arg_text(p, 0);
  DevTrader& t = trader(s.character());
  QString error;
  if (verb == "add") {
    const DevStoreItem* i = item_named(arg_text(p, 1));
    const int64_t price = arg_int(p, 2);
    const bool known = i && std::any_of(t.watches.begin(), t.watches.end(),
                                        [i](const DevWatch& w) { return w.item_id == i->id; });
    if (!i)
      error = say(s, "Такой вещи нет в каталоге", "There is no such item in the catalogue");
    else if (price <= 0)
      error = say(s, "Цена должна быть больше нуля", "The price must be above zero");
    else if (known)
      error = say(s, "Эта вещь уже в списке", "This item is already on the list");
    else if (int(t.watches.size()) >= WATCH_MAX)
      error = say(s, "Список полон", "The list is full");
    else
      t.watches.push_back({next_watch_++, i->id, price});
  } else if (verb == "remove") {
    // Only this trader's watches are searched, so the id of someone else's watch, like an unknown
    // one, removes nothing.
    const int64_t id = arg_int(p, 1);
    std::erase_if(t.watches, [id](const DevWatch& w) { return w.id == id; });
  }
  s.send(Packet("AuctionWatch", {_watch_list(s.character(), error)}));
}

void DevMarket::_on_black_list(DevSession& s, const Value::Array&) {
  s.send(Packet("BlackMarketData", {_black_list(s.character(), QString())}));
}

// Checks access, the lot, its owner, the amount and the money before it changes anything. Then the
// buyer's zeny falls, the seller's proceeds rise and the lot shrinks. The goods are not put into
// the sheet; the reply says that they come by mail.
void DevMarket::_on_buy(DevSession& s, const Value::Array& p) {
  const int64_t me = s.character();
  const int64_t id = arg_int(p, 0), amount = arg_int(p, 1);
  const auto lot =
      std::find_if(lots_.begin(), lots_.end(), [id](const DevLot& l) { return l.id == id; });
  if (!trader(me).trade)
    return _result(
        s, false,
        say(s, "Покупки из приложения недоступны", "Buying from the app is not available"));
  if (lot == lots_.end() || lot->expired || lot->quantity <= 0)
    return _result(s, false,
                   say(s, "Лот уже продан или снят", "The lot is already sold or withdrawn"));
  if (lot->seller_id == me) return _result(s, false, say(s, "Это ваш лот", "This is your own lot"));
  // Refusing amounts below 1 also guards the money: a negative amount would make total negative
  // and raise the buyer's balance.
  if (amount < 1 || amount > lot->quantity)
    return _result(s, false,
                   say(s, "В лоте только %1 шт.", "The lot holds only %1 pcs.").arg(lot->quantity));
  int64_t total = 0;
  // total has a meaning only when the product did not overflow, so that test stands before the
  // comparison with the balance.
  if (__builtin_mul_overflow(lot->price, amount, &total) || total > zeny(me))
    return _result(
        s, false,
        say(s, "Не хватает зени: у персонажа %1 z", "Not enough zeny: the character has %1 z")
            .arg(money(zeny(me))));
  _add_zeny(me, -total);
  // Copied before the lot can be erased, which would leave the iterator invalid.
  const QString name =
      item(lot->item_id) ? item(lot->item_id)->name : QString::number(lot->item_id);
  // With seller_id 0 no character stands behind the lot, so nobody is paid. Otherwise the money
  // goes to proceeds, not to zeny, and the sale is recorded for _mine.
  if (lot->seller_id != 0) {
    DevTrader& seller = trader(lot->seller_id);
    seller.proceeds += total;
    const DevCharacter* buyer = server_.world().character(me);
    seller.sales.push_back({name, lot->item_id, amount, total, buyer ? buyer->name : QString(),
                            QDateTime::currentSecsSinceEpoch()});
  }
  lot->quantity -= amount;
  if (lot->quantity == 0) lots_.erase(lot);
  _result(s, true,
          say(s, "Куплено: %1 ×%2 за %3 z. Придёт на почту персонажа.",
              "Bought: %1 ×%2 for %3 z. It arrives in the character's mail.")
              .arg(name)
              .arg(amount)
              .arg(money(total)));
}

// Each verb's helper returns a refusal text, or an empty string on success with the message in
// done; either way one AuctionResult goes out. After a successful change to the character's own
// orders the AuctionMine answer follows with the new state. "fill" works on someone else's order
// and gets no such answer.
void DevMarket::_on_order(DevSession& s, const Value::Array& p) {
  const QString verb = arg_text(p, 0);
  QString done, refusal;
  if (verb == "place")
    refusal = _place(s, p, done);
  else if (verb == "fill")
    refusal = _fill(s, p, done);
  else if (verb == "take")
    refusal = _take(s, arg_int(p, 1), done);
  else if (verb == "cancel")
    refusal = _cancel(s, arg_int(p, 1), done);
  else
    refusal = say(s, "Неизвестное действие", "Unknown action");
  _result(s, refusal.isEmpty(), refusal.isEmpty() ? done : refusal);
  if (refusal.isEmpty() && verb != "fill") _on_mine(s, {});
}

// Places a buying order after checking access, item, amounts, licence, free lines and balance. The
// licence matters just for opening the store: once store_open is true, later orders pass without
// it.
QString DevMarket::_place(DevSession& s, const Value::Array& p, QString& done) {
  const int64_t me = s.character();
  DevTrader& t = trader(me);
  const DevStoreItem* i = item_named(arg_text(p, 1));
  const int64_t pieces = arg_int(p, 2), price = arg_int(p, 3);
  if (!t.trade || !t.orders)
    return say(s, "Заявки из приложения недоступны", "Orders from the app are not available");
  if (!i) return say(s, "Такой вещи нет в каталоге", "There is no such item in the catalogue");
  if (pieces <= 0 || price <= 0)
    return say(s, "Количество и цена — больше нуля", "Amount and price must be above zero");
  if (!t.store_open && t.license == 0)
    return say(s, "Нет лицензии на закупку", "No buying store licence");
  // Expired orders are left out, so one that only waits for collection does not block a new one.
  // With t.lines at 5, a sixth open order is refused.
  const auto used = std::count_if(orders_.begin(), orders_.end(), [me](const DevOrder& o) {
    return o.buyer_id == me && !o.expired;
  });
  if (used >= t.lines)
    return say(s, "Все строки закупки заняты", "Every line of the buying store is taken");
  int64_t total = 0;
  if (__builtin_mul_overflow(pieces, price, &total) || total > zeny(me))
    return say(s, "Не хватает зени: у персонажа %1 z", "Not enough zeny: the character has %1 z")
        .arg(money(zeny(me)));
  const DevCharacter* c = server_.world().character(me);
  orders_.push_back(
      {next_order_++, i->id, pieces, price, c ? c->name : QString(), me, 0, 7, false});
  t.store_open = true;
  done = say(s, "Заявка подана: %1 ×%2 по %3 z", "Order placed: %1 ×%2 at %3 z")
             .arg(i->name)
             .arg(pieces)
             .arg(money(price));
  return {};
}

// Sells from the inventory into someone else's order. The sell flag governs it, while buying,
// placing and collecting need trade. The checks, with the overflow test among them, come before
// _take_items, since goods once taken are not put back on a refusal.
QString DevMarket::_fill(DevSession& s, const Value::Array& p, QString& done) {
  const int64_t me = s.character();
  const int64_t id = arg_int(p, 1), amount = arg_int(p, 2);
  const auto order =
      std::find_if(orders_.begin(), orders_.end(), [id](const DevOrder& o) { return o.id == id; });
  if (!trader(me).sell)
    return say(s, "Продажа из приложения недоступна", "Selling from the app is not available");
  if (order == orders_.end() || order->expired || order->quantity <= 0)
    return say(s, "Заявка уже закрыта", "The order is already closed");
  if (order->buyer_id == me) return say(s, "Это ваша заявка", "This is your own order");
  if (amount < 1 || amount > order->quantity)
    return say(s, "Заявке нужно не больше %1 шт.", "The order needs at most %1 pcs.")
        .arg(order->quantity);
  const int64_t have = _have(me, order->item_id);
  if (amount > have)
    return say(s, "В инвентаре только %1 шт.", "The inventory holds only %1 pcs.").arg(have);
  int64_t total = 0;
  if (__builtin_mul_overflow(order->price, amount, &total))
    return say(s, "Слишком большая сумма", "The sum is too large");
  _take_items(me, order->item_id, amount);
  _add_zeny(me, total);
  order->quantity -= amount;
  // Goods pile up in delivered until the buyer collects them with _take; with buyer_id 0 there is
  // nobody to collect. An order filled down to 0 stays in orders_, hidden from the search, so that
  // its goods can still be fetched.
  if (order->buyer_id != 0) order->delivered += amount;
  const QString name =
      item(order->item_id) ? item(order->item_id)->name : QString::number(order->item_id);
  done = say(s, "Продано: %1 ×%2 за %3 z", "Sold: %1 ×%2 for %3 z")
             .arg(name)
             .arg(amount)
             .arg(money(total));
  return {};
}

QString DevMarket::_take(DevSession& s, int64_t id, QString& done) {
  const int64_t me = s.character();
  // Matching the buyer as well as the id makes another character's order answer as not found.
  const auto order = std::find_if(orders_.begin(), orders_.end(), [id, me](const DevOrder& o) {
    return o.id == id && o.buyer_id == me;
  });
  if (!trader(me).trade)
    return say(s, "Забрать можно у аукционистки в игре",
               "Collect it from the auctioneer in the game");
  if (order == orders_.end()) return say(s, "Заявка не найдена", "No such order");
  if (order->delivered <= 0) return say(s, "Пока нечего забирать", "Nothing to collect yet");
  const QString name =
      item(order->item_id) ? item(order->item_id)->name : QString::number(order->item_id);
  // The text needs the delivered count, so it is built before the reset to 0.
  done = say(s, "Отправлено на почту: %1 ×%2", "Sent to the mail: %1 ×%2")
             .arg(name)
             .arg(order->delivered);
  order->delivered = 0;
  // An expired order was kept only for its goods and goes once they are collected; an open one
  // stays.
  if (order->expired) orders_.erase(order);
  return {};
}

// An order with uncollected goods cannot just be erased, or they would be lost. It is marked
// expired, which frees its line and hides it from the search, and _take removes it later.
// Withdrawing an order with 4 of 10 pieces delivered leaves those 4 to collect; with none
// delivered the order is gone at once.
QString DevMarket::_cancel(DevSession& s, int64_t id, QString& done) {
  const int64_t me = s.character();
  const auto order = std::find_if(orders_.begin(), orders_.end(), [id, me](const DevOrder& o) {
    return o.id == id && o.buyer_id == me;
  });
  if (order == orders_.end()) return say(s, "Заявка не найдена", "No such order");
  if (order->expired) return say(s, "Заявка уже закрыта", "The order is already closed");
  if (order->delivered > 0) {
    order->expired = true;
    order->days = 7;
  } else {
    orders_.erase(order);
  }
  done = say(s, "Заявка снята", "Order withdrawn");
  return {};
}

// Works like _on_buy, but the price is worked out from the trader's coef and there is no seller to
// pay. A good that sells out stays in black_ with the status "sold". The refreshed list follows
// the result, so the app gets the remaining quantity.
void DevMarket::_on_black_buy(DevSession& s, const Value::Array& p) {
  const int64_t me = s.character();
  const int64_t id = arg_int(p, 0), amount = arg_int(p, 1);
  const auto good = std::find_if(black_.begin(), black_.end(),
                                 [id](const DevBlackGood& g) { return g.id == id; });
  if (!trader(me).trade)
    return _result(s, false,
                   say(s, "Чёрный рынок из приложения недоступен",
                       "The black market is not available from the app"));
  if (good == black_.end() || good->status != "listed" || good->qty_left <= 0)
    return _result(s, false, say(s, "Товар уже раскуплен", "The goods are sold out"));
  if (amount < 1 || amount > good->qty_left)
    return _result(s, false,
                   say(s, "Осталось только %1 шт.", "Only %1 pcs. left").arg(good->qty_left));
  const std::optional<int64_t> price = _with_coef(good->price, trader(me).coef);
  int64_t total = 0;
  // An empty price means that _with_coef overflowed, and must be tested before *price is read.
  // That case and an overflowing total get the same reply as a lack of money.
  if (!price || __builtin_mul_overflow(*price, amount, &total) || total > zeny(me))
    return _result(
        s, false,
        say(s, "Не хватает зени: у персонажа %1 z", "Not enough zeny: the character has %1 z")
            .arg(money(zeny(me))));
  _add_zeny(me, -total);
  good->qty_left -= amount;
  if (good->qty_left == 0) good->status = "sold";
  const QString name = item(good->item_id) ? item(good->item_id)->name : QString("?");
  _result(s, true,
          say(s, "Куплено на чёрном рынке: %1 ×%2 за %3 z. Придёт на почту персонажа.",
              "Bought on the black market: %1 ×%2 for %3 z. It arrives in the character's mail.")
              .arg(name)
              .arg(amount)
              .arg(money(total)));
  s.send(Packet("BlackMarketData", {_black_list(me, QString())}));
}

// --- simulated life and control

int64_t DevMarket::list_lot(DevLot lot) {
  // The id is given here, whatever the caller set.
  lot.id = next_lot_++;
  lots_.push_back(lot);
  const DevStoreItem* i = item(lot.item_id);
  const QString name = i ? i->name : QString::number(lot.item_id);
  // Tells waiting traders about the new lot. A price equal to max_price still counts: a limit of
  // 500 is met by 500 and not by 501. The seller's own watches are skipped, and a character
  // without a session gets no notice, since nothing is stored for later.
  for (auto& [character, t] : traders_) {
    if (character == lot.seller_id) continue;
    for (const DevWatch& w : t.watches) {
      if (w.item_id != lot.item_id || lot.price > w.max_price) continue;
      for (DevSession* s : server_.sessions_of(character))
        s->send(
            Packet("AuctionNotice",
                   {dev_value(say(*s, "Появилось на аукционе: %1 за %2 z (ждёте не дороже %3 z)",
                                  "Up on the auction: %1 for %2 z (you wait for at most %3 z)")
                                  .arg(name, money(lot.price), money(w.max_price))),
                    Value("auction_watch")}));
    }
  }
  return lot.id;
}

// Sells the character's first unexpired lot whole and pays the income into proceeds. False means
// that nothing was for sale, which lets tick try the next character.
bool DevMarket::sell_first_lot(int64_t character) {
  const auto lot = std::find_if(lots_.begin(), lots_.end(), [character](const DevLot& l) {
    return l.seller_id == character && !l.expired;
  });
  if (lot == lots_.end()) return false;
  const DevStoreItem* i = item(lot->item_id);
  const QString name = i ? i->name : QString::number(lot->item_id);
  const int64_t income = lot->price * lot->quantity;
  DevTrader& t = trader(character);
  t.proceeds += income;
  t.sales.push_back(
      {name, lot->item_id, lot->quantity, income, "Mirek", QDateTime::currentSecsSinceEpoch()});
  for (DevSession* s : server_.sessions_of(character))
    s->send(Packet("AuctionNotice",
                   {dev_value(say(*s, "Продано: %1 ×%2 за %3 z — выручка у аукционистки",
                                  "Sold: %1 ×%2 for %3 z — the money waits at the auctioneer")
                                  .arg(name)
                                  .arg(lot->quantity)
                                  .arg(money(income)))}));
  // Comes last, because the notices above still read the lot.
  lots_.erase(lot);
  return true;
}

// Lists one new lot per call and on some calls also sells one. All choices come from one roll, so
// they are linked: an even roll gives "vend" with Alice or Sova as seller, an odd one "auction"
// with Mirek or Tarn.
void DevMarket::tick() {
  life_seed_ = life_seed_ * 1664525u + 1013904223u;
  // Drops the low 8 bits, which in this kind of generator repeat in short cycles and would show in
  // the small remainders below.
  const uint32_t roll = life_seed_ >> 8;
  DevLot lot;
  lot.item_id = items_[roll % items_.size()].id;
  // Now and then something that somebody waits for, at a price they accept.
  for (const auto& [character, t] : traders_)
    if (!t.watches.empty() && roll % 3 == 0) {
      const DevWatch& w = t.watches[roll % t.watches.size()];
      lot.item_id = w.item_id;
      // Stays at or below the limit, so list_lot sends the notice: a limit of 500 with a remainder
      // of 30 gives 470, and a limit of 20 gives 1 instead of -10.
      lot.price = std::max<int64_t>(1, w.max_price - int64_t(roll % 100));
      break;
    }
  // A price of 0 means that no watch set it; the range here is 100 to 50099.
  if (lot.price == 0) lot.price = 100 + int64_t(roll % 50000);
  lot.seller = QStringList{"Alice", "Mirek", "Sova", "Tarn"}[roll % 4];
  lot.kind = roll % 2 ? "auction" : "vend";
  list_lot(std::move(lot));
  // Every few steps somebody buys what a connected character sells.
  if (++ticks_ % SALE_EVERY_TICKS != 0) return;
  // Stops after one sale, so the first session with something to sell wins.
  for (DevSession* session : server_.sessions())
    if (session->character() != 0 && sell_first_lot(session->character())) return;
}

void DevMarket::_install_controls() {
  // Both helpers are captured by value below, because the handlers run after this function has
  // returned.
  auto ok = [](Value body) { return DevControlReply{200, to_json(body)}; };
  auto bad = [](const char* why) {
    return DevControlReply{400, to_json(Value::map({{"error", Value(why)}}))};
  };
  server_.add_control(
      true, "/dev/market/lot", [this, ok, bad](const Value& body, const QUrlQuery&) {
        DevLot lot;
        lot.item_id = body["item_id"].as_int(0);
        lot.quantity = body["quantity"].as_int(1);
        lot.price = body["price"].as_int(0);
        lot.seller = dev_qstring(body["seller"]);
        lot.kind = body["kind"].is_str() ? dev_qstring(body["kind"]) : QString("auction");
        // Missing fields arrive as 0 or empty text and are refused here, apart from quantity,
        // which defaults to 1, and kind, which defaults to "auction".
        if (!item(lot.item_id) || lot.quantity <= 0 || lot.price <= 0 || lot.seller.isEmpty())
          return bad("a lot needs a known item_id, a seller, quantity and price above 0");
        return ok(Value::map({{"id", list_lot(std::move(lot))}}));
      });
  server_.add_control(true, "/dev/market/sell",
                      [this, ok, bad](const Value& body, const QUrlQuery&) {
                        const int64_t character = server_.resolve_character(body["character"]);
                        if (character == 0) return bad("unknown character");
                        // Having no lot to sell is not an error: the answer is still 200, with
                        // "sold" false.
                        return ok(Value::map({{"sold", sell_first_lot(character)}}));
                      });
  server_.add_control(
      true, "/dev/market/access", [this, ok, bad](const Value& body, const QUrlQuery&) {
        const int64_t character = server_.resolve_character(body["character"]);
        if (character == 0) return bad("unknown character");
        DevTrader& t = trader(character);
        // Each flag falls back to its present value, so a body with only the character and "sell"
        // changes that one, and a body with just the character reads all three.
        t.trade = body["trade"].as_bool(t.trade);
        t.sell = body["sell"].as_bool(t.sell);
        t.orders = body["orders"].as_bool(t.orders);
        return ok(Value::map({{"trade", t.trade}, {"sell", t.sell}, {"orders", t.orders}}));
      });
}

}  // namespace vorn
