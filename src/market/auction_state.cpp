/*
 * Turns a search into the positional payload of a page request, and finds or makes the one
 * AuctionState that the App owns as a direct child.
 */
#include "market/auction_state.h"

#include "shell/app.h"

namespace vorn {

Value::Array AuctionQuery::payload(qint64 page) const {
  Value::Array p;
  p.reserve(6);
  for (const QString* part : {&kind, &sub, &text}) p.emplace_back(part->toStdString());
  p.emplace_back(desc);
  p.emplace_back(page);
  // A sixth element is sent only for an order search; otherwise there are five.
  if (orders) p.emplace_back(true);
  return p;
}

AuctionState& AuctionState::of(App& app) {
  if (auto* state = app.findChild<AuctionState*>(QString(), Qt::FindDirectChildrenOnly))
    return *state;
  return *new AuctionState(&app);
}

}  // namespace vorn
