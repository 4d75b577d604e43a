// The day markers of the chat lists with the clock fixed: «Сегодня», «Вчера» or the date above
// the first line of each local day, across midnight and across a year, in the conversation
// (with the new-messages divider and a search) and in a channel, in both languages.

#include <QLabel>

#include "chat/chat_lines.h"
#include "chat/chat_markup.h"
#include "chat/chat_screen.h"
#include "chat/chat_search_bar.h"
#include "chat/chat_store.h"
#include "chat/days_before.h"
#include "chat/world_channels.h"
#include "chat/world_screen.h"
#include "dev_channels.h"
#include "dev_whispers.h"
#include "platform/l.h"
#include "platform/local_time.h"
#include "shell/app_fixture.h"
#include "social/notify.h"

namespace vorn::test {
namespace {

// Local wall-clock times as seconds since 1970, the way the stamps read them.
qint64 at(int year, int month, int day, int hour, int minute, int second = 0) {
  return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC)
             .toSecsSinceEpoch() -
         utc_offset();
}

class DayMarkersTest : public AppTest {
 protected:
  void SetUp() override {
    now = at(2027, 1, 3, 10, 0);
    set_wall_clock([this] { return now; });
    AppTest::SetUp();
    start_server();
    start_app();
  }
  void TearDown() override {
    AppTest::TearDown();
    set_wall_clock({});
    L::reset();
  }
  void settle() {
    for (int i = 0; i < 3; ++i) loop->step(1.0 / 60.0);
  }
  // The marker above each row shown, "" where there is none.
  static QStringList markers(ChatLines* list, int from, int to) {
    QStringList out;
    for (int i = from; i < to; ++i) {
      const PaintedLine* laid = list->laid(i);
      out << (laid && list->line(i).day_start ? laid->day : QString("-"));
    }
    return out;
  }

  qint64 now = 0;

  // Channel lines of the given times, some hidden (an ignored player's), read through a source
  // that counts every line it builds.
  struct Record {
    qint64 time;
    bool hidden;
    std::shared_ptr<PaintedLine> painted;
  };
  std::vector<Record> records_;
  int reads_ = 0;
  ChatLines::Source counted_source() {
    return {[this] { return int(records_.size()); },
            [this](int i) {
              ++reads_;
              Record& r = records_[size_t(i)];
              ChatLine line{ChatLine::Look::Channel, "Nox", "строка", r.time};
              line.painted = &r.painted;
              line.hidden = r.hidden;
              return line;
            }};
  }
};

TEST(DayLabel, TodayYesterdayTheDateAndTheYearInBothLanguages) {
  const qint64 now = at(2027, 1, 3, 10, 0);
  struct Case {
    qint64 time;
    const char* ru;
    const char* en;
  };
  const Case cases[] = {
      {at(2027, 1, 3, 0, 0, 1), "Сегодня", "Today"},
      {at(2027, 1, 2, 23, 59, 59), "Вчера", "Yesterday"},
      {at(2027, 1, 1, 0, 0), "1 января", "1 January"},
      {at(2026, 12, 31, 23, 59), "31 декабря 2026", "31 December 2026"},
      {at(2026, 5, 9, 12, 0), "9 мая 2026", "9 May 2026"},
      {at(2027, 8, 20, 12, 0), "20 августа", "20 August"},  // a stamp from the future
      {0, "", ""},
  };
  for (const Case& c : cases) {
    L::reset();
    EXPECT_EQ(ChatMarkup::day_label(c.time, now), QString::fromUtf8(c.ru)) << c.time;
    L::set_language("en");
    EXPECT_EQ(ChatMarkup::day_label(c.time, now), QString::fromUtf8(c.en)) << c.time;
  }
  L::reset();
}

TEST_F(DayMarkersTest, TheConversationMarksEachDayAcrossAYearAndMidnightWithTheDividerAndSearch) {
  auto& whispers = *server.server().feature<DevWhispers>();
  const int64_t aria = server.character_id("Aria"), tarn = server.character_id("Tarn");
  const std::vector<std::pair<QString, qint64>> history = {
      {"в старом году", at(2026, 12, 31, 23, 59)},
      {"с новым годом", at(2027, 1, 1, 0, 1)},
      {"днём", at(2027, 1, 1, 12, 0)},
      {"перед полуночью", at(2027, 1, 2, 23, 59, 30)},
      {"после полуночи", at(2027, 1, 3, 0, 0, 10)},
      {"утром", at(2027, 1, 3, 9, 0)},
  };
  for (size_t i = 0; i < history.size(); ++i)
    whispers.store(i % 2 ? aria : tarn, i % 2 ? tarn : aria, history[i].first, history[i].second);
  enter(1001);
  ASSERT_TRUE(wait([&] { return app->chats->messages("Tarn").size() == history.size(); }));
  // The next morning an unread whisper: the divider and the day's marker above one row.
  now = at(2027, 1, 4, 8, 0);
  server.send("Aria", "Whisper", {Value("Tarn"), Value("новый день")});
  ASSERT_TRUE(wait([&] { return app->chats->messages("Tarn").size() == history.size() + 1; }));
  app->_open_chat("Tarn");
  ASSERT_TRUE(wait([&] { return app->screen == "chat"; }));
  settle();
  ChatLines* list = app->_chat->lines();
  const QStringList expected = {"31 декабря 2026", "1 января", "-",      "2 января",
                                "Вчера",           "-",        "Сегодня"};
  EXPECT_EQ(markers(list, 0, 7), expected);
  ASSERT_TRUE(list->line(6).divider);

  // The bands sit above the row's bubble: the day's marker, then the divider.
  const int plain = list->laid(5)->bubble.top();
  EXPECT_EQ(list->laid(4)->bubble.top(), plain + ChatLinePainter::DAY_HEIGHT);
  EXPECT_EQ(list->laid(6)->bubble.top(),
            plain + ChatLinePainter::DAY_HEIGHT + ChatLinePainter::DIVIDER_HEIGHT);

  // A search rings its matches and keeps every marker.
  click_widget(app->_chat->findChild<QPushButton*>("chat_search"));
  app->_chat->search_bar()->field()->setText("полуночи");
  settle();
  EXPECT_EQ(list->line(4).mark, ChatLine::Mark::Current);
  EXPECT_EQ(markers(list, 0, 7), expected);
  app->_go_back();
  settle();

  // Past midnight today is yesterday: the words change, the heights stay.
  const int height = list->laid(6)->height;
  now = at(2027, 1, 5, 0, 0, 5);
  list->viewport()->update();
  settle();
  EXPECT_EQ(markers(list, 0, 7), (QStringList{"31 декабря 2026", "1 января", "-", "2 января",
                                              "3 января", "-", "Вчера"}));
  EXPECT_EQ(list->laid(6)->height, height);
  // The first whisper of the new day gets its own marker.
  server.send("Aria", "Whisper", {Value("Tarn"), Value("ещё день")});
  ASSERT_TRUE(wait([&] { return app->chats->messages("Tarn").size() == history.size() + 2; }));
  settle();
  EXPECT_EQ(markers(list, 6, 8), (QStringList{"Вчера", "Сегодня"}));
  EXPECT_TRUE(list->spoken(7).startsWith("Сегодня, ")) << qPrintable(list->spoken(7));
}

TEST_F(DayMarkersTest, AChannelMarksTheFirstLineAfterMidnight) {
  enter(1001);
  ASSERT_TRUE(
      wait([&] { return server.sent_count("WorldChatHistory") >= 2 && !app->notify->held; }));
  app->_world->open();
  settle();
  auto& dev = *server.server().feature<DevChannels>();
  const auto& lines = app->world_channels->channel("world").lines;
  const auto say = [&](const QString& text) {
    const size_t before = lines.size();
    dev.say("world", "Borin", text);
    ASSERT_TRUE(wait([&] { return lines.size() > before; }));
    settle();
  };
  // Days away from the history's own stamps (the server's clock).
  now = at(2030, 6, 10, 23, 59, 50);
  say("до полуночи");
  say("ещё до");
  now = at(2030, 6, 11, 0, 0, 10);
  say("после полуночи");
  ChatLines* list = app->_world->findChild<ChatLines*>();
  ASSERT_NE(list, nullptr);
  const int last = int(lines.size()) - 1;
  EXPECT_EQ(markers(list, last - 2, last + 1), (QStringList{"Вчера", "-", "Сегодня"}));

  // In English the same rows read so, once the list is drawn again.
  L::set_language("en");
  app->_set_skin("pink");
  settle();
  list = app->_world->findChild<ChatLines*>();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(markers(list, last - 2, last + 1), (QStringList{"Yesterday", "-", "Today"}));
}

TEST_F(DayMarkersTest, ARowAfterALongRunOfHiddenLinesReadsThatRunOnce) {
  // Two shown lines a day apart, each after a long run of an ignored player's lines, the
  // second run of the same day as the shown line after it.
  constexpr int RUN = 2000;
  std::vector<Record>& records = records_;
  int& reads = reads_;
  const qint64 day1 = at(2027, 1, 2, 12, 0);
  const qint64 day2 = at(2027, 1, 3, 9, 0);
  for (int i = 0; i < RUN; ++i) records.push_back({day1, true, nullptr});
  records.push_back({day1, false, nullptr});
  for (int i = 0; i < RUN; ++i) records.push_back({day2, true, nullptr});
  records.push_back({day2, false, nullptr});
  records.push_back({day2, false, nullptr});
  ChatLines list(*app, *app->_chat->links, counted_source());
  const int first_shown = RUN, second_shown = 2 * RUN + 1, last = 2 * RUN + 2;
  const auto starts = [&] {
    return QList<bool>{list.line(first_shown).day_start, list.line(second_shown).day_start,
                       list.line(last).day_start, list.line(second_shown - 1).day_start};
  };
  EXPECT_EQ(starts(), (QList<bool>{true, true, false, false}));
  // Built again and again (every paint, every reading), the rows read only themselves.
  reads = 0;
  for (int i = 0; i < 100; ++i) starts();
  EXPECT_LE(reads, 100 * 4 * 2);

  // What is hidden changed: the list is drawn again and the markers follow.
  records[size_t(first_shown)].hidden = true;
  list.show_newest();
  EXPECT_EQ(starts(), (QList<bool>{false, true, false, false}));
  records[size_t(first_shown)].hidden = false;
  records[size_t(second_shown)].time = day1;
  list.show_newest();
  EXPECT_EQ(starts(), (QList<bool>{true, false, true, false}));
}

TEST_F(DayMarkersTest, ARowReadsBackOnlyToTheNearestShownLine) {
  // A long channel of shown lines, a few hidden ones among the newest.
  constexpr int LINES = 5000;
  std::vector<Record>& records = records_;
  int& reads = reads_;
  for (int i = 0; i < LINES; ++i)
    records.push_back({at(2027, 1, 2, 12, 0) + i * 60, i >= LINES - 4 && i < LINES - 1, nullptr});
  ChatLines list(*app, *app->_chat->links, counted_source());
  // The newest row (after three hidden ones) and the one before them: the lines between.
  EXPECT_FALSE(list.line(LINES - 1).day_start);
  EXPECT_LE(reads, 1 + 4);
  reads = 0;
  EXPECT_FALSE(list.line(LINES - 5).day_start);
  EXPECT_LE(reads, 1 + 1);
}

TEST(DaysBeforeTest, TheOldestLinesDroppedTakeTheirAnswersWithThem) {
  const qint64 day1 = at(2027, 1, 2, 12, 0), day2 = at(2027, 1, 3, 9, 0);
  std::vector<ChatLine> lines;
  for (const auto& [time, hidden] : std::vector<std::pair<qint64, bool>>{
           {day1, false}, {day1, true}, {day1, true}, {day2, false}, {day2, false}}) {
    ChatLine line{ChatLine::Look::Channel, "Nox", "строка", time};
    line.hidden = hidden;
    lines.push_back(line);
  }
  const std::function<ChatLine(int)> line = [&](int i) { return lines[size_t(i)]; };
  DaysBefore days;
  EXPECT_EQ(days.at(3, line), ChatMarkup::local_day(day1));
  EXPECT_EQ(days.at(4, line), ChatMarkup::local_day(day2));
  // The shown line before the hidden run goes: nothing is shown before the run's end now.
  lines.erase(lines.begin());
  days.dropped(1);
  EXPECT_EQ(days.at(2, line), DaysBefore::NONE);
  EXPECT_EQ(days.at(3, line), ChatMarkup::local_day(day2));
  lines.erase(lines.begin(), lines.begin() + 3);
  days.dropped(3);
  EXPECT_EQ(days.at(0, line), DaysBefore::NONE);
}

}  // namespace
}  // namespace vorn::test
