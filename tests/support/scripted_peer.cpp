/*
 * Gives tests a loopback server whose behaviour they control, at two levels. ScriptedPeer leaves
 * the protocol to QWebSocket, stores incoming messages whole and decodes them when asked. RawPeer
 * answers the opening handshake by hand on a bare TCP socket, so a test can then write bytes that
 * a proper WebSocket server would not send. Both write to the latest client they accepted, and
 * both need a running event loop to accept or read anything.
 */
#include "support/scripted_peer.h"

#include <QCryptographicHash>

#include "platform/config_file.h"

namespace vorn::test {

namespace {

// TLS goes off along with the address because both peers listen in plain TCP.
void point_connection_at(quint16 port) {
  config_set("network", "host", "127.0.0.1");
  config_set("network", "port", static_cast<int>(port));
  config_set("network", "tls", false);
}

// Points into the array's own storage, so the array has to outlive the use of the view.
ByteView view(const QByteArray& bytes) {
  return ByteView(reinterpret_cast<const uint8_t*>(bytes.constData()),
                  static_cast<size_t>(bytes.size()));
}

}  // namespace

QByteArray bytes_of(const Packet& packet) {
  Bytes bytes = packet.to_bytes();
  return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
}

QByteArray message_of(const std::vector<Packet>& packets) {
  QByteArray message;
  // Packets are joined without a separator; split_frame() finds the borders again on the receiving
  // side.
  for (const Packet& packet : packets) message += bytes_of(packet);
  return message;
}

ScriptedPeer::ScriptedPeer(QObject* parent)
    : QObject(parent), server_(QStringLiteral("vorn-test"), QWebSocketServer::NonSecureMode) {
  server_.listen(QHostAddress::LocalHost, 0);
  connect(&server_, &QWebSocketServer::newConnection, this, [this] {
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QWebSocket* socket = server_.nextPendingConnection()) {
      ++connections_;
      // The previous client is dropped before client_ changes and the close state is reset after
      // it, so its end cannot be taken for the new client's.
      if (client_) client_->abort();
      client_ = socket;
      socket->setParent(this);
      client_close_code_ = -1;
      client_failed_ = false;
      connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
              [this] { client_failed_ = true; });
      connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        // A late disconnect of a replaced client is ignored. An error seen before the disconnect
        // means a drop and gives 0; an orderly close gives its code, such as 1000.
        if (socket == client_) client_close_code_ = client_failed_ ? 0 : socket->closeCode();
      });
      connect(socket, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray& m) {
        // Stored before the signal, so a slot already finds the message in messages().
        messages_.append(m);
        emit message_received(m);
        if (!answer_pings) return;
        // One message may hold several packets, and each ping among them gets its own answer.
        for (const Bytes& packet : split_frame(view(m)))
          if (from_bytes(packet).action == "CompanionPing") send_packets({Packet("CompanionPing")});
      });
    }
  });
}

ScriptedPeer::~ScriptedPeer() {
  // Ends the connection while the members that the disconnect handler writes still exist.
  if (client_) client_->abort();
}

void ScriptedPeer::use_for_connection() const {
  point_connection_at(port());
}

bool ScriptedPeer::has_client() const {
  // client_ can still point to a socket that has disconnected, so its state decides.
  return client_ && client_->state() == QAbstractSocket::ConnectedState;
}

std::vector<DecodedPacket> ScriptedPeer::packets() const {
  std::vector<DecodedPacket> out;
  // Decoded afresh on each call, so clear_received() empties this, actions() and count() too.
  for (const QByteArray& m : messages_)
    for (const Bytes& packet : split_frame(view(m))) out.push_back(from_bytes(packet));
  return out;
}

std::vector<std::string> ScriptedPeer::actions() const {
  std::vector<std::string> out;
  for (const DecodedPacket& p : packets()) out.push_back(p.action);
  return out;
}

size_t ScriptedPeer::count(const std::string& action) const {
  size_t n = 0;
  for (const std::string& a : actions()) n += a == action;
  return n;
}

void ScriptedPeer::send_message(const QByteArray& message) {
  if (client_) client_->sendBinaryMessage(message);
}

void ScriptedPeer::close_client(QWebSocketProtocol::CloseCode code, const QString& reason) {
  if (client_) client_->close(code, reason);
}

void ScriptedPeer::abort_client() {
  if (client_) client_->abort();
}

RawPeer::RawPeer(bool complete_handshake, QObject* parent)
    : QObject(parent), complete_handshake_(complete_handshake) {
  server_.listen(QHostAddress::LocalHost, 0);
  connect(&server_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      accepted_ = true;
      client_ = socket;
      socket->setParent(this);
      connect(socket, &QTcpSocket::readyRead, this, &RawPeer::_on_readable);
    }
  });
}

void RawPeer::use_for_connection() const {
  point_connection_at(port());
}

void RawPeer::_on_readable() {
  if (!client_) return;
  // Read even when no handshake is wanted; those bytes, and whatever follows a finished handshake,
  // are thrown away.
  QByteArray bytes = client_->readAll();
  if (!complete_handshake_ || handshake_done_) return;
  // The request may come in pieces, so it is gathered until the blank line that ends its headers.
  request_ += bytes;
  if (!request_.contains("\r\n\r\n")) return;
  QByteArray key;
  for (const QByteArray& line : request_.split('\n')) {
    // Header names ignore case but the key does not, so it is cut from the original line: 18
    // characters of name and colon, then the space and the "\r" trimmed.
    if (line.toLower().startsWith("sec-websocket-key:")) key = line.mid(18).trimmed();
  }
  // The WebSocket standard's proof: SHA-1 over the key and this fixed text, in Base64. A client
  // refuses the connection if it does not match.
  QByteArray accept = QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11",
                                               QCryptographicHash::Sha1)
                          .toBase64();
  client_->write(
      "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Accept: " +
      accept + "\r\n\r\n");
  client_->flush();
  handshake_done_ = true;
}

void RawPeer::write_raw(const QByteArray& bytes) {
  if (!client_) return;
  client_->write(bytes);
  // Pushes the bytes out now, because a close_tcp() straight after would discard what is still
  // buffered.
  client_->flush();
}

void RawPeer::close_tcp() {
  if (client_) client_->abort();
}

QByteArray RawPeer::frame(const QByteArray& payload, int opcode, bool fin) {
  QByteArray out;
  out += static_cast<char>((fin ? 0x80 : 0x00) | (opcode & 0x0F));
  const quint64 n = static_cast<quint64>(payload.size());
  // The length takes the shortest form, high byte first: 5 is one byte, while 300 becomes 126,
  // 0x01, 0x2C. A final binary frame starts with 0x82.
  if (n < 126) {
    out += static_cast<char>(n);
  } else if (n <= 0xFFFF) {
    out += static_cast<char>(126);
    out += static_cast<char>((n >> 8) & 0xFF);
    out += static_cast<char>(n & 0xFF);
  } else {
    out += static_cast<char>(127);
    for (int shift = 56; shift >= 0; shift -= 8) out += static_cast<char>((n >> shift) & 0xFF);
  }
  return out + payload;
}

}  // namespace vorn::test
