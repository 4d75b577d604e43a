// The market's screens at their largest: a search page of the most lots the server sends,
// drawn; the order form's suggestions for one keystroke among 5000 store items; a character
// sheet with 100 inventory items, drawn. Prints "MS auction_page_render", "US
// auction_suggest_5000" and "MS character_render" at the end.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_env.h"
#include "dev_market.h"
#include "kit/row_list.h"
#include "market/auction_trade.h"
#include "market/auction_view.h"
#include "market/character_view.h"
#include "platform/data_dir.h"
#include "platform/frame_loop.h"
#include "shell/app.h"

namespace {

constexpr int STORE_ITEMS = 5000;
constexpr int SHEET_ITEMS = 100;

struct Figure {
  double total_ns = 0.0;
  int64_t runs = 0;
  double mean() const { return runs ? total_ns / double(runs) : 0.0; }
};
Figure page_render, suggest, character;

vorn::App* the_app = nullptr;

vorn::Value lot(int i) {
  return vorn::Value::map(
      {{"id", i},
       {"item", vorn::Value::map(
                    {{"name", vorn::Value(QStringLiteral("Кинжал «Буря» %1").arg(i).toStdString())},
                     {"item_id", 1201 + i % 7},
                     {"item_type", "weapon"}})},
       {"quantity", 1 + i % 9},
       {"price", 1000 + 37 * i},
       {"seller", "Mirek"},
       {"kind", i % 3 ? "auction" : "vend"},
       {"mine", i % 11 == 0}});
}

void settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// A whole answer of the largest page: stored, rows built for the screen, laid out.
void BM_AuctionPageRender(benchmark::State& state) {
  vorn::AuctionView& view = *the_app->_auction;
  vorn::Value::Array lots;
  for (int i = 0; i < vorn::DevMarket::PAGE_SIZE; ++i) lots.push_back(lot(i));
  const vorn::Value::Array answer{vorn::Value::map({{"page", 0},
                                                    {"pages", 9},
                                                    {"total", 9 * vorn::DevMarket::PAGE_SIZE},
                                                    {"lots", vorn::Value(lots)}})};
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    view.on_packet("AuctionList", answer);
    settle();
    page_render.total_ns += double(timer.nsecsElapsed());
    page_render.runs += 1;
  }
}
BENCHMARK(BM_AuctionPageRender)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One keystroke in the item-name field: matching and the suggestion buttons.
void BM_AuctionSuggest(benchmark::State& state) {
  vorn::AuctionTrade& trade = *the_app->_auction->trade();
  vorn::Value::Array items;
  for (int i = 0; i < STORE_ITEMS; ++i)
    items.push_back(vorn::Value::array(
        {30000 + i, vorn::Value(QStringLiteral("Вещь %1 «Заря»").arg(i).toStdString())}));
  items.push_back(vorn::Value::array({1201, "Меч"}));
  trade.set_items(items);
  QLineEdit* field = trade.name_field();
  bool odd = false;
  for (auto _ : state) {
    // Alternating keys, so every run matches afresh.
    const QString text = odd ? QStringLiteral("зар") : QStringLiteral("заря");
    odd = !odd;
    QElapsedTimer timer;
    timer.start();
    emit field->textEdited(text);
    suggest.total_ns += double(timer.nsecsElapsed());
    suggest.runs += 1;
    state.PauseTiming();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AuctionSuggest)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_CharacterRender(benchmark::State& state) {
  vorn::Value::Array items, equipment;
  for (int i = 0; i < SHEET_ITEMS; ++i)
    items.push_back(
        vorn::Value::map({{"item_id", 501 + i},
                          {"name", vorn::Value(QStringLiteral("Зелье %1").arg(i).toStdString())},
                          {"item_type", i % 2 ? "usable" : "loot"},
                          {"quantity", 1 + i % 5}}));
  for (int i = 0; i < 8; ++i)
    equipment.push_back(
        vorn::Value::map({{"item_id", 1201 + i}, {"name", "Нож"}, {"slot_name", "Правая рука"}}));
  the_app->sheet = vorn::Value::map({{"name", "Aria"},
                                     {"job_class", 12},
                                     {"level", 55},
                                     {"hp", 3120},
                                     {"max_hp", 4200},
                                     {"exp_bar", vorn::Value::array({1234, 5000})},
                                     {"zeny", 1234567},
                                     {"equipment", vorn::Value(equipment)},
                                     {"items", vorn::Value(items)}})
                       .as_map();
  the_app->_select_page("character");
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    the_app->_render_character();
    settle();
    character.total_ns += double(timer.nsecsElapsed());
    character.runs += 1;
    state.PauseTiming();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CharacterRender)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  const vorn::bench::BenchEnv env(argc, argv);
  vorn::FrameLoop loop(vorn::FrameLoop::Mode::Manual);
  {
    vorn::App app;
    app.show();
    the_app = &app;
    app._show("home");
    app._select_page("auction");
    settle();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    the_app = nullptr;
  }
  std::printf("MS auction_page_render %.2f\n", page_render.mean() / 1e6);
  std::printf("US auction_suggest_5000 %.1f\n", suggest.mean() / 1e3);
  std::printf("MS character_render %.2f\n", character.mean() / 1e6);
  return 0;
}
