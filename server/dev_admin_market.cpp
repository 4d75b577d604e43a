/*
 * Moves players' market requests through three lists: waiting, listed and decided. add() puts a
 * request in the first, approve() moves it to the second, and _decide() files it in the third once
 * it is rejected, sold out or past its end. A request sits in one list at a time, so the list that
 * holds an id tells what may still be done with it. tick() plays the simulated buyers and
 * requesters, and view() turns the lists into the staff's answer.
 */
#include "dev_admin_market.h"

#include <algorithm>

#include "dev_texts.h"

namespace vorn {

namespace {

constexpr int64_t HOUR = 3600;
constexpr int64_t DAY = 86400;

// What simulated players put up for sale.
constexpr const char* ITEMS[] = {"Желе",         "Красное зелье", "Карта Поринга",
                                 "Синий камень", "Стрела",        "Крылья бабочки"};

Value sales_json(const DevMarketRequest& r) {
  Value::Array sales;
  for (const auto& [buyer, qty] : r.sales)
    sales.push_back(Value::map({{"buyer", dev_value(buyer)}, {"qty", qty}}));
  return Value(std::move(sales));
}

Value pending_json(const DevMarketRequest& r) {
  return Value::map({{"id", r.id},
                     {"item", dev_value(r.item)},
                     {"qty", r.qty},
                     {"coef", r.coef},
                     {"actor", dev_value(r.actor)},
                     {"created_at", r.created_at}});
}

Value listed_json(const DevMarketRequest& r) {
  return Value::map({{"id", r.id},
                     {"item", dev_value(r.item)},
                     {"qty_approved", r.qty_approved},
                     {"qty_left", r.qty_left},
                     {"price", r.price},
                     {"actor", dev_value(r.actor)},
                     {"listed_until", r.listed_until},
                     {"sales", sales_json(r)}});
}

// The price stays 0 for a rejected request, since only a listed one gets a price. The quantity is
// what the player asked for, even when fewer pieces were approved.
Value done_json(const DevMarketRequest& r) {
  return Value::map({{"id", r.id},
                     {"item", dev_value(r.item)},
                     {"qty", r.qty},
                     {"price", r.price},
                     {"actor", dev_value(r.actor)},
                     {"status", dev_value(r.status)},
                     {"reason", dev_value(r.reason)},
                     {"sales", sales_json(r)}});
}

}  // namespace

DevAdminMarket::DevAdminMarket(int64_t now) {
  add("Карта Поринга", 3, "Alice", Value(1.5), now - 3 * HOUR);
  add("Желе", 200, "Mirek", Value("1.2"), now - 600);
  const int64_t potions = add("Красное зелье", 50, "Sova", Value(1.1), now - 2 * DAY);
  // Approved as of a day ago, so six of the seven listing days are left.
  approve(potions, 1500, 40, now - DAY);
  // approve() has just appended the potions, so back() is that listing. The sales add up to 12
  // pieces, which leaves 28 of the 40 approved.
  listed_.back().sales = {{"Tarn", 10}, {"", 2}};
  listed_.back().qty_left = 28;
  const int64_t stones = add("Синий камень", 12, "Nox", Value(3), now - 3 * DAY);
  reject(stones, QStringLiteral("Наценка выше рыночной"));
}

int DevAdminMarket::pending() const {
  return static_cast<int>(pending_.size());
}

Value::Map DevAdminMarket::view() const {
  Value::Array pending, listed, done;
  for (const DevMarketRequest& r : pending_) pending.push_back(pending_json(r));
  for (const DevMarketRequest& r : listed_) listed.push_back(listed_json(r));
  for (const DevMarketRequest& r : done_) done.push_back(done_json(r));
  return Value::Map{{"view", "market"},
                    {"pending", Value(std::move(pending))},
                    {"listed", Value(std::move(listed))},
                    {"done", Value(std::move(done))},
                    {"reason_max", REASON_MAX}};
}

// Gives end() when this list lacks the id, even if another list holds it: that is how approving a
// listed request is refused. The iterator is good only until the list changes.
std::vector<DevMarketRequest>::iterator DevAdminMarket::_find(std::vector<DevMarketRequest>& list,
                                                              int64_t id) {
  return std::find_if(list.begin(), list.end(),
                      [id](const DevMarketRequest& r) { return r.id == id; });
}

int64_t DevAdminMarket::add(const QString& item, int64_t qty, const QString& actor,
                            const Value& coef, int64_t now) {
  DevMarketRequest r;
  r.id = next_id_++;
  r.item = item;
  r.qty = qty;
  r.actor = actor;
  r.coef = coef;
  r.created_at = now;
  pending_.push_back(std::move(r));
  return pending_.back().id;
}

// The checks come before the request is touched, so a refusal leaves it waiting. Approving fewer
// pieces than asked settles the whole request: with 40 of 50, the other 10 do not go back to the
// waiting list.
DevAdminOutcome DevAdminMarket::approve(int64_t id, int64_t price, int64_t pieces, int64_t now) {
  const auto it = _find(pending_, id);
  if (it == pending_.end()) return {false, AdminText::NoSuchRequest, {QString::number(id)}};
  if (price <= 0) return {false, AdminText::BadPrice, {}};
  if (pieces <= 0) return {false, AdminText::BadPieces, {}};
  if (pieces > it->qty) return {false, AdminText::TooManyPieces, {QString::number(it->qty)}};
  // Taken out before erase(), which destroys the element and makes the iterator unusable.
  DevMarketRequest r = std::move(*it);
  pending_.erase(it);
  r.status = QStringLiteral("listed");
  r.price = price;
  r.qty_approved = pieces;
  r.qty_left = pieces;
  r.listed_until = now + LISTING_SEC;
  listed_.push_back(std::move(r));
  const DevMarketRequest& listed = listed_.back();
  return {
      true, AdminText::Approved, {listed.item, QString::number(pieces), QString::number(price)}};
}

// An empty reason is accepted; one of exactly REASON_MAX characters still fits.
DevAdminOutcome DevAdminMarket::reject(int64_t id, const QString& reason) {
  const auto it = _find(pending_, id);
  if (it == pending_.end()) return {false, AdminText::NoSuchRequest, {QString::number(id)}};
  if (reason.size() > REASON_MAX)
    return {false, AdminText::ReasonTooLong, {QString::number(REASON_MAX)}};
  DevMarketRequest r = std::move(*it);
  pending_.erase(it);
  r.reason = reason;
  _decide(std::move(r), QStringLiteral("rejected"));
  return {true, AdminText::Rejected, {QString::number(id)}};
}

// Works on listed requests only and leaves the end of the listing as it was.
DevAdminOutcome DevAdminMarket::reprice(int64_t id, int64_t price) {
  const auto it = _find(listed_, id);
  if (it == listed_.end()) return {false, AdminText::NoSuchRequest, {QString::number(id)}};
  if (price <= 0) return {false, AdminText::BadPrice, {}};
  it->price = price;
  return {true, AdminText::Repriced, {it->item, QString::number(price)}};
}

void DevAdminMarket::_decide(DevMarketRequest request, const QString& status) {
  request.status = status;
  done_.insert(done_.begin(), std::move(request));
  // Newest entries stand in front, so cutting the tail drops the oldest.
  if (done_.size() > DONE_KEPT) done_.resize(DONE_KEPT);
}

bool DevAdminMarket::tick(const QStringList& players, int64_t now) {
  bool changed = false;
  for (size_t i = 0; i < listed_.size();) {
    // A listing ends at the very second of listed_until. After an erase the next listing slides
    // into place i, so i advances only when nothing was removed.
    if (listed_[i].listed_until > now) {
      ++i;
      continue;
    }
    DevMarketRequest r = std::move(listed_[i]);
    listed_.erase(listed_.begin() + static_cast<std::ptrdiff_t>(i));
    _decide(std::move(r), QStringLiteral("expired"));
    changed = true;
  }
  // The count goes up on each call, even with no listings or players, and picks the buyer, the
  // item and the numbers below, so the same calls give the same market.
  const int step = ticks_++;
  if (!listed_.empty() && !players.isEmpty()) {
    DevMarketRequest& r = listed_.front();
    const QString buyer = players[step % players.size()];
    // Pieces bought in a row by one buyer share a sales entry; a different buyer in between starts
    // a new one.
    if (!r.sales.empty() && r.sales.back().first == buyer)
      r.sales.back().second += 1;
    else
      r.sales.emplace_back(buyer, 1);
    if (--r.qty_left <= 0) {
      // r refers to an element of listed_, so the request is moved out before erase() ends that
      // reference.
      DevMarketRequest sold = std::move(r);
      listed_.erase(listed_.begin());
      _decide(std::move(sold), QStringLiteral("sold"));
    }
    changed = true;
  }
  // True at steps 3, 7, 11 and so on. At step 7 the request is for 8 pieces of ITEMS[1] with
  // markup 1.2, from player 3 modulo the player count. The PENDING_MAX limit is kept here, not in
  // add().
  if (step % NEW_REQUEST_TICKS == NEW_REQUEST_TICKS - 1 && pending_.size() < PENDING_MAX &&
      !players.isEmpty()) {
    const QString item = QString::fromUtf8(ITEMS[step % std::size(ITEMS)]);
    add(item, 1 + step % 20, players[(step / 2) % players.size()], Value(1.0 + (step % 5) / 10.0),
        now);
    changed = true;
  }
  return changed;
}

}  // namespace vorn
