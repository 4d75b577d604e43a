/*
 * Turns the stored market answer into rows on the administration screen and sends the decisions
 * made there. Pending and listed requests are handed over as makers that build a card when its row
 * comes into view, while decided ones become painted cards without widgets. The fields of a card
 * are keyed by the request id, so typed text outlives the card and returns when it is made again.
 * The price and approval buttons check their numbers before calling send, which is also told which
 * drafts to give up once the server accepts.
 */
#include "admin/admin_market.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "admin/admin_format.h"
#include "admin/admin_screen.h"
#include "kit/bidi_text.h"
#include "kit/widgets.h"
#include "market/auction_trade.h"
#include "platform/l.h"
#include "shell/app.h"

namespace vorn {

namespace {

// Used when the answer carries no reason_max, so the reason field still has a limit.
constexpr int REASON_MAX_DEFAULT = 200;

QString str(const Value& v) {
  return QString::fromStdString(v.as_str());
}
QString num(qint64 n) {
  return QString::number(n);
}
// qty_key picks the count to show: "qty" for pending and decided requests, "qty_approved" for
// listed ones. With a count of 5 the line ends in "×5".
QString item_line(const Value& request, const char* qty_key) {
  return App::fill("%s ×%d", {isolate(str(request["item"])), num(request[qty_key].as_int(0))});
}

// A count of zeny or pieces the user typed: a whole number above zero, or a refusal in the
// error line (an empty or mistyped field must not go out as 0).
std::optional<qint64> positive(AdminScreen& screen, const QLineEdit* field, const char* refusal) {
  // A field that no longer exists is treated like a mistyped number, so the caller stops in both
  // cases.
  const std::optional<qint64> value =
      field ? AuctionTrade::positive_number(field->text()) : std::nullopt;
  if (value) return value;
  screen.refuse(L::t(refusal));
  return std::nullopt;
}

constexpr char PRICE_REFUSAL[] = "Цена за штуку — целое число больше нуля.";
constexpr char PIECES_REFUSAL[] = "Сколько штук — целое число больше нуля.";

// Runs again whenever the row returns to view. It therefore keeps nothing itself: the field
// helpers refill what was typed from the drafts.
QWidget* pending_card(AdminScreen& screen, const Value& request, int reason_max) {
  const qint64 id = request["id"].as_int(0);
  const QString tag = num(id);
  AdminScreen::Card card = screen.card(
      item_line(request, "qty"),
      App::fill(L::t("просит %s · наценка ×%s"),
                {visible_name(str(request["actor"])), AdminFormat::text_of(request["coef"])}),
      App::fill("#%d · %s", {tag, AdminFormat::date(request["created_at"].as_int(0))}));

  // The id keeps the drafts of different cards apart: request 7 uses market_price_7 and
  // market_pieces_7. The same strings go to send, so a key changed in one place must change in
  // both.
  const QString price_key = "market_price_" + tag;
  const QString pieces_key = "market_pieces_" + tag;
  QPointer<QLineEdit> price = screen.number_field(price_key, L::t("Цена за шт."));
  // Starts at the requested amount, so approving the whole request needs just a price; a typed
  // draft wins over it.
  QPointer<QLineEdit> pieces =
      screen.number_field(pieces_key, L::t("Сколько"), num(request["qty"].as_int(0)));
  HBox* approve_row = screen.row();
  approve_row->add(price, 1);
  approve_row->add(pieces, 1);
  approve_row->add(
      screen.button("market_approve_" + tag, L::t("Одобрить"), "AccentButton",
                    [&screen, id, price, pieces, price_key, pieces_key] {
                      // The price is checked first and a refusal ends the action, so with both
                      // fields wrong the error line shows the price message.
                      const auto each = positive(screen, price, PRICE_REFUSAL);
                      if (!each) return;
                      const auto count = positive(screen, pieces, PIECES_REFUSAL);
                      if (!count) return;
                      screen.send({Value("market_approve"), Value(id), Value(*each), Value(*count)},
                                  {price_key, pieces_key});
                    }));
  card.body->add(approve_row);

  const QString reason_key = "market_reason_" + tag;
  QPointer<QLineEdit> reason =
      screen.field(reason_key, L::t("Причина отказа"), QString(), reason_max);
  HBox* reject_row = screen.row();
  reject_row->add(reason, 1);
  reject_row->add(screen.button(
      "market_reject_" + tag, L::t("Отклонить"), "FlatButton", [&screen, id, reason, reason_key] {
        // The reason goes out trimmed, and an empty one is sent as it is.
        const QString text = reason ? reason->text().trimmed() : "";
        screen.send({Value("market_reject"), Value(id), Value(text.toStdString())}, {reason_key});
      }));
  card.body->add(reject_row);
  return card.frame;
}

// The draft key here differs from the one on the approval card, so a price typed while approving
// does not turn up as the new price.
QWidget* listed_card(AdminScreen& screen, const Value& request) {
  const qint64 id = request["id"].as_int(0);
  const QString tag = num(id);
  AdminScreen::Card card = screen.card(
      item_line(request, "qty_approved"),
      App::fill(
          L::t("осталось %d · %s z за шт."),
          {num(request["qty_left"].as_int(0)), AuctionTrade::zeny(request["price"].as_int(0))}),
      App::fill(L::t("%s · до %s%s"), {visible_name(str(request["actor"])),
                                       AdminFormat::date(request["listed_until"].as_int(0)),
                                       AdminFormat::buyers(request["sales"])}));
  const QString key = "market_new_price_" + tag;
  QPointer<QLineEdit> price = screen.number_field(key, L::t("Новая цена за шт."));
  HBox* row = screen.row();
  row->add(price, 1);
  row->add(screen.button("market_reprice_" + tag, L::t("Сменить цену"), "FlatButton",
                         [&screen, id, price, key] {
                           const auto each = positive(screen, price, PRICE_REFUSAL);
                           if (!each) return;
                           screen.send({Value("market_price"), Value(id), Value(*each)}, {key});
                         }));
  card.body->add(row);
  return card.frame;
}

void decided_card(AdminScreen& screen, const Value& request) {
  const qint64 price = request["price"].as_int(0);
  QString muted = App::fill("%s · %s", {visible_name(str(request["actor"])),
                                        AdminFormat::status_title(str(request["status"]))});
  const QString reason = str(request["reason"]);
  if (!reason.isEmpty()) muted += " · " + reason;
  muted += AdminFormat::buyers(request["sales"]);
  // Without a price above 0 the main line is passed empty, and no "0 z" is shown.
  screen.add_card(
      item_line(request, "qty"),
      price > 0 ? App::fill(L::t("%s z за шт."), {AuctionTrade::zeny(price)}) : QString(), muted);
}

}  // namespace

void AdminMarket::draw(AdminScreen& screen) {
  const Value data(screen.state().data);
  const int reason_max = int(data["reason_max"].as_int(REASON_MAX_DEFAULT));
  // Cards with fields are made only while on screen; the typed texts live in the state.
  screen.add_heading(L::t("Новые заявки"));
  if (data["pending"].as_array().empty()) screen.add_line(L::t("Новых заявок нет."));
  // The maker runs after draw has returned, so it holds its own request Value; a reference into
  // data would dangle by then.
  for (const Value& request : data["pending"].as_array())
    screen.add_lazy(
        [&screen, request, reason_max] { return pending_card(screen, request, reason_max); });
  // An empty group loses its heading here, while the pending group keeps its heading and says that
  // there is nothing new.
  if (!data["listed"].as_array().empty()) {
    screen.add_heading(L::t("На рынке"));
    for (const Value& request : data["listed"].as_array())
      screen.add_lazy([&screen, request] { return listed_card(screen, request); });
  }
  if (!data["done"].as_array().empty()) {
    screen.add_heading(L::t("Решённые"));
    for (const Value& request : data["done"].as_array()) decided_card(screen, request);
  }
}

}  // namespace vorn
