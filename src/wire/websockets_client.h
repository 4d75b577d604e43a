#pragma once

// One WebSocket client socket to the game server for the life of one connection attempt.
// Polled in each frame of the frame loop, and asks for a frame whenever its socket has news:
// turns socket state changes into four events, hands every received message on unchanged
// (within a per-frame time budget, asking for the next frame while any is left) and sends
// packets as binary messages. A transport is never reused: the connection makes a fresh one per
// attempt.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <deque>
#include <functional>
#include <optional>

#include "platform/frame_loop.h"
#include "wire/packet.h"

class QWebSocket;

namespace vorn {

// Microseconds from a monotonic clock.
using MicrosecondClock = std::function<qint64()>;
qint64 monotonic_usec();

// The delivery policy, as pure functions so it can be driven by a fake clock.
//
// Delivers waiting messages oldest first to sink, stopping once budget_usec have passed since
// the start of delivery (checked after each message, so at least one is delivered) or when
// sink returns false (the transport was closed meanwhile). Returns the number delivered.
int drain(std::deque<QByteArray>& waiting, qint64 budget_usec, const MicrosecondClock& clock,
          const std::function<bool(const QByteArray& message)>& sink);
// The larger catch-up budget once messages have been left waiting for CATCH_UP_USEC.
qint64 receive_budget(qint64 behind_since, qint64 now);
// -1 when nothing is left waiting; otherwise the first frame start that left messages behind.
qint64 behind_since(const std::deque<QByteArray>& waiting, qint64 behind_since, qint64 now);

class WebsocketsClient : public QObject {
  Q_OBJECT
 public:
  static constexpr double CONNECT_TIMEOUT = 10.0;
  static constexpr qint64 INBOUND_BUFFER_SIZE = 4194304;
  static constexpr qint64 RECEIVE_BUDGET_USEC = 4000;
  static constexpr qint64 CATCH_UP_USEC = 100000;
  static constexpr qint64 CATCH_UP_BUDGET_USEC = 250000;

  enum class SendResult { Ok, InvalidData, Unavailable };

  explicit WebsocketsClient(FrameLoop* loop = FrameLoop::current(), QObject* parent = nullptr);
  ~WebsocketsClient() override;

  // Starts connecting to "{ws|wss}://host:port" (wss when tls is given; its trust is the
  // platform's default, and certificate errors are never ignored).
  void connected_to_server(const QString& host, int port,
                           std::optional<QSslConfiguration> tls = std::nullopt);
  bool is_open() const;
  // Callers may ignore the result; failures are logged.
  SendResult send_packet(const Packet& packet);

  // -1 / empty until a close frame from the peer was received.
  int close_code() const { return close_code_; }
  const QString& close_reason() const { return close_reason_; }
  // The first frame start (monotonic µs) that left messages waiting; -1 when caught up.
  qint64 behind_since_usec() const { return behind_since_; }
  size_t waiting_messages() const { return waiting_.size(); }

  // Sends a normal close at once and pushes it out of the socket, then stops.
  void close_now();
  // Stops polling; from now on the transport raises nothing and delivers nothing. The socket
  // itself goes with the object (without a close handshake).
  void stop();

  // Tests: the clock the delivery budget is measured with.
  void set_clock(MicrosecondClock clock) { clock_ = std::move(clock); }

 signals:
  // All raised on the interface thread from the frame loop's poll, except error, which is
  // raised at the end of the frame in which connecting could not start.
  void error();
  void connected();
  void data(const QByteArray& message);
  void disconnected(bool was_clean);

 private:
  enum class Phase { Idle, Connecting, Open, Closed };

  void _start_polling();
  void _stop_polling();
  void _poll(double frame_sec);
  void _poll_connecting();
  void _connect_timed_out();
  void _wake();
  void _poll_open();
  void _deliver(qint64 budget_usec);
  void _closed();
  void _refuse_start(const char* why);
  void _on_message(const QByteArray& message);

  QPointer<FrameLoop> loop_;
  QWebSocket* socket_;
  FrameTimer* connect_timer_;
  MicrosecondClock clock_ = monotonic_usec;
  Phase phase_ = Phase::Idle;
  int poller_id_ = 0;
  bool stopped_ = false;
  bool was_open_ = false;
  bool socket_failed_ = false;  // the socket reported an error: no close frame came
  qint64 behind_since_ = -1;
  int close_code_ = -1;
  QString close_reason_;
  std::deque<QByteArray> waiting_;
};

}  // namespace vorn
