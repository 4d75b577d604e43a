// The notification rules run once per packet: fire for a whisper or a mention, notice for a
// friend coming or going. Both read only memory. Prints US notify_fire and US notify_notice
// (microseconds per call).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "platform/data_dir.h"
#include "platform/frame_loop.h"
#include "social/notify.h"

namespace {

struct Figure {
  double ns = 0.0;
  double count = 0.0;
};
Figure fire_figure;
Figure notice_figure;

void BM_NotifyFire(benchmark::State& state) {
  vorn::Notify notify;
  const QString event = QStringLiteral("message");
  const QString sender = QStringLiteral("Borin");
  const QString text = QStringLiteral("привет, ты в игре?");
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 1000; ++i) benchmark::DoNotOptimize(notify.fire(event, sender, text));
    fire_figure.ns += double(timer.nsecsElapsed());
    fire_figure.count += 1000;
  }
}
BENCHMARK(BM_NotifyFire)->MinTime(1.0);

void BM_NotifyNotice(benchmark::State& state) {
  vorn::Notify notify;
  notify.set_friend("Mirek", false);
  const QString texts[] = {QStringLiteral("Друг Alice вошёл в игру"),
                           QStringLiteral("Friend Mirek left the app"),
                           QStringLiteral("Друг Borin вышел из игры"),
                           QStringLiteral("Запрос в друзья отправлен: Eska")};
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 1000; ++i) benchmark::DoNotOptimize(notify.notice(texts[i % 4]));
    notice_figure.ns += double(timer.nsecsElapsed());
    notice_figure.count += 1000;
  }
}
BENCHMARK(BM_NotifyNotice)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir data;
  vorn::DataDir::set_override(data.path());
  // A frame loop that never advances: after the first sound of each event, the rest of the
  // calls fall inside its 2 s gap, as a burst of packets does.
  vorn::FrameLoop loop(vorn::FrameLoop::Mode::Manual);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto& [name, figure] :
       {std::pair{"notify_fire", fire_figure}, std::pair{"notify_notice", notice_figure}})
    if (figure.count > 0) std::printf("US %s %.3f\n", name, figure.ns / 1000.0 / figure.count);
  return 0;
}
