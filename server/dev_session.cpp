/*
 * Carries one app connection from its socket to the handlers and back. Binary messages are split,
 * decoded and logged in _on_message(); _handle() then looks the action up, first in the session's
 * own table and then among the server's routes, and _may_serve() checks that account_ and
 * character_ allow it. Handlers answer through _reply() and _deny(), which both end in send(),
 * where a closed socket or a silent server drops the packet. When the socket goes, finished()
 * tells the outside that the session is over.
 */
#include "dev_session.h"

#include <QLoggingCategory>
#include <QWebSocket>

#include "dev_server.h"
#include "dev_texts.h"

Q_DECLARE_LOGGING_CATEGORY(lc_devserver)

namespace vorn {

namespace {

// The largest WebSocket message accepted: one packet of the largest payload and then some.
constexpr qint64 MAX_MESSAGE_BYTES = 2 * MAX_PAYLOAD_SIZE;
// A WebSocket close reason holds at most 123 bytes of UTF-8.
constexpr int CLOSE_REASON_BYTES = 123;

}  // namespace

// AuthConfig goes out unforced, so a client that connects while the server is silent gets none.
// The early _on_disconnected() is queued because a direct call would emit finished() before the
// creator had a chance to connect to it.
DevSession::DevSession(DevServer& server, QWebSocket* socket, int id)
    : server_(server), socket_(socket), id_(id) {
  socket_->setParent(this);
  socket_->setMaxAllowedIncomingMessageSize(MAX_MESSAGE_BYTES);
  connect(socket_, &QWebSocket::binaryMessageReceived, this, &DevSession::_on_message);
  connect(socket_, &QWebSocket::textMessageReceived, this, &DevSession::_on_text);
  connect(socket_, &QWebSocket::disconnected, this, &DevSession::_on_disconnected);
  // A client that left during the handshake sends no further "disconnected".
  if (!open())
    QMetaObject::invokeMethod(
        this, [this] { _on_disconnected(); }, Qt::QueuedConnection);
  // Elements 0-4: Google client id (none here), open registration, the protocol version the
  // server speaks, second factor supported, the languages it words texts in. 5: the site.
  _reply("AuthConfig", {Value(""), Value(false), Value(SERVER_VERSION), Value(true),
                        Value::array({"ru", "en"}), dev_value(server_.site_url())});
}

// The socket is a child, deleted only in the QObject base destructor, when this class's members
// are already gone. Cutting its signals first keeps a socket that closes late from reaching them.
DevSession::~DevSession() {
  if (socket_) socket_->disconnect(this);
}

bool DevSession::open() const {
  return socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

void DevSession::send(const Packet& packet, bool force) {
  if (!open() || (server_.silent() && !force)) return;
  const Bytes bytes = packet.to_bytes();
  if (bytes.empty()) return;  // Packet has logged why
  // Logged only past the checks above, so the log shows no outgoing packet that was dropped.
  server_.log_packet(*this, false, packet.action, packet.payloads);
  socket_->sendBinaryMessage(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                        static_cast<qsizetype>(bytes.size())));
}

void DevSession::_reply(const char* action, Value::Array payloads) {
  send(Packet(action, std::move(payloads)));
}

void DevSession::_deny(const QString& text) {
  _reply("Deny", {dev_value(text)});
}

void DevSession::close_with_reason(const QString& reason) {
  if (!open()) return;
  // The reason is cut to the limit first, because a close frame has no room for a longer one.
  socket_->close(QWebSocketProtocol::CloseCodeNormal, fit_utf8(reason, CLOSE_REASON_BYTES));
}

void DevSession::abort() {
  if (socket_) socket_->abort();
}

void DevSession::_on_text(const QString& text) {
  qCWarning(lc_devserver, "session %d: text message of %lld characters dropped", id_,
            static_cast<long long>(text.size()));
}

void DevSession::_on_message(const QByteArray& message) {
  const ByteView view(reinterpret_cast<const uint8_t*>(message.constData()),
                      static_cast<size_t>(message.size()));
  // An undecodable packet costs only itself: with three packets and a bad second one, the first
  // and third are still handled.
  for (const Bytes& packet : split_frame(view)) {
    DecodedPacket decoded = from_bytes(packet);
    if (decoded.action.empty()) {
      qCWarning(lc_devserver, "session %d: undecodable packet of %zu bytes dropped", id_,
                packet.size());
      continue;
    }
    server_.log_packet(*this, true, decoded.action, decoded.payloads);
    // A silent server reads and forgets, as one that hangs would.
    if (!server_.silent()) _handle(decoded.action, decoded.payloads);
    // A handler may have closed this connection.
    if (!open()) return;
  }
}

// Any need but Nothing requires an account, so a Character route fails the first check before
// sign-in and the second one between sign-in and CompanionEnter. A refusal is only logged; the app
// gets no answer.
bool DevSession::_may_serve(const std::string& action, DevNeed need) const {
  if (need != DevNeed::Nothing && account_.isEmpty()) {
    qCWarning(lc_devserver, "session %d: %s before sign-in ignored", id_, action.c_str());
    return false;
  }
  if (need == DevNeed::Character && character_ == 0) {
    qCWarning(lc_devserver, "session %d: %s without an entered character ignored", id_,
              action.c_str());
    return false;
  }
  return true;
}

// The session's own table wins over a server route of the same action. A match ends the search
// even when _may_serve() refuses it.
void DevSession::_handle(const std::string& action, const Value::Array& payloads) {
  for (const Route& route : _routes()) {
    if (action != route.action) continue;
    if (_may_serve(action, route.need)) (this->*route.handler)(payloads);
    return;
  }
  if (const DevServer::Route* route = server_.route(action)) {
    if (_may_serve(action, route->need)) route->handler(*this, payloads);
    return;
  }
  qCInfo(lc_devserver, "session %d: %s is not served by the development server", id_,
         action.c_str());
}

const std::vector<DevSession::Route>& DevSession::_routes() {
  // Built on the first call and shared by the sessions, which works because the entries are member
  // pointers and hold no session.
  static const std::vector<Route> routes = {
      {"SetLanguage", DevNeed::Nothing, &DevSession::_on_set_language},
      {"CompanionPing", DevNeed::Nothing, &DevSession::_on_ping},
      {"Login", DevNeed::Nothing, &DevSession::_on_login},
      {"TwoFactorCode", DevNeed::Nothing, &DevSession::_on_two_factor_code},
      {"AppLogin", DevNeed::Nothing, &DevSession::_on_app_login},
      {"AppLink", DevNeed::Nothing, &DevSession::_on_app_link},
      {"Logout", DevNeed::Account, &DevSession::_on_logout},
      {"CompanionEnter", DevNeed::Account, &DevSession::_on_companion_enter},
      {"OnlineList", DevNeed::Character, &DevSession::_on_online_list},
      {"FriendList", DevNeed::Character, &DevSession::_on_friend_list},
      {"FriendAdd", DevNeed::Character, &DevSession::_on_friend_add},
      {"FriendReply", DevNeed::Character, &DevSession::_on_friend_reply},
      {"FriendRemove", DevNeed::Character, &DevSession::_on_friend_remove},
      {"FriendCancel", DevNeed::Character, &DevSession::_on_friend_cancel},
      {"CompanionCharacter", DevNeed::Character, &DevSession::_on_companion_character},
  };
  return routes;
}

// Both the socket's signal and the call queued by the constructor may arrive; finished_ lets just
// the first one emit.
void DevSession::_on_disconnected() {
  if (finished_) return;
  finished_ = true;
  emit finished(this);
}

}  // namespace vorn
