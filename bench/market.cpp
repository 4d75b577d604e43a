// The market's and the administration's screens at their largest: a search page of the most
// lots the server sends, drawn; the order form's suggestions for one keystroke among 5000 store
// items; a character sheet with 100 inventory items, and one with 10,000, drawn; a search of
// 5,000 accounts, drawn. Prints "MS auction_page_render", "US auction_suggest_5000", "MS
// character_render", "MS character_items_10000" and "MS admin_accounts_5000" at the end, each
// the median of its runs (the fastest and slowest run go to standard error).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "admin/admin_screen.h"
#include "bench_env.h"
#include "dev_market.h"
#include "kit/row_list.h"
#include "market/auction_trade.h"
#include "market/auction_view.h"
#include "market/character_view.h"
#include "platform/data_dir.h"
#include "platform/frame_loop.h"
#include "shell/app.h"
#include "wire/connection.h"

namespace {

// The benchmarks here all drive one live App, built by main and reached through a global pointer.
// Each prepares its data and page outside the timed loop, then feeds the app an answer, an edit or
// a redraw and stores the elapsed nanoseconds in its own global Figure. main prints the figures
// once the App is destroyed. The cases lean on the state main sets up, with the home screen
// showing, so one that leaves that screen has to return to it.
constexpr int STORE_ITEMS = 5000;
constexpr int SHEET_ITEMS = 100;
constexpr int SHEET_ITEMS_LONG = 10000;
constexpr int ACCOUNTS = 5000;

// Samples are kept in nanoseconds and converted only when printed. Google Benchmark may call a
// benchmark function several times while it settles on an iteration count, and the samples of all
// those calls gather here.
struct Figure {
  std::vector<double> samples_ns;
  void add(double ns) { samples_ns.push_back(ns); }
  double median() const {
    if (samples_ns.empty()) return 0.0;
    // Sorting a copy leaves the samples in run order. With an even count the upper middle value is
    // taken: four samples give index 2, the third smallest.
    std::vector<double> sorted = samples_ns;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
  }
  // per_unit is the number of nanoseconds in the printed unit. With 1e6, samples of 2e6, 5e6 and
  // 3e6 print a median of 3.00 and a range of 2.00 .. 5.00.
  void print(const char* unit, const char* name, double per_unit) const {
    std::printf("%s %s %.2f\n", unit, name, median() / per_unit);
    // A benchmark that never ran, for instance because a filter left it out, still prints 0.00;
    // the return keeps the end iterators of an empty vector from being dereferenced below.
    if (samples_ns.empty()) return;
    const auto [low, high] = std::minmax_element(samples_ns.begin(), samples_ns.end());
    std::fprintf(stderr, "%s: %zu runs, %.2f .. %.2f\n", name, samples_ns.size(), *low / per_unit,
                 *high / per_unit);
  }
};
Figure page_render, suggest, character, character_items, admin_accounts;

// Not owned: it points at main's local App and is valid only while the benchmarks run.
vorn::App* the_app = nullptr;

// The fields depend on i alone, so every run draws the same mix. Lot 22 has item_id 1202, quantity
// 5 and price 1814, is of kind "auction" and counts as the player's own.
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
  // Handling one event can post others, such as a layout request followed by a repaint, so several
  // passes are made.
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
    page_render.add(double(timer.nsecsElapsed()));
  }
}
BENCHMARK(BM_AuctionPageRender)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One keystroke in the item-name field: matching and the suggestion buttons.
void BM_AuctionSuggest(benchmark::State& state) {
  vorn::AuctionTrade& trade = *the_app->_auction->trade();
  vorn::Value::Array items;
  // Every generated name contains «Заря», and both typed texts are beginnings of that word in
  // lower case. The item added after the loop does not contain it.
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
    // Emitting the signal runs directly connected slots before the next line, without changing the
    // field's own text. There is no settle() here, so later layout and painting stay out of the
    // sample.
    emit field->textEdited(text);
    suggest.add(double(timer.nsecsElapsed()));
    state.PauseTiming();
    // Without a running event loop, processEvents() can leave objects passed to deleteLater()
    // alive. Deleting them here, after the sample is taken, keeps them from piling up over the
    // runs.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AuctionSuggest)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

vorn::Value::Map sheet_of(int items_count) {
  vorn::Value::Array items, equipment;
  for (int i = 0; i < items_count; ++i)
    items.push_back(
        vorn::Value::map({{"item_id", 501 + i % 200},
                          {"name", vorn::Value(QStringLiteral("Зелье %1").arg(i).toStdString())},
                          {"item_type", i % 2 ? "usable" : "loot"},
                          {"quantity", 1 + i % 5}}));
  for (int i = 0; i < 8; ++i)
    equipment.push_back(
        vorn::Value::map({{"item_id", 1201 + i}, {"name", "Нож"}, {"slot_name", "Правая рука"}}));
  return vorn::Value::map({{"name", "Aria"},
                           {"job_class", 12},
                           {"level", 55},
                           {"hp", 3120},
                           {"max_hp", 4200},
                           {"exp_bar", vorn::Value::array({1234, 5000})},
                           {"zeny", 1234567},
                           {"equipment", vorn::Value(equipment)},
                           {"items", vorn::Value(items)}})
      .as_map();
}

// The sheet drawn anew from the record, with the window's repaint.
void render_sheet(benchmark::State& state, int items_count, Figure& figure) {
  the_app->sheet = sheet_of(items_count);
  // The record is set and the page selected before the loop, so the samples hold redraws and not
  // the page switch itself.
  the_app->_select_page("character");
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    the_app->_render_character();
    settle();
    figure.add(double(timer.nsecsElapsed()));
    state.PauseTiming();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
}

void BM_CharacterRender(benchmark::State& state) {
  render_sheet(state, SHEET_ITEMS, character);
}
BENCHMARK(BM_CharacterRender)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_CharacterItems10000(benchmark::State& state) {
  render_sheet(state, SHEET_ITEMS_LONG, character_items);
}
BENCHMARK(BM_CharacterItems10000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A search answer of 5,000 accounts on the shown accounts tab: stored, drawn, repainted.
void BM_AdminAccounts5000(benchmark::State& state) {
  vorn::Value::Array rows;
  for (int i = 0; i < ACCOUNTS; ++i)
    rows.push_back(vorn::Value::map(
        {{"id", 1 + i},
         {"username", vorn::Value(QStringLiteral("player%1").arg(i).toStdString())},
         {"role", "player"},
         {"email", vorn::Value(QStringLiteral("p%1@vorn.local").arg(i).toStdString())},
         {"chars", vorn::Value::array({"Aria", "Borin"})}}));
  // All the rows travel as a single page, so the page count is 1 and the total equals the number
  // of rows.
  const vorn::Value::Array answer{vorn::Value::map({{"view", "accounts"},
                                                    {"rows", vorn::Value(rows)},
                                                    {"page", 0},
                                                    {"pages", 1},
                                                    {"total", ACCOUNTS}})};
  // The staff role is in place before the admin screen is shown. Opening the screen and its tab is
  // settled ahead of the loop, which leaves only the answer's handling in the samples.
  the_app->me = vorn::Value::map({{"staff", "gm"}}).as_map();
  the_app->_show("admin");
  the_app->_admin->show_tab("accounts");
  settle();
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    // The screen listens to the connection's packets itself, after App.
    emit the_app->conn->packet_received("AppAdmin", answer);
    settle();
    admin_accounts.add(double(timer.nsecsElapsed()));
    state.PauseTiming();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
  // Brings back the screen main started with, since this function may be called again and the
  // other cases expect home.
  the_app->_show("home");
}
BENCHMARK(BM_AdminAccounts5000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  const vorn::bench::BenchEnv env(argc, argv);
  // Declared outside the inner block, so the loop and the environment both outlive the App.
  vorn::FrameLoop loop(vorn::FrameLoop::Mode::Manual);
  {
    vorn::App app;
    app.show();
    the_app = &app;
    app._show("home");
    app._select_page("auction");
    // Takes the first drawing of the window and the auction page out of the first benchmark's
    // samples.
    settle();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Cleared while the App still exists, so the pointer never dangles; the App is destroyed at
    // the end of this block, before the figures are printed.
    the_app = nullptr;
  }
  page_render.print("MS", "auction_page_render", 1e6);
  suggest.print("US", "auction_suggest_5000", 1e3);
  character.print("MS", "character_render", 1e6);
  character_items.print("MS", "character_items_10000", 1e6);
  admin_accounts.print("MS", "admin_accounts_5000", 1e6);
  return 0;
}
