// The world screen on a full channel: the app signed in and entered against the development
// server (in this process, on free ports), 600 lines in "world", the screen shown, receiving
// live lines one at a time, and opening the screen on that channel. Each figure is the median
// of its runs.
//
//   US channel_live_line          the packet handed to the screen, the row it lays out and the
//                                 frame that scrolls to it, window painting held off
//   US channel_live_line_painted  a "WorldChat" sent through the development server, read from
//                                 the socket and routed by App, laid out, scrolled and painted
//   MS channel_open_600           opening the screen, with the frame that lays it out and
//                                 paints it

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench_env.h"
#include "chat/world_channels.h"
#include "chat/world_screen.h"
#include "dev_server.h"
#include "platform/config_file.h"
#include "platform/data_dir.h"
#include "platform/frame_loop.h"
#include "shell/app.h"
#include "wire/packet.h"

namespace {

constexpr int LINES = 600;
constexpr double FRAME_SEC = 1.0 / 60.0;

struct Figure {
  std::vector<double> ns;
  void add(const QElapsedTimer& timer) { ns.push_back(double(timer.nsecsElapsed())); }
  double median() const {
    std::vector<double> sorted = ns;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
  }
};
Figure live;
Figure live_painted;
Figure open_full;

constexpr int64_t ARIA = 1001;

struct Setup {
  std::unique_ptr<vorn::FrameLoop> loop;
  std::unique_ptr<vorn::DevServer> server;
  std::unique_ptr<vorn::App> app;
  int64_t next_id = 1000000;
};

// Signs in as the demo account and enters Aria, as the user does.
void sign_in_and_enter(Setup& s) {
  auto ui = [&](const char* key) { return s.app->_ui.value(key).data(); };
  s.loop->run_until([&] { return s.app->screen == "login"; });
  qobject_cast<QLineEdit*>(ui("login_edit"))->setText("demo");
  qobject_cast<QLineEdit*>(ui("password_edit"))->setText("demo");
  qobject_cast<QPushButton*>(ui("login_button"))->click();
  s.loop->run_until([&] { return s.app->screen == "chars"; });
  s.app->_enter(ARIA);
  // The entry's own histories come first: the full channel replaces them afterwards.
  s.loop->run_until([&] {
    return s.app->_entered() && !s.app->world_channels->channel("world").lines.empty() &&
           !s.app->world_channels->channel("market").lines.empty();
  });
  s.loop->advance(0.5);
}

Setup& setup() {
  static Setup s = [] {
    Setup out;
    out.loop = std::make_unique<vorn::FrameLoop>(vorn::FrameLoop::Mode::Manual);
    vorn::DevServerOptions options;
    options.port = 0;
    options.http_port = 0;
    options.life = false;
    out.server = std::make_unique<vorn::DevServer>(options);
    QString error;
    if (!out.server->start(&error)) std::fprintf(stderr, "dev server: %s\n", qPrintable(error));
    vorn::config_set("network", "port", vorn::Value(int64_t(out.server->ws_port())));
    out.app = std::make_unique<vorn::App>();
    out.app->show();
    sign_in_and_enter(out);
    std::vector<vorn::WorldLine> lines;
    // Forty minutes apart: the rows shown cross midnight, so a day marker is among them.
    for (int id = 1; id <= LINES; ++id)
      lines.push_back({id % 3 == 0 ? "Aria" : QString("Игрок%1").arg(id % 17),
                       QString("Сообщение номер %1: кто идёт в старую шахту? Нужен хил").arg(id),
                       1767000000 + id * 2400, id % 3 == 0, false, id});
    out.app->world_channels->take_history("world", std::move(lines), true, false);
    return out;
  }();
  return s;
}

void frames(vorn::FrameLoop& loop, int count) {
  for (int i = 0; i < count; ++i) loop.step(FRAME_SEC);
}

void BM_ChannelOpen600(benchmark::State& state) {
  Setup& s = setup();
  for (auto _ : state) {
    state.PauseTiming();
    s.app->_world->close();
    frames(*s.loop, 2);
    state.ResumeTiming();
    QElapsedTimer timer;
    timer.start();
    s.app->_world->open();
    s.loop->step(FRAME_SEC);
    open_full.add(timer);
  }
}
BENCHMARK(BM_ChannelOpen600)->Unit(benchmark::kMillisecond)->Iterations(20);

vorn::Value::Array live_payload(int64_t id) {
  return {"world",
          "Игрок",
          "Продам карту Поринга недорого, пишите в личку",
          55,
          vorn::Value::array({1, 2, 3}),
          id};
}

void BM_ChannelLiveLine(benchmark::State& state) {
  Setup& s = setup();
  s.app->_world->open();
  frames(*s.loop, 4);
  s.app->setUpdatesEnabled(false);
  for (auto _ : state) {
    const vorn::Value::Array payload = live_payload(s.next_id++);
    QElapsedTimer timer;
    timer.start();
    s.app->_world->on_packet("WorldChat", payload);
    s.loop->step(FRAME_SEC);
    live.add(timer);
  }
  s.app->setUpdatesEnabled(true);
}
BENCHMARK(BM_ChannelLiveLine)->Unit(benchmark::kMicrosecond)->Iterations(100);

void BM_ChannelLiveLinePainted(benchmark::State& state) {
  Setup& s = setup();
  s.app->_world->open();
  frames(*s.loop, 4);
  const std::deque<vorn::WorldLine>& lines = s.app->world_channels->channel("world").lines;
  for (auto _ : state) {
    const int64_t id = s.next_id++;
    QElapsedTimer timer;
    timer.start();
    s.server->send(vorn::DevTarget{ARIA, {}}, vorn::Packet("WorldChat", live_payload(id)));
    // Frames until the socket brings it and App routes it, then the frame that paints it.
    s.loop->run_until([&] { return lines.back().id == id; }, 10.0, FRAME_SEC);
    s.loop->step(FRAME_SEC);
    live_painted.add(timer);
  }
}
BENCHMARK(BM_ChannelLiveLinePainted)->Unit(benchmark::kMicrosecond)->Iterations(100);

void print(const char* unit, const char* name, const Figure& figure, double scale) {
  if (!figure.ns.empty()) std::printf("%s %s %.1f\n", unit, name, figure.median() / scale);
}

}  // namespace

int main(int argc, char** argv) {
  const vorn::bench::BenchEnv env(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print("US", "channel_live_line", live, 1e3);
  print("US", "channel_live_line_painted", live_painted, 1e3);
  print("MS", "channel_open_600", open_full, 1e6);
  setup().app.reset();
  setup().server.reset();
  return 0;
}
