#include "market/auction_state.h"

#include "shell/app.h"

namespace vorn {

Value::Array AuctionQuery::payload(qint64 page) const {
  Value::Array p{Value(kind.toStdString()), Value(sub.toStdString()), Value(text.toStdString()),
                 Value(desc), Value(page)};
  if (orders) p.push_back(Value(true));
  return p;
}

AuctionState& AuctionState::of(App& app) {
  if (auto* state = app.findChild<AuctionState*>(QString(), Qt::FindDirectChildrenOnly))
    return *state;
  return *new AuctionState(&app);
}

}  // namespace vorn
