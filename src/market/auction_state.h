#pragma once

// What the auction page knows and what the player typed there, kept apart from its widgets:
// a skin or language change builds the page anew from it and loses nothing. One per App (a
// child object of it); it belongs to the entered character and is emptied when another one
// is entered.
//
// Runs on the interface thread.

#include <QObject>
#include <QString>
#include <vector>

#include "market/auction_trade.h"
#include "wire/answer_queue.h"
#include "wire/value.h"

namespace vorn {

class App;

// The search a page answer belongs to: "Ещё" asks for the next page of exactly this one.
struct AuctionQuery {
  QString kind;
  QString sub;
  QString text;
  bool desc = false;
  bool orders = false;

  Value::Array payload(qint64 page) const;
  bool operator==(const AuctionQuery&) const = default;
};

struct AuctionData {
  qint64 character = 0;  // whose state this is

  QString section = "search";
  Value::Array tree;
  Value::Array lots;
  Value::Map list_data;
  Value::Map mine;
  bool mine_answered = false;  // an "AuctionMine" came (it may have been empty)
  Value::Map watch;
  Value::Map black;
  bool desc = false;
  bool orders_ok = false;
  QString orders_view = "all";
  bool trade_ok = false;
  bool sell_ok = false;

  // The search whose page 0 was last asked for, and the next page already asked for (-1:
  // none), so a repeated "Ещё" asks once and a stray page is not appended.
  AuctionQuery shown;
  qint64 asked_page = -1;

  // The controls' contents.
  QString search_text;
  QString kind;  // the chosen kind-list entry's kind and sub-kind
  QString sub;
  QString watch_name;
  QString watch_price;
  QString watch_error;
  AnswerQueue<bool> watch_asks;  // the "AuctionWatch" requests on their way; true: an "add"

  // The order form.
  std::vector<AuctionTrade::StoreItem> store_items;
  QString form_name;
  QString form_pieces;
  QString form_price;
  bool placing = false;
};

class AuctionState : public QObject, public AuctionData {
  Q_OBJECT
 public:
  // The App's state, made on first use.
  static AuctionState& of(App& app);
  explicit AuctionState(QObject* parent = nullptr) : QObject(parent) {}

  // Empties everything (another character was entered).
  void reset() { static_cast<AuctionData&>(*this) = AuctionData{}; }
};

}  // namespace vorn
