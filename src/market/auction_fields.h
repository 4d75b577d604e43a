#pragma once

// Reading the auction's records the way every section shows them: texts as the server wrote
// them, numbers through AuctionTrade::int_of (bad reals count as absent).

#include <QString>

#include "market/auction_trade.h"
#include "wire/value.h"

namespace vorn::auction_fields {

inline QString text_of(const Value& v) {
  return QString::fromStdString(v.as_str());
}

inline QString num(qint64 n) {
  return QString::number(n);
}

inline qint64 int_of(const Value& v, qint64 def = 0) {
  return AuctionTrade::int_of(v, def);
}

}  // namespace vorn::auction_fields
