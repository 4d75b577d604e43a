/*
 * Checks the picture shown for a player and what it is built from: looks learned from packets and
 * head pictures held by the image cache. A name leads to a look, the look to a head path, and the
 * path to a file or a download; until that chain is complete the avatar shows the initial. The
 * looks and the cache's site are reached through static calls and outlast a single test. The
 * fixture resets the cache before and after its tests but leaves the looks, so a name whose look
 * matters must not be reused carelessly.
 */
#include "kit/avatar.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <memory>

#include "kit/image_cache.h"
#include "kit_fixture.h"
#include "picture_server.h"

namespace vorn::test {
namespace {

Value row(const char* name, Value look) {
  return Value::map({{"name", name}, {"look", look}});
}
Value look(int a, int b, int c) {
  return Value::array({a, b, c});
}

class AvatarTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    ImageCache::set_site({});
    ImageCache::clear();
  }
  void TearDown() override {
    ImageCache::clear();
    ImageCache::set_site({});
    KitTest::TearDown();
  }
  // Puts a picture where the cache looks for this head, so an avatar can show it with no server
  // involved. The directory has to be made first because opening a QFile does not create missing
  // folders. The file closes when the function returns, so its bytes are written out before the
  // test goes on.
  void plant(const Value& look_value, const QByteArray& png) {
    QDir().mkpath(ImageCache::directory());
    QFile file(ImageCache::file_of(ImageCache::head_path(look_value)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(png);
  }
};

TEST(AvatarInitialTest, TheInitialIsTheFirstCharacterAsShown) {
  // A hidden or direction character in front gives the replacement mark, not the letter after it.
  // The emoji is two UTF-16 units and must come back whole, and an empty name has an empty
  // initial.
  const std::pair<const char16_t*, const char16_t*> cases[] = {{u"aria", u"A"},
                                                               {u"\u202eecilA", u"\uFFFD"},
                                                               {u"\u200bBob", u"\uFFFD"},
                                                               {u"\U0001F600x", u"\U0001F600"},
                                                               {u"ёж", u"Ё"},
                                                               {u"", u""}};
  for (const auto& [name, initial] : cases)
    EXPECT_EQ(Avatar::initial_of(QString::fromUtf16(name)), QString::fromUtf16(initial));
}

TEST_F(AvatarTest, LearnReadsEveryPacketThatCarriesLooks) {
  struct Case {
    const char* action;
    Value::Array payload;
    const char* name;
    Value expected;  // null: nothing learned
  };
  // One good row stands beside a plain string and a map with no name; neither may stop the good
  // row from being learned.
  const Value rows = Value::array(
      {row("Ряд", look(1, 1, 1)), Value("junk"), Value::map({{"look", look(9, 9, 9)}})});
  // Each case has its own name, because a look learned by one case is still there for the next.
  // The payloads differ in where the look sits: WorldChat has the name at index 1 and the look at
  // index 4, while WhisperHistory keys the map at index 2 by name.
  const Case cases[] = {
      {"CompanionEnter",
       {Value::map({{"name", "Я"}, {"look", look(1, 2, 3)}})},
       "Я",
       look(1, 2, 3)},
      {"OnlineList", {Value::map({{"players", rows}})}, "Ряд", look(1, 1, 1)},
      {"FriendList",
       {Value::map({{"sent", Value::array({row("Друг", look(4, 5, 6))})}})},
       "Друг",
       look(4, 5, 6)},
      {"FriendList",
       {Value::map({{"requests", Value::array({row("Проситель", look(7, 0, 1))})}})},
       "Проситель",
       look(7, 0, 1)},
      {"ChannelHistory",
       {Value::map({{"members", Value::array({row("Член", look(2, 2, 2))})}})},
       "Член",
       look(2, 2, 2)},
      {"WhisperHistory",
       {Value(1), Value(2), Value::map({{"Собеседник", look(3, 3, 3)}})},
       "Собеседник",
       look(3, 3, 3)},
      {"WorldChat",
       {Value(0), Value("Крикун"), Value("hi"), Value(0), look(5, 5, 5)},
       "Крикун",
       look(5, 5, 5)},
      {"WorldChatHistory",
       {Value("world"), Value::array({row("Старый", look(6, 6, 6))})},
       "Старый",
       look(6, 6, 6)},
      // Not learned: short looks, long looks, missing names, short payloads, other actions.
      {"CompanionEnter",
       {Value::map({{"name", "Два"}, {"look", Value::array({1, 2})}})},
       "Два",
       {}},
      {"OnlineList",
       {Value::map({{"players", Value::array({row("Четыре", Value::array({1, 2, 3, 4}))})}})},
       "Четыре",
       {}},
      {"OnlineList", {Value::map({{"players", row("НеСписок", look(1, 2, 3))}})}, "НеСписок", {}},
      {"WorldChat", {Value(0), Value("Коротко"), Value("hi"), Value(0)}, "Коротко", {}},
      {"WhisperHistory", {Value(1), Value::map({{"Рано", look(3, 3, 3)}})}, "Рано", {}},
      {"Whisper", {Value::map({{"name", "Другое"}, {"look", look(1, 2, 3)}})}, "Другое", {}},
      {"CompanionEnter", {Value::array({Value("Массив"), look(1, 2, 3)})}, "Массив", {}},
  };
  for (const Case& c : cases) {
    Avatar::learn(c.action, c.payload);
    EXPECT_EQ(Avatar::look_of(c.name), c.expected) << c.action << " " << c.name;
  }
  // The nameless row with look 9, 9, 9 above must not have been stored under the empty name.
  EXPECT_TRUE(Avatar::look_of("").is_null());
  Avatar::remember("Я", look(9, 8, 7));  // a later look replaces the earlier one
  EXPECT_EQ(Avatar::look_of("Я"), look(9, 8, 7));
  Avatar::remember("", look(1, 2, 3));
  EXPECT_TRUE(Avatar::look_of("").is_null());
}

TEST_F(AvatarTest, HeadReplacesTheInitialOnceTheLookIsKnown) {
  const Value head_look = look(11, 12, 13);
  // The picture is in the cache from the start, so the missing look is the one thing that keeps
  // the head away.
  plant(head_look, PictureServer::png(16, Qt::green));
  const int side = 76;
  // Looks are kept for the whole process, so a repeated run needs a name not seen yet.
  static int run = 0;
  const QString name = QStringLiteral("Новичок%1").arg(++run);
  std::unique_ptr<Avatar> before(w_.avatar(name, side));
  EXPECT_EQ(before->head(), nullptr);
  EXPECT_FALSE(before->initial()->isHidden());
  EXPECT_EQ(before->initial()->text(), "Н");
  // Qt settles a widget's styled font when it polishes it, normally just before the first show.
  // This avatar is not shown, so the polish is forced before the size is read: 0.45 * 76 = 34.2,
  // cut to 34.
  before->initial()->ensurePolished();
  EXPECT_EQ(before->initial()->font().pixelSize(), int(0.45 * side));

  // Built before the look arrived, it takes the head once the look is learned.
  Avatar::learn("FriendList",
                {Value::map({{"friends", Value::array({row(qPrintable(name), head_look)})}})});
  // No loop turn lies between learning and this check: a head already in the cache must appear
  // within the call to learn.
  ASSERT_NE(before->head(), nullptr);
  EXPECT_TRUE(before->initial()->isHidden());
  // A row that shows the same player again keeps it; another player drops it.
  before->show_player(name, QColor(0, 0, 0, 0));
  EXPECT_FALSE(before->head()->isHidden());
  // The head widget stays in place and is only hidden, so head() can still be followed here.
  before->show_player("Другой", QColor(0, 0, 0, 0));
  EXPECT_TRUE(before->head()->isHidden());
  std::unique_ptr<Avatar> after(w_.avatar(name, side));
  ASSERT_NE(after->head(), nullptr);
  EXPECT_TRUE(after->initial()->isHidden());
  // Centred (0.025 of the side each way) and 2 % of the side lower.
  EXPECT_EQ(after->head()->geometry(), QRect(2, 3, 72, 72));
  EXPECT_EQ(after->head()->pixmap().size(), QSize(72, 72));
  // With this attribute Qt passes mouse events on to whatever lies beneath, so a tap on the
  // picture reaches the row that holds it.
  EXPECT_TRUE(after->head()->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_TRUE(after->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(AvatarTest, DiscDotAndRing) {
  const int side = 100;
  const QColor disc = skin_.color("card_alt");
  std::unique_ptr<Avatar> plain(w_.avatar("А", side));
  std::unique_ptr<Avatar> dotted(w_.avatar("Б", side, "game"));
  const QImage a = plain->grab().toImage();
  const QImage b = dotted->grab().toImage();
  const double r = 0.14 * side;
  // With a side of 100 the radius is 14 and the centre (86, 86). The ring is probed at (70, 86),
  // since the dot ends at x = 72; that point is about 41 px from the middle of the disc, still
  // well inside it.
  const QPoint centre(int(side - r), int(side - r));
  EXPECT_TRUE(color_is(a.pixelColor(10, side / 2), disc));
  // The ring lies over the disc, 2 px outside the dot.
  const QPoint on_ring = centre - QPoint(int(r) + 2, 0);
  EXPECT_TRUE(color_is(a.pixelColor(on_ring), disc));  // no dot, no ring
  EXPECT_FALSE(color_is(a.pixelColor(centre), skin_.color("game")));
  EXPECT_TRUE(color_is(b.pixelColor(centre), skin_.color("game")));
  // Each channel at 65 percent is what black at 35 percent opacity leaves of the disc colour.
  const QColor ring =
      QColor::fromRgbF(disc.redF() * 0.65, disc.greenF() * 0.65, disc.blueF() * 0.65);
  EXPECT_TRUE(color_is(b.pixelColor(on_ring), ring));
}

TEST_F(AvatarTest, AHeadArrivingAfterTheAvatarIsGoneIsDropped) {
  PictureServer server;
  ImageCache cache;
  const Value head_look = look(21, 22, 23);
  server.answer(ImageCache::head_path(head_look), 200, PictureServer::png());
  // Holding starts before either avatar exists, so the answer cannot arrive before one of them is
  // deleted.
  server.set_holding(true);
  ImageCache::set_site(server.site());
  Avatar::remember("Ушедший", head_look);
  // A plain pointer, because this avatar has to die at a chosen moment in the middle of the
  // download.
  Avatar* gone = w_.avatar("Ушедший");
  std::unique_ptr<Avatar> stays(w_.avatar("Ушедший"));
  ASSERT_TRUE(loop_->run_until([&] { return server.held() == 1; }));
  delete gone;
  server.release_all();
  ASSERT_TRUE(loop_->run_until([&] { return cache.busy() == 0; }));
  ASSERT_NE(stays->head(), nullptr);
  // Both avatars wanted the same head, and one download served them.
  EXPECT_EQ(server.requests().size(), 1);
}

}  // namespace
}  // namespace vorn::test
