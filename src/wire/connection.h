#pragma once

// The single line to the game server. Knows where the server is, opens and closes transports,
// sends packets, delivers received packets strictly in arrival order (big ones are decoded on
// the worker), keeps an idle connection alive with pings, declares it lost when the server
// falls silent, and tells the server the user's language.
//
// Signals are emitted on the interface thread; listeners are called directly, in the order
// they subscribed. A listener may call close(): no further packet is delivered after that.

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "platform/frame_loop.h"
#include "wire/inbox.h"
#include "wire/packet.h"
#include "wire/value.h"
#include "wire/websockets_client.h"

namespace vorn {

class Connection : public QObject {
  Q_OBJECT
 public:
  static constexpr double PING_SEC = 20.0;
  static constexpr double DEAD_SEC = 45.0;
  static constexpr double RESUME_CHECK_SEC = 8.0;
  // The first is the default.
  static constexpr std::array<const char*, 2> LANGUAGES = {"ru", "en"};

  static constexpr std::string_view PING = "CompanionPing";
  static inline const char* const CONNECT_FAILED = "Не удалось подключиться к серверу";
  static inline const char* const CONNECTION_LOST = "Соединение с сервером потеряно";

  struct ServerConfig {
    QString host;
    int port = 0;
    bool tls = false;
    // A host and a port from 1 to 65535: an address a connection can be made to.
    bool valid() const;
  };

  explicit Connection(FrameLoop* loop = FrameLoop::current(), QObject* parent = nullptr);
  ~Connection() override;

  // Build settings, then app.cfg "network"/"host", "port", "tls" one by one.
  static ServerConfig server_config();
  // "ui"/"language" from app.cfg when it is one of LANGUAGES, else "ru".
  static QString language();
  // Stores a new language and tells the server; unknown or unchanged codes are ignored.
  void set_language(const QString& code);

  // Starts a fresh attempt (closing any current one first, without an event).
  void open();
  // Ends the connection without raising closed. now: a normal close leaves at once and the
  // transport goes immediately (the main loop may stop next); otherwise the transport goes at
  // the end of the frame, without a close handshake. Waits for a running decode.
  void close(bool now = false);
  bool is_open() const;
  // Only while open; senders never learn whether the packet left.
  void send(std::string_view action, Value::Array payloads = {});
  // On return to the foreground: a ping now, and lost unless anything arrives within
  // RESUME_CHECK_SEC.
  void check_now();

  // Pings and the silence check run only while this is on; every close turns it off.
  void set_keepalive(bool on);
  bool keepalive() const { return keepalive_; }

  // Pings sent on this connection that are not answered yet; the server answers in order, so
  // the next answers belong to these.
  int unanswered_pings() const { return unanswered_pings_; }
  // Counts the attempts opened so far: answers to requests of an earlier attempt never come.
  int attempt() const { return attempt_; }

  // Tests and diagnostics: seconds of silence counted so far, and until the next ping.
  double quiet_time() const;
  double ping_countdown() const;
  bool decoding() const { return static_cast<bool>(task_); }
  WebsocketsClient* transport() const { return transport_; }

 signals:
  // The WebSocket is open and "SetLanguage" has already been sent.
  void opened();
  // One received packet; never for a packet that failed to decode.
  void packet_received(const std::string& action, const vorn::Value::Array& payloads);
  // The connection ended without the app asking for it; reason is shown to the user.
  void closed(const QString& reason);

 private:
  void _collect_decode();
  void _start_keepalive();
  void _stop_keepalive();
  void _ping();
  void _silence_reached();
  void _restart_silence();
  void _release_transport(bool now);
  void _on_connected();
  void _on_error();
  void _on_disconnected(bool was_clean);
  void _on_data(const QByteArray& message);
  void _deliver(DecodedPacket& packet);
  void _start_decode(Bytes packet);

  QPointer<FrameLoop> loop_;
  QPointer<WebsocketsClient> transport_;
  bool keepalive_ = false;
  // The loop's clock when the current silence began (the last packet, the open, or keepalive
  // turned on).
  double quiet_since_ = 0.0;
  FrameTimer* ping_timer_;
  FrameTimer* silence_timer_;
  int decode_poll_id_ = 0;
  int unanswered_pings_ = 0;
  int attempt_ = 0;
  Inbox inbox_;
  std::shared_ptr<Task<DecodedPacket>> task_;
};

}  // namespace vorn
