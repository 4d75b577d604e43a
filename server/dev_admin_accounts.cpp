/*
 * Finds accounts for staff, shows them in detail, and keeps their bans and recent sign-ins in
 * memory. Accounts come from the world's list, and an id is simply a position in it counted from
 * 1. Bans and sign-ins are kept in maps under _key(login). The passing of a ban is noticed only
 * when ban_of() reads it, so views, admission and unban() go through that method. The rights and
 * durations shown in the account view come from the same helpers that ban() checks against.
 */
#include "dev_admin_accounts.h"

#include <algorithm>

#include "dev_texts.h"

namespace vorn {

namespace {

// Durations open to whoever may ban. Each key must also be known to ban_seconds(), or it would be
// offered and then refused.
constexpr const char* GM_DURATIONS[] = {"1h", "1d", "7d", "30d"};

QString role_of(const DevAccount& a) {
  return a.staff.isEmpty() ? QStringLiteral("player") : a.staff;
}

// Where a character is, as the account view names it: offline is an empty text.
const char* where_of(Presence p) {
  return p == Presence::Offline ? "" : presence_name(p);
}

}  // namespace

// 0 means without end and -1 an unknown key, so callers must test for a negative result, not for
// zero.
int64_t ban_seconds(const QString& duration) {
  if (duration == QLatin1String("1h")) return 3600;
  if (duration == QLatin1String("1d")) return 86400;
  if (duration == QLatin1String("7d")) return 7 * 86400;
  if (duration == QLatin1String("30d")) return 30 * 86400;
  if (duration == QLatin1String("forever")) return 0;
  return -1;
}

// With three accounts the ids are 1 to 3; 0 and 4 give null. The pointer leads into the world's
// own list and should not be kept across changes to it.
const DevAccount* DevAdminAccounts::_by_id(int64_t id) const {
  const auto& all = world_.accounts();
  if (id < 1 || id > static_cast<int64_t>(all.size())) return nullptr;
  return &all[static_cast<size_t>(id - 1)];
}

// Works by address, so the argument must be an element of the world's list; a copy would give a
// meaningless id. The first element gives 1.
int64_t DevAdminAccounts::_id_of(const DevAccount& account) const {
  return (&account - world_.accounts().data()) + 1;
}

QString DevAdminAccounts::login_of(int64_t id) const {
  const DevAccount* a = _by_id(id);
  return a ? a->login : QString();
}

// A ban is over at the very second in until and is erased by the lookup that finds it so. One with
// until 0 never lapses. The caller gets a copy.
std::optional<DevBan> DevAdminAccounts::ban_of(const QString& login, int64_t now) {
  const auto it = bans_.find(_key(login));
  if (it == bans_.end()) return std::nullopt;
  if (it->second.until != 0 && it->second.until <= now) {
    bans_.erase(it);
    return std::nullopt;
  }
  return it->second;
}

Value DevAdminAccounts::_ban_json(const QString& login, int64_t now) {
  const std::optional<DevBan> ban = ban_of(login, now);
  if (!ban) return Value();
  return Value::map({{"until", ban->until}, {"reason", dev_value(ban->reason)}});
}

void DevAdminAccounts::note_sign_in(const QString& login, const QString& method, int64_t now) {
  std::deque<SignIn>& list = sign_ins_[_key(login)];
  list.push_front({now, method});
  if (list.size() > LOGINS_KEPT) list.pop_back();
}

Value::Map DevAdminAccounts::list(const QString& query, int64_t page, int64_t now) {
  const QString needle = query.trimmed();
  std::vector<const DevAccount*> found;
  for (const DevAccount& a : world_.accounts()) {
    // An account matches by its login, its email or the name of one of its characters, ignoring
    // case; an empty query matches all.
    bool match = needle.isEmpty() || a.login.contains(needle, Qt::CaseInsensitive) ||
                 a.email.contains(needle, Qt::CaseInsensitive);
    for (const DevCharacter* c : world_.characters_of(a.login))
      match = match || c->name.contains(needle, Qt::CaseInsensitive);
    if (match) found.push_back(&a);
  }
  // Only pointers are sorted, so the world's order stays as it is and _id_of() still works for the
  // rows below.
  std::sort(found.begin(), found.end(), [](const DevAccount* x, const DevAccount* y) {
    return x->login.compare(y->login, Qt::CaseInsensitive) < 0;
  });
  const int64_t total = static_cast<int64_t>(found.size());
  // Rounds up, with at least one page even when nothing matched. If a page held 20, 45 matches
  // would make 3 pages, and a request for page 7 would be moved to the last, index 2, showing rows
  // 40 to 44.
  const int64_t pages = std::max<int64_t>(1, (total + PAGE_SIZE - 1) / PAGE_SIZE);
  const int64_t shown = std::clamp<int64_t>(page, 0, pages - 1);
  Value::Array rows;
  for (int64_t i = shown * PAGE_SIZE; i < std::min(total, (shown + 1) * PAGE_SIZE); ++i) {
    const DevAccount& a = *found[static_cast<size_t>(i)];
    Value::Array names;
    for (const DevCharacter* c : world_.characters_of(a.login)) names.push_back(dev_value(c->name));
    Value::Map row{{"id", _id_of(a)},
                   {"username", dev_value(a.login)},
                   {"role", dev_value(role_of(a))},
                   {"email", dev_value(a.email)},
                   {"chars", Value(std::move(names))}};
    if (Value ban = _ban_json(a.login, now); !ban.is_null()) row.set("ban", std::move(ban));
    rows.push_back(Value(std::move(row)));
  }
  return Value::Map{{"view", "accounts"},
                    {"rows", Value(std::move(rows))},
                    {"page", shown},
                    {"pages", pages},
                    {"total", total}};
}

// An admin may ban anyone but themselves, other staff only players. Self is recognised by address,
// so both must be the world's own records. The viewer must already be known to be staff, which
// DevAdmin checks before it runs an operation.
bool DevAdminAccounts::_may_ban(const DevAccount& viewer, const DevAccount& target) const {
  if (&viewer == &target) return false;
  return viewer.staff == QLatin1String("admin") || target.staff.isEmpty();
}

Value DevAdminAccounts::_durations(const DevAccount& viewer) const {
  Value::Array keys;
  for (const char* key : GM_DURATIONS) keys.emplace_back(key);
  if (viewer.staff == QLatin1String("admin")) keys.emplace_back("forever");
  return Value(std::move(keys));
}

Value::Map DevAdminAccounts::account(int64_t id, const QString& viewer_login, int64_t now) {
  const DevAccount* a = _by_id(id);
  const DevAccount* viewer = world_.account(viewer_login);
  // An unknown id or viewer gives an empty account map, with no durations or reason limit.
  if (!a || !viewer) return Value::Map{{"view", "account"}, {"account", Value(Value::Map{})}};
  Value::Array chars;
  for (const DevCharacter* c : world_.characters_of(a->login))
    chars.push_back(Value::map({{"name", dev_value(c->name)},
                                {"job_class", c->job_class},
                                {"level", c->level},
                                {"job_level", c->job_level},
                                {"where", where_of(world_.presence(c->id))},
                                {"location", dev_value(c->location)}}));
  Value::Array logins;
  // Indexing adds an empty list for an account that has not signed in yet, so the loop needs no
  // separate case for it.
  for (const SignIn& s : sign_ins_[_key(a->login)])
    logins.push_back(
        Value::map({{"at", s.at}, {"source", "app"}, {"method", dev_value(s.method)}}));
  Value::Map record{{"id", id},
                    {"username", dev_value(a->login)},
                    {"role", dev_value(role_of(*a))},
                    {"email", dev_value(a->email)},
                    {"created_at", a->created_at},
                    {"confirmed", a->confirmed},
                    {"ban", _ban_json(a->login, now)},
                    {"chars", Value(std::move(chars))},
                    {"logins", Value(std::move(logins))},
                    {"manage", _may_ban(*viewer, *a)}};
  return Value::Map{{"view", "account"},
                    {"account", Value(std::move(record))},
                    {"durations", _durations(*viewer)},
                    {"reason_max", REASON_MAX}};
}

DevAdminOutcome DevAdminAccounts::ban(const QString& viewer_login, int64_t id,
                                      const QString& duration, const QString& reason, int64_t now) {
  const DevAccount* a = _by_id(id);
  const DevAccount* viewer = world_.account(viewer_login);
  if (!a || !viewer) return {false, AdminText::NoSuchAccount, {}};
  if (!_may_ban(*viewer, *a)) return {false, AdminText::MayNotBan, {}};
  const int64_t seconds = ban_seconds(duration);
  const Value allowed = _durations(*viewer);
  // The key must be one this viewer is offered, not just one that exists: "forever" gives 0
  // seconds and passes the first test, but from staff other than an admin it is refused here.
  const bool offered = std::any_of(allowed.as_array().begin(), allowed.as_array().end(),
                                   [&](const Value& key) { return dev_qstring(key) == duration; });
  if (seconds < 0 || !offered) return {false, AdminText::BadDuration, {}};
  const QString why = reason.trimmed();
  if (why.isEmpty()) return {false, AdminText::ReasonEmpty, {}};
  if (why.size() > REASON_MAX)
    return {false, AdminText::ReasonTooLong, {QString::number(REASON_MAX)}};
  // Replaces any earlier ban, with the time counted from now: "1d" at 1000 ends at 87400. Forever
  // is stored as 0, not as now + 0, which would be over at once.
  bans_[_key(a->login)] = DevBan{seconds == 0 ? 0 : now + seconds, why, viewer->login};
  return {true, AdminText::Banned, {a->login}};
}

DevAdminOutcome DevAdminAccounts::unban(const QString& viewer_login, int64_t id, int64_t now) {
  const DevAccount* a = _by_id(id);
  const DevAccount* viewer = world_.account(viewer_login);
  if (!a || !viewer) return {false, AdminText::NoSuchAccount, {}};
  if (!_may_ban(*viewer, *a)) return {false, AdminText::MayNotBan, {}};
  // Asking ban_of() rather than the map means a ban that has run out is reported as not banned.
  if (!ban_of(a->login, now)) return {false, AdminText::NotBanned, {a->login}};
  bans_.erase(_key(a->login));
  return {true, AdminText::Unbanned, {a->login}};
}

}  // namespace vorn
