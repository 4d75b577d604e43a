// The emoji set: codes in text, shown sizes, frames cut from the strips, entries that cannot
// yield a frame, playing on and off, and the ticker that repaints only what is on screen.

#include "chat/chat_emoji.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QScrollArea>
#include <QVBoxLayout>

#include "chat/emoji_ticker.h"
#include "kit/rich_images.h"
#include "kit/rich_label.h"
#include "platform/config_file.h"
#include "platform/frame_loop.h"
#include "platform/logging.h"
#include "support/temp_data_dir.h"

namespace vorn {
namespace {

// Each test gets its own folder with painted strips and an emoji.json, and ChatEmoji is pointed at
// it. That class keeps its set in static state, so the fixture resets it after each test.
class ChatEmojiTest : public ::testing::Test {
 protected:
  // The strips are saved first, so the images are in place when write() hands the finished set to
  // ChatEmoji.
  void SetUp() override {
    // name, frame width, frame height, frames in the strip
    strip("ky_a", 27, 27, 3);
    strip("ky_wide", 54, 27, 1);
    strip("ky_tall", 27, 60, 1);
    strip("ky_long", 120, 27, 1);
    // Two frames for five durations here, four frames for two durations in the next one: the
    // shorter side has to win both times.
    strip("ky_short_strip", 27, 27, 2);
    strip("ky_long_strip", 27, 27, 4);
    // The strip itself is good, which leaves the zero width in the entry as the reason to leave it
    // out.
    strip("ky_zero", 27, 27, 1);
    // Holds one entry for each way of going wrong: a bare number, a zero size, no durations, no
    // image, and a name given twice. The first "ky_a" has a still frame of 9 in a strip of 3,
    // which the later entry replaces with 1.
    write(R"({"dir": "%1", "emoji": [
      {"name": "ky_a", "label": "first", "ms": [100, 200, 300], "still": 9},
      7,
      {"name": "ky_wide", "size": [54, 27]},
      {"name": "ky_tall", "size": [27, 60]},
      {"name": "ky_long", "size": [120, 27]},
      {"name": "ky_short_strip", "ms": [50, 50, 50, 50, 50]},
      {"name": "ky_long_strip", "ms": [50, 50]},
      {"name": "ky_zero", "size": [0, 27]},
      {"name": "ky_empty", "ms": []},
      {"name": "ky_missing"},
      {"name": "ky_a", "label": "again", "ms": [100, 100, 100], "still": 1}
    ]})");
  }
  void TearDown() override { ChatEmoji::reset(); }

  // Draws the frames side by side, frame i filled with red i * 40, so one pixel tells which frame
  // was cut: (40, 0, 0) is frame 1.
  void strip(const QString& name, int w, int h, int frames) {
    QImage image(w * frames, h, QImage::Format_ARGB32);
    for (int i = 0; i < frames; ++i)
      for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) image.setPixel(i * w + x, y, qRgb(i * 40, 0, 0));
    ASSERT_TRUE(image.save(data.file(name + ".png")));
  }
  // Puts the folder of this test in place of "%1" and makes ChatEmoji start over from the new
  // file. The file is closed before the reset so that its bytes are written out.
  void write(const char* json) {
    QFile file(data.file("emoji.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QString::fromUtf8(json).replace("%1", data.path()).toUtf8());
    file.close();
    ChatEmoji::reset(data.file("emoji.json"));
  }
  // The markup expected for a playing emoji. Path and name go in with one arg() call, so a percent
  // sign in the path is not taken for a place to fill.
  QString img(const QString& name, int w, int h) const {
    return QString("[img=%1x%2]%3/%4.anim[/img]").arg(w).arg(h).arg(data.path(), name);
  }

  test::TempDataDir data;
};

TEST_F(ChatEmojiTest, ReadsTheSetAndLeavesOutEntriesWithoutFrames) {
  AppLogCapture log;
  // The names keep the order of the file, and "ky_a" stands once, at its first place. "ky_missing"
  // is listed too, since the lack of an image shows up later, when it is used.
  EXPECT_EQ(ChatEmoji::names(), (QStringList{"ky_a", "ky_wide", "ky_tall", "ky_long",
                                             "ky_short_strip", "ky_long_strip", "ky_missing"}));
  EXPECT_TRUE(log.contains("ky_zero left out"));
  EXPECT_TRUE(log.contains("ky_empty left out"));
  // A name left out is measured like an unknown one, as 27 x 27, so its box at 37 is a plain
  // square.
  EXPECT_EQ(ChatEmoji::frame_size("ky_zero"), QSize(27, 27));
  EXPECT_EQ(ChatEmoji::box("ky_zero", 37), QSize(37, 37));
}

TEST_F(ChatEmojiTest, CodesInText) {
  // Each code needs both of its colons. In the next check the middle colon closes the first code
  // and cannot open a second, so "ky_a:" stays as text.
  EXPECT_EQ(ChatEmoji::bbcode(":ky_a::ky_a:", 37), img("ky_a", 37, 37) + img("ky_a", 37, 37));
  EXPECT_EQ(ChatEmoji::bbcode(":ky_a:ky_a:", 37), img("ky_a", 37, 37) + "ky_a:");
  // Three near misses: wrong case, an unknown name, and no closing colon.
  EXPECT_EQ(ChatEmoji::bbcode("x :KY_A: :ky_b: :ky_a", 37), "x :KY_A: :ky_b: :ky_a");
  EXPECT_EQ(ChatEmoji::count(":ky_a: :ky_b: :ky_wide:"), 2);
  EXPECT_TRUE(ChatEmoji::has_any("a :ky_wide: b"));
  EXPECT_FALSE(ChatEmoji::has_any("a :ky_b: b"));
  // The last argument asks for the still picture; a side of 64 is within the limit of 80 and is
  // not shrunk.
  EXPECT_EQ(ChatEmoji::bbcode(":ky_a:", 64, 80, true),
            QString("[img=64x64]%1/ky_a.still[/img]").arg(data.path()));
}

TEST_F(ChatEmojiTest, MissingImageStaysTextAndIsLogged) {
  AppLogCapture log;
  EXPECT_EQ(ChatEmoji::bbcode(":ky_missing: :ky_a:", 37), ":ky_missing: " + img("ky_a", 37, 37));
  EXPECT_TRUE(log.contains("Chat emoji image not found: ky_missing"));
  // A listed name without an image and a name not in the set both give null, so callers have to
  // check.
  EXPECT_EQ(ChatEmoji::texture("ky_missing"), nullptr);
  EXPECT_EQ(ChatEmoji::texture("ky_nothing"), nullptr);
}

TEST_F(ChatEmojiTest, ShownSizes) {
  struct Case {
    const char* name;
    int size, limit, w, h;
  };
  // The side scales to the size and the shape is kept. "ky_wide" at 37 gives 54 * 37 / 27 = 74.
  // "ky_tall" would be 82 high, stops at 74 and narrows to 27 * 74 / 60 = 33. "ky_long" stops at
  // 148 wide, which makes it 33 high. With a limit of 80, "ky_wide" shrinks from 128 x 64 to 80 x
  // 40.
  const Case cases[] = {
      {"ky_a", 37, 0, 37, 37},     {"ky_wide", 37, 0, 74, 37}, {"ky_tall", 37, 0, 33, 74},
      {"ky_long", 37, 0, 148, 33}, {"ky_a", 64, 80, 64, 64},   {"ky_wide", 64, 80, 80, 40},
      {"ky_long", 64, 80, 80, 18},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChatEmoji::box(c.name, c.size, c.limit), QSize(c.w, c.h)) << c.name << " " << c.size;
  // About four thirds of the text size, rounded: 28 gives 37.3 and so 37, 20 gives 26.7 and so 27.
  EXPECT_EQ(ChatEmoji::size_for(28), 37);
  EXPECT_EQ(ChatEmoji::size_for(20), 27);
}

TEST_F(ChatEmojiTest, FramesAreTheFewerOfDurationsAndStripFrames) {
  EXPECT_EQ(ChatEmoji::texture("ky_a")->frame_count(), 3);
  EXPECT_EQ(ChatEmoji::texture("ky_short_strip")->frame_count(), 2);
  EXPECT_EQ(ChatEmoji::texture("ky_long_strip")->frame_count(), 2);
  EXPECT_EQ(ChatEmoji::texture("ky_wide")->frame(0).width(), 54);
  // The later "ky_a" entry replaced the first one's values (still 1), keeping its place.
  EXPECT_EQ(ChatEmoji::still("ky_a").toImage().pixel(0, 0), qRgb(40, 0, 0));
  EXPECT_FALSE(RichImages::pixmap(ChatEmoji::still_path("ky_a")).isNull());
  EXPECT_EQ(ChatEmoji::texture("ky_a"), ChatEmoji::texture("ky_a"));  // built once
}

TEST_F(ChatEmojiTest, PlayingOffShowsFirstFramesAndOnResumesFromThere) {
  FrameLoop loop(FrameLoop::Mode::Manual);
  const auto a = ChatEmoji::texture("ky_a");
  // Each frame of "ky_a" lasts 100 ms, so 150 ms ends within frame 1.
  loop.step(0.15);
  EXPECT_EQ(a->current_index(), 1);
  ChatEmoji::set_playing(false);
  EXPECT_EQ(a->current_index(), 0);
  loop.step(1.0);
  EXPECT_EQ(a->current_index(), 0);
  EXPECT_TRUE(ChatEmoji::texture("ky_wide")->paused()) << "built while off: starts paused";
  ChatEmoji::set_playing(true);
  // Counted from frame 0 again. Had the earlier 150 ms been kept, the sum of 300 ms would be a
  // full round and show frame 0.
  loop.step(0.15);
  EXPECT_EQ(a->current_index(), 1);
}

TEST_F(ChatEmojiTest, DataFileThatDoesNotParseGivesNoEmoji) {
  AppLogCapture log;
  // Replaces the good set from SetUp, so the empty list also shows that nothing of the old set
  // stays behind.
  write("[1, 2");
  EXPECT_TRUE(ChatEmoji::names().isEmpty());
  EXPECT_EQ(ChatEmoji::bbcode(":ky_a:", 37), ":ky_a:");
  EXPECT_TRUE(log.contains("Chat emoji not loaded: " + data.file("emoji.json").toStdString()));
}

TEST_F(ChatEmojiTest, TickerRepaintsOnlyWatchedLabelsOnScreenAndTheChoiceIsKept) {
  FrameLoop loop(FrameLoop::Mode::Manual);
  QWidget window;
  window.resize(400, 300);
  auto* column = new QVBoxLayout(&window);
  auto* shown = new RichLabel();
  shown->set_markup(ChatEmoji::bbcode(":ky_a:", 37));
  column->addWidget(shown);
  auto* list = new QWidget();
  list->setMinimumHeight(3000);
  auto* below = new RichLabel(list);
  // Far below what a window 300 high can show: the label is not hidden, just scrolled out of
  // sight, which the ticker has to tell apart.
  below->move(0, 2800);
  auto* scroll = new QScrollArea();
  scroll->setWidget(list);
  column->addWidget(scroll);
  auto* hidden = new RichLabel();
  column->addWidget(hidden);
  window.show();
  // Hidden after the window is shown, so this one is off screen for another reason than the label
  // scrolled away.
  hidden->hide();

  EXPECT_EQ(shown->animated_pictures(), 1) << "the step repaints that picture, not the text";
  EmojiTicker ticker;
  EXPECT_TRUE(ticker.playing());
  EXPECT_EQ(ticker.tick(0.016), 0) << "nothing watched";
  for (RichLabel* label : {below, hidden}) ticker.watch(label, true);
  EXPECT_EQ(ticker.tick(0.05), 0) << "watched, but none on screen";
  ticker.watch(shown, true);
  // The time gathers until a step of 0.05 s is due; 0.016 s after the last one is too soon.
  EXPECT_EQ(ticker.tick(0.016), 0) << "at most 20 times a second";
  EXPECT_EQ(ticker.tick(0.05), 1);
  ticker.watch(shown, false);
  EXPECT_EQ(ticker.tick(0.05), 0);
  delete below;
  // The hidden label is the one left: the shown label was taken out above and the deleted one left
  // by itself.
  EXPECT_EQ(ticker.watched(), 1) << "a destroyed label leaves the set";

  ticker.watch(shown, true);
  ticker.set_playing(false);
  EXPECT_EQ(ticker.tick(1.0), 0);
  EXPECT_FALSE(ChatEmoji::playing());
  // A second ticker stands for the next start of the app and takes the choice from the saved
  // setting.
  EmojiTicker restarted;
  EXPECT_FALSE(restarted.playing());
  EXPECT_EQ(ConfigFile::read().get("ui", "emoji_anim"), Value(false));
}

TEST_F(ChatEmojiTest, FramesPastTheByteBoundLeaveTheEmojiStill) {
  // Three frames of 1024 x 1024 hold 12 MB, past the bound of all emoji frames together.
  strip("ky_huge", 1024, 1024, 3);
  write(R"({"dir": "%1", "emoji": [
      {"name": "ky_a", "ms": [100, 200, 300]},
      {"name": "ky_huge", "size": [1024, 1024], "ms": [100, 100, 100], "still": 1}
    ]})");
  AppLogCapture log;
  // Built before the large one, so its three small frames are already held when the bound is met.
  const auto small = ChatEmoji::texture("ky_a");
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->frame_count(), 3);
  const auto huge = ChatEmoji::texture("ky_huge");
  ASSERT_NE(huge, nullptr);
  EXPECT_EQ(huge->frame_count(), 1) << "only its still frame is kept";
  EXPECT_EQ(huge->frame(0).toImage().pixel(0, 0), qRgb(40, 0, 0)) << "the still frame (1)";
  EXPECT_FALSE(RichImages::animated(ChatEmoji::path("ky_huge"))) << "nothing to tick for";
  EXPECT_TRUE(RichImages::animated(ChatEmoji::path("ky_a")));
  EXPECT_TRUE(log.contains("ChatEmoji: frames of ky_huge would pass"));
}

}  // namespace
}  // namespace vorn
