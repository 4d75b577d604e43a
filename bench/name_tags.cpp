// Name tags in a line a player can send: 60 KB of "@a " (20,000 tags) against 5,000 known
// names, the index of the names built once per call as a channel line's first draw does.
// Prints "US name_tags_60k_5000" (the mean per line).

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>

#include "chat/chat_name_tags.h"

namespace {

constexpr int NAMES = 5000;
constexpr int LINE_CHARS = 60 * 1024;

double total_ns = 0.0;
int64_t lines = 0;

QStringList online_names() {
  QStringList names;
  for (int i = 0; i < NAMES; ++i) {
    // Many begin like the tag, so a walk along the names has somewhere to go.
    if (i % 3 == 0)
      names << QString("a%1").arg(i);
    else if (i % 3 == 1)
      names << QString("Игрок %1").arg(i);
    else
      names << QString("Player_%1 the %2").arg(i).arg(i % 7);
  }
  names << "a";
  return names;
}

void BM_NameTags60k5000(benchmark::State& state) {
  const QStringList names = online_names();
  const QString line = QString("@a ").repeated(LINE_CHARS / 3);
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    const std::vector<vorn::NameTag> tags = vorn::ChatNameTags::find(line, names, {"Aria"});
    benchmark::DoNotOptimize(tags.data());
    total_ns += double(timer.nsecsElapsed());
    ++lines;
    if (tags.size() != size_t(LINE_CHARS / 3)) state.SkipWithError("not every tag was found");
  }
}
BENCHMARK(BM_NameTags60k5000)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (lines > 0) std::printf("US name_tags_60k_5000 %.0f\n", total_ns / 1000.0 / double(lines));
  return 0;
}
