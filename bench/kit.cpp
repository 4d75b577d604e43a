// Building list rows of the online and friends pages: 200 rows, each a card holding an
// avatar with its dot, the name over a muted line, a badge and two flat buttons (the rows
// those pages build), placed in a pull list of a themed, shown window and laid out. Prints
// "ROW_US kit_list_row <microseconds per row>" at the end.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cstdio>

#include "bench_env.h"
#include "kit/avatar.h"
#include "kit/pull_scroll.h"
#include "kit/widgets.h"
#include "platform/data_dir.h"
#include "social/person_row.h"

namespace {

constexpr int ROWS = 200;
double total_ns = 0.0;
int64_t total_rows = 0;

QWidget* friend_row(const vorn::Widgets& w, int i) {
  auto* row = new vorn::PersonRow(
      w, vorn::Widgets::AVATAR_ROW,
      {{QStringLiteral("✉"), "FlatButton", {}, {}}, {QStringLiteral("✕"), "FlatButton", {}, {}}});
  const QString name = QStringLiteral("Игрок%1").arg(i);
  row->show_person(vorn::Value(), name, name, QStringLiteral("Пронтера · в игре"),
                   w.skin.color(i % 2 ? "game" : "app"), i % 9 + 1);
  return row;
}

void BM_KitListRows(benchmark::State& state) {
  const vorn::Skins skin("dark");
  const vorn::Widgets w(skin);
  QWidget root;
  skin.make_theme().apply(&root);
  auto* frame = new QVBoxLayout(&root);
  root.resize(1080, 2340);
  root.show();
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    vorn::VBox* rows = w.vbox();
    for (int i = 0; i < ROWS; ++i) rows->add(friend_row(w, i));
    vorn::PullScroll* list = w.pull(rows, {});
    vorn::PullScroll::pass_touch(rows);
    frame->addWidget(list);
    list->show();
    rows->layout()->activate();
    QApplication::sendPostedEvents();
    total_ns += double(timer.nsecsElapsed());
    total_rows += ROWS;
    state.PauseTiming();
    delete list;
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * ROWS);
}
BENCHMARK(BM_KitListRows)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  const vorn::bench::BenchEnv env(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (total_rows > 0)
    std::printf("ROW_US kit_list_row %.1f\n", total_ns / 1000.0 / double(total_rows));
  return 0;
}
