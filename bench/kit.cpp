// Painting list rows of the online and friends pages: 200 painted card rows, each an avatar
// with its dot, the name over a muted line, a badge and two flat buttons (the rows those pages
// show), drawn one after another into a window-sized image with the dark theme's font, as the
// list paints the rows of a frame. Prints "US kit_card_row <microseconds per row>" at the end.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cstdio>

#include "bench_env.h"
#include "kit/card_rows.h"
#include "kit/widgets.h"

namespace {

constexpr int ROWS = 200;
constexpr int ROW_WIDTH = 1020;
double total_ns = 0.0;
int64_t total_rows = 0;

vorn::Card friend_card(const vorn::Skins& skin, int i) {
  vorn::CardLine line;
  line.avatar = QStringLiteral("Игрок%1").arg(i);
  line.dot = skin.color(i % 2 ? "game" : "app");
  line.title = line.avatar;
  line.line = QStringLiteral("Пронтера · в игре");
  line.badge = i % 9 + 1;
  line.buttons = {{QStringLiteral("✉"), 0}, {QStringLiteral("✕"), 1}};
  return vorn::Card{.key = line.avatar, .lines = {line}};
}

void BM_KitCardRows(benchmark::State& state) {
  const vorn::Skins skin("dark");
  QWidget root;
  skin.make_theme().apply(&root);
  vorn::CardPainter cards(skin, {});
  const int height = cards.height(friend_card(skin, 0), ROW_WIDTH);
  QImage canvas(ROW_WIDTH, 2340, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    QPainter painter(&canvas);
    for (int i = 0; i < ROWS; ++i) {
      const QRect rect(0, (i * (height + 12)) % (canvas.height() - height), ROW_WIDTH, height);
      cards.paint(painter, rect, friend_card(skin, i), -1);
    }
    painter.end();
    total_ns += double(timer.nsecsElapsed());
    total_rows += ROWS;
  }
  state.SetItemsProcessed(state.iterations() * ROWS);
}
BENCHMARK(BM_KitCardRows)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  const vorn::bench::BenchEnv env(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (total_rows > 0) std::printf("US kit_card_row %.1f\n", total_ns / 1000.0 / double(total_rows));
  return 0;
}
