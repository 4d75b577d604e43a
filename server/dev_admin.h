#pragma once

// Administration on the development server, for staff accounts only: the single "AppAdmin"
// action whose first element names the operation, answered with one "AppAdmin" map that
// carries the view (market, server, accounts, account), a notice or an error. Anyone else is
// refused. It also keeps banned accounts out at sign-in, runs the maintenance countdown (at
// its end every connection is closed and sign-ins are refused) and lets the market move on
// each tick.
//
// Control (JSON bodies, from 127.0.0.1): POST /dev/admin/status {"mail": {"waiting": 1,
// "failed": 0, "sent": 5, "error": ""}, "min_client": "...", "min_app": "..."};
// POST /dev/admin/request {"item": "...", "qty": 5, "actor": "...", "coef": 1.5}.
//
// Runs on the main thread.

#include <QString>
#include <QTimer>
#include <deque>
#include <map>
#include <memory>
#include <optional>

#include "dev_admin_accounts.h"
#include "dev_admin_market.h"
#include "dev_feature.h"

namespace vorn {

class DevAdmin : public DevFeature {
 public:
  static constexpr int BROADCAST_MAX = 200;
  static constexpr int MAINT_MESSAGE_MAX = 200;
  static constexpr int MAINT_MINUTES_MAX = 24 * 60;
  static constexpr int MOTD_LINES_MAX = 10;
  static constexpr size_t BROADCASTS_KEPT = 10;
  // How often the maintenance countdown is looked at in real time.
  static constexpr int COUNTDOWN_CHECK_MS = 1000;

  explicit DevAdmin(DevServer& server);
  ~DevAdmin() override;

  void tick() override;
  QString admit(const QString& login, const char* method, const QString& language) override;

  // Unix seconds on the server's clock (tests move it with DevServer::advance_clock).
  int64_t unix_now() const;
  DevAdminMarket& market() { return market_; }
  DevAdminAccounts& accounts() { return accounts_; }
  bool maintenance_announced() const { return maintenance_.has_value(); }

 private:
  struct Broadcast {
    int64_t at = 0;
    QString author;
    QString message;
  };
  struct Maintenance {
    QString author;
    int64_t ends_at = 0;
    QString message;
  };
  // The staff member asking: the account, its staff role and the connection's language.
  struct Asker {
    DevSession& session;
    const DevAccount& account;
    QString author;  // the entered character's name
    const QString& language() const;
  };
  using Answer = Value::Map;
  using Operation = Answer (DevAdmin::*)(const Asker& asker, const Value::Array& p);

  void _on_admin(DevSession& session, const Value::Array& p);
  static const std::map<std::string, Operation>& _operations();
  Answer _outcome(const Asker& asker, const DevAdminOutcome& outcome, Answer view);

  Answer _op_market(const Asker& asker, const Value::Array& p);
  Answer _op_approve(const Asker& asker, const Value::Array& p);
  Answer _op_reject(const Asker& asker, const Value::Array& p);
  Answer _op_reprice(const Asker& asker, const Value::Array& p);
  Answer _op_server(const Asker& asker, const Value::Array& p);
  Answer _op_broadcast(const Asker& asker, const Value::Array& p);
  Answer _op_maint(const Asker& asker, const Value::Array& p);
  Answer _op_maint_clear(const Asker& asker, const Value::Array& p);
  Answer _op_motd(const Asker& asker, const Value::Array& p);
  Answer _op_accounts(const Asker& asker, const Value::Array& p);
  Answer _op_account(const Asker& asker, const Value::Array& p);
  Answer _op_ban(const Asker& asker, const Value::Array& p);
  Answer _op_unban(const Asker& asker, const Value::Array& p);

  Answer _server_view() const;
  // Staff characters carry the number of waiting requests in their record.
  void _sync_pending();
  void _check_countdown();
  void _install_controls();
  QStringList _simulated_names() const;

  DevAdminMarket market_;
  DevAdminAccounts accounts_;
  int64_t base_unix_ = 0;
  double base_clock_ = 0.0;
  int64_t started_at_ = 0;
  std::deque<Broadcast> broadcasts_;  // newest first
  std::optional<Maintenance> maintenance_;
  QString motd_;
  Value mail_;
  QString min_client_;
  QString min_app_;  // empty: not sent
  std::unique_ptr<QTimer> countdown_;
};

}  // namespace vorn
