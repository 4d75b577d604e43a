/*
 * Runs one transport at a time and turns its messages into packets emitted in arrival order.
 * open() tears down the last attempt and wires a new transport; its data resets the silence clock
 * and enters the inbox, which calls back into _deliver, or into _start_decode for a big packet.
 * That decode is a loop task polled once a frame, and its result goes back through the inbox. On
 * silence or a drop, close() runs before closed is emitted, so a listener may call open() from
 * that signal.
 */
#include "wire/connection.h"

#include <QSslConfiguration>
#include <QUrl>
#include <algorithm>

#include "platform/config_file.h"
#include "wire/error_log.h"
#include "wire/websockets_client.h"

#ifndef VORN_SERVER_HOST
#define VORN_SERVER_HOST "127.0.0.1"
#endif
#ifndef VORN_SERVER_PORT
#define VORN_SERVER_PORT 8081
#endif
#ifndef VORN_SERVER_TLS
#define VORN_SERVER_TLS false
#endif

namespace vorn {

namespace {

const QString NETWORK = QStringLiteral("network");

bool known_language(const QString& code) {
  return std::any_of(Connection::LANGUAGES.begin(), Connection::LANGUAGES.end(),
                     [&](const char* known) { return code == QLatin1String(known); });
}

}  // namespace

Connection::Connection(FrameLoop* loop, QObject* parent)
    : QObject(parent),
      loop_(loop),
      inbox_([this](DecodedPacket& packet) { _deliver(packet); },
             [this](Bytes packet) { _start_decode(std::move(packet)); }),
      ping_timer_(new FrameTimer(this, loop)),
      silence_timer_(new FrameTimer(this, loop)) {
  if (!loop_) log_error("Connection: no frame loop; nothing will be received");
  connect(ping_timer_, &FrameTimer::timeout, this, &Connection::_ping);
  connect(silence_timer_, &FrameTimer::timeout, this, &Connection::_silence_reached);
}

// Waits for a running decode and removes its poll, whose callback calls into this object.
Connection::~Connection() {
  close(true);
}

Connection::ServerConfig Connection::server_config() {
  ServerConfig config{QStringLiteral(VORN_SERVER_HOST), VORN_SERVER_PORT, VORN_SERVER_TLS};
  const ConfigFile file = ConfigFile::read();
  // Each key overrides alone; the app never writes them.
  if (file.has(NETWORK, "host")) config.host = file.get_string(NETWORK, "host", config.host);
  if (file.has(NETWORK, "port")) {
    // Out of range or no number stays unusable (valid() says so); never wraps around, and
    // never falls back to the built-in port behind the user's back.
    const qint64 port = file.get_int(NETWORK, "port", -1);
    // 70000 and -5 both become -1; 0 passes here and is turned down by valid().
    config.port = port >= 0 && port <= 65535 ? static_cast<int>(port) : -1;
  }
  if (file.has(NETWORK, "tls")) config.tls = file.get_bool(NETWORK, "tls", config.tls);
  return config;
}

bool Connection::ServerConfig::valid() const {
  if (port <= 0 || port > 65535 || host.isEmpty()) return false;
  QUrl url;
  // Strict parsing refuses a malformed host instead of repairing it.
  url.setHost(host, QUrl::StrictMode);
  return url.isValid() && !url.host().isEmpty();
}

QString Connection::language() {
  QString code = ConfigFile::read().get_string("ui", "language");
  return known_language(code) ? code : QString::fromLatin1(LANGUAGES[0]);
}

void Connection::set_language(const QString& code) {
  if (!known_language(code) || code == language()) return;
  config_set("ui", "language", code.toStdString());
  // While closed this sends nothing; the code stored above then goes out from _on_connected at the
  // next open.
  send("SetLanguage", {code.toStdString()});
}

void Connection::open() {
  close();
  const ServerConfig config = server_config();
  unanswered_pings_ = 0;
  ++attempt_;
  auto* transport = new WebsocketsClient(loop_, this);
  transport_ = transport;
  // Connected before the attempt starts, so a signal raised during the start is not missed.
  connect(transport, &WebsocketsClient::connected, this, &Connection::_on_connected);
  connect(transport, &WebsocketsClient::error, this, &Connection::_on_error);
  connect(transport, &WebsocketsClient::disconnected, this, &Connection::_on_disconnected);
  connect(transport, &WebsocketsClient::data, this, &Connection::_on_data);
  std::optional<QSslConfiguration> tls;
  if (config.tls) tls = QSslConfiguration::defaultConfiguration();
  transport->connected_to_server(config.host, config.port, tls);
}

void Connection::close(bool now) {
  set_keepalive(false);
  // When a listener closes from inside a delivery, this empties the queue the inbox is walking, so
  // its loop ends after the current packet.
  inbox_.clear();
  if (task_) {
    // The decode touches only its own bytes; waiting keeps its result from reaching a later
    // connection.
    task_->wait();
    task_.reset();
  }
  // Left registered, the poll would keep running each frame with no task to collect.
  if (decode_poll_id_ != 0 && loop_) loop_->remove_frame_callback(decode_poll_id_);
  decode_poll_id_ = 0;
  _release_transport(now);
}

void Connection::_release_transport(bool now) {
  WebsocketsClient* transport = transport_;
  // Cleared before the transport is touched, so is_open() is already false and a nested close
  // finds nothing to release.
  transport_ = nullptr;
  if (!transport) return;
  // Nothing of a released transport reaches the listeners, not even what it already holds.
  disconnect(transport, nullptr, this, nullptr);
  if (now) {
    transport->close_now();
  } else {
    transport->stop();
  }
  // Deleted outside any of its own signal emissions: a listener may be closing from inside one.
  if (now || !loop_) {
    transport->deleteLater();
    return;
  }
  // The transport is a child of this object: if the connection is destroyed before the frame ends,
  // the pointer turns null and the deferred delete does nothing.
  QPointer<WebsocketsClient> doomed(transport);
  loop_->defer([doomed] { delete doomed.data(); });
}

bool Connection::is_open() const {
  return transport_ && transport_->is_open();
}

void Connection::send(std::string_view action, Value::Array payloads) {
  if (!is_open()) return;
  if (action == PING) ++unanswered_pings_;
  transport_->send_packet(Packet(std::string(action), std::move(payloads)));
}

void Connection::check_now() {
  if (!keepalive_ || !is_open()) return;
  _ping();
  // Moves the start of the silence back so that at most 8 s remain. At 100 with the last packet at
  // 90, min(90, 100 - 37) gives 63 and a deadline of 108. With the last packet at 60, 60 stays and
  // the deadline is 105: the check never grants extra time.
  quiet_since_ = std::min(quiet_since_, loop_->now() - (DEAD_SEC - RESUME_CHECK_SEC));
  _restart_silence();
}

void Connection::set_keepalive(bool on) {
  if (on == keepalive_) return;
  keepalive_ = on;
  if (on)
    _start_keepalive();
  else
    _stop_keepalive();
}

void Connection::_start_keepalive() {
  if (!loop_) return;
  quiet_since_ = loop_->now();
  ping_timer_->start(PING_SEC);
  _restart_silence();
}

void Connection::_stop_keepalive() {
  ping_timer_->stop();
  silence_timer_->stop();
}

void Connection::_restart_silence() {
  // After 60 s of silence the deadline lies 15 s in the past; the wait is then 0, not negative.
  silence_timer_->start(std::max(0.0, quiet_since_ + DEAD_SEC - loop_->now()));
}

double Connection::quiet_time() const {
  // Reads at least 37 right after check_now(), even if a packet has just come, because that moves
  // quiet_since_ back.
  return keepalive_ && loop_ ? loop_->now() - quiet_since_ : 0.0;
}

double Connection::ping_countdown() const {
  return ping_timer_->active() ? ping_timer_->time_left() : PING_SEC;
}

void Connection::_ping() {
  if (!keepalive_ || !is_open()) return;
  // Restarted here, so a ping from check_now() also puts the next one a full PING_SEC away.
  ping_timer_->start(PING_SEC);
  send(PING);
}

void Connection::_silence_reached() {
  if (!keepalive_ || !is_open()) return;
  close();
  emit closed(QString::fromUtf8(CONNECTION_LOST));
}

void Connection::_collect_decode() {
  if (!task_ || !task_->finished()) return;
  DecodedPacket result = std::move(task_->result());
  // The task and the poll are cleared before complete(): it resumes delivery and may hand off the
  // next big packet at once, which sets both again. Clearing them afterwards would lose that
  // decode.
  task_.reset();
  if (decode_poll_id_ != 0) loop_->remove_frame_callback(decode_poll_id_);
  decode_poll_id_ = 0;
  inbox_.complete(std::move(result));
}

void Connection::_on_connected() {
  send("SetLanguage", {language().toStdString()});
  emit opened();
}

void Connection::_on_error() {
  emit closed(QString::fromUtf8(CONNECT_FAILED));
}

void Connection::_on_disconnected(bool) {
  // Read before close(), which lets go of the transport.
  const QString reason = transport_ ? transport_->close_reason() : QString();
  close();
  emit closed(reason.isEmpty() ? QString::fromUtf8(CONNECTION_LOST) : reason);
}

void Connection::_on_data(const QByteArray& message) {
  if (keepalive_) {
    // Any message counts as a sign of life, not just a ping's answer, and even before it is
    // decoded.
    quiet_since_ = loop_->now();
    _restart_silence();
  }
  inbox_.receive(ByteView(reinterpret_cast<const uint8_t*>(message.constData()),
                          static_cast<size_t>(message.size())));
}

void Connection::_deliver(DecodedPacket& packet) {
  // Lowered before the signal, so listeners see the count without this answer; an unasked ping
  // cannot take it below 0.
  if (packet.action == PING && unanswered_pings_ > 0) --unanswered_pings_;
  emit packet_received(packet.action, packet.payloads);
}

void Connection::_start_decode(Bytes packet) {
  if (!loop_) {
    // Decodes on the spot; the inbox is still in its delivery loop, which carries on with the
    // result.
    inbox_.complete(from_bytes(ByteView(packet)));
    return;
  }
  // Runs on a worker thread; it owns the moved bytes and writes only the task's result.
  task_ = loop_->run_task<DecodedPacket>(
      [bytes = std::move(packet)]() { return from_bytes(ByteView(bytes)); });
  // Frames only while the worker decodes: each looks whether it is done.
  if (decode_poll_id_ == 0)
    decode_poll_id_ = loop_->add_frame_callback([this](double) { _collect_decode(); }, this);
}

}  // namespace vorn
