/*
 * Checks how player cards are drawn, tapped and kept for drawing again. Some tests go through a
 * real list inside a scroll area, sending clicks and reading pixels off its viewport; others let a
 * CardPainter draw on an image and compare whole pictures. Painters of one look share what they
 * keep unless they are asked to keep their own, so a comparison with a fresh drawing needs a
 * painter of the second kind. The last two tests follow a head from a learned look through the
 * image cache to the painter's repaint callback.
 */
#include "kit/card_rows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include "kit/avatar.h"
#include "kit/image_cache.h"
#include "kit/pull_scroll.h"
#include "kit/row_list.h"
#include "kit_fixture.h"
#include "picture_server.h"

namespace vorn::test {
namespace {

// A list of player cards in the dark theme, as the people lists draw them.
class CardRowsTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    // The list gets callbacks, not cards: it asks card(i) for row i and reports a tap as row, line
    // and button. Both callbacks use the fixture itself.
    list_ = CardRows::list(
        skin_, [] { return 50; }, {}, [this](int i) { return card(i); },
        [this](int i, int line, int button) {
          taps_.push_back({i, line, button});
        },
        12);
    pull_ = w_.pull(list_, {});
    (new QVBoxLayout(root_.get()))->addWidget(pull_);
    root_->show();
    // The pixels and positions read later need a window that is laid out and on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root_.get()));
  }
  // The name made from i serves as key, avatar and title. badge_ changes the content but not the
  // key, so a painter that went by the key alone would show an old card.
  Card card(int i) const {
    CardLine line;
    line.avatar = QStringLiteral("Игрок%1").arg(i);
    line.dot = skin_.color("game");
    line.title = line.avatar;
    line.line = badge_ > 0 ? QStringLiteral("в игре") : QString();
    line.badge = badge_;
    line.buttons = {{QStringLiteral("✉"), 7, false, "chat"}, {QStringLiteral("Принять"), 8, true}};
    return Card{.key = line.avatar, .lines = {line}};
  }
  // Card i drawn by cards on its own canvas (which it covers whole).
  QImage drawn_alone(CardPainter& cards, int i) const {
    // The size is fixed so that images from different painters can be compared directly, and so
    // that a card can be prepared ahead for the same size.
    const QRect rect(0, 0, 1000, 128);
    QImage canvas(rect.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    cards.paint(painter, rect, card(i), -1);
    return canvas;
  }
  QImage screen() const { return pull_->area()->viewport()->grab().toImage(); }
  // Row and part positions are in the list's own coordinates, while the grabbed image is in the
  // viewport's.
  QPoint on_screen(const QPoint& p) const { return list_->mapTo(pull_->area()->viewport(), p); }

  RowList* list_ = nullptr;
  PullScroll* pull_ = nullptr;
  int badge_ = 0;
  struct Tap {
    int index, line, button;
    bool operator==(const Tap&) const = default;
  };
  std::vector<Tap> taps_;
};

TEST_F(CardRowsTest, ACardIsDrawnWholeAtItsHeightWithItsButtonsWhereTheyAreTapped) {
  const QRect row = list_->row_rect(2);
  EXPECT_EQ(row.height(), 2 * CardPainter::PADDING + Widgets::ROW_HEIGHT);
  const QImage image = screen();
  // The panel, the page between the cards, and the accent button inside the row.
  EXPECT_TRUE(color_is(image.pixelColor(on_screen(row.topLeft() + QPoint(row.width() / 2, 4))),
                       skin_.color("card")));
  EXPECT_TRUE(
      color_is(image.pixelColor(on_screen(row.bottomLeft() + QPoint(40, 6))), skin_.color("bg")));
  // Part 1 is the second button, the accent one. Its colour is read 3 px below the top edge, clear
  // of the label.
  const QRect accept = list_->part_rect(2, 1);
  EXPECT_TRUE(row.contains(accept));
  EXPECT_TRUE(
      color_is(image.pixelColor(on_screen(accept.topLeft() + QPoint(accept.width() / 2, 3))),
               skin_.color("accent")));
  // The name is drawn: its area is not the bare panel.
  bool inked = false;
  for (int x = 100; x < 300 && !inked; ++x)
    for (int y = row.top() + 22; y < row.top() + 60 && !inked; ++y)
      inked = !color_is(image.pixelColor(on_screen(QPoint(x, y))), skin_.color("card"));
  EXPECT_TRUE(inked);

  QTest::mouseClick(list_, Qt::LeftButton, {}, accept.center());
  QTest::mouseClick(list_, Qt::LeftButton, {}, list_->part_rect(3, 0).center());
  // A tap carries the button's own number, 8 or 7, and not its place 1 or 0 in the row.
  EXPECT_EQ(taps_, (std::vector<Tap>{{2, 0, 8}, {3, 0, 7}}));
  // The part's name joins the button's text with the player's name, which tells equal buttons on
  // different cards apart.
  EXPECT_EQ(list_->parts_of(3)[0].name, "✉ Игрок3");
}

TEST_F(CardRowsTest, ACardDrawnAgainOrPreparedAheadShowsWhatAFreshDrawingShows) {
  CardPainter cards(skin_, {});
  const auto drawn = [&](CardPainter& painter, int i) { return drawn_alone(painter, i); };
  // Drawn again, a card's texts and buttons come from the pieces kept of its first drawing:
  // the same pixels.
  const QImage before = drawn(cards, 1);
  EXPECT_EQ(drawn(cards, 1), before);
  EXPECT_EQ(drawn(cards, 1), before);
  badge_ = 5;  // the line gains a badge and a text: drawn anew at once
  const QImage changed = drawn(cards, 1);
  EXPECT_NE(changed, before);
  // A card prepared ahead draws as one drawn by a painter that never saw it.
  cards.prepare(card(2), QSize(1000, 128));
  // It must keep its own pieces: a sharing painter could take those made by cards, and the
  // comparison would then test them against themselves.
  CardPainter fresh(skin_, {}, CardPainter::Keeping::Own);
  EXPECT_EQ(drawn(cards, 2), drawn(fresh, 2));
  EXPECT_EQ(drawn(fresh, 1), changed);
}

TEST_F(CardRowsTest, PaintersOfOneLookShareWhatTheyKeepAndAnotherLookKeepsItsOwn) {
  CardPainter first(skin_, {});
  const QImage drawn = drawn_alone(first, 3);
  CardPainter second(skin_, {});
  // The second painter has drawn nothing yet, so these bytes come from the first one's work.
  EXPECT_GT(second.bytes_kept(), 0);
  EXPECT_EQ(second.bytes_kept(), first.bytes_kept());
  EXPECT_EQ(drawn_alone(second, 3), drawn);
  // What one painter of a look keeps never reaches a painter of another.
  const Skins pink("pink");
  CardPainter other(pink, {});
  EXPECT_EQ(other.bytes_kept(), 0);
  EXPECT_NE(drawn_alone(other, 3), drawn);
  // The look is the same and has pieces kept already, yet this painter starts from nothing and
  // still arrives at the same pixels.
  CardPainter own(skin_, {}, CardPainter::Keeping::Own);
  EXPECT_EQ(own.bytes_kept(), 0);
  EXPECT_EQ(drawn_alone(own, 3), drawn);
}

TEST_F(CardRowsTest, EveryCacheHoldsAtMostItsBytes) {
  CardPainter cards(skin_, {}, CardPainter::Keeping::Own);
  // The sum of the limits of the separate caches, plus 1 MiB of slack.
  const qint64 bound = CardPainter::TEXT_BYTES + CardPainter::STRIP_BYTES +
                       CardPainter::WRAP_BYTES + CardPainter::ADVANCE_BYTES +
                       CardPainter::HEAD_BYTES + CardPainter::DISC_BYTES + CardPainter::COPY_BYTES +
                       (1 << 20);
  // Big cards with long, all different texts: far more than the caches may hold.
  const QRect rect(0, 0, 1080, 640);
  QImage canvas(1080, 2340, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&canvas);
  for (int i = 0; i < 1500; ++i) {
    Card big = card(i);
    // The number is repeated through both texts, so no card can reuse the text of another.
    big.lines[0].title = QString("%1 ").arg(i).repeated(60);
    big.lines[0].line = QString("в игре %1").arg(i).repeated(20);
    // The second drawing also runs the path that reuses what the first one kept, so whatever
    // either of them stores is counted.
    for (int again = 0; again < 2; ++again) cards.paint(painter, rect, big, -1);
    ASSERT_LE(cards.bytes_kept(), bound) << i;
  }
}

TEST_F(CardRowsTest, LongTextsWrapToTwoLinesAndTheCardIsAsTallAsItsPaintedLines) {
  CardPainter cards(skin_, {});
  const int px = CardPainter::MUTED_PX;
  const QFontMetrics metrics([&] {
    QFont font = QApplication::font();
    font.setPixelSize(px);
    return font;
  }());
  const QString status = "Lord Knight (Mounted) · Lv 70 · в игре · Магматическое плато";
  // Two thirds of the status line: if it were 600 px wide, the room would be 400. One line is then
  // too short and two hold up to 800, while three copies of the text need over 1800 and must be
  // cut.
  const int room = metrics.horizontalAdvance(status) * 2 / 3;
  struct Case {
    QString text;
    int lines;
    bool cut;
  };
  for (const Case& c : {Case{"Alice", 1, false}, Case{status, 2, false},
                        Case{status + " · " + status + " · " + status, 2, true}}) {
    const QStringList lines = cards.wrapped(c.text, px, room);
    ASSERT_EQ(lines.size(), c.lines) << c.text.toStdString();
    EXPECT_EQ(lines.back().endsWith(QString::fromUtf8("…")), c.cut) << c.text.toStdString();
    // Lines break at spaces only, so joining them with spaces gives the text back with nothing
    // lost.
    if (!c.cut) EXPECT_EQ(lines.join(' '), c.text);
    // The line that ends in the cut mark has to fit as well, mark included.
    for (const QString& line : lines) EXPECT_LE(metrics.horizontalAdvance(line), room);
  }

  // A card whose title and muted line both wrap is as tall as their four lines, and each of
  // them is drawn in its own band of the card's text column.
  Card wide = card(1);
  wide.lines[0].title = status + " · " + status;
  wide.lines[0].line = status + " · " + status;
  // Without buttons the text column reaches to the right padding, the area that inked scans.
  wide.lines[0].buttons.clear();
  const int width = 700;
  const auto line_height = [](int size) {
    QFont font = QApplication::font();
    font.setPixelSize(size);
    return QFontMetrics(font).height();
  };
  const int title = line_height(wide.lines[0].title_px);
  const int muted = line_height(px);
  const int height = cards.height(wide, width);
  // A card has a least height based on ROW_HEIGHT. The four lines must exceed it, or the next
  // check would measure that minimum and not the text.
  ASSERT_GT(2 * title + 2 * muted, Widgets::ROW_HEIGHT);
  EXPECT_EQ(height, 2 * CardPainter::PADDING + 2 * title + 2 * muted);
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  {
    // The painter lives in its own block so that it has finished before the pixels are read.
    QPainter p(&image);
    cards.paint(p, image.rect(), wide, -1);
  }
  // The scan starts right of the avatar and its ring, which would otherwise count as ink.
  const int left =
      CardPainter::PADDING + wide.lines[0].avatar_side + Avatar::RING_PX + CardPainter::GAP;
  const auto inked = [&](int top, int bottom) {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < width - CardPainter::PADDING; ++x)
        if (!color_is(image.pixelColor(x, y), skin_.color("card"))) return true;
    return false;
  };
  int top = CardPainter::PADDING;
  for (int band : {title, title, muted, muted}) {
    // Only the middle half of a band is searched, for a band of 40 px its rows 10 to 29, so
    // strokes that reach over from a neighbouring line do not count.
    EXPECT_TRUE(inked(top + band / 4, top + band * 3 / 4)) << top;
    top += band;
  }
  EXPECT_FALSE(inked(0, CardPainter::PADDING - 2));
  EXPECT_FALSE(inked(height - CardPainter::PADDING + 2, height));
}

TEST_F(CardRowsTest, ACardDrawnBeforeItsPlayersLookIsDrawnWithTheHeadOnceTheLookIsLearned) {
  ImageCache::clear();
  int repaints = 0;
  CardPainter cards(skin_, [&] { ++repaints; });
  // Player 77, like 78 in the next test, lies beyond the list's rows 0 to 49, so the looks learned
  // here, which outlast the test, do not touch those rows.
  const auto drawn = [&] { return drawn_alone(cards, 77); };
  const QImage letter = drawn();
  // The cache holds the head; the look comes later, with the same card.
  const Value look = Value::array({31, 32, 33});
  QDir().mkpath(ImageCache::directory());
  QFile file(ImageCache::file_of(ImageCache::head_path(look)));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(PictureServer::png(16, Qt::green));
  // Closed by hand because the file object is still in scope when learn runs; the bytes must be on
  // disk before the head is read.
  file.close();
  Avatar::learn(
      "OnlineList",
      {Value::map(
          {{"players", Value::array({Value::map({{"name", "Игрок77"}, {"look", look}})})}})});
  // The callback has run by the time learn returns, with no loop turn in between.
  EXPECT_EQ(repaints, 1);
  // The card itself is unchanged, so the painter must not reuse what it kept with the letter.
  EXPECT_NE(drawn(), letter);
  Avatar::learn(
      "OnlineList",
      {Value::map(
          {{"players", Value::array({Value::map({{"name", "Игрок77"}, {"look", look}})})}})});
  EXPECT_EQ(repaints, 1) << "a look learned again changes nothing";
  ImageCache::clear();
}

TEST_F(CardRowsTest, AHeadWhoseDownloadFailedInTransferIsDrawnOnceATryLaterBringsIt) {
  ImageCache::clear();
  PictureServer server;
  ImageCache cache;
  const Value look = Value::array({41, 42, 43});
  const QString path = ImageCache::head_path(look);
  // The first transfer breaks off partway, so the head has to come from a later try.
  server.answer(path, PictureServer::CUT);
  ImageCache::set_site(server.site());
  Avatar::learn(
      "OnlineList",
      {Value::map(
          {{"players", Value::array({Value::map({{"name", "Игрок78"}, {"look", look}})})}})});
  int repaints = 0;
  CardPainter cards(skin_, [&] { ++repaints; });
  const auto drawn = [&] { return drawn_alone(cards, 78); };
  const QImage letter = drawn();
  // The good answer is set only once the first try has failed and nothing is under way, or that
  // try might already fetch the picture.
  ASSERT_TRUE(loop_->run_until([&] { return cache.retrying() == 1 && cache.busy() == 0; }));
  server.answer(path, 200, PictureServer::png(16, Qt::green));
  // Goes half a second past the first retry delay without waiting for it in real time; the
  // download that follows is then awaited below.
  loop_->advance(ImageCache::RETRY_FIRST_SEC + 0.5, 0.25);
  ASSERT_TRUE(loop_->run_until([&] { return repaints == 1; }));
  EXPECT_NE(drawn(), letter);
  // CardRowsTest has no teardown of its own, so the site and the stored pictures are reset here.
  ImageCache::set_site({});
  ImageCache::clear();
}

}  // namespace
}  // namespace vorn::test
