// What the auction page does with each answer of the server.
#include <QLabel>
#include <QLineEdit>

#include "kit/pull_scroll.h"
#include "market/auction_fields.h"
#include "market/auction_trade.h"
#include "market/auction_view.h"
#include "shell/app.h"
#include "social/notify.h"
#include "wire/connection.h"
#include "wire/records.h"

namespace vorn {

using namespace auction_fields;

namespace {

const Value::Map& map_of(const Value::Array& p) {
  static const Value::Map empty;
  return !p.empty() && p[0].is_map() ? p[0].as_map() : empty;
}

const Value& field(const Value::Map& map, std::string_view key) {
  return map.get(key);
}

}  // namespace

void AuctionView::on_packet(const std::string& action, const Value::Array& payloads) {
  const Value::Map& data = map_of(payloads);
  if (action == "AuctionOpen") {
    _on_open(data);
  } else if (action == "AuctionList") {
    _on_list(data);
  } else if (action == "AuctionMine") {
    _s.mine = data;
    records::keep_fitting(_s.mine, "lots", records::map, "AuctionView: own lots");
    records::keep_fitting(_s.mine, "orders", records::map, "AuctionView: own orders");
    _s.mine_answered = true;
    _trade->show_store(data);
    _stop_spin();
    _render();
  } else if (action == "AuctionWatch") {
    _on_watch(data);
  } else if (action == "AuctionResult") {
    _on_result(payloads);
  } else if (action == "BlackMarketData") {
    _s.black = data;
    records::keep_fitting(_s.black, "requests", records::map, "AuctionView: black market");
    const QString message = text_of(field(data, "message"));
    if (!message.isEmpty()) _app.toast(message);
    _stop_spin();
    _render();
  } else if (action == "AuctionNotice") {
    _on_notice(payloads);
  }
}

void AuctionView::_stop_spin() {
  _pull->stop_spin();
}

void AuctionView::_on_open(const Value::Map& data) {
  _s.tree = field(data, "tree").as_array();
  _s.orders_ok = data.contains("order_max");
  _s.trade_ok = field(data, "trade").as_bool();
  _s.sell_ok = field(data, "sell").as_bool();
  _trade->set_items(field(data, "store_items").as_array());
  _fill_kinds();
  _apply_visibility();
  _stop_spin();
  _render();
}

void AuctionView::_on_list(const Value::Map& data) {
  if (field(data, "orders").as_bool() != in_order_search()) return;  // the other search's
  const qint64 page = AuctionTrade::int_of(field(data, "page"));
  if (page != 0) {
    // Only the page "Ещё" asked for, following the shown ones: a repeated or stray page of
    // another search is not appended.
    const qint64 shown = AuctionTrade::int_of(_s.list_data.get(std::string_view("page")));
    const bool same_kind = field(_s.list_data, "orders").as_bool() == in_order_search();
    if (_s.list_data.empty() || !same_kind || page != shown + 1 || page != _s.asked_page) return;
  }
  _s.list_data = data;
  _s.asked_page = -1;
  if (page == 0) _s.lots = {};
  for (const Value& entry :
       records::fitting(field(data, "lots"), records::map, "AuctionView: lots"))
    _s.lots.push_back(entry);
  _stop_spin();
  _render();
}

void AuctionView::_on_watch(const Value::Map& data) {
  _s.watch = data;
  _s.watch_error = text_of(field(data, "error"));
  _watch_error->setText(_s.watch_error);
  _watch_error->setVisible(!_s.watch_error.isEmpty());
  // Only the answer to an "add" may empty the fields, and only when it was accepted: the list
  // that opening the section asked for may come while the add is still on its way.
  const bool add = _s.watch_asks.answered(*_app.conn).value_or(false);
  if (add && _s.watch_error.isEmpty()) {
    _watch_name->clear();
    _watch_price->clear();
  }
  _stop_spin();
  _render();
}

void AuctionView::_on_result(const Value::Array& payloads) {
  const bool ok = !payloads.empty() && payloads[0].as_bool();
  _app.toast(payloads.size() > 1 ? text_of(payloads[1]) : QString());
  if (ok && _trade->placing) _trade->clear();
  _trade->placing = false;
  // Reload what is shown: the same search, from its first page.
  if (ok && (_s.section == "search" || in_order_search()) && _app.conn->is_open()) {
    _s.asked_page = -1;
    _app.conn->send("AuctionSearch", _s.shown.payload(0));
  }
}

void AuctionView::_on_notice(const Value::Array& payloads) {
  const QString text = payloads.empty() ? QString() : text_of(payloads[0]);
  const QString event =
      payloads.size() > 1 && payloads[1].is_str() ? text_of(payloads[1]) : QString("auction_sale");
  if (_app.notify->fire(event, QString(), text)) _app.toast(text);
  if (_app.screen == "home" && _app.page == "auction" && _s.section != "search") refresh();
}

}  // namespace vorn
