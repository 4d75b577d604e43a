#pragma once

// Loopback peers for tests that cross a real socket.
//
// ScriptedPeer: a WebSocket server on 127.0.0.1 (free port) that accepts clients, records
// every message they send, sends the frames a test gives it and closes with a code and reason.
// RawPeer: a plain TCP listener; by default it accepts and never answers the opening
// handshake; with a completed handshake it writes whatever raw bytes a test gives it (broken
// WebSocket frames, a close in the middle of a frame).
//
// Everything runs on the interface thread; events arrive while the test's frame loop pumps.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>
#include <string>
#include <vector>

#include "wire/packet.h"

namespace vorn::test {

// Bytes of one WebSocket message holding the packets in order.
QByteArray message_of(const std::vector<Packet>& packets);
// Bytes of one packet.
QByteArray bytes_of(const Packet& packet);

class ScriptedPeer : public QObject {
  Q_OBJECT
 public:
  explicit ScriptedPeer(QObject* parent = nullptr);
  ~ScriptedPeer() override;

  quint16 port() const { return server_.serverPort(); }
  // Points app.cfg "network" (in the current data dir) at this peer.
  void use_for_connection() const;

  int connection_count() const { return connections_; }
  bool has_client() const;

  // Every message received from clients, in order, and the same split into packets.
  const QList<QByteArray>& messages() const { return messages_; }
  std::vector<DecodedPacket> packets() const;
  std::vector<std::string> actions() const;
  size_t count(const std::string& action) const;
  void clear_received() { messages_.clear(); }

  void send_message(const QByteArray& message);
  void send_packets(const std::vector<Packet>& packets) { send_message(message_of(packets)); }
  void close_client(QWebSocketProtocol::CloseCode code = QWebSocketProtocol::CloseCodeNormal,
                    const QString& reason = {});
  // Drops the TCP connection without a close frame.
  void abort_client();

  // How the last client went: -1 while connected (or never), else the close code it sent, or
  // 0 when it dropped the connection without a close frame.
  int client_close_code() const { return client_close_code_; }

  // Answers every "CompanionPing" with one of its own.
  bool answer_pings = false;

 signals:
  void message_received(const QByteArray& message);

 private:
  QWebSocketServer server_;
  QPointer<QWebSocket> client_;
  QList<QByteArray> messages_;
  int connections_ = 0;
  int client_close_code_ = -1;
  bool client_failed_ = false;
};

class RawPeer : public QObject {
  Q_OBJECT
 public:
  explicit RawPeer(bool complete_handshake = false, QObject* parent = nullptr);

  quint16 port() const { return server_.serverPort(); }
  void use_for_connection() const;
  bool accepted() const { return accepted_; }
  bool handshake_done() const { return handshake_done_; }

  void write_raw(const QByteArray& bytes);
  // Closes the TCP connection at once (no close frame).
  void close_tcp();

  // An unmasked server frame (opcode 2 = binary, 1 = text, 8 = close).
  static QByteArray frame(const QByteArray& payload, int opcode = 2, bool fin = true);

 private:
  void _on_readable();

  QTcpServer server_;
  QPointer<QTcpSocket> client_;
  QByteArray request_;
  bool complete_handshake_;
  bool accepted_ = false;
  bool handshake_done_ = false;
};

}  // namespace vorn::test
