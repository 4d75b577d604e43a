#pragma once

// A plain WebSocket client for the server tests: sends packets built with Packet, keeps
// every packet it receives, and waits by pumping Qt events.

#include <gtest/gtest.h>

#include <QWebSocket>
#include <functional>
#include <string>
#include <vector>

#include "support/devserver_fixture.h"
#include "wire/packet.h"

namespace vorn {

class TestClient {
 public:
  TestClient() {
    QObject::connect(&socket, &QWebSocket::binaryMessageReceived, &socket,
                     [this](const QByteArray& message) {
                       const ByteView view(reinterpret_cast<const uint8_t*>(message.constData()),
                                           static_cast<size_t>(message.size()));
                       for (const Bytes& bytes : split_frame(view))
                         got.push_back(from_bytes(bytes));
                     });
    QObject::connect(&socket, &QWebSocket::disconnected, &socket, [this] {
      closed = true;
      close_reason = socket.closeReason();
    });
  }

  bool open(const QUrl& url, int timeout_ms = 5000) {
    socket.open(url);
    return wait([this] { return socket.state() == QAbstractSocket::ConnectedState; }, timeout_ms);
  }

  void send(const std::string& action, Value::Array payloads = {}) {
    send_raw(Packet(action, std::move(payloads)).to_bytes());
  }
  void send_raw(const Bytes& bytes) {
    socket.sendBinaryMessage(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                        static_cast<qsizetype>(bytes.size())));
  }

  static bool wait(const std::function<bool()>& condition, int timeout_ms = 5000) {
    return pump_events_until(condition, timeout_ms);
  }

  int count(const std::string& action) const {
    int n = 0;
    for (const DecodedPacket& p : got) n += p.action == action ? 1 : 0;
    return n;
  }
  // The newest packet of the action; an empty one when none came.
  const DecodedPacket& last(const std::string& action) const {
    static const DecodedPacket none;
    for (auto it = got.rbegin(); it != got.rend(); ++it)
      if (it->action == action) return *it;
    return none;
  }
  // Waits until one more packet of the action than before arrives; returns it (a test
  // failure when none comes).
  const DecodedPacket& next(const std::string& action, int timeout_ms = 5000) {
    const int before = count(action);
    if (!wait([&] { return count(action) > before; }, timeout_ms))
      ADD_FAILURE() << "no " << action << " arrived";
    return last(action);
  }
  // The n-th (from 0) packet of the action, waited for (a test failure when it does not come).
  const DecodedPacket& nth(const std::string& action, int n, int timeout_ms = 5000) {
    static const DecodedPacket none;
    if (!wait_count(action, n + 1, timeout_ms)) {
      ADD_FAILURE() << "no " << action << " #" << n << " arrived";
      return none;
    }
    for (const DecodedPacket& p : got)
      if (p.action == action && n-- == 0) return p;
    return none;
  }
  bool wait_count(const std::string& action, int n, int timeout_ms = 5000) {
    return wait([&] { return count(action) >= n; }, timeout_ms);
  }
  bool wait_closed(int timeout_ms = 5000) {
    return wait([this] { return closed; }, timeout_ms);
  }
  // Nothing of the action arrives within a short real-time window.
  bool stays_without(const std::string& action, int window_ms = 150) {
    const int before = count(action);
    wait([] { return false; }, window_ms);
    return count(action) == before;
  }

  QWebSocket socket;
  std::vector<DecodedPacket> got;
  bool closed = false;
  QString close_reason;
};

}  // namespace vorn
