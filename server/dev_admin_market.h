#pragma once

// The players' market requests that staff decide on: waiting ones (approve at a price per
// piece for some or all pieces, or reject with a reason), approved ones on the market (sold
// piece by piece to simulated buyers, repriced, expiring) and decided ones. Times are Unix
// seconds on the server's clock. Runs on the main thread only.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <utility>
#include <vector>

#include "dev_admin_texts.h"
#include "wire/value.h"

namespace vorn {

struct DevMarketRequest {
  int64_t id = 0;
  QString item;
  QString actor;
  int64_t qty = 0;
  Value coef;  // the requester's markup, a number or a text
  int64_t created_at = 0;
  int64_t qty_approved = 0;
  int64_t qty_left = 0;
  int64_t price = 0;
  int64_t listed_until = 0;
  QString status = QStringLiteral("pending");
  QString reason;
  std::vector<std::pair<QString, int64_t>> sales;  // buyer, pieces
};

// What an operation did: a notice, or the refusal, each a text with its values.
struct DevAdminOutcome {
  bool ok = false;
  AdminText text = AdminText::UnknownOperation;
  QStringList args;
};

class DevAdminMarket {
 public:
  static constexpr int REASON_MAX = 200;
  static constexpr int64_t LISTING_SEC = 7 * 86400;
  static constexpr size_t DONE_KEPT = 20;
  static constexpr size_t PENDING_MAX = 6;
  // A simulated player files a new request every this many ticks.
  static constexpr int NEW_REQUEST_TICKS = 4;

  // Starts with a few demo requests made shortly before now.
  explicit DevAdminMarket(int64_t now);

  // The "market" view of an "AppAdmin" answer.
  Value::Map view() const;
  int pending() const;

  DevAdminOutcome approve(int64_t id, int64_t price, int64_t pieces, int64_t now);
  DevAdminOutcome reject(int64_t id, const QString& reason);
  DevAdminOutcome reprice(int64_t id, int64_t price);
  // A new waiting request; returns its id.
  int64_t add(const QString& item, int64_t qty, const QString& actor, const Value& coef,
              int64_t now);
  // One step of market life: a buyer takes a piece of the oldest listing, listings past
  // their end expire, and now and then a player files a request. True when anything changed.
  bool tick(const QStringList& players, int64_t now);

 private:
  static std::vector<DevMarketRequest>::iterator _find(std::vector<DevMarketRequest>& list,
                                                       int64_t id);
  // Moves a request to the decided ones with that status.
  void _decide(DevMarketRequest request, const QString& status);

  std::vector<DevMarketRequest> pending_;
  std::vector<DevMarketRequest> listed_;
  std::vector<DevMarketRequest> done_;  // newest first
  int64_t next_id_ = 1;
  int ticks_ = 0;
};

}  // namespace vorn
