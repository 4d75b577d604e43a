// The connection under a burst: a loopback server on its own thread sends about 5 MiB (200
// packets of 20 KiB, 10 of 100 KiB, in messages of mixed sizes) while the frame loop runs in
// real mode. Measures the longest time one frame spends delivering packets, the time from the
// request to the last packet delivered, and the main-thread cost of one 100 KiB packet (which
// is decoded on the worker).
//
// Prints FRAME_MAX_MS connection_burst <ms>, DRAIN_MS connection_burst <ms> and
// MAIN_US connection_big_packet <µs>; details go to standard error.

#include "wire/connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "platform/config_file.h"
#include "platform/data_dir.h"
#include "platform/frame_loop.h"
#include "wire/error_log.h"
#include "wire/msgpack.h"
#include "wire/websockets_client.h"

namespace {

using namespace vorn;

constexpr int SMALL_PACKETS = 200;
constexpr size_t SMALL_SIZE = 20 * 1024;
constexpr int BIG_PACKETS = 10;
constexpr size_t BIG_SIZE = 100 * 1024;
constexpr int BIG_ALONE = 20;  // big packets sent one by one to price a single one

// A chat-history-like payload: numbered records until the packet reaches about size bytes.
Packet history_packet(int number, size_t size) {
  Value::Array records;
  size_t bytes = 0;
  for (int i = 0; bytes < size; ++i) {
    Value record = Value::map({{"id", number * 100000 + i},
                               {"from", "Персонаж_" + std::to_string(i % 37)},
                               {"text", std::string(48, static_cast<char>('a' + i % 26))},
                               {"time", 1767000000 + i}});
    bytes += msgpack::encode(record).size();
    records.push_back(std::move(record));
  }
  return Packet("ChannelHistory", {number, Value(std::move(records))});
}

QByteArray bytes_of(const std::vector<Packet>& packets) {
  QByteArray out;
  for (const Packet& p : packets) {
    Bytes b = p.to_bytes();
    out.append(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
  }
  return out;
}

// The burst as messages of 1 to 12 packets, big ones spread through it.
QList<QByteArray> burst_messages() {
  std::vector<Packet> packets;
  for (int i = 0; i < SMALL_PACKETS; ++i) packets.push_back(history_packet(i, SMALL_SIZE));
  for (int i = 0; i < BIG_PACKETS; ++i)
    packets.insert(packets.begin() + (i * 21 + 7), history_packet(SMALL_PACKETS + i, BIG_SIZE));
  std::mt19937 random(7);
  QList<QByteArray> messages;
  for (size_t at = 0; at < packets.size();) {
    size_t n = std::min<size_t>(1 + random() % 12, packets.size() - at);
    messages.append(bytes_of({packets.begin() + at, packets.begin() + at + n}));
    at += n;
  }
  return messages;
}

// Lives on its own thread: answers "ChannelHistory" [0] with the burst and [1] with big
// packets one by one.
class BurstServer : public QObject {
 public:
  QWebSocketServer* server = nullptr;  // made on the server thread
  QList<QByteArray> burst = burst_messages();
  QByteArray big = bytes_of({history_packet(999, BIG_SIZE)});
  QWebSocket* client = nullptr;

  void start() {
    server = new QWebSocketServer("bench", QWebSocketServer::NonSecureMode, this);
    server->listen(QHostAddress::LocalHost, 0);
    connect(server, &QWebSocketServer::newConnection, this, [this] {
      client = server->nextPendingConnection();
      connect(client, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray& m) {
        DecodedPacket p = from_bytes(ByteView(reinterpret_cast<const uint8_t*>(m.constData()),
                                              static_cast<size_t>(m.size())));
        if (p.action != "ChannelHistory") return;
        if (p.payloads[0].as_int() == 0) {
          for (const QByteArray& message : burst) client->sendBinaryMessage(message);
        } else {
          for (int i = 0; i < BIG_ALONE; ++i)
            QTimer::singleShot(30 * i, this, [this] { client->sendBinaryMessage(big); });
        }
      });
    });
  }
};

struct FrameMeter {
  QElapsedTimer clock;
  qint64 frame_start = 0;
  bool catching_up = false;
  bool active = false;  // something was delivered or collected in this frame
  double max_normal_ms = 0, max_catch_up_ms = 0, active_total_us = 0;
  int active_frames = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  set_log_sink([](LogLevel, std::string_view line) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  });
  const QString data_dir = QDir::tempPath() + "/vorn-bench-connection";
  DataDir::set_override(data_dir);

  QThread server_thread;
  BurstServer* server = new BurstServer;
  server->moveToThread(&server_thread);
  server_thread.start();
  QMetaObject::invokeMethod(
      server, [server] { server->start(); }, Qt::BlockingQueuedConnection);
  config_set("network", "host", "127.0.0.1");
  config_set("network", "port", static_cast<int>(server->server->serverPort()));
  config_set("network", "tls", false);

  FrameLoop loop(FrameLoop::Mode::Real);
  FrameMeter meter;
  meter.clock.start();
  Connection conn(&loop);
  // First poller and last frame callback bracket the transport's delivery and the
  // connection's collection of worker results.
  loop.add_poller([&](double) {
    meter.frame_start = meter.clock.nsecsElapsed();
    meter.active = false;
    WebsocketsClient* t = conn.transport();
    meter.catching_up = t && receive_budget(t->behind_since_usec(), monotonic_usec()) ==
                                 WebsocketsClient::CATCH_UP_BUDGET_USEC;
  });
  int delivered = 0;
  QObject::connect(&conn, &Connection::packet_received, [&] {
    ++delivered;
    meter.active = true;
  });
  loop.add_frame_callback([&](double) {
    double us = (meter.clock.nsecsElapsed() - meter.frame_start) / 1000.0;
    if (!meter.active && !conn.decoding()) return;
    double& max = meter.catching_up ? meter.max_catch_up_ms : meter.max_normal_ms;
    max = std::max(max, us / 1000.0);
    meter.active_total_us += us;
    ++meter.active_frames;
  });

  QEventLoop events;
  auto wait_until = [&](const std::function<bool()>& done, int timeout_ms) {
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (done()) events.quit();
    });
    poll.start(1);
    QTimer::singleShot(timeout_ms, &events, &QEventLoop::quit);
    events.exec();
    return done();
  };

  loop.start();
  conn.open();
  if (!wait_until([&] { return conn.is_open(); }, 5000)) {
    std::fprintf(stderr, "bench: could not connect\n");
    return 1;
  }

  const int burst_packets = SMALL_PACKETS + BIG_PACKETS;
  QElapsedTimer drain;
  drain.start();
  conn.send("ChannelHistory", {0});
  bool burst_ok = wait_until([&] { return delivered == burst_packets; }, 30000);
  const double drain_ms = drain.nsecsElapsed() / 1e6;
  const double burst_normal_ms = meter.max_normal_ms, burst_catch_up_ms = meter.max_catch_up_ms;

  meter = FrameMeter{};
  meter.clock.start();
  delivered = 0;
  conn.send("ChannelHistory", {1});
  bool big_ok = wait_until([&] { return delivered == BIG_ALONE && !conn.decoding(); }, 30000);
  const double main_us = meter.active_total_us / BIG_ALONE;

  loop.stop();
  conn.close(true);
  QMetaObject::invokeMethod(
      server, [server] { delete server; }, Qt::BlockingQueuedConnection);
  server_thread.quit();
  server_thread.wait();
  QDir(data_dir).removeRecursively();
  if (!burst_ok || !big_ok) {
    std::fprintf(stderr, "bench: burst %s, big packets %s\n", burst_ok ? "ok" : "INCOMPLETE",
                 big_ok ? "ok" : "INCOMPLETE");
    return 1;
  }

  std::fprintf(stderr,
               "bench: longest delivery frame %.3f ms outside catch-up (target 4), %.3f ms in "
               "catch-up (target 250); %d active frames for the big packets\n",
               burst_normal_ms, burst_catch_up_ms, meter.active_frames);
  std::printf("FRAME_MAX_MS connection_burst %.3f\n", std::max(burst_normal_ms, burst_catch_up_ms));
  std::printf("DRAIN_MS connection_burst %.3f\n", drain_ms);
  std::printf("MAIN_US connection_big_packet %.1f\n", main_us);
  return 0;
}
