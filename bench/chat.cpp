// The whisper store and the conversation screen at full size: 60 peers of 200 messages.
//
// Prints, each the median of several runs:
//   US chat_merge_full   a full history (60 x 200 rows) merged into a full store
//   US chat_append_50    a delta of 50 rows appended to a full store
//   US chat_order_500    500 friends sorted for the friends page
//   MS chat_flush_full   the full store written to disk
//   MS chat_open_200     a conversation of 200 messages opened: 40 rows laid out, with the
//                        frame that shows it scrolled to the newest row
//   MS chat_older_page   the next 40 rows while scrolled up, laid out, with the frame that
//                        shows the view put back
//   MS chat_open_1mb     a conversation whose newest message is 1 MB of text opened, with the
//                        frame that shows it
//   MS chat_search_200   a search over a full conversation of 200 messages (some with item
//                        tags): every match found, the count and the current one known
//   MS chat_search_shown the same typed into the open conversation's search field: the
//                        shown rows ringed, the count shown, the view on the match
//   MS drafts_start_50000 a drafts file of 50,000 entries read at the start, trimmed to the
//                        newest ChatDrafts::MAX_DRAFTS and written back
// on the offscreen platform.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench_env.h"
#include "chat/chat_drafts.h"
#include "chat/chat_lines.h"
#include "chat/chat_screen.h"
#include "chat/chat_search.h"
#include "chat/chat_search_bar.h"
#include "chat/chat_store.h"
#include "platform/data_dir.h"
#include "platform/frame_loop.h"
#include "shell/app.h"

namespace {

using namespace vorn;

constexpr int PEERS = 60;
constexpr int PER_PEER = ChatStore::MAX_MESSAGES;
constexpr int RUNS = 15;
constexpr qint64 OWNER = 1001;

QString peer_name(int p) {
  return QString("Peer%1").arg(p);
}
QString line(int i) {
  if (i % 10 == 3)
    return QString("Продам <item=501,0,0,0,0,0,1>Красное зелье</item> за %1 z, пиши").arg(i);
  return QString("Сообщение номер %1: собираемся у ворот в девять, не опаздывай").arg(i);
}

Value::Map full_history(int base_id) {
  Value::Map peers;
  for (int p = 0; p < PEERS; ++p) {
    Value::Array rows;
    // Half an hour apart: the newest rows cross midnight, so a day marker is among them.
    for (int i = 0; i < PER_PEER; ++i) {
      const int id = base_id + p * PER_PEER + i;
      rows.push_back(Value::array({i % 2 == 0, line(i).toStdString(), 1700000000 + i * 1800, id}));
    }
    peers.set(peer_name(p).toStdString(), Value(std::move(rows)));
  }
  return peers;
}

double median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

// Median time of run() in microseconds; prepare() runs untimed before each.
double time_us(const std::function<void()>& prepare, const std::function<void()>& run) {
  std::vector<double> samples;
  for (int i = 0; i < RUNS; ++i) {
    if (prepare) prepare();
    QElapsedTimer timer;
    timer.start();
    run();
    samples.push_back(double(timer.nsecsElapsed()) / 1000.0);
  }
  return median(samples);
}

void bench_store() {
  ChatStore store;
  store.merge(full_history(1), "Aria");
  const Value::Map history = full_history(1);
  std::printf("US chat_merge_full %.1f\n", time_us({}, [&] { store.merge(history, "Aria"); }));

  int next_id = PEERS * PER_PEER + 10;
  Value::Map delta;
  const double append = time_us(
      [&] {
        delta = Value::Map();
        for (int p = 0; p < 5; ++p) {
          Value::Array rows;
          for (int i = 0; i < 10; ++i)
            rows.push_back(
                Value::array({false, line(next_id).toStdString(), 1800000000, next_id++}));
          delta.set(peer_name(p).toStdString(), Value(std::move(rows)));
        }
      },
      [&] { store.append(delta, "Aria"); });
  std::printf("US chat_append_50 %.1f\n", append);

  Value::Array friends;
  for (int f = 0; f < 500; ++f) {
    const QString name = f < PEERS ? peer_name(f) : QString("Friend%1").arg(f);
    if (f % 3 == 0 && f < PEERS) store.add(name, name, "unread", false);
    friends.push_back(
        Value::map({{"name", name.toStdString()}, {"online", f % 4 == 0}, {"app", f % 5 == 0}}));
  }
  std::printf("US chat_order_500 %.1f\n", time_us({}, [&] { (void)store.order(friends); }));
}

void bench_flush() {
  ChatStore store(OWNER);
  store.merge(full_history(1), "Aria");
  store.flush();
  int n = 0;
  const double flush =
      time_us([&] { store.add("Peer0", "Peer0", line(n++), false); }, [&] { store.flush(); });
  std::printf("MS chat_flush_full %.2f\n", flush / 1000.0);
}

// The drafts file of a player who typed into 50,000 fields (or of a tampered data dir).
QByteArray many_drafts(int count) {
  QJsonObject drafts;
  for (int i = 0; i < count; ++i)
    drafts.insert(ChatDrafts::whisper_key(QString("Player%1").arg(i)),
                  QJsonObject{{"text", QString("черновик номер %1").arg(i)},
                              {"at", double(1700000000000LL + (i * 7919LL) % count)}});
  return QJsonDocument(QJsonObject{{"drafts", drafts}}).toJson(QJsonDocument::Compact);
}

void bench_drafts() {
  constexpr int COUNT = 50000;
  const QByteArray bytes = many_drafts(COUNT);
  const QString path = DataDir::file(QString("drafts_%1.json").arg(OWNER));
  int kept = 0;
  const double start = time_us(
      [&] {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(bytes);
      },
      [&] {
        ChatDrafts drafts(OWNER);
        drafts.flush();
        kept = drafts.count();
      });
  std::printf("MS drafts_start_50000 %.1f\n", start / 1000.0);
  if (kept != ChatDrafts::MAX_DRAFTS) std::fprintf(stderr, "drafts bench: %d kept\n", kept);
}

void bench_search() {
  ChatStore store;
  store.merge(full_history(1), "Aria");
  const ChatList& list = store.messages(peer_name(7));
  ChatSearch search;
  int n = 0;
  // Each run a query of its own, as typing changes it: "ворот", "зелье", ...
  const QStringList queries = {"ворот", "ЗЕЛЬЕ", "номер 19", "не опаздывай", "нет такого"};
  const double us = time_us({}, [&] { search.find(list, queries[n++ % queries.size()]); });
  std::printf("MS chat_search_200 %.3f\n", us / 1000.0);
  if (list.size() != size_t(PER_PEER)) std::fprintf(stderr, "search bench: %zu\n", list.size());
}

void settle_layout() {
  for (int level = 0; level < 4; ++level) QCoreApplication::sendPostedEvents();
}

constexpr double FRAME_SEC = 0.016;

void bench_screen() {
  FrameLoop loop(FrameLoop::Mode::Manual);
  App app;
  app.resize(App::WINDOW_WIDTH, App::WINDOW_HEIGHT);
  app.show();
  app.chats = std::make_unique<ChatStore>();
  app.chats->merge(full_history(1), "Aria");
  // One message of 1 MB, newest in its conversation: a row must show it cut.
  QString huge;
  while (huge.size() < 1024 * 1024) huge += line(huge.size()) + ' ';
  app.chats->add("Huge", "Huge", "short one before", false);
  app.chats->add("Huge", "Huge", huge, false);
  loop.step(FRAME_SEC);
  settle_layout();

  const auto open_figure = [&](const QString& peer) {
    return time_us(
        [&] {
          app._close_chat();
          loop.step(FRAME_SEC);
          settle_layout();
        },
        [&] {
          app._open_chat(peer, false);
          loop.step(FRAME_SEC);
        });
  };
  std::printf("MS chat_open_200 %.2f\n", open_figure("Peer7") / 1000.0);

  ChatScreen& chat = *app._chat;
  QScrollBar* bar = chat.lines()->verticalScrollBar();
  const double older = time_us(
      [&] {
        app._open_chat("Peer7", false);
        for (int i = 0; i < 3; ++i) loop.step(FRAME_SEC);
        bar->setValue(bar->maximum());
        loop.step(FRAME_SEC);
      },
      [&] {
        bar->setValue(0);  // the first page above comes in
        loop.step(FRAME_SEC);
      });
  std::printf("MS chat_older_page %.2f\n", older / 1000.0);
  if (chat.shown_records().size() != size_t(2 * ChatLines::PAGE))
    std::fprintf(stderr, "chat bench: %zu rows after an older page\n", chat.shown_records().size());

  std::printf("MS chat_open_1mb %.2f\n", open_figure("Huge") / 1000.0);

  // Matches among the newest rows, so the figure is the search and its marks, not a page.
  app._open_chat("Peer7", false);
  settle_layout();
  chat.open_search();
  int n = 0;
  const double shown = time_us(
      {}, [&] { chat.search_bar()->field()->setText(n++ % 2 == 0 ? "номер 19" : "номер 18"); });
  std::printf("MS chat_search_shown %.3f\n", shown / 1000.0);
}

}  // namespace

int main(int argc, char** argv) {
  const vorn::bench::BenchEnv env(argc, argv);
  bench_store();
  bench_search();
  bench_flush();
  bench_drafts();
  bench_screen();
  return 0;
}
