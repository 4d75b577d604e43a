#pragma once

// What the auction needs for trading from the phone: the form that places the player's own
// buy order (with item-name suggestions and a line about the character's buying store), the
// amount dialog every purchase and sale goes through, the filter of black-market goods, and
// the money arithmetic: the format zeny, a parser that reads back what zeny prints, and an
// overflow-checked total.
//
// The form lives in auction_trade.cpp, the amount dialog in auction_amount.cpp, the numbers
// in auction_money.cpp. Runs on the interface thread.

#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "kit/boxes.h"
#include "wire/value.h"

namespace vorn {

class App;

class AuctionTrade : public QObject {
  Q_OBJECT
 public:
  static constexpr int SUGGEST_MAX = 6;
  static constexpr int SUGGEST_ICON = 48;
  static constexpr int LICENSE_BULK = 6377;
  static constexpr int LICENSE_BLACK = 12548;
  static constexpr const char* NO_LICENSE =
      "Нет лицензии: Bulk Buyer Shop License (Хью в Альберте, нужно умение Open Buying Store) "
      "или Black Market Bulk Buyer Shop License (Чёрный торговец в баре под Мороком)";
  static constexpr const char* MAIL_NOTE = "Купленное приходит на почту персонажа";
  static constexpr const char* SELL_NOTE = "Вещи уходят из инвентаря, деньги — сразу персонажу";
  static constexpr const char* FORM_INVALID = "Вещь, сколько и цена за штуку — числом";
  static constexpr const char* NO_CONNECTION = "Нет связи с сервером — попробуйте ещё раз";
  static constexpr const char* TOO_MUCH = "Слишком большая сумма";
  // Between digit groups: a no-break space, so a wrapped line never splits an amount.
  static constexpr char16_t GROUP_SPACE = u'\u00A0';

  // One entry of the suggestion list; the lower-case name is kept for matching.
  struct StoreItem {
    qint64 id = 0;
    QString name;
    QString lower;
  };

  explicit AuctionTrade(App& app, QObject* parent = nullptr);
  ~AuctionTrade() override;

  // The form's box; the browser places it in its order block (and so owns it).
  QPointer<VBox> form;
  // An order placement was sent and its result has not come yet (kept in the page's state).
  bool& placing;

  // Replaces the suggestion list with [item id, item name] entries.
  void set_items(const Value::Array& items);
  const std::vector<StoreItem>& items() const { return _items; }
  // The buying-store line from an "AuctionMine" answer.
  void show_store(const Value::Map& mine);
  // Validates the form and sends the placement.
  void submit();
  // Empties the three fields and the suggestions.
  void clear();

  QLineEdit* name_field() const { return _name; }
  QLineEdit* pieces_field() const { return _pieces; }
  QLineEdit* price_field() const { return _price; }
  QLabel* status_line() const { return _status; }
  VBox* suggestion_box() const { return _suggest_box; }

  // --- class-level
  // The matching entries: exact names first, then names containing the text, at most
  // SUGGEST_MAX, each group in list order.
  static std::vector<StoreItem> suggestions(const std::vector<StoreItem>& list,
                                            const QString& text);
  static QString store_text(const Value::Map& mine);
  // The amount dialog: confirming calls on_confirm with the amount (1 to most). Offline the
  // dialog stays open with its amount and a toast says so.
  // Returns the dialog, which deletes itself once closed.
  static QWidget* ask_amount(App& app, const QString& title, qint64 price, qint64 most,
                             std::function<void(qint64)> on_confirm, bool selling = false);
  // The dialog's total line; TOO_MUCH when price × amount does not fit.
  static QString total_text(qint64 price, qint64 amount, bool selling);
  // The "listed" requests with pieces left, in their order.
  static Value::Array black_goods(const Value::Map& black);

  // Money: digit groups of three from the right, "-" before a negative amount.
  static QString zeny(qint64 amount);
  // An optional sign and digits; spaces between groups (ordinary, no-break, thin) are
  // ignored. Empty when the text is anything else or does not fit.
  static std::optional<qint64> parse_number(const QString& text);
  // parse_number, and above 0.
  static std::optional<qint64> positive_number(const QString& text);
  // a × b, empty on overflow.
  static std::optional<qint64> times(qint64 a, qint64 b);
  // A record's number: an integer as it is, a finite real cut to its whole part; NaN,
  // infinity, a real out of range or any other kind counts as absent.
  static qint64 int_of(const Value& value, qint64 def = 0);

 private:
  void _build_form();
  void _on_name_edited(const QString& text);
  void _show_suggestions(const std::vector<StoreItem>& found);
  void _choose(const QString& name);

  App& _app;
  std::vector<StoreItem> _items;
  QPointer<QLabel> _status;
  QPointer<QLineEdit> _name;
  QPointer<QLineEdit> _pieces;
  QPointer<QLineEdit> _price;
  QPointer<VBox> _suggest_box;
};

}  // namespace vorn
