// The world screen on a full channel: 600 lines in "world", the screen shown, receiving live
// lines one at a time, and opening the screen on that channel.
//
//   US channel_live_line          the packet, the row it builds and the frame that lays it out
//                                 and scrolls to it, window painting held off
//   US channel_live_line_painted  the same with the frame's repaint of the window
//   MS channel_open_600           opening the screen, with the frame that lays it out and
//                                 paints it

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "bench_env.h"
#include "chat/world_channels.h"
#include "chat/world_screen.h"
#include "platform/data_dir.h"
#include "platform/frame_loop.h"
#include "shell/app.h"

namespace {

constexpr int LINES = 600;
constexpr double FRAME_SEC = 1.0 / 60.0;

struct Figure {
  double ns = 0.0;
  int64_t count = 0;
  void add(const QElapsedTimer& timer) {
    ns += double(timer.nsecsElapsed());
    count += 1;
  }
};
Figure live;
Figure live_painted;
Figure open_full;

struct Setup {
  std::unique_ptr<vorn::FrameLoop> loop;
  std::unique_ptr<vorn::App> app;
  int64_t next_id = LINES + 1;
};

Setup& setup() {
  static Setup s = [] {
    Setup out;
    out.loop = std::make_unique<vorn::FrameLoop>(vorn::FrameLoop::Mode::Manual);
    out.app = std::make_unique<vorn::App>();
    out.app->me = vorn::Value::Map{{"id", 1001}, {"name", "Aria"}};
    out.app->show();
    std::vector<vorn::WorldLine> lines;
    for (int id = 1; id <= LINES; ++id)
      lines.push_back({id % 3 == 0 ? "Aria" : QString("Игрок%1").arg(id % 17),
                       QString("Сообщение номер %1: кто идёт в старую шахту? Нужен хил").arg(id),
                       1767000000 + id, id % 3 == 0, false, id});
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

void live_lines(benchmark::State& state, Figure& figure, bool painted) {
  Setup& s = setup();
  s.app->_world->open();
  frames(*s.loop, 4);
  s.app->setUpdatesEnabled(painted);
  for (auto _ : state) {
    const vorn::Value::Array payload{"world",
                                     "Игрок",
                                     "Продам карту Поринга недорого, пишите в личку",
                                     55,
                                     vorn::Value::array({1, 2, 3}),
                                     s.next_id++};
    QElapsedTimer timer;
    timer.start();
    s.app->_world->on_packet("WorldChat", payload);
    s.loop->step(FRAME_SEC);
    figure.add(timer);
  }
  s.app->setUpdatesEnabled(true);
}

void BM_ChannelLiveLine(benchmark::State& state) {
  live_lines(state, live, false);
}
BENCHMARK(BM_ChannelLiveLine)->Unit(benchmark::kMicrosecond)->Iterations(100);

void BM_ChannelLiveLinePainted(benchmark::State& state) {
  live_lines(state, live_painted, true);
}
BENCHMARK(BM_ChannelLiveLinePainted)->Unit(benchmark::kMicrosecond)->Iterations(100);

void print(const char* unit, const char* name, const Figure& figure, double scale) {
  if (figure.count > 0)
    std::printf("%s %s %.1f\n", unit, name, figure.ns / scale / double(figure.count));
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
  return 0;
}
