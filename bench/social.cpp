// Social: the notification rules, and the online and friends pages at the scale of a busy
// server.
//
// The notification rules run once per packet: fire for a whisper or a mention, notice for a
// friend coming or going. Both read only memory. Prints US notify_fire and US notify_notice
// (microseconds per call).
//
// The pages are drawn by the real App on the offscreen platform with the manual frame loop:
// 2000 players online, 300 friends. A drawing counts what the user waits for: the list rebuilt
// from the new record at the end of the frame, the events that lays out, and the page painted
// into the window's buffer by the frame itself (what changed, as the app paints it; the page is
// not drawn a second time for the bench); the records themselves are made before the timing,
// as a decoded packet arrives made.
// Prints MS online_first_draw_2000 (the frame that first shows the page, after the window's own
// first frame), MS
// online_render_2000 (median over several new records), MS online_scroll_2000 and
// online_scroll_2000_mean (the longest and the mean frame while scrolling that list from top
// to bottom, a third of a screen per frame; online_scroll_2000_p95 the 95th percentile of those
// frames), MS friends_render_300 (median) and MS conversations_render_500 (the frame that opens
// the conversations screen on a store of 500 conversations: the screen built, the list read
// from the store and drawn); each figure is the median of several runs of its scene, and the
// spread goes to standard error.
//
// The same run measures the online and friends scenes again with each page's list replaced by
// a plain Qt model/view list of the same cards (plain_people_list.h, built as such a list is
// built to be fast), in the same window and the same frames: MS online_render_2000_plain,
// online_scroll_2000_plain, online_scroll_2000_p95_plain and friends_render_300_plain are what
// the painted lists are weighed against. With VORN_BENCH_RENDER_AGAIN=1 every frame also
// renders its page a second time into a canvas, as the bench once did.
//
// Wall-clock figures on a shared machine are noisy; instruction counts are not. Under callgrind
// (valgrind --tool=callgrind --collect-atstart=no) the bench makes one run and dumps the counts
// of each timed frame under the scene's name (render, scroll, friends, conversations, and
// plain_render, plain_scroll, plain_friends for the plain list), so tools/callgrind_frames.sh can
// print the instructions per frame.
#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <QApplication>
#include <QBoxLayout>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_env.h"
#include "chat/chat_drafts.h"
#include "chat/chat_store.h"
#include "kit/row_list.h"
#include "kit/widgets.h"
#include "plain_people_list.h"
#include "platform/data_dir.h"
#include "platform/frame_loop.h"
#include "platform/l.h"
#include "shell/app.h"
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

namespace {

using namespace vorn;

constexpr int PLAYERS = 2000;
constexpr int FRIENDS = 300;
constexpr int CONVERSATIONS = 500;
constexpr int DRAWS = 15;
constexpr int RUNS = 7;
constexpr double FRAME_SEC = 1.0 / 60.0;

QString name_of(int i) {
  return QStringLiteral("Игрок%1").arg(i, 4, 10, QChar('0'));
}

Value::Map online_record(int variant) {
  Value::Array players;
  for (int i = 0; i < PLAYERS; ++i)
    players.push_back(Value::map({{"name", name_of(i).toStdString()},
                                  {"app", (i + variant) % 3 == 0},
                                  {"job_class", i % 20},
                                  {"level", 1 + (i + variant) % 99},
                                  {"incognito", i % 17 == 0}}));
  return Value::map({{"online", PLAYERS - PLAYERS / 3 + variant},
                     {"app", PLAYERS / 3},
                     {"players", Value(std::move(players))}})
      .as_map();
}

Value::Array friend_records(int variant) {
  Value::Array friends;
  for (int i = 0; i < FRIENDS; ++i)
    friends.push_back(Value::map({{"id", 10000 + i},
                                  {"name", name_of(i * 5).toStdString()},
                                  {"online", (i + variant) % 4 == 0},
                                  {"app", (i + variant) % 4 == 1},
                                  {"map", i % 2 ? "vorn_town" : ""},
                                  {"job_class", i % 20},
                                  {"level", 1 + i % 99}}));
  return friends;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// With VORN_BENCH_RENDER_AGAIN set, a frame also renders the page it shows a second time into
// a canvas nobody sees, as this bench's frames did before they counted the window's own paint
// only: figures comparable with those of that time.
const bool RENDER_AGAIN = qEnvironmentVariableIsSet("VORN_BENCH_RENDER_AGAIN");
QWidget* again_page = nullptr;

// The page a frame renders again, from now on (a canvas of the page's size, written before
// any timing).
void set_again_page(QWidget* page) {
  again_page = page;
}

void render_again() {
  if (!RENDER_AGAIN || !again_page) return;
  static QImage canvas = [] {
    QImage image(QSize(1080, 2340), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    return image;
  }();
  QPainter painter(&canvas);
  again_page->render(&painter);
}

// One frame of the app, with the layout it causes and the window painted (the frame's own
// paint, into the window's buffer, is the whole of what the user sees drawn); scene names its
// instruction counts under callgrind.
double frame_ms(FrameLoop& loop, const std::function<void()>& before = {},
                const char* scene = nullptr) {
  if (scene) CALLGRIND_START_INSTRUMENTATION;
  if (scene) CALLGRIND_TOGGLE_COLLECT;
  QElapsedTimer timer;
  timer.start();
  if (before) before();
  loop.step(FRAME_SEC);
  QApplication::sendPostedEvents();
  render_again();
  const double ms = double(timer.nsecsElapsed()) / 1e6;
  if (scene) {
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT(scene);
  }
  return ms;
}

double percentile(std::vector<double> v, double share) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[std::min(v.size() - 1, size_t(share * double(v.size())))];
}

struct PageFigures {
  double first_draw = 0, render = 0, scroll_longest = 0, scroll_mean = 0, scroll_p95 = 0,
         friends = 0, conversations = 0;
  // The same scenes shown by a plain model/view list.
  double plain_render = 0, plain_scroll_longest = 0, plain_scroll_p95 = 0, plain_friends = 0;
};

struct ScrollFigures {
  double longest = 0, mean = 0, p95 = 0;
  int frames = 0;
};

// Scrolls a list from top to bottom, a third of its view per frame.
ScrollFigures scroll_through(FrameLoop& loop, QAbstractScrollArea& area, const char* scene) {
  QScrollBar* bar = area.verticalScrollBar();
  const int step = std::max(1, area.viewport()->height() / 3);
  std::vector<double> scroll;
  bar->setValue(0);
  frame_ms(loop);
  while (bar->value() < bar->maximum())
    scroll.push_back(frame_ms(
        loop, [&] { bar->setValue(bar->value() + step); }, scene));
  ScrollFigures out;
  out.frames = int(scroll.size());
  for (double ms : scroll) {
    out.longest = std::max(out.longest, ms);
    out.mean += ms / out.frames;
  }
  out.p95 = percentile(scroll, 0.95);
  return out;
}

Value::Array players_of(const Value::Map& record) {
  return record.get(std::string_view("players")).as_array();
}

// The card a plain list shows for a record, with the texts the pages show.
bench::PlainCard plain_player(const App& app, const Value& p) {
  const bool in_app = p["app"].as_bool();
  return {QString::fromStdString(p["name"].as_str()),
          App::fill("%s · Lv %d%s", {app.job_name(p["job_class"].as_whole()),
                                     QString::number(p["level"].as_whole()),
                                     in_app ? L::t(" · в приложении") : QString()}),
          app.w->skin.color(in_app ? "app" : "game"), QStringLiteral("✉+⊘")};
}

bench::PlainCard plain_friend(const App& app, const Value& f) {
  const bool in_game = f["online"].as_bool();
  const bool in_app = !in_game && f["app"].as_bool();
  const QString map = QString::fromStdString(f["map"].as_str());
  const QString status =
      in_game ? (map.isEmpty() ? L::t("в игре") : L::t("в игре") + " · " + app.location_name(map))
      : in_app ? L::t("в приложении")
               : L::t("не в сети");
  return {QString::fromStdString(f["name"].as_str()),
          App::fill("%s · Lv %d · %s", {app.job_name(f["job_class"].as_int()),
                                        QString::number(f["level"].as_int()), status}),
          app.w->skin.color(in_game  ? "game"
                            : in_app ? "app"
                                     : "off"),
          QStringLiteral("✉✕")};
}

// A plain list put in the place of a page's list (its pull area) while it lives.
class PlainInPlace {
 public:
  PlainInPlace(App& app, const QString& pull_name, bench::PlainPeopleModel::MakeCard make)
      : _pull(app._ui.value(pull_name)),
        _plain(app.w->skin, std::move(make), _pull->parentWidget()) {
    _pull->parentWidget()->layout()->replaceWidget(_pull, &_plain);
    _pull->hide();
    _plain.show();
  }
  ~PlainInPlace() {
    _pull->parentWidget()->layout()->replaceWidget(&_plain, _pull);
    _pull->show();
  }
  bench::PlainPeopleList& list() { return _plain; }

 private:
  QWidget* _pull;
  bench::PlainPeopleList _plain;
};

// The online and friends scenes again, each page's list replaced by the plain one.
void plain_scenes(App& app, FrameLoop& loop, PageFigures& out) {
  app._select_page("online");
  loop.step(FRAME_SEC);
  set_again_page(app._ui.value("page_online"));
  {
    PlainInPlace online(app, "pull_OnlineList",
                        [&app](const Value& p) { return plain_player(app, p); });
    online.list().cards().set_records(players_of(online_record(0)));
    frame_ms(loop);
    std::vector<Value::Array> records;
    for (int k = 1; k <= DRAWS; ++k) records.push_back(players_of(online_record(k)));
    std::vector<double> renders;
    for (int k = 1; k <= DRAWS; ++k)
      renders.push_back(frame_ms(
          loop, [&] { online.list().cards().set_records(std::move(records[size_t(k - 1)])); },
          "plain_render"));
    out.plain_render = median(renders);
    const ScrollFigures scroll = scroll_through(loop, online.list(), "plain_scroll");
    out.plain_scroll_longest = scroll.longest;
    out.plain_scroll_p95 = scroll.p95;
  }
  app._select_page("friends");
  loop.step(FRAME_SEC);
  set_again_page(app._ui.value("page_friends"));
  PlainInPlace friends(app, "pull_FriendList",
                       [&app](const Value& f) { return plain_friend(app, f); });
  friends.list().cards().set_records(friend_records(0));
  frame_ms(loop);
  std::vector<Value::Array> lists;
  for (int k = 1; k <= DRAWS; ++k) lists.push_back(friend_records(k));
  std::vector<double> renders;
  for (int k = 1; k <= DRAWS; ++k)
    renders.push_back(frame_ms(
        loop, [&] { friends.list().cards().set_records(std::move(lists[size_t(k - 1)])); },
        "plain_friends"));
  out.plain_friends = median(renders);
}

// One run of the pages' scenes with a new App.
PageFigures page_run() {
  FrameLoop& loop = *FrameLoop::current();
  PageFigures out;
  App app;
  app.show();
  // The window's own first frame (its first screen, and the buffer it draws into) comes before
  // the home page is ever shown, as it does when the app starts.
  loop.step(FRAME_SEC);
  app.me = Value::map({{"id", 1}, {"name", "Me"}, {"job_class", 4}, {"level", 50}}).as_map();
  app.friends = friend_records(0);
  app.online = online_record(0);
  set_again_page(app._ui.value("page_online"));
  out.first_draw = frame_ms(loop, [&] {
    app._show("home");
    app._select_page("online");
  });

  // The records arrive made, as decoded packets do: making them is not the page's work.
  std::vector<Value::Map> records;
  for (int k = 1; k <= DRAWS; ++k) records.push_back(online_record(k));
  std::vector<double> renders;
  for (int k = 1; k <= DRAWS; ++k)
    renders.push_back(frame_ms(
        loop,
        [&] {
          app.online = std::move(records[size_t(k - 1)]);
          app._render_online();
        },
        "render"));
  out.render = median(renders);

  auto* list = qobject_cast<RowList*>(app._ui.value("online_list").data());
  const ScrollFigures scroll = scroll_through(loop, *list->area(), "scroll");
  out.scroll_longest = scroll.longest;
  out.scroll_mean = scroll.mean;
  out.scroll_p95 = scroll.p95;
  const int frames = scroll.frames;

  app._select_page("friends");
  loop.step(FRAME_SEC);
  set_again_page(app._ui.value("page_friends"));
  std::vector<Value::Array> lists;
  for (int k = 1; k <= DRAWS; ++k) lists.push_back(friend_records(k));
  std::vector<double> friends;
  for (int k = 1; k <= DRAWS; ++k)
    friends.push_back(frame_ms(
        loop,
        [&] {
          app.friends = std::move(lists[size_t(k - 1)]);
          app._render_friends();
        },
        "friends"));
  out.friends = median(friends);

  plain_scenes(app, loop, out);

  // A store of 500 conversations, a few messages each, every tenth with a draft; the screen
  // is built by the frame that first shows it.
  for (int i = 0; i < CONVERSATIONS; ++i) {
    const QString peer = name_of(i);
    app.chats->add(peer, peer, QStringLiteral("Привет, ты в игре сегодня? Нужна помощь с боссом"),
                   false);
    if (i % 2) app.chats->add(peer, "Me", QStringLiteral("Да, через час у ворот"), true);
    if (i % 10 == 0) app.drafts->set(ChatDrafts::whisper_key(peer), QStringLiteral("Уже иду"));
  }
  loop.step(FRAME_SEC);
  set_again_page(&app);
  out.conversations = frame_ms(
      loop, [&] { app._show_conversations(); }, "conversations");
  std::fprintf(stderr,
               "run: first %.2f render %.2f scroll %.2f (mean %.2f, %d frames) friends %.2f "
               "conversations %.2f\n",
               out.first_draw, out.render, out.scroll_longest, out.scroll_mean, frames, out.friends,
               out.conversations);
  return out;
}

// The pages' figures: each the median over RUNS runs of its scene, with the spread on
// standard error.
void page_figures() {
  std::vector<PageFigures> runs;
  const int count = RUNNING_ON_VALGRIND ? 1 : RUNS;
  for (int r = 0; r < count; ++r) runs.push_back(page_run());
  const auto figure = [&](const char* name, double PageFigures::*field) {
    std::vector<double> values;
    for (const PageFigures& run : runs) values.push_back(run.*field);
    std::sort(values.begin(), values.end());
    std::fprintf(stderr, "%s: %.2f .. %.2f over %d runs\n", name, values.front(), values.back(),
                 int(values.size()));
    std::printf("MS %s %.2f\n", name, median(values));
  };
  figure("online_first_draw_2000", &PageFigures::first_draw);
  figure("online_render_2000", &PageFigures::render);
  figure("online_scroll_2000", &PageFigures::scroll_longest);
  figure("online_scroll_2000_mean", &PageFigures::scroll_mean);
  figure("online_scroll_2000_p95", &PageFigures::scroll_p95);
  figure("friends_render_300", &PageFigures::friends);
  figure("conversations_render_500", &PageFigures::conversations);
  figure("online_render_2000_plain", &PageFigures::plain_render);
  figure("online_scroll_2000_plain", &PageFigures::plain_scroll_longest);
  figure("online_scroll_2000_p95_plain", &PageFigures::plain_scroll_p95);
  figure("friends_render_300_plain", &PageFigures::plain_friends);
}

}  // namespace

int main(int argc, char** argv) {
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");  // the app's secret store falls back at once
  const vorn::bench::BenchEnv env(argc, argv);
  // A frame loop that never advances: after the first sound of each event, the rest of the
  // calls fall inside its 2 s gap, as a burst of packets does.
  vorn::FrameLoop loop(vorn::FrameLoop::Mode::Manual);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto& [name, figure] :
       {std::pair{"notify_fire", fire_figure}, std::pair{"notify_notice", notice_figure}})
    if (figure.count > 0) std::printf("US %s %.3f\n", name, figure.ns / 1000.0 / figure.count);
  page_figures();
  return 0;
}
