/*
 * Ties the demo world to its connections: it opens the listeners, tracks sessions, routes actions
 * to features and keeps the packet log. Features register their actions and control paths during
 * construction, and start() then loads the world before anything listens. While running, a change
 * of a character's presence goes through change_presence(), which compares the state before and
 * after and tells friends only about a real difference. The count of companion connections in the
 * world must match the characters set on sessions, so the two are changed side by side. stop()
 * undoes this quietly, without notices.
 */
#include "dev_server.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>
#include <QWebSocketServer>
#include <algorithm>
#include <optional>

#include "dev_admin.h"
#include "dev_catchup.h"
#include "dev_crowd.h"
#include "dev_items.h"
#include "dev_channels.h"
#include "dev_life.h"
#include "dev_market.h"
#include "dev_push.h"
#include "dev_session.h"
#include "dev_site.h"
#include "dev_texts.h"
#include "dev_whispers.h"

// Warnings show by default; the info lines for sessions and packets appear only once the
// constructor enables them.
Q_LOGGING_CATEGORY(lc_devserver, "vorn.devserver", QtWarningMsg)

namespace vorn {

namespace {

constexpr char MASK[] = "***";

// Passwords, tokens, codes: never kept in the log, not even in memory.
void mask_credentials(const std::string& action, Value::Array& p, bool incoming) {
  // An index past the end is ignored, so a short payload needs no check by the caller.
  auto mask = [&p](size_t i) {
    if (i < p.size()) p[i] = Value(MASK);
  };
  if (action == "Login") mask(1);
  if (action == "TwoFactorCode" || action == "AppLink") mask(0);
  if (action == "AppLogin" && (!incoming || !p.empty())) mask(0);
  // An empty token marks a background or foreground note and stays readable: ["", nil, false] is
  // logged as it is, while ["abc", record, true] becomes ["***", record, true].
  if (action == "AppPush" && incoming && !p.empty() && !p[0].as_str().empty()) mask(0);
}

const QElapsedTimer& monotonic() {
  // Started on first use and shared by all servers in the process; what differs between them is
  // clock_offset_.
  static QElapsedTimer timer = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return timer;
}

bool matches(const DevSession& s, const DevTarget& target) {
  // With both fields set, both must match. A default target passes both tests and so matches every
  // session.
  if (target.character != 0 && s.character() != target.character) return false;
  if (!target.account.isEmpty() && s.account().compare(target.account, Qt::CaseInsensitive) != 0)
    return false;
  return true;
}

// Browsers name the page that opens a WebSocket; a page of another site must not reach the
// demo accounts. The app itself sends no origin.
bool allowed_origin(const QString& origin) {
  if (origin.isEmpty()) return true;
  // Only the host is compared, and exactly, so any port on the local machine passes. An origin
  // without a host, such as the literal "null", is refused.
  const QString host = QUrl(origin).host();
  return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") ||
         host == QLatin1String("::1");
}

// The order of tests makes the game outrank the app: App to Game reads as entering the game, and
// Game to App as leaving it, not as opening the app. A change touching neither state gives no
// notice.
std::optional<DevText> notice_for(Presence before, Presence after) {
  if (after == Presence::Game) return DevText::FriendEnteredGame;
  if (before == Presence::Game) return DevText::FriendLeftGame;
  if (after == Presence::App) return DevText::FriendOpenedApp;
  if (before == Presence::App) return DevText::FriendLeftApp;
  return std::nullopt;
}

}  // namespace

DevServer::DevServer(DevServerOptions options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      auth_(world_),
      social_(world_),
      life_(std::make_unique<DevLife>(*this)) {
  // Changes this category only, both ways, so one verbose server does not outlive itself.
  const_cast<QLoggingCategory&>(lc_devserver()).setEnabled(QtInfoMsg, options_.verbose);
  // Done in the body because features call back into add_route() and add_control(), which need the
  // maps already constructed.
  _install_features();
}

// Each area of the protocol that has its own source adds itself here.
void DevServer::_install_features() {
  // This order is also the order in which features are asked by admit() and told by entered(),
  // left() and tick().
  features_.push_back(std::make_unique<DevPush>(*this));
  features_.push_back(std::make_unique<DevMarket>(*this));
  features_.push_back(std::make_unique<DevWhispers>(*this));
  features_.push_back(std::make_unique<DevAdmin>(*this));
  features_.push_back(std::make_unique<DevCatchUp>(*this));
  features_.push_back(std::make_unique<DevItems>(*this));
  features_.push_back(std::make_unique<DevChannels>(*this));
  features_.push_back(std::make_unique<DevCrowd>(*this, options_.players));
}

void DevServer::add_route(const std::string& action, DevNeed need, DevHandler handler) {
  // A second registration of the same action replaces the first.
  routes_[action] = Route{need, std::move(handler)};
}

void DevServer::add_control(bool post, const QString& path, DevControlHandler handler) {
  // The method is part of the key, as in "GET /dev/push", so one path can serve GET and POST with
  // different handlers.
  controls_[(post ? "POST " : "GET ") + path.toStdString()] = std::move(handler);
}

const DevControlHandler* DevServer::control_route(bool post, const QString& path) const {
  const auto it = controls_.find((post ? "POST " : "GET ") + path.toStdString());
  return it == controls_.end() ? nullptr : &it->second;
}

const DevServer::Route* DevServer::route(const std::string& action) const {
  const auto it = routes_.find(action);
  return it == routes_.end() ? nullptr : &it->second;
}

DevServer::~DevServer() {
  // Sessions are torn down here, while the world and the features still exist.
  stop();
}

bool DevServer::_load_world(QString* error) {
  // A file that does not exist yet is no error: the server starts with the built-in world, and
  // save_on_exit can write the file later.
  if (options_.data_file.isEmpty() || !QFile::exists(options_.data_file)) return true;
  QString why;
  if (world_.load_file(options_.data_file, &why)) return true;
  if (error) *error = QStringLiteral("cannot read world %1: %2").arg(options_.data_file, why);
  return false;
}

bool DevServer::start(QString* error) {
  if (running_) return true;
  if (!_load_world(error)) return false;
  // Follows the load, so the crowd is added to the world that was read.
  if (auto* crowd = feature<DevCrowd>()) crowd->populate();
  ws_ =
      new QWebSocketServer(QStringLiteral("vorn-devserver"), QWebSocketServer::NonSecureMode, this);
  if (!ws_->listen(QHostAddress::LocalHost, options_.port)) {
    if (error)
      *error = QStringLiteral("WebSocket port %1: %2").arg(options_.port).arg(ws_->errorString());
    // Clearing the pointer makes ws_port() report 0 and leaves a later start() free to try again.
    delete ws_;
    ws_ = nullptr;
    return false;
  }
  connect(ws_, &QWebSocketServer::newConnection, this, &DevServer::_on_new_connection);
  // Runs on the main thread, during the handshake.
  connect(ws_, &QWebSocketServer::originAuthenticationRequired, this,
          [](QWebSocketCorsAuthenticator* check) {
            check->setAllowed(allowed_origin(check->origin()));
            if (!check->allowed())
              qCWarning(lc_devserver, "refused a connection from the page %s",
                        qPrintable(check->origin()));
          });
  connect(ws_, &QWebSocketServer::acceptError, this, [](QAbstractSocket::SocketError e) {
    qCWarning(lc_devserver, "accept failed (socket error %d)", static_cast<int>(e));
  });
  site_ = new DevSite(*this, this);
  if (!site_->listen_on(options_.http_port)) {
    if (error) *error = QStringLiteral("web site port %1 is not free").arg(options_.http_port);
    // running_ is still false here, so this cleanup closes the listener without saving the world.
    stop();
    return false;
  }
  running_ = true;
  if (options_.life) life_->set_running(true, options_.life_interval_sec);
  return true;
}

void DevServer::stop() {
  // Comes first so that the life timer is off before sessions and listeners go away.
  life_->set_running(false, options_.life_interval_sec);
  for (DevSession* session : sessions()) {
    // Without this, abort() could emit finished and run _on_session_finished() on a session that
    // is deleted just below.
    session->disconnect(this);
    // Balances the +1 from enter(). It bypasses change_presence(), so friends get no notices
    // during shutdown.
    if (session->character() != 0) world_.add_app_session(session->character(), -1);
    session->abort();
    delete session;
  }
  sessions_.clear();
  if (ws_) {
    ws_->close();
    delete ws_;
    ws_ = nullptr;
  }
  delete site_;
  site_ = nullptr;
  // running_ tells a real stop from a failed start or a repeated call, which must not write the
  // file; it is therefore cleared only afterwards.
  if (running_ && options_.save_on_exit && !options_.data_file.isEmpty()) {
    QString why;
    if (!world_.save_file(options_.data_file, &why))
      qCWarning(lc_devserver, "cannot save the world to %s: %s", qPrintable(options_.data_file),
                qPrintable(why));
  }
  running_ = false;
}

quint16 DevServer::ws_port() const {
  // Asks the listener, not the options, so with port 0 the port actually picked is returned.
  return ws_ ? ws_->serverPort() : 0;
}
quint16 DevServer::http_port() const {
  return site_ ? site_->port() : 0;
}

QUrl DevServer::ws_url() const {
  return QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(ws_port()));
}

QString DevServer::site_url() const {
  return QStringLiteral("http://127.0.0.1:%1").arg(http_port());
}

double DevServer::now() const {
  // Nanoseconds become seconds: 1,500,000,000 ns after advance_clock(10) gives 11.5.
  return static_cast<double>(monotonic().nsecsElapsed()) / 1e9 + clock_offset_;
}

void DevServer::_on_new_connection() {
  // Several connections may be pending by the time the signal is handled, so the queue is drained
  // until it returns null.
  while (QWebSocket* socket = ws_->nextPendingConnection()) {
    // The counter is not reset by stop(), so an id is not reused within one server object.
    const int id = next_session_++;
    qCInfo(lc_devserver, "session %d opened", id);
    auto* session = new DevSession(*this, socket, id);
    sessions_.push_back(session);
    connect(session, &DevSession::finished, this, &DevServer::_on_session_finished);
  }
}

void DevServer::_on_session_finished(DevSession* session) {
  qCInfo(lc_devserver, "session %d closed", session->id());
  // Must run while the session still holds its character: it lowers the companion count, informs
  // friends and lets features clean up.
  if (session->character() != 0) enter(*session, 0);
  sessions_.erase(std::remove(sessions_.begin(), sessions_.end(), session), sessions_.end());
  // The session is still emitting the signal that led here, so deletion waits for the event loop.
  session->deleteLater();
}

std::vector<DevSession*> DevServer::sessions() const {
  // Returns a copy, so callers can loop over it while closing connections changes sessions_.
  std::vector<DevSession*> out;
  for (const QPointer<DevSession>& s : sessions_)
    if (s) out.push_back(s.data());
  return out;
}

std::vector<DevSession*> DevServer::sessions_of(int64_t character) const {
  std::vector<DevSession*> out;
  for (DevSession* s : sessions())
    if (s->character() == character) out.push_back(s);
  return out;
}

int DevServer::send(const DevTarget& target, const Packet& packet) {
  int count = 0;
  for (DevSession* s : sessions()) {
    if (!matches(*s, target) || !s->open()) continue;
    s->send(packet, true);
    ++count;
  }
  return count;
}

void DevServer::set_maintenance(bool on, const QString& text) {
  // The flag and text are set before any connection closes, so a client that reconnects at once
  // already meets maintenance.
  maintenance_ = on;
  maintenance_text_ = on ? maintenance_text(text) : QString();
  if (!on) return;
  for (DevSession* s : sessions()) s->close_with_reason(maintenance_text_);
}

bool DevServer::set_in_game(int64_t character, bool on) {
  if (!world_.character(character)) return false;
  // Closing comes before the character is cleared below, because sessions_of() finds connections
  // by their character.
  if (on)
    for (DevSession* s : sessions_of(character))
      s->close_with_reason(QString::fromUtf8(IN_GAME_REASON));
  // Both steps share one change_presence() call, so friends of a companion user see a single move
  // into the game instead of leaving the app first.
  change_presence({character}, [&] {
    // Only going into the game ends the companion; leaving it keeps one that is entered.
    if (on)
      for (DevSession* s : sessions_of(character)) {
        // With the character cleared, _on_session_finished() will not call enter() for this
        // session, so the companion count is lowered only once.
        s->set_character(0);
        world_.add_app_session(character, -1);
        for (const auto& f : features_) f->left(*s, character);
      }
    world_.set_in_game(character, on);
  });
  return true;
}

int DevServer::drop(const DevTarget& target, const QString& reason) {
  int count = 0;
  for (DevSession* s : sessions()) {
    if (!matches(*s, target)) continue;
    // An empty reason selects the hard cut; any text is sent as the close reason.
    if (reason.isEmpty())
      s->abort();
    else
      s->close_with_reason(reason);
    ++count;
  }
  return count;
}

void DevServer::set_silence(bool on) {
  silent_ = on;
}

void DevServer::tick_life() {
  life_->tick();
  for (const auto& f : features_) f->tick();
}

int64_t DevServer::resolve_character(const Value& id_or_name) const {
  // Only an integer value is treated as an id. The string "12" is looked up as a name.
  if (id_or_name.is_int()) return world_.character(id_or_name.as_int()) ? id_or_name.as_int() : 0;
  if (id_or_name.is_str()) {
    const DevCharacter* c = world_.character_by_name(dev_qstring(id_or_name));
    return c ? c->id : 0;
  }
  return 0;
}

void DevServer::log_packet(const DevSession& session, bool incoming, const std::string& action,
                           const Value::Array& payloads) {
  qCInfo(lc_devserver, "session %d %s %s", session.id(), incoming ? "<-" : "->", action.c_str());
  DevLogEntry entry{next_seq_++,         session.id(), incoming, session.account(),
                    session.character(), action,       payloads};
  // Masks the entry's own copy; the caller's payloads stay intact.
  mask_credentials(action, entry.payloads, incoming);
  // Drops the oldest tenth at once, since erasing from the front moves the rest: at 20000 entries
  // 2000 go, and the next such move comes 2000 packets later. seq keeps counting, so dropped
  // entries show as a gap.
  if (log_.size() >= LOG_LIMIT) log_.erase(log_.begin(), log_.begin() + LOG_LIMIT / 10);
  log_.push_back(std::move(entry));
  // Listeners get a reference into log_, which a later append or clear_log() can invalidate; they
  // must copy what they keep.
  emit packet_logged(log_.back());
}

void DevServer::change_presence(const std::vector<int64_t>& ids,
                                const std::function<void()>& change) {
  // Matched to ids by index. The ids should be distinct, since one listed twice would be announced
  // twice.
  std::vector<Presence> before;
  for (int64_t id : ids) before.push_back(world_.presence(id));
  change();
  for (size_t i = 0; i < ids.size(); ++i) {
    const Presence after = world_.presence(ids[i]);
    if (after != before[i]) _announce(ids[i], before[i], after);
  }
}

void DevServer::_announce(int64_t id, Presence before, Presence after) {
  const DevCharacter* c = world_.character(id);
  const std::optional<DevText> text = notice_for(before, after);
  // enter() also passes 0 for "no character"; an id without a character in the world ends here.
  if (!c || !text) return;
  for (int64_t friend_id : world_.friends_of(id)) {
    _send_notice(friend_id, *text, c->name);
    send_friend_list(friend_id);
  }
}

void DevServer::_send_notice(int64_t character, DevText text, const QString& arg) {
  // The text is built per connection because two connections of one character may use different
  // languages.
  for (DevSession* s : sessions_of(character))
    s->send(Packet("FriendNotice", {dev_value(dev_text(text, s->language(), arg))}));
}

void DevServer::enter(DevSession& session, int64_t character) {
  const int64_t old = session.character();
  if (old == character) return;
  // One companion per character: a newer connection replaces an older one.
  std::vector<DevSession*> replaced;
  // Collected before anything changes, as the new session will soon match sessions_of() too.
  if (character != 0)
    for (DevSession* s : sessions_of(character))
      if (s != &session) replaced.push_back(s);
  // A handover takes the count from 1 to 0 and back to 1 inside one change, so the presence
  // compares equal and friends hear nothing.
  change_presence({old, character}, [&] {
    for (DevSession* s : replaced) {
      // Cleared before the close below, so the end of the replaced connection does not release the
      // character a second time.
      s->set_character(0);
      world_.add_app_session(character, -1);
    }
    if (old != 0) world_.add_app_session(old, -1);
    session.set_character(character);
    if (character != 0) world_.add_app_session(character, 1);
  });
  for (DevSession* s : replaced) {
    for (const auto& f : features_) f->left(*s, character);
    s->close_with_reason(QString::fromUtf8(REPLACED_REASON));
  }
  // session.character() already returns the new character, so the old one is passed explicitly.
  if (old != 0)
    for (const auto& f : features_) f->left(session, old);
}

void DevServer::notify_entered(DevSession& session) {
  for (const auto& f : features_) f->entered(session);
}

QString DevServer::admit(const QString& login, const char* method, const QString& language) {
  // Stops at the first refusal, so later features are not asked about that login.
  for (const auto& f : features_)
    if (QString refusal = f->admit(login, method, language); !refusal.isEmpty()) return refusal;
  return {};
}

void DevServer::deliver(const DevFriendOutcome& outcome) {
  for (const DevNotice& n : outcome.notices) _send_notice(n.character, n.text, n.arg);
  // An outcome without a new request finds nothing here and sends only notices and lists.
  if (const DevFriendRequest* r = world_.request(outcome.new_request))
    for (DevSession* s : sessions_of(r->to))
      s->send(Packet("FriendRequest", {social_.friend_request(*r)}));
  for (int64_t id : outcome.refresh) send_friend_list(id);
}

void DevServer::send_friend_list(int64_t character) {
  // The list is built inside the loop, so a character without connections costs no work.
  for (DevSession* s : sessions_of(character))
    s->send(Packet("FriendList", {social_.friend_list(character)}));
}

}  // namespace vorn
