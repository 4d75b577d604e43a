/*
 * Answers staff requests by looking up the first element of the message in a table of handlers and
 * sending the one map the handler returns back on the same session. Market and account work is
 * delegated to market_ and accounts_, whose outcomes _outcome() turns into an error or a view with
 * a notice. Both are handed times from unix_now(), so bans, requests and the countdown move
 * together with the server's clock. An announced maintenance lives in one optional, filled by
 * _op_maint() and emptied by _op_maint_clear() or _check_countdown(). Approving, rejecting or
 * adding a request is followed by _sync_pending(), which copies the count into staff characters'
 * records.
 */
#include "dev_admin.h"

#include <QDateTime>
#include <QLoggingCategory>

#include "dev_server.h"
#include "dev_session.h"
#include "dev_texts.h"
#include "platform/json_value.h"

Q_DECLARE_LOGGING_CATEGORY(lc_devserver)

namespace vorn {

namespace {

// A missing element reads as an empty text, so handlers index the request without checking its
// length and leave refusal to their own checks.
QString text_at(const Value::Array& p, size_t i) {
  return i < p.size() ? dev_qstring(p[i]) : QString();
}
// A missing element reads as 0, which the handlers' range checks then refuse: maintenance without
// minutes fails as below 1, and account id 0 matches nobody.
int64_t int_at(const Value::Array& p, size_t i) {
  return i < p.size() ? p[i].as_int(0) : 0;
}
QString num(int64_t n) {
  return QString::number(n);
}
// The text is in UTC whatever the machine's time zone, to agree with its literal suffix: 86400
// gives "02.01.1970 00:00 UTC".
QString utc_date(int64_t unix_sec) {
  return QDateTime::fromSecsSinceEpoch(unix_sec, Qt::UTC).toString("dd.MM.yyyy HH:mm 'UTC'");
}

}  // namespace

const QString& DevAdmin::Asker::language() const {
  return session.language();
}

// Members are initialised in the order the class declares them. market_ comes before base_unix_,
// so it reads the time itself, while started_at_ comes after and can copy it. base_unix_ and
// base_clock_ are taken together because unix_now() measures from that pair.
DevAdmin::DevAdmin(DevServer& server)
    : DevFeature(server),
      market_(QDateTime::currentSecsSinceEpoch()),
      accounts_(server.world()),
      base_unix_(QDateTime::currentSecsSinceEpoch()),
      base_clock_(server.now()),
      started_at_(base_unix_),
      mail_(Value::map({{"waiting", 0}, {"failed", 0}, {"sent", 0}, {"error", ""}})),
      min_client_(QString::fromLatin1(DevSession::SERVER_VERSION)),
      countdown_(std::make_unique<QTimer>()) {
  // The handler keeps this object's address, so the feature must live as long as the server can
  // route a message to it.
  server_.add_route("AppAdmin", DevNeed::Character,
                    [this](DevSession& session, const Value::Array& p) { _on_admin(session, p); });
  // The timer is this feature's own: it and the connection go with it.
  QObject::connect(countdown_.get(), &QTimer::timeout, countdown_.get(),
                   [this] { _check_countdown(); });
  _install_controls();
}

DevAdmin::~DevAdmin() = default;

// Adds the server clock's progress since construction to the wall time read then, dropping the
// fraction: if the clock stood at 5.0 and now shows 65.9, the result is base_unix_ + 60. Later
// changes to the machine's wall clock have no effect.
int64_t DevAdmin::unix_now() const {
  return base_unix_ + static_cast<int64_t>(server_.now() - base_clock_);
}

// ---- Requests ------------------------------------------------------------------------------

void DevAdmin::_on_admin(DevSession& session, const Value::Array& p) {
  // Staff rights are read from the account on each request rather than remembered, so a changed
  // role counts from the next message.
  const DevAccount* account = server_.world().account(session.account());
  auto reply = [&session](Answer answer) {
    session.send(Packet("AppAdmin", {Value(std::move(answer))}));
  };
  if (!account || account->staff.isEmpty()) {
    qCWarning(lc_devserver, "session %d: AppAdmin from an account without staff rights refused",
              session.id());
    reply(Answer{{"error", dev_value(admin_text(AdminText::NotStaff, session.language()))}});
    return;
  }
  // Without a character record the login stands in as the author, so broadcasts and announcements
  // still carry a name. Asker holds references and must not be kept after this call.
  const DevCharacter* character = server_.world().character(session.character());
  const Asker asker{session, *account, character ? character->name : account->login};
  const std::string operation = p.empty() ? std::string() : p[0].as_str("");
  const auto it = _operations().find(operation);
  if (it == _operations().end()) {
    qCWarning(lc_devserver, "session %d: unknown AppAdmin operation", session.id());
    reply(Answer{{"error", dev_value(admin_text(AdminText::UnknownOperation, asker.language()))}});
    return;
  }
  // The whole request is passed on, operation name included, so a handler's own arguments begin at
  // index 1.
  reply((this->*(it->second))(asker, p));
}

// The keys are the operation names on the wire, and a handler without an entry here cannot be
// reached. The map is built on the first call and shared from then on.
const std::map<std::string, DevAdmin::Operation>& DevAdmin::_operations() {
  static const std::map<std::string, Operation> operations = {
      {"market", &DevAdmin::_op_market},
      {"market_approve", &DevAdmin::_op_approve},
      {"market_reject", &DevAdmin::_op_reject},
      {"market_price", &DevAdmin::_op_reprice},
      {"server", &DevAdmin::_op_server},
      {"broadcast", &DevAdmin::_op_broadcast},
      {"maint", &DevAdmin::_op_maint},
      {"maint_clear", &DevAdmin::_op_maint_clear},
      {"motd", &DevAdmin::_op_motd},
      {"accounts", &DevAdmin::_op_accounts},
      {"account", &DevAdmin::_op_account},
      {"ban", &DevAdmin::_op_ban},
      {"unban", &DevAdmin::_op_unban},
  };
  return operations;
}

// A refusal carries only the error, so the app keeps its rows; a success the new view and a
// notice.
DevAdmin::Answer DevAdmin::_outcome(const Asker& asker, const DevAdminOutcome& outcome,
                                    Answer view) {
  // The view was built by the caller after the operation ran, so on success it already shows the
  // change; on a refusal it is dropped.
  const QString text = admin_text(outcome.text, asker.language(), outcome.args);
  if (!outcome.ok) return Answer{{"error", dev_value(text)}};
  view.set("notice", dev_value(text));
  return view;
}

// ---- Market --------------------------------------------------------------------------------

DevAdmin::Answer DevAdmin::_op_market(const Asker&, const Value::Array&) {
  return market_.view();
}

DevAdmin::Answer DevAdmin::_op_approve(const Asker& asker, const Value::Array& p) {
  // Elements 1 to 3 of the request go to the market as they came, which does its own checking and
  // reports the result in the outcome.
  const DevAdminOutcome outcome =
      market_.approve(int_at(p, 1), int_at(p, 2), int_at(p, 3), unix_now());
  _sync_pending();
  return _outcome(asker, outcome, market_.view());
}

DevAdmin::Answer DevAdmin::_op_reject(const Asker& asker, const Value::Array& p) {
  const DevAdminOutcome outcome = market_.reject(int_at(p, 1), text_at(p, 2).trimmed());
  _sync_pending();
  return _outcome(asker, outcome, market_.view());
}

DevAdmin::Answer DevAdmin::_op_reprice(const Asker& asker, const Value::Array& p) {
  const DevAdminOutcome outcome = market_.reprice(int_at(p, 1), int_at(p, 2));
  return _outcome(asker, outcome, market_.view());
}

// Writes the count into the records of staff accounts' characters and skips players.
// characters_of() gives read-only pointers here, so each record is looked up again by id to be
// changed.
void DevAdmin::_sync_pending() {
  const int pending = market_.pending();
  for (const DevAccount& account : server_.world().accounts()) {
    if (account.staff.isEmpty()) continue;
    for (const DevCharacter* c : server_.world().characters_of(account.login))
      server_.world().character(c->id)->market_pending = pending;
  }
}

QStringList DevAdmin::_simulated_names() const {
  QStringList names;
  for (int64_t id : server_.world().simulated_ids()) names << server_.world().character(id)->name;
  return names;
}

// The countdown is checked here as well as by the timer, so moving the server's clock forward can
// end it on the next tick. Whichever check comes first clears the announcement, and the other then
// finds nothing to do.
void DevAdmin::tick() {
  if (market_.tick(_simulated_names(), unix_now())) _sync_pending();
  _check_countdown();
}

// ---- Server --------------------------------------------------------------------------------

DevAdmin::Answer DevAdmin::_server_view() const {
  int game = 0, app = 0;
  // Presence has just two outcomes here: those in the game count as game, and anyone else listed
  // as present counts as app.
  for (int64_t id : server_.world().present())
    (server_.world().presence(id) == Presence::Game ? game : app) += 1;
  Value::Array broadcasts;
  for (const Broadcast& b : broadcasts_)
    broadcasts.push_back(Value::map(
        {{"at", b.at}, {"author", dev_value(b.author)}, {"message", dev_value(b.message)}}));
  Answer view{{"view", "server"},
              {"version", DevSession::SERVER_VERSION},
              {"started_at", started_at_},
              {"now", unix_now()},
              {"online_game", game},
              {"online_app", app},
              {"min_client", dev_value(min_client_)},
              {"mail", mail_},
              {"broadcast_max", BROADCAST_MAX},
              {"broadcasts", Value(std::move(broadcasts))},
              {"maint_message_max", MAINT_MESSAGE_MAX},
              {"motd", dev_value(motd_)}};
  if (!min_app_.isEmpty()) view.set("min_app", dev_value(min_app_));
  // The field is there only while maintenance is announced. The time left is held at 0 because the
  // end may pass shortly before a check notices it: one second late would otherwise give -1.
  if (maintenance_)
    view.set("maintenance",
             Value::map({{"author", dev_value(maintenance_->author)},
                         {"left", std::max<int64_t>(0, maintenance_->ends_at - unix_now())},
                         {"message", dev_value(maintenance_->message)}}));
  return view;
}

DevAdmin::Answer DevAdmin::_op_server(const Asker&, const Value::Array&) {
  return _server_view();
}

DevAdmin::Answer DevAdmin::_op_broadcast(const Asker& asker, const Value::Array& p) {
  const QString message = text_at(p, 1).trimmed();
  if (message.isEmpty()) return _outcome(asker, {false, AdminText::BroadcastEmpty, {}}, {});
  // The length is measured after trimming, in UTF-16 units, so 200 passes and 201 is refused. Both
  // refusals come before anything is stored or sent.
  if (message.size() > BROADCAST_MAX)
    return _outcome(asker, {false, AdminText::BroadcastTooLong, {num(BROADCAST_MAX)}}, {});
  broadcasts_.push_front({unix_now(), asker.author, message});
  // New entries go in at the front, so the one dropped is the oldest: the eleventh broadcast
  // pushes out the first.
  if (broadcasts_.size() > BROADCASTS_KEPT) broadcasts_.pop_back();
  const int reached =
      server_.send(DevTarget{}, Packet("Broadcast", {dev_value(message), dev_value(asker.author)}));
  return _outcome(asker, {true, AdminText::BroadcastSent, {num(reached)}}, _server_view());
}

DevAdmin::Answer DevAdmin::_op_maint(const Asker& asker, const Value::Array& p) {
  const int64_t minutes = int_at(p, 1);
  const QString message = text_at(p, 2).trimmed();
  // One announcement at a time: a second is refused, not merged, until the first is cancelled or
  // runs out.
  if (maintenance_) return _outcome(asker, {false, AdminText::AlreadyAnnounced, {}}, {});
  if (minutes < 1 || minutes > MAINT_MINUTES_MAX)
    return _outcome(asker, {false, AdminText::BadMinutes, {num(MAINT_MINUTES_MAX)}}, {});
  if (message.size() > MAINT_MESSAGE_MAX)
    return _outcome(asker, {false, AdminText::MessageTooLong, {num(MAINT_MESSAGE_MAX)}}, {});
  // The end is a moment on the server's clock, not a number of ticks: 5 minutes sets it 300
  // seconds ahead.
  maintenance_ = Maintenance{asker.author, unix_now() + minutes * 60, message};
  // Sessions are written to one by one because the text depends on each one's language. Trimming
  // removes any space left at the end when the staff member gave no message.
  for (DevSession* s : server_.sessions())
    s->send(Packet("Broadcast", {dev_value(admin_text(AdminText::MaintenanceSoon, s->language(),
                                                      {num(minutes), message})
                                               .trimmed()),
                                 dev_value(asker.author)}),
            true);
  // The timer repeats until stopped, so each path that clears maintenance_ also stops it.
  countdown_->start(COUNTDOWN_CHECK_MS);
  return _outcome(asker, {true, AdminText::Announced, {num(minutes)}}, _server_view());
}

DevAdmin::Answer DevAdmin::_op_maint_clear(const Asker& asker, const Value::Array&) {
  if (!maintenance_) return _outcome(asker, {false, AdminText::NothingAnnounced, {}}, {});
  maintenance_.reset();
  countdown_->stop();
  return _outcome(asker, {true, AdminText::AnnouncementCancelled, {}}, _server_view());
}

// The end moment itself counts as over. The message is copied first because reset() destroys it,
// and the announcement is cleared before the server is switched, so a further check does nothing.
void DevAdmin::_check_countdown() {
  if (!maintenance_ || maintenance_->ends_at > unix_now()) return;
  const QString message = maintenance_->message;
  maintenance_.reset();
  countdown_->stop();
  qCInfo(lc_devserver, "maintenance countdown over: closing every connection");
  server_.set_maintenance(true, message);
}

DevAdmin::Answer DevAdmin::_op_motd(const Asker& asker, const Value::Array& p) {
  QString text = text_at(p, 1);
  // Line ends are unified before trailing ones are cut, since chopping only the "\n" of a final
  // "\r\n" would leave a stray "\r". "a\r\nb\r\n" becomes "a\nb", which counts as two lines.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  while (text.endsWith('\n')) text.chop(1);
  // Lines are newlines plus one, so an empty text counts as one line, passes, and clears the
  // stored message.
  if (text.count('\n') + 1 > MOTD_LINES_MAX)
    return _outcome(asker, {false, AdminText::MotdTooLong, {num(MOTD_LINES_MAX)}}, {});
  motd_ = text;
  return _outcome(asker, {true, AdminText::MotdSaved, {}}, _server_view());
}

// ---- Accounts ------------------------------------------------------------------------------

DevAdmin::Answer DevAdmin::_op_accounts(const Asker&, const Value::Array& p) {
  // With no arguments the query is empty and the page 0, which gives the first page of all
  // accounts.
  return accounts_.list(text_at(p, 1), int_at(p, 2), unix_now());
}

DevAdmin::Answer DevAdmin::_op_account(const Asker& asker, const Value::Array& p) {
  return accounts_.account(int_at(p, 1), asker.account.login, unix_now());
}

DevAdmin::Answer DevAdmin::_op_ban(const Asker& asker, const Value::Array& p) {
  const int64_t id = int_at(p, 1);
  const DevAdminOutcome outcome =
      accounts_.ban(asker.account.login, id, text_at(p, 2), text_at(p, 3), unix_now());
  // Connections are dropped only once the ban is stored, so a sign-in that follows at once is
  // already refused by admit().
  if (outcome.ok) {
    // Out at once: every connection of the account is closed with the reason.
    const QString login = accounts_.login_of(id);
    server_.drop(DevTarget{0, login}, admin_text(AdminText::BanClosed, QStringLiteral("ru")));
  }
  return _outcome(asker, outcome, accounts_.account(id, asker.account.login, unix_now()));
}

DevAdmin::Answer DevAdmin::_op_unban(const Asker& asker, const Value::Array& p) {
  const int64_t id = int_at(p, 1);
  const DevAdminOutcome outcome = accounts_.unban(asker.account.login, id, unix_now());
  return _outcome(asker, outcome, accounts_.account(id, asker.account.login, unix_now()));
}

// An empty result lets the sign-in go on; any other text is the reason for refusing it. Refused
// attempts are not added to the account's sign-in list.
QString DevAdmin::admit(const QString& login, const char* method, const QString& language) {
  const int64_t now = unix_now();
  if (const std::optional<DevBan> ban = accounts_.ban_of(login, now)) {
    qCInfo(lc_devserver, "sign-in of a banned account refused");
    return ban->until == 0
               ? admin_text(AdminText::BannedForever, language, {ban->reason})
               : admin_text(AdminText::BannedUntil, language, {utc_date(ban->until), ban->reason});
  }
  accounts_.note_sign_in(login, QString::fromLatin1(method), now);
  // Staff characters added since the last sync get the current count here too.
  _sync_pending();
  return {};
}

// ---- Control -------------------------------------------------------------------------------

void DevAdmin::_install_controls() {
  server_.add_control(true, QStringLiteral("/dev/admin/status"),
                      [this](const Value& body, const QUrlQuery&) {
                        // Each field is replaced only if the body has it with the right type, so a
                        // partial body leaves the rest alone. The mail map is replaced whole, not
                        // merged, and an empty min_app takes that field out of the view again.
                        if (body["mail"].is_map()) mail_ = body["mail"];
                        if (body["min_client"].is_str())
                          min_client_ = dev_qstring(body["min_client"]);
                        if (body["min_app"].is_str()) min_app_ = dev_qstring(body["min_app"]);
                        return DevControlReply{200, to_json(Value(_server_view()))};
                      });
  server_.add_control(
      true, QStringLiteral("/dev/admin/request"), [this](const Value& body, const QUrlQuery&) {
        const QString item = dev_qstring(body["item"]);
        const int64_t qty = body["qty"].as_int(0);
        // A missing quantity reads as 0 and is refused with the same 400 as a negative one, before
        // the market is touched.
        if (item.isEmpty() || qty <= 0)
          return DevControlReply{400, to_json(Value::map({{"error", "item and qty > 0 needed"}}))};
        const int64_t id =
            market_.add(item, qty, dev_qstring(body["actor"]), body["coef"], unix_now());
        _sync_pending();
        return DevControlReply{200, to_json(Value::map({{"id", id}}))};
      });
}

}  // namespace vorn
