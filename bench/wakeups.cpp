// What the app costs at rest: how often the interface thread wakes while nothing arrives.
// The app runs on the real (event-driven) frame loop in its desktop window, entered as Aria
// against the development server in its own process (so the server's own timers do not
// count), and QAbstractEventDispatcher's awake signal is counted over 10 s in three states:
//
//   HZ idle_wakeups_online      the online page, nothing arriving but the pings and refreshes
//   HZ idle_wakeups_chat        a conversation with its message field focused (cursor blinking)
//   HZ idle_wakeups_background  the app in the background (the socket closed)
//
// The wake-up that ends each 10 s window is the bench's own and is not counted. Details go to
// standard error.

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <map>

#include "bench_env.h"
#include "bench_server.h"
#include "chat/chat_screen.h"
#include "platform/config_file.h"
#include "platform/frame_loop.h"
#include "shell/app.h"
#include "shell/desktop_pause.h"
#include "shell/phone_window.h"
#include "wire/connection.h"
#include "wire/websockets_client.h"  // Connection::is_open() needs the full type

namespace {

using namespace vorn;

constexpr qint64 ARIA = 1001;
constexpr int WINDOW_MS = 10000;
constexpr int SETTLE_MS = 3000;

// Runs the real event loop until done() holds, looking every 20 ms (only before measuring).
bool run_until(const std::function<bool()>& done, int timeout_ms = 20000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeout_ms) return false;
    QEventLoop wait;
    QTimer::singleShot(20, &wait, &QEventLoop::quit);
    wait.exec();
  }
  return true;
}

void run_for(int ms) {
  QEventLoop wait;
  QTimer::singleShot(ms, &wait, &QEventLoop::quit);
  wait.exec();
}

// With VORN_BENCH_TRACE set: which objects got which events during a window.
class EventTrace : public QObject {
 public:
  std::map<QString, int> seen;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    QString who = QString::fromLatin1(watched->metaObject()->className()) + "/" +
                  watched->objectName() + " " + QString::number(int(event->type()));
    if (QObject* owner = watched->parent())
      who += QString(" in ") + owner->metaObject()->className();
    ++seen[who];
    return false;
  }
};

// Wake-ups per second of the interface thread over WINDOW_MS of the real event loop.
double wakeups_hz(const char* what) {
  run_for(SETTLE_MS);
  int wakes = 0;
  auto* dispatcher = QAbstractEventDispatcher::instance();
  if (qEnvironmentVariableIsSet("VORN_BENCH_TRACE"))
    std::fprintf(stderr, "dispatcher %s\n", dispatcher->metaObject()->className());
  const auto counting =
      QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [&] { ++wakes; });
  EventTrace trace;
  const bool tracing = qEnvironmentVariableIsSet("VORN_BENCH_TRACE");
  if (tracing) qApp->installEventFilter(&trace);
  QElapsedTimer clock;
  clock.start();
  run_for(WINDOW_MS);
  QObject::disconnect(counting);
  if (tracing) {
    qApp->removeEventFilter(&trace);
    for (const auto& [who, count] : trace.seen)
      if (count > 0) std::fprintf(stderr, "  %5d %s\n", count, qUtf8Printable(who));
  }
  const double seconds = clock.nsecsElapsed() / 1e9;
  // The last wake-up is the one that ends the window.
  const int counted = std::max(0, wakes - 1);
  std::fprintf(stderr, "%s: %d wake-ups in %.2f s\n", what, counted, seconds);
  return counted / seconds;
}

template <typename T = QWidget>
T* ui(App& app, const char* key) {
  return qobject_cast<T*>(app._ui.value(key).data());
}

}  // namespace

int main(int argc, char** argv) {
  // The benchmark never touches the developer's keyring: the token goes to the settings file.
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  const vorn::bench::BenchEnv env(argc, argv);
  bench::ServerProcess server;
  if (!server.start()) {
    std::fprintf(stderr, "bench_wakeups: the development server did not start\n");
    return 1;
  }
  config_set("network", "port", Value(int64_t(server.ws_port)));

  FrameLoop loop(FrameLoop::Mode::Real);
  App app;
  PhoneWindow window(&app, App::WINDOW_WIDTH, App::WINDOW_HEIGHT, 0.5);
  window.show();
  DesktopPause::follow(&window);
  loop.start();
  if (!run_until([&] { return app.screen == "login"; })) {
    std::fprintf(stderr, "bench_wakeups: no login screen\n");
    return 1;
  }
  ui<QLineEdit>(app, "login_edit")->setText("demo");
  ui<QLineEdit>(app, "password_edit")->setText("demo");
  ui<QPushButton>(app, "login_button")->click();
  if (!run_until([&] { return app.screen == "chars"; })) return 1;
  app._enter(ARIA);
  if (!run_until([&] { return app._entered() && app.screen == "home" && app.page == "online"; })) {
    std::fprintf(stderr, "bench_wakeups: could not enter\n");
    return 1;
  }
  std::printf("HZ idle_wakeups_online %.2f\n", wakeups_hz("online"));
  std::fflush(stdout);

  QApplication::setActiveWindow(&window);
  window.setFocus();
  app._open_chat("Sova", true);
  if (!run_until([&] { return app.screen == "chat" && app._chat->edit->hasFocus(); })) {
    std::fprintf(stderr, "bench_wakeups: the message field did not take focus\n");
    return 1;
  }
  std::printf("HZ idle_wakeups_chat %.2f\n", wakeups_hz("chat"));
  std::fflush(stdout);

  // Minimised, as the desktop does it: the window goes and focus leaves the app.
  app._close_chat();
  window.showMinimized();
  QApplication::setActiveWindow(nullptr);
  if (!run_until([&] { return window.isMinimized() && !app.conn->is_open(); })) {
    std::fprintf(stderr, "bench_wakeups: the app did not go to the background\n");
    return 1;
  }
  std::printf("HZ idle_wakeups_background %.2f\n", wakeups_hz("background"));
  return 0;
}
