#pragma once

// The development server's market: a catalogue of store items in a category tree, lots at
// the auctioneer and in vending shops, buy orders, each character's own lots, sales, buying
// store and watch list, and the black market with its price coefficients. It answers every
// auction action with the game's results and refusals (not enough zeny, no licence, a lot
// already gone), and in simulated life lists a new lot every step (a watched one sends
// "AuctionNotice") and every few steps sells a connected character's own lot.
//
// Control endpoints: POST /dev/market/lot {"seller", "item_id", "quantity", "price", "kind"}
// lists a lot; POST /dev/market/sell {"character"} sells that character's first lot;
// POST /dev/market/access {"character", "trade", "sell", "orders"} changes what the character
// may do from the app. Runs on the main thread.

#include <QString>
#include <map>
#include <optional>
#include <vector>

#include "dev_feature.h"

namespace vorn {

struct DevStoreItem {
  int64_t id = 0;
  QString name;
  QString kind;
  QString sub;
  QString type;  // the item sheet's kind: weapon, armor, card, healing, usable, etc
};

struct DevLot {
  int64_t id = 0;
  int64_t item_id = 0;
  int64_t quantity = 1;
  int64_t price = 0;
  QString seller;
  int64_t seller_id = 0;     // a character of an account; 0 for the simulated world
  QString kind = "auction";  // or "vend"
  bool expired = false;
  int64_t days = 7;
};

struct DevOrder {
  int64_t id = 0;
  int64_t item_id = 0;
  int64_t quantity = 1;
  int64_t price = 0;
  QString buyer;
  int64_t buyer_id = 0;
  int64_t delivered = 0;
  int64_t days = 7;
  bool expired = false;
};

struct DevBlackGood {
  int64_t id = 0;
  int64_t item_id = 0;
  int64_t price = 0;  // before the buyer's coefficient
  int64_t qty_left = 0;
  QString who;
  QString status = "listed";
};

struct DevSale {
  QString name;
  int64_t item_id = 0;
  int64_t quantity = 0;
  int64_t income = 0;
  QString buyer;
  int64_t sold_at = 0;
};

struct DevWatch {
  int64_t id = 0;
  int64_t item_id = 0;
  int64_t max_price = 0;
};

// What one character may do and has at the market.
struct DevTrader {
  bool trade = true;
  bool sell = true;
  bool orders = true;
  int64_t license = 0;
  int64_t lines = 0;
  bool store_open = false;
  int64_t proceeds = 0;
  QString coef = "1.00";  // hundredths as text, as the game sends it
  std::vector<DevSale> sales;
  std::vector<DevWatch> watches;
};

class DevMarket : public DevFeature {
 public:
  static constexpr int PAGE_SIZE = 30;
  static constexpr int ORDER_MAX = 5;
  static constexpr int WATCH_MAX = 10;
  static constexpr int SALE_EVERY_TICKS = 4;

  explicit DevMarket(DevServer& server);

  // --- what tests and the control endpoints drive
  // Lists a lot and tells every watcher whose price it meets. Returns the lot's id.
  int64_t list_lot(DevLot lot);
  // Sells the character's first unexpired lot to a simulated buyer; false when it has none.
  bool sell_first_lot(int64_t character);
  DevTrader& trader(int64_t character);
  const std::vector<DevLot>& lots() const { return lots_; }
  const std::vector<DevOrder>& orders() const { return orders_; }
  const std::vector<DevBlackGood>& black() const { return black_; }
  const std::vector<DevStoreItem>& items() const { return items_; }
  const DevStoreItem* item(int64_t id) const;
  const DevStoreItem* item_named(const QString& name) const;
  // The character's money on its sheet.
  int64_t zeny(int64_t character) const;

  void tick() override;

 private:
  // dev_market_data.cpp: the catalogue and the opening market.
  void _fill_catalogue();
  void _fill_market();
  void _fill_traders();

  // Requests.
  void _on_open(DevSession& s, const Value::Array& p);
  void _on_search(DevSession& s, const Value::Array& p);
  void _on_mine(DevSession& s, const Value::Array& p);
  void _on_watch(DevSession& s, const Value::Array& p);
  void _on_black_list(DevSession& s, const Value::Array& p);
  void _on_buy(DevSession& s, const Value::Array& p);
  void _on_order(DevSession& s, const Value::Array& p);
  void _on_black_buy(DevSession& s, const Value::Array& p);
  void _install_controls();

  // Order actions ("place", "fill", "take", "cancel"); the refusal text, empty on success
  // with the success text in done.
  QString _place(DevSession& s, const Value::Array& p, QString& done);
  QString _fill(DevSession& s, const Value::Array& p, QString& done);
  QString _take(DevSession& s, int64_t id, QString& done);
  QString _cancel(DevSession& s, int64_t id, QString& done);

  // Answers.
  Value _item_record(int64_t item_id) const;
  Value _lot_record(const DevLot& lot, int64_t viewer) const;
  Value _order_record(const DevOrder& order, int64_t viewer) const;
  Value _mine(int64_t character);
  Value _watch_list(int64_t character, const QString& error);
  Value _black_list(int64_t character, const QString& message);
  void _result(DevSession& s, bool ok, const QString& text);

  // The character's sheet: money and inventory.
  void _add_zeny(int64_t character, int64_t delta);
  int64_t _have(int64_t character, int64_t item_id) const;
  void _take_items(int64_t character, int64_t item_id, int64_t quantity);
  // Price × coefficient in hundredths, rounded up; empty on overflow.
  static std::optional<int64_t> _with_coef(int64_t price, const QString& coef);

  std::vector<DevStoreItem> items_;
  std::map<int64_t, size_t> item_index_;
  Value tree_;
  std::vector<DevLot> lots_;
  std::vector<DevOrder> orders_;
  std::vector<DevBlackGood> black_;
  std::map<int64_t, DevTrader> traders_;
  int64_t next_lot_ = 1;
  int64_t next_order_ = 1;
  int64_t next_watch_ = 1;
  uint32_t life_seed_ = 12345;
  int ticks_ = 0;
};

}  // namespace vorn
