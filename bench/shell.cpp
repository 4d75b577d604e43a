// The application root at full size: a cold start from a saved snapshot, and the memory of an
// app that shows a busy world. The development server runs as its own process (so its memory
// is not counted) with a crowd of players (--players), and the world reaches the app as its
// own answers and as packets sent through /dev/send (an online list of exactly 2000, full
// channel histories, the whisper history).
//
// Prints MS cold_start_snapshot <ms> (from creating App with resume.bin on disk to the first
// drawing of the home screen, median of several starts; the whisper store it reads is the full
// world's, as it was before the memory figures' new senders wrote to it) and MB rss_full_world <MB>
// (resident memory after entering with 2000 players online, two full 600-line channels, a 60 x 200
// whisper store and a conversation open), then, with the online page shown, MB rss_senders_40 (how
// much resident memory one whisper each from 40 new senders added) and MB rss_senders_5000
// (resident memory once 5,000 names have whispered once each); details go to standard error.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "bench_env.h"
#include "bench_server.h"
#include "chat/chat_store.h"
#include "chat/world_channels.h"
#include "platform/config_file.h"
#include "platform/data_dir.h"
#include "platform/frame_loop.h"
#include "platform/json_value.h"
#include "shell/app.h"
#include "shell/resume.h"
#include "wire/connection.h"
#include "wire/websockets_client.h"  // Connection::transport() needs the full type

namespace {

using namespace vorn;

constexpr int ONLINE_PLAYERS = 2000;
constexpr int WHISPER_PEERS = 60;
constexpr int WHISPERS_PER_PEER = 200;
constexpr int CHANNEL_LINES = 600;
constexpr int COLD_STARTS = 7;
constexpr int SENDERS_FEW = 40;
constexpr int SENDERS_MANY = 5000;
constexpr qint64 ARIA = 1001;

bool pump_until(const std::function<bool()>& done, int timeout_ms = 20000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeout_ms) return false;
    // Short frames: the app's own timers (the online list's refresh) stay far away.
    if (FrameLoop* loop = FrameLoop::current()) loop->step(0.001);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::usleep(200);
  }
  return true;
}

// The server with the entered character as the receiver of /dev/send.
class ServerProcess : public bench::ServerProcess {
 public:
  bool start() { return bench::ServerProcess::start(ONLINE_PLAYERS); }
  bool send(const std::string& action, Value::Array payloads) {
    return bench::ServerProcess::send(ARIA, action, std::move(payloads));
  }
};

Value look(int i) {
  return Value::array({i % 2, 1 + i % 20, i % 9});
}

Value online_list() {
  Value::Array players;
  for (int i = 0; i < ONLINE_PLAYERS; ++i)
    players.push_back(Value::map({{"name", "Игрок_" + std::to_string(i)},
                                  {"job_class", i % 24},
                                  {"level", 1 + i % 99},
                                  {"look", look(i)},
                                  {"app", i % 3 == 0}}));
  return Value::map({{"online", ONLINE_PLAYERS * 2 / 3},
                     {"app", ONLINE_PLAYERS / 3},
                     {"players", Value(std::move(players))}});
}

std::string peer_name(int i) {
  return "Собеседник_" + std::to_string(i);
}

// The server's rows for the 60 conversations: [mine, text, at, id].
Value::Map whisper_rows() {
  Value::Map peers;
  int64_t id = 1;
  for (int p = 0; p < WHISPER_PEERS; ++p) {
    Value::Array rows;
    for (int m = 0; m < WHISPERS_PER_PEER; ++m, ++id)
      rows.push_back(Value::array({m % 2 == 0,
                                   "Сообщение " + std::to_string(m) +
                                       ": встречаемся у фонтана в Пронтере через десять минут",
                                   int64_t(1767000000) + id * 30, id}));
    peers.set(peer_name(p), Value(std::move(rows)));
  }
  return peers;
}

Value::Array whisper_history() {
  Value::Map looks;
  for (int p = 0; p < WHISPER_PEERS; ++p) looks.set(peer_name(p), look(p));
  return {Value(whisper_rows()), Value(false), Value(std::move(looks))};
}

// A full history of a server-wide channel: [channel, entries, more].
Value::Array channel_history(const std::string& channel) {
  Value::Array entries;
  for (int i = 0; i < CHANNEL_LINES; ++i)
    entries.push_back(Value::map(
        {{"id", int64_t(i + 1)},
         {"name", "Игрок_" + std::to_string(i % 150)},
         {"t", int64_t(1767000000) + i},
         {"text", "Строка " + std::to_string(i) + " канала: кто идёт в подземелье? Нужен хил"},
         {"look", look(i)}}));
  return {Value(channel), Value(std::move(entries)), Value(true)};
}

double resident_mb() {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ')[0].toDouble() / 1024.0;
  return -1;
}

int channel_lines(const App& app, const char* key) {
  return int(app.world_channels->channel(key).lines.size());
}

template <typename T = QWidget>
T* ui(App& app, const char* key) {
  return qobject_cast<T*>(app._ui.value(key).data());
}

// One whisper from each of the senders [first, last), through the server, and the frames
// that take them in and draw the page.
bool whispers_from(App& app, ServerProcess& server, int first, int last) {
  const int before = int(app.chats->unread().size());
  for (int i = first; i < last; ++i)
    if (!server.send("Whisper", {Value("Незнакомец_" + std::to_string(i)), Value("привет!")}))
      return false;
  return pump_until([&] { return int(app.chats->unread().size()) >= before + last - first; },
                    120000);
}

// Frames for a second: every deferred drawing is done and the caches are warm.
void settle_second() {
  QElapsedTimer settle;
  settle.start();
  pump_until([&] { return settle.elapsed() > 1000; });
}

// Whispers from many new names with the online page shown: what 40 of them add, and what 5,000
// of them leave.
bool senders_figures(App& app, ServerProcess& server) {
  app._close_chat();
  app._show("home");
  app._select_page("online");
  settle_second();
  const double before = resident_mb();
  if (!whispers_from(app, server, 0, 1)) return false;
  settle_second();
  std::fprintf(stderr, "bench_shell: the first whisper added %.1f MB\n", resident_mb() - before);
  if (!whispers_from(app, server, 1, SENDERS_FEW)) return false;
  settle_second();
  std::printf("MB rss_senders_40 %.1f\n", resident_mb() - before);
  std::fflush(stdout);
  if (!whispers_from(app, server, SENDERS_FEW, SENDERS_MANY)) return false;
  settle_second();
  std::fprintf(stderr, "bench_shell: %d senders with unread whispers\n",
               int(app.chats->unread().size()));
  std::printf("MB rss_senders_5000 %.1f\n", resident_mb());
  std::fflush(stdout);
  return true;
}

// What the cold starts read: the whisper store as the full world left it, before the memory
// figures' thousands of new senders wrote to it.
struct EnteredStore {
  QString path;
  QByteArray bytes;
};

// Signs in as demo, enters Aria and fills the world; leaves resume.bin behind. The whisper
// store is on disk before the entry opens it; the same history also comes as a packet.
bool full_world(ServerProcess& server, EnteredStore& entered) {
  {
    ChatStore store(ARIA);
    store.merge(whisper_rows(), "Aria");
    store.flush();
  }
  App app;
  app.show();
  if (!pump_until([&] { return app.screen == "login"; })) return false;
  ui<QLineEdit>(app, "login_edit")->setText("demo");
  ui<QLineEdit>(app, "password_edit")->setText("demo");
  ui<QPushButton>(app, "login_button")->click();
  if (!pump_until([&] { return app.screen == "chars"; })) return false;
  app._enter(ARIA);
  if (!pump_until([&] { return app._entered() && app.screen == "home"; })) return false;

  const auto whispers = [&] {
    int n = 0;
    for (int p = 0; p < WHISPER_PEERS; ++p)
      n += int(app.chats->messages(QString::fromStdString(peer_name(p))).size());
    return n;
  };
  if (!server.send("OnlineList", {online_list()}) ||
      !server.send("WhisperHistory", whisper_history()))
    return false;
  for (const char* channel : {WorldChannels::WORLD, WorldChannels::MARKET})
    if (!server.send("WorldChatHistory", channel_history(channel))) return false;
  if (!pump_until([&] {
        return whispers() == WHISPER_PEERS * WHISPERS_PER_PEER &&
               Value(app.online)["players"].as_array().size() == size_t(ONLINE_PLAYERS) &&
               channel_lines(app, WorldChannels::WORLD) == CHANNEL_LINES &&
               channel_lines(app, WorldChannels::MARKET) == CHANNEL_LINES;
      })) {
    std::fprintf(stderr, "bench_shell: %d whispers, %zu players online, %d + %d channel lines\n",
                 whispers(), Value(app.online)["players"].as_array().size(),
                 channel_lines(app, WorldChannels::WORLD),
                 channel_lines(app, WorldChannels::MARKET));
    return false;
  }
  app._open_chat(QString::fromStdString(peer_name(7)), false);
  settle_second();
  std::printf("MB rss_full_world %.1f\n", resident_mb());
  std::fflush(stdout);
  app.chats->flush();
  entered.path = app.chats->path();
  QFile store(entered.path);
  if (!store.open(QIODevice::ReadOnly)) return false;
  entered.bytes = store.readAll();
  store.close();
  if (!senders_figures(app, server)) return false;
  // The way to the background writes the snapshot the cold starts read.
  app._close_chat();
  app._on_app_state(Qt::ApplicationHidden);
  return QFile::exists(Resume::path());
}

// Watches for the first drawing of any widget inside the home screen.
class FirstPaint : public QObject {
 public:
  QPointer<QWidget> home;
  qint64 at_ns = -1;
  const QElapsedTimer* clock = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (at_ns < 0 && event->type() == QEvent::Paint && home) {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (widget && (widget == home || home->isAncestorOf(widget))) at_ns = clock->nsecsElapsed();
    }
    return false;
  }
};

double cold_start_ms() {
  FirstPaint probe;
  QElapsedTimer clock;
  probe.clock = &clock;
  qApp->installEventFilter(&probe);
  clock.start();
  auto app = std::make_unique<App>();
  probe.home = app->_screens.value("home");
  const bool home = app->screen == "home";
  app->show();
  pump_until([&] { return probe.at_ns >= 0; }, 10000);
  qApp->removeEventFilter(&probe);
  const double ms = probe.at_ns / 1e6;
  app.reset();
  return home ? ms : -1;
}

}  // namespace

int main(int argc, char** argv) {
  // The benchmark never touches the developer's keyring: the token goes to the settings file.
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  const vorn::bench::BenchEnv env(argc, argv);
  FrameLoop loop(FrameLoop::Mode::Manual);

  ServerProcess server;
  if (!server.start()) {
    std::fprintf(stderr, "bench_shell: the development server did not start\n");
    return 1;
  }
  config_set("network", "port", Value(int64_t(server.ws_port)));
  EnteredStore entered;
  if (!full_world(server, entered)) {
    std::fprintf(stderr, "bench_shell: the full world did not come together\n");
    return 1;
  }
  // The entered app is gone, and with it every write of its store.
  if (!DataDir::write_private(entered.path, entered.bytes)) {
    std::fprintf(stderr, "bench_shell: the whisper store could not be put back\n");
    return 1;
  }
  std::vector<double> starts;
  for (int i = 0; i < COLD_STARTS; ++i) {
    const double ms = cold_start_ms();
    if (ms < 0) {
      std::fprintf(stderr, "bench_shell: the cold start did not show home from the snapshot\n");
      return 1;
    }
    starts.push_back(ms);
    std::fprintf(stderr, "cold start %d: %.1f ms\n", i + 1, ms);
  }
  std::sort(starts.begin(), starts.end());
  std::printf("MS cold_start_snapshot %.1f\n", starts[starts.size() / 2]);
  return 0;
}
