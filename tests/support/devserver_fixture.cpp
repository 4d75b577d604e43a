/*
 * Runs a development server inside the test process and turns character names into the ids it
 * works with. A successful start() comes before the control and log methods, which use the server
 * directly; the port and URL getters and stop() also cope without one. The log readers filter the
 * server's packet log by direction and action. The waits hand a predicate over those readers to
 * pump_events_until(), which runs Qt events on the calling thread so that server and client can
 * both make progress.
 */
#include "support/devserver_fixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <algorithm>

#include "dev_session.h"

namespace vorn {

DevServerFixture::DevServerFixture() = default;

// Goes through stop() so that the events left by the closed sockets run here and not in the next
// test.
DevServerFixture::~DevServerFixture() {
  stop();
}

bool DevServerFixture::start() {
  return start(Options{});
}

bool DevServerFixture::start(const Options& options) {
  // Starting again replaces the running server. The old one is stopped first, so a saved world is
  // on disk before the new server opens the same data file. Ports and URLs read earlier are stale
  // afterwards.
  stop();
  DevServerOptions o;
  // Port 0 lets the system pick a free one, so test runs side by side do not collide; ws_port()
  // and http_port() tell the real numbers.
  o.port = 0;
  o.http_port = 0;
  o.data_file = options.data_file;
  o.save_on_exit = options.save_on_exit;
  o.verbose = options.verbose;
  o.life = options.life;
  o.players = options.players;
  server_ = std::make_unique<DevServer>(o);
  QString error;
  if (!server_->start(&error)) {
    // ADD_FAILURE records the failure but does not end the test, so the caller still has to check
    // the result.
    ADD_FAILURE() << "development server did not start: " << error.toStdString();
    server_.reset();
    return false;
  }
  return true;
}

void DevServerFixture::stop() {
  // Makes stop() harmless without a server, which start() and the destructor rely on.
  if (!server_) return;
  server_->stop();
  server_.reset();
  // Let the closed sockets finish their business before the next test.
  QCoreApplication::processEvents();
}

quint16 DevServerFixture::ws_port() const {
  return server_ ? server_->ws_port() : 0;
}
quint16 DevServerFixture::http_port() const {
  return server_ ? server_->http_port() : 0;
}
QUrl DevServerFixture::ws_url() const {
  return server_ ? server_->ws_url() : QUrl();
}
QString DevServerFixture::site_url() const {
  return server_ ? server_->site_url() : QString();
}

int64_t DevServerFixture::character_id(const QString& name) const {
  return server_->resolve_character(dev_value(name));
}

int DevServerFixture::send(const QString& character, const std::string& action,
                           Value::Array payloads) {
  const int64_t id = character_id(character);
  // Stops an unknown name from going out as id 0: a typo shows up at once as a failure, not later
  // as a wait that times out.
  if (id == 0) {
    ADD_FAILURE() << "no character " << character.toStdString();
    return 0;
  }
  return server_->send(DevTarget{id, {}}, Packet(action, std::move(payloads)));
}

int DevServerFixture::send_all(const std::string& action, Value::Array payloads) {
  return server_->send(DevTarget{}, Packet(action, std::move(payloads)));
}

void DevServerFixture::set_maintenance(bool on, const QString& text) {
  server_->set_maintenance(on, text);
}

bool DevServerFixture::set_in_game(const QString& character, bool on) {
  return server_->set_in_game(character_id(character), on);
}

int DevServerFixture::drop(const QString& character, const QString& reason) {
  DevTarget target;
  // No name leaves the target at its default, the one send_all() uses. An unknown name returns 0
  // instead of reaching the server, and unlike send() adds no test failure.
  if (!character.isEmpty()) {
    target.character = character_id(character);
    if (target.character == 0) return 0;
  }
  return server_->drop(target, reason);
}

void DevServerFixture::set_silence(bool on) {
  server_->set_silence(on);
}
void DevServerFixture::tick() {
  server_->tick_life();
}
void DevServerFixture::advance_clock(double seconds) {
  server_->advance_clock(seconds);
}

bool DevServerFixture::confirm_site_sign_in(const QString& code) {
  // The code is checked against the server's own time, not the wall clock.
  return server_->auth().confirm_code(code, server_->world().site_account(), server_->now());
}

void DevServerFixture::set_app_version(const QString& version, const QString& file) {
  server_->world().set_app_document(
      Value::map({{"version", dev_value(version)}, {"file", dev_value(file)}}));
}

namespace {

// An empty action matches every entry of the direction.
bool matches(const DevLogEntry& e, bool incoming, const std::string& action) {
  return e.incoming == incoming && (action.empty() || e.action == action);
}

}  // namespace

std::vector<DevLogEntry> DevServerFixture::_entries(bool incoming,
                                                    const std::string& action) const {
  // Entries are copied, so the result stays valid after more packets or clear_log(), unlike the
  // pointer from _last().
  std::vector<DevLogEntry> out;
  for (const DevLogEntry& e : server_->packet_log())
    if (matches(e, incoming, action)) out.push_back(e);
  return out;
}

// Counted in place: the waits call this on every pass of their event loop.
int DevServerFixture::_count(bool incoming, const std::string& action) const {
  const std::vector<DevLogEntry>& log = server_->packet_log();
  return static_cast<int>(std::count_if(
      log.begin(), log.end(), [&](const DevLogEntry& e) { return matches(e, incoming, action); }));
}

const DevLogEntry* DevServerFixture::_last(bool incoming, const std::string& action) const {
  const auto& log = server_->packet_log();
  // Searches from the newest entry back. The pointer leads into the log itself, so use it before
  // more packets arrive or the log is cleared. An empty action is no wildcard here, unlike in
  // matches().
  for (auto it = log.rbegin(); it != log.rend(); ++it)
    if (it->incoming == incoming && it->action == action) return &*it;
  return nullptr;
}

std::vector<DevLogEntry> DevServerFixture::received(const std::string& action) const {
  return _entries(true, action);
}
std::vector<DevLogEntry> DevServerFixture::sent(const std::string& action) const {
  return _entries(false, action);
}
int DevServerFixture::received_count(const std::string& action) const {
  return _count(true, action);
}
int DevServerFixture::sent_count(const std::string& action) const {
  return _count(false, action);
}
const DevLogEntry* DevServerFixture::last_received(const std::string& action) const {
  return _last(true, action);
}
const DevLogEntry* DevServerFixture::last_sent(const std::string& action) const {
  return _last(false, action);
}
void DevServerFixture::clear_log() {
  server_->clear_log();
}

int DevServerFixture::connections() const {
  int n = 0;
  // The session list may hold closed sessions, so each is asked; companions() counts its sessions
  // without that check.
  for (const DevSession* s : server_->sessions()) n += s->open() ? 1 : 0;
  return n;
}

int DevServerFixture::companions(const QString& character) const {
  return static_cast<int>(server_->sessions_of(character_id(character)).size());
}

bool pump_events_until(const std::function<bool()>& condition, int timeout_ms) {
  QDeadlineTimer deadline(timeout_ms);
  // The condition is tested before the deadline, so one that already holds succeeds even with a
  // timeout of 0, and the last round of events still counts.
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // processEvents() does not itself run deleteLater() requests made outside a running event
    // loop, so they are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QThread::msleep(1);
  }
  return true;
}

bool DevServerFixture::wait_until(const std::function<bool()>& condition, int timeout_ms) {
  return pump_events_until(condition, timeout_ms);
}

bool DevServerFixture::wait_received(const std::string& action, int count, int timeout_ms) {
  // A total already reached returns at once. To wait for a further packet, clear the log first or
  // ask for one more than received_count().
  return wait_until([&] { return received_count(action) >= count; }, timeout_ms);
}

bool DevServerFixture::wait_sent(const std::string& action, int count, int timeout_ms) {
  return wait_until([&] { return sent_count(action) >= count; }, timeout_ms);
}

bool DevServerFixture::wait_connections(int count, int timeout_ms) {
  // Compares for equality, so it can also wait for connections to go away, down to 0.
  return wait_until([&] { return connections() == count; }, timeout_ms);
}

}  // namespace vorn
