// The black market: goods ordered by other players, bought with the player's coefficient.
#include "kit/bidi_text.h"
#include "market/auction_fields.h"
#include "market/auction_trade.h"
#include "market/auction_view.h"
#include "platform/l.h"
#include "shell/app.h"
#include "wire/connection.h"

namespace vorn {

using namespace auction_fields;

// Draws from the last BlackMarketData answer. An empty map ends with the loading line, while an
// answer without goods still goes on to the coefficient below.
void AuctionView::_draw_black() {
  if (_s.black.empty()) return _line(L::t("Загрузка…"));
  const Value::Array goods = AuctionTrade::black_goods(_s.black);
  if (goods.empty()) _line(L::t("Сейчас на чёрном рынке ничего не продают."));
  for (const Value& good : goods) {
    const QString name = good["name"].is_str() ? text_of(good["name"]) : QString("?");
    const qint64 left = int_of(good["qty_left"]);
    const qint64 price = int_of(good["price"]);
    AuctionRow& row = _card(name, App::fill(L::t("×%d · %s z за шт."), {num(left), zeny(price)}),
                            App::fill(L::t("заказал %s"), {visible_name(text_of(good["who"]))}));
    row.has_item = true;
    row.item = Value(int_of(good["item_id"]));
    const qint64 id = int_of(good["id"]);
    row.key = "black:" + num(id);
    // The action captures copies, since goods is gone once this method returns, while the button
    // can be pressed later.
    row.buttons.push_back({L::t("Купить"), "AccentButton",
                           [this, name, price, left, id] {
                             App& app = _app;
                             // What is left becomes the dialog's upper bound: 5 left lets the
                             // player choose 1 to 5, while 1 hides the spinner and offers just
                             // that one. The confirm callback holds the App and the id, not this,
                             // so it does not use the view when it runs.
                             AuctionTrade::ask_amount(
                                 app, name, price, left, [&app, id](qint64 amount) {
                                   app.conn->send("BlackMarketBuy", {Value(id), Value(amount)});
                                 });
                           },
                           App::fill(L::t("Купить: %s"), {isolate(name)})});
  }
  // A coefficient that is not a string is shown as 1.00.
  const Value& coef = _s.black.get(std::string_view("coef"));
  const QString text = coef.is_str() ? text_of(coef) : QString("1.00");
  _line(App::fill(L::t("Ваш коэффициент: ×%s"), {isolate(L::decimal(text))}));
}

}  // namespace vorn
