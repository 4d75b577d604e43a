#pragma once

// Accounts as staff see them: a search by login, e-mail or character name in pages, one
// account with its characters and recent sign-ins, and bans. A ban keeps the account out
// until it ends (0: for good); which accounts a staff member may ban, and for how long,
// depends on the staff role. Times are Unix seconds. Runs on the main thread only.

#include <QString>
#include <deque>
#include <map>
#include <optional>

#include "dev_admin_market.h"
#include "dev_world.h"

namespace vorn {

struct DevBan {
  int64_t until = 0;  // 0: for good
  QString reason;
  QString author;
};

class DevAdminAccounts {
 public:
  static constexpr int PAGE_SIZE = 20;
  static constexpr int REASON_MAX = 200;
  static constexpr size_t LOGINS_KEPT = 10;

  explicit DevAdminAccounts(DevWorld& world) : world_(world) {}

  // The "accounts" view: rows matching the text (letter case ignored; empty: all).
  Value::Map list(const QString& query, int64_t page, int64_t now);
  // The "account" view as the staff account viewer sees it; an empty account map when the
  // id names nobody.
  Value::Map account(int64_t id, const QString& viewer, int64_t now);

  DevAdminOutcome ban(const QString& viewer, int64_t id, const QString& duration,
                      const QString& reason, int64_t now);
  DevAdminOutcome unban(const QString& viewer, int64_t id, int64_t now);

  // The account's ban while it lasts; an ended one is forgotten here.
  std::optional<DevBan> ban_of(const QString& login, int64_t now);
  void note_sign_in(const QString& login, const QString& method, int64_t now);
  // The login of the account with that id, empty when none.
  QString login_of(int64_t id) const;

 private:
  struct SignIn {
    int64_t at = 0;
    QString method;
  };
  // Accounts are numbered from 1 in the world's order.
  const DevAccount* _by_id(int64_t id) const;
  int64_t _id_of(const DevAccount& account) const;
  bool _may_ban(const DevAccount& viewer, const DevAccount& target) const;
  Value _durations(const DevAccount& viewer) const;
  Value _ban_json(const QString& login, int64_t now);
  static QString _key(const QString& login) { return login.toLower(); }

  DevWorld& world_;
  std::map<QString, DevBan> bans_;
  std::map<QString, std::deque<SignIn>> sign_ins_;
};

// Seconds of a ban duration key ("1h", "1d", "7d", "30d"; "forever" is 0); -1 for another key.
int64_t ban_seconds(const QString& duration);

}  // namespace vorn
