/*
 * Runs one WebSocket connection by separating what the socket reports from what listeners hear.
 * Socket callbacks just queue messages, note a failure, log or ask for a frame; the poller
 * registered with the frame loop then reads the socket state, moves phase_ on and emits the
 * events. The queue is emptied under a time budget that grows once messages have been left over
 * for long enough. A listener may call stop() from inside an event, so code that goes on after an
 * emit checks stopped_ again.
 */
#include "wire/websockets_client.h"

#include <QElapsedTimer>
#include <QSslSocket>
#include <QUrl>
#include <QWebSocket>
#include <array>
#include <limits>

#include "wire/client_log.h"
#include "wire/error_log.h"

namespace vorn {

namespace {

// Qt ends the connection itself on these protocol violations and stores its own English text
// as the close reason; the user must never see it as the server's word.
constexpr std::array<const char*, 19> LOCAL_CLOSE_REASONS = {
    "Received message is too big.",
    "Maximum framesize exceeded.",
    "Header is too large",
    "Invalid UTF-8 code encountered.",
    "Received Continuation frame",
    "All data frames after the initial data frame",
    "Payload of close frame is too small.",
    "Invalid close code",
    "Lengths smaller than",
    "Highest bit of payload length",
    "Timeout when reading data from socket.",
    "Some serious error occurred while reading",
    "Error while reading from the network",
    "Something went wrong during reading",
    "Rsv field is non-zero",
    "Used reserved opcode",
    "Invalid opcode detected",
    "Control frame is larger than 125 bytes",
    "Control frames cannot be fragmented",
};

constexpr int CLOSE_CODE_TOO_MUCH_DATA = 1009;

// Compares prefixes, so a text that goes on with details after the listed words still matches.
bool is_local_close(const QString& reason) {
  for (const char* text : LOCAL_CLOSE_REASONS)
    if (reason.startsWith(QLatin1String(text))) return true;
  return false;
}

}  // namespace

// The clock starts on the first call, so values count from then and only differences between them
// mean anything.
qint64 monotonic_usec() {
  static QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return clock.nsecsElapsed() / 1000;
}

// Each message is moved out and popped before sink runs, because sink may lead to stop(), which
// clears this same queue. The message that makes sink return false is still counted as delivered.
int drain(std::deque<QByteArray>& waiting, qint64 budget_usec, const MicrosecondClock& clock,
          const std::function<bool(const QByteArray& message)>& sink) {
  int delivered = 0;
  const qint64 start = clock();
  while (!waiting.empty()) {
    QByteArray message = std::move(waiting.front());
    waiting.pop_front();
    ++delivered;
    if (!sink(message)) break;
    if (clock() - start >= budget_usec) break;
  }
  return delivered;
}

// With behind_since at 5,000,000, a now of 5,099,999 still gives 4,000 µs, while 5,100,000 reaches
// the threshold and gives 250,000 µs. A behind_since of -1 gives the small budget whatever the
// time.
qint64 receive_budget(qint64 behind_since, qint64 now) {
  bool catching_up = behind_since >= 0 && now - behind_since >= WebsocketsClient::CATCH_UP_USEC;
  return catching_up ? WebsocketsClient::CATCH_UP_BUDGET_USEC
                     : WebsocketsClient::RECEIVE_BUDGET_USEC;
}

// Keeps the earliest stamp while a backlog lasts: from -1 with messages waiting at 700 it returns
// 700, at 900 it still returns 700, and an empty queue resets it to -1.
qint64 behind_since(const std::deque<QByteArray>& waiting, qint64 behind_since, qint64 now) {
  if (waiting.empty()) return -1;
  return behind_since >= 0 ? behind_since : now;
}

WebsocketsClient::WebsocketsClient(FrameLoop* loop, QObject* parent)
    : QObject(parent),
      loop_(loop),
      socket_(new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this)),
      connect_timer_(new FrameTimer(this, loop)) {
  // Above these limits Qt closes the connection itself, which _closed recognises by the reason
  // text and logs with the same constant.
  socket_->setMaxAllowedIncomingMessageSize(INBOUND_BUFFER_SIZE);
  socket_->setMaxAllowedIncomingFrameSize(INBOUND_BUFFER_SIZE);
  connect(socket_, &QWebSocket::binaryMessageReceived, this, &WebsocketsClient::_on_message);
  connect(socket_, &QWebSocket::textMessageReceived, this,
          [this](const QString& text) { _on_message(text.toUtf8()); });
  // Any socket error means the peer sent no close frame (or the attempt failed).
  connect(socket_, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
          [this](QAbstractSocket::SocketError) { socket_failed_ = true; });
  connect(socket_, &QWebSocket::sslErrors, this, [](const QList<QSslError>& errors) {
    for (const QSslError& e : errors)
      log_warningf("WebSocket: certificate refused: %s", qUtf8Printable(e.errorString()));
  });
  // Socket readiness wakes the loop: the next frame's poll sees the new state.
  connect(socket_, &QWebSocket::stateChanged, this, &WebsocketsClient::_wake);
  connect(connect_timer_, &FrameTimer::timeout, this, &WebsocketsClient::_connect_timed_out);
}

WebsocketsClient::~WebsocketsClient() {
  _stop_polling();
  // Released without a close handshake; a close sent by close_now has already left.
  socket_->abort();
}

void WebsocketsClient::connected_to_server(const QString& host, int port,
                                           std::optional<QSslConfiguration> tls) {
  const QString scheme = tls ? QStringLiteral("wss") : QStringLiteral("ws");
  // Built from parts, so a host setting can never add a path or query to the address.
  QUrl url;
  url.setScheme(scheme);
  url.setHost(host, QUrl::StrictMode);
  url.setPort(port);
  was_open_ = false;
  // Port 0 and negatives are refused here because QUrl reads -1 as "no port given". Strict parsing
  // leaves the host empty when it is malformed, so that case is caught too.
  if (port <= 0 || port > 65535 || !url.isValid() || url.host().isEmpty()) {
    _refuse_start("invalid address");
    return;
  }
  if (tls) {
    if (!QSslSocket::supportsSsl()) {
      _refuse_start("TLS is not available");
      return;
    }
    // The platform's default trust; certificate errors end the handshake.
    socket_->setSslConfiguration(*tls);
  }
  // Set before open(), since both _poll and _on_message ignore an idle transport.
  phase_ = Phase::Connecting;
  socket_->open(url);
  _start_polling();
  connect_timer_->start(CONNECT_TIMEOUT);
  _wake();
}

void WebsocketsClient::_refuse_start(const char* why) {
  ClientLog::info(QStringLiteral("Unable to connect"));
  log_warningf("WebSocket: cannot start connecting: %s", why);
  phase_ = Phase::Closed;
  _stop_polling();
  // Raised after the caller's own work is done, so a listener may start a new attempt.
  if (loop_) {
    loop_->defer(
        [this] {
          // A stop() between the refusal and this deferred call suppresses the event.
          if (!stopped_) emit error();
        },
        this);
  }
}

// stop() leaves phase_ and the socket as they are, hence the separate test of stopped_. Between
// the socket connecting and the next poll this is still false.
bool WebsocketsClient::is_open() const {
  return socket_->state() == QAbstractSocket::ConnectedState && phase_ == Phase::Open && !stopped_;
}

// The encoding is checked first, so an empty one gives InvalidData even when the socket is closed.
WebsocketsClient::SendResult WebsocketsClient::send_packet(const Packet& packet) {
  Bytes bytes = packet.to_bytes();
  if (bytes.empty()) return SendResult::InvalidData;
  if (!is_open()) {
    log_warning("WebSocket: not open, packet dropped");
    return SendResult::Unavailable;
  }
  socket_->sendBinaryMessage(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                        static_cast<qsizetype>(bytes.size())));
  return SendResult::Ok;
}

void WebsocketsClient::close_now() {
  if (socket_->state() == QAbstractSocket::ConnectedState) {
    socket_->close(QWebSocketProtocol::CloseCodeNormal);
    // Pushed out now because the destructor aborts the socket, which would discard a close frame
    // still buffered.
    socket_->flush();
  }
  stop();
}

void WebsocketsClient::stop() {
  stopped_ = true;
  waiting_.clear();
  connect_timer_->stop();
  _stop_polling();
}

void WebsocketsClient::_wake() {
  if (loop_ && poller_id_ != 0) loop_->request_frame();
}

void WebsocketsClient::_start_polling() {
  if (poller_id_ != 0 || !loop_) return;
  poller_id_ = loop_->add_poller([this](double frame_sec) { _poll(frame_sec); }, this);
}

// loop_ turns null if the loop is destroyed first; the id is then just forgotten. A zero id also
// makes _wake do nothing.
void WebsocketsClient::_stop_polling() {
  if (poller_id_ != 0 && loop_) loop_->remove_poller(poller_id_);
  poller_id_ = 0;
}

// Messages are accepted while still Connecting because the socket can open and receive before a
// poll has noticed; they wait until connected() has been raised.
void WebsocketsClient::_on_message(const QByteArray& message) {
  if (stopped_ || (phase_ != Phase::Connecting && phase_ != Phase::Open)) return;
  waiting_.push_back(message);
  _wake();
}

void WebsocketsClient::_poll(double) {
  if (stopped_) return;
  if (phase_ == Phase::Connecting) _poll_connecting();
  // Not an else: a connection found open in this poll delivers its queued messages in the same
  // frame, right after connected().
  if (phase_ == Phase::Open) _poll_open();
}

void WebsocketsClient::_poll_connecting() {
  switch (socket_->state()) {
    case QAbstractSocket::ConnectedState:
      phase_ = Phase::Open;
      was_open_ = true;
      connect_timer_->stop();
      ClientLog::info(QStringLiteral("Connected with protocol: %1").arg(socket_->subprotocol()));
      emit connected();
      return;
    case QAbstractSocket::UnconnectedState:
      connect_timer_->stop();
      _closed();
      return;
    default:
      break;
  }
}

void WebsocketsClient::_connect_timed_out() {
  if (stopped_ || phase_ != Phase::Connecting) return;
  // The socket may have finished meanwhile: what it reached counts first.
  _poll_connecting();
  // Still Connecting means the attempt really is unfinished; otherwise the call above has already
  // raised connected() or disconnected().
  if (phase_ != Phase::Connecting) return;
  ClientLog::info(QStringLiteral("Connection timeout"));
  phase_ = Phase::Closed;
  _stop_polling();
  socket_->abort();
  emit disconnected(false);
}

void WebsocketsClient::_poll_open() {
  if (stopped_) return;
  if (socket_->state() == QAbstractSocket::UnconnectedState) {
    // What arrived before the close is still the server's word (a denial, say): deliver it.
    _deliver(std::numeric_limits<qint64>::max());
    // A listener may have stopped the transport during that delivery, and then no disconnected()
    // may follow.
    if (!stopped_) _closed();
    return;
  }
  // Read before delivery, so a backlog is dated from the start of the frame that left it.
  const qint64 now = clock_();
  _deliver(receive_budget(behind_since_, now));
  if (stopped_) return;
  behind_since_ = behind_since(waiting_, behind_since_, now);
  // Input waiting beyond the frame's budget: the next frame goes on with it.
  if (!waiting_.empty()) _wake();
}

void WebsocketsClient::_deliver(qint64 budget_usec) {
  drain(waiting_, budget_usec, clock_, [this](const QByteArray& message) {
    emit data(message);
    return !stopped_;
  });
}

// close_code_ stays -1 after a socket error or a close Qt made itself, so both end as
// disconnected(false). A peer's close, say with code 1000, counts as clean only if connected() was
// raised before. The signal comes last, when phase, poller and queue are already settled.
void WebsocketsClient::_closed() {
  phase_ = Phase::Closed;
  _stop_polling();
  waiting_.clear();
  const QString reason = socket_->closeReason();
  if (!socket_failed_ && is_local_close(reason)) {
    if (socket_->closeCode() == CLOSE_CODE_TOO_MUCH_DATA)
      log_warningf("WebSocket: message over %lld bytes, connection closed",
                   static_cast<long long>(INBOUND_BUFFER_SIZE));
    else
      log_warningf("WebSocket: protocol error from the server: %s", qUtf8Printable(reason));
  } else if (!socket_failed_) {
    close_code_ = socket_->closeCode();
    close_reason_ = reason;
  }
  ClientLog::info(QStringLiteral("Closed code: %1 reason: %2").arg(close_code_).arg(close_reason_));
  emit disconnected(was_open_ && close_code_ != -1);
}

}  // namespace vorn
