// Message text: to_bbcode of 1,000 typical messages (a third plain, a third with links and
// tags, a third with emoji), then building and laying out their bubble bodies in a shown
// list, and one emoji ticker step that repaints 40 animated emoji on screen.
// Prints "US text_bbcode_per_msg", "US text_widget_per_msg" (means over the mix) and
// "US emoji_tick_40" at the end.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cstdio>
#include <memory>

#include "bench_env.h"
#include "chat/chat_emoji.h"
#include "chat/chat_links.h"
#include "chat/chat_screen.h"
#include "chat/emoji_ticker.h"
#include "kit/rich_label.h"
#include "kit/widgets.h"
#include "platform/data_dir.h"
#include "platform/frame_loop.h"
#include "shell/app.h"

namespace {

constexpr int MESSAGES = 1000;
constexpr int TICK_LABELS = 40;

// Each pair of totals grows over every iteration, the short trial runs of the benchmark library
// included, and main divides one by the other for the printed mean.
double bbcode_ns = 0.0;
int64_t bbcode_count = 0;
double widget_ns = 0.0;
int64_t widget_count = 0;
double tick_ns = 0.0;
int64_t tick_count = 0;

// Borrowed from the unique_ptr in main, which sets it before the benchmarks run; they dereference
// it without a check.
vorn::App* app = nullptr;

QStringList messages() {
  const QStringList plain = {"привет, как дела?", "иду в данж, кто со мной",
                             "продам меч недорого, пишите в личку", "ок", "спасибо!"};
  const QStringList rich = {"смотри <item=4001,0,0,0,0,0,1>Карта Поринга</item> всего за 50k",
                            "гайд тут: https://wiki.vornwiki.ru/Письмо_старосты.",
                            "@Aria ты где? жду у фонтана",
                            "халява http://free-zeny.example/get?ref=77 не ведитесь",
                            "@Borin продашь <item=501>Зелье</item>?"};
  const QStringList emoji = {"ха-ха :ky_laugh:", ":ky_smile: привет", "gg :ky_gg: :ky_heart:",
                             "ну и ну :ky_dizzy:", "сплю :ky_sleep: :ky_sleep:"};
  QStringList out;
  for (int i = 0; i < MESSAGES; ++i) {
    // i % 3 picks the list and i / 3 walks through its entries, so neighbouring messages differ in
    // kind. For i = 7 that is rich entry 2, the one that starts with @Aria, and since 7 % 7 is 0
    // it ends in " 7".
    const QStringList& pick = i % 3 == 0 ? plain : i % 3 == 1 ? rich : emoji;
    out.append(pick[(i / 3) % pick.size()] + (i % 7 == 0 ? " " + QString::number(i) : QString()));
  }
  return out;
}

void BM_ToBBCode(benchmark::State& state) {
  const QStringList texts = messages();
  vorn::ChatLinks& links = *app->_chat->links;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    // DoNotOptimize keeps the compiler from dropping a call whose result nobody reads.
    for (const QString& text : texts) benchmark::DoNotOptimize(links.to_bbcode(text));
    bbcode_ns += double(timer.nsecsElapsed());
    bbcode_count += texts.size();
  }
}
BENCHMARK(BM_ToBBCode)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_MessageWidgets(benchmark::State& state) {
  const QStringList texts = messages();
  vorn::ChatLinks& links = *app->_chat->links;
  QWidget root;
  app->skin->make_theme().apply(&root);
  auto* frame = new QVBoxLayout(&root);
  root.resize(1080, 2340);
  root.show();
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    vorn::VBox* rows = app->w->vbox(10);
    for (int i = 0; i < texts.size(); ++i) rows->add(links.message(texts[i], i % 2 == 0));
    QWidget* list = app->w->scroll(rows);
    frame->addWidget(list);
    list->show();
    // The layout and the events posted so far are run here, inside the timed part; otherwise that
    // work would wait for a later event pass and be missing from the figure.
    rows->layout()->activate();
    QApplication::sendPostedEvents();
    widget_ns += double(timer.nsecsElapsed());
    widget_count += texts.size();
    // widget_ns is already taken, so the pause only keeps the teardown out of the library's own
    // clock, which decides how many iterations run.
    state.PauseTiming();
    delete list;
    // No event loop runs here, so pending deleteLater calls are carried out by hand, before the
    // next list is built.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MessageWidgets)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_EmojiTick40(benchmark::State& state) {
  QWidget root;
  app->skin->make_theme().apply(&root);
  auto* column = new QVBoxLayout(&root);
  root.resize(1080, 2340);
  // Declared after root, so it is destroyed first, while the labels it watches still exist.
  vorn::EmojiTicker ticker;
  ticker.set_playing(true);
  const QStringList names = vorn::ChatEmoji::names();
  for (int i = 0; i < TICK_LABELS; ++i) {
    auto* label = new vorn::RichLabel();
    // The names repeat from the start when there are fewer than 40; the modulo needs at least one.
    label->set_markup(vorn::ChatEmoji::bbcode(vorn::ChatEmoji::code(names[i % names.size()]), 37));
    column->addWidget(label);
    ticker.watch(label, true);
  }
  root.show();
  // The first show, layout and paint happen before the timing starts.
  QApplication::processEvents();
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    ticker.tick(vorn::ChatEmoji::FRAME_SEC);
    QApplication::processEvents();  // the repaints the step asked for
    tick_ns += double(timer.nsecsElapsed());
    // One step counts once, not once per label, so the figure covers all 40 labels together.
    tick_count += 1;
  }
}
BENCHMARK(BM_EmojiTick40)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  const vorn::bench::BenchEnv env(argc, argv);
  vorn::FrameLoop loop(vorn::FrameLoop::Mode::Manual);
  auto root = std::make_unique<vorn::App>();
  app = root.get();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  root.reset();
  // A count stays zero when a command-line filter leaves its benchmark out; its line is then
  // skipped instead of dividing by zero. Otherwise 5,000,000 ns over 1,000 messages prints as
  // 5.00.
  if (bbcode_count > 0)
    std::printf("US text_bbcode_per_msg %.2f\n", bbcode_ns / 1000.0 / double(bbcode_count));
  if (widget_count > 0)
    std::printf("US text_widget_per_msg %.2f\n", widget_ns / 1000.0 / double(widget_count));
  if (tick_count > 0) std::printf("US emoji_tick_40 %.1f\n", tick_ns / 1000.0 / double(tick_count));
  return 0;
}
