// The markup converter and the rich label: known tags become Qt rich text, everything else
// (unknown or broken tags, HTML typed by a user) shows as the text it is.

#include "kit/bbcode.h"

#include <gtest/gtest.h>

#include <QTest>

#include "kit/rich_images.h"
#include "kit/rich_label.h"
#include "platform/frame_loop.h"

namespace vorn {
namespace {

struct Case {
  const char* markup;
  const char* html;
};

TEST(BBCodeTest, ConvertsKnownTagsAndShowsEverythingElseAsText) {
  // An eight-digit colour has its alpha first: in #80ff0000 the 80 is 128, and 128 / 255 gives
  // 0.502. [lb] yields a literal bracket that is not read again as the start of a tag. Quotes in a
  // link target are escaped, so the target cannot end the href attribute and add another one.
  const Case cases[] = {
      {"[b]x[/b] [u]y[/u]", "<b>x</b> <u>y</u>"},
      {"[color=#ff7aa8]a[/color]", "<span style=\"color:#ff7aa8\">a</span>"},
      {"[color=#80ff0000]a[/color]", "<span style=\"color:rgba(255,0,0,0.502)\">a</span>"},
      {"[font_size=26]a[/font_size]", "<span style=\"font-size:26px\">a</span>"},
      {"[url=item:501,0]x[/url]", "<a href=\"item:501,0\">x</a>"},
      {"[right]a[/right]", "<div align=\"right\">a</div>"},
      {"a\nb", "a<br/>b"},
      {"[lb]b]x[lb]/b]", "[b]x[/b]"},
      {"<b>&amp;\"'", "&lt;b&gt;&amp;amp;&quot;&#39;"},
      {"[url=x\" onclick=\"y]t[/url]", "<a href=\"x&quot; onclick=&quot;y\">t</a>"},
      {"[img=37x37]:/e/ky_a.anim[/img]",
       "<img src=\"rich:%3A%2Fe%2Fky_a.anim\" width=\"37\" height=\"37\" style=\"vertical-align: "
       "middle\"/>"},
      // Unknown, malformed and unmatched tags stay text; open tags are closed at the end.
      {"[i]x[/i]", "[i]x[/i]"},
      {"[color=red]x[/color]", "[color=red]x[/color]"},
      {"[font_size=9999]x", "[font_size=9999]x"},
      {"[img=0x5]a[/img]", "[img=0x5]a[/img]"},
      {"[img]a", "[img]a"},
      {"x[/b]", "x[/b]"},
      {"[b]x", "<b>x</b>"},
      {"[b][u]x[/b]y", "<b><u>x</u></b>y"},
      {"[cell]x[/cell]", "[cell]x[/cell]"},
      {"[b", "[b"},
  };
  // Closing an outer tag first closes what is open inside it, so [b][u]x[/b]y gives properly
  // nested HTML and y is plain. A closing tag with no partner stays as text.
  for (const Case& c : cases)
    EXPECT_EQ(BBCode::to_html(QString::fromUtf8(c.markup)), QString::fromUtf8(c.html)) << c.markup;
}

TEST(BBCodeTest, TablesBreakRowsAfterTheirColumnCount) {
  // With two columns, a and b fill the first row and c opens a second one. That last row is closed
  // short, with no empty cell added to fill it.
  EXPECT_EQ(BBCode::to_html("[table=2][cell expand=1]a[/cell][cell]b[/cell][cell]c[/cell][/table]"),
            "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"4\"><tr><td width=\"50%\">a</td>"
            "<td>b</td></tr><tr><td>c</td></tr></table>");
}

TEST(RichLabelTest, OutsideTextShowsExactlyAsTyped) {
  RichLabel label;
  const QString typed = "<b>[b]bold[/b]</b> &amp; <img src=x> \"q\"";
  // The typed text passes through two readings, first as markup and then as HTML. Only the outer
  // [b] pair may act; the brackets, entities and the img tag must come out of both unchanged.
  label.set_markup("[b]" + BBCode::escape(typed) + "[/b]");
  EXPECT_EQ(label.shown_text(), typed);
}

TEST(RichLabelTest, HeightFitsTheWidthAndLinksActivate) {
  RichLabel label;
  // Forty extra words make the text wrap, so its height depends on the width.
  label.set_markup("pre [url=web:example.org]link[/url] " + QString("word ").repeated(40));
  EXPECT_GT(label.heightForWidth(200), label.heightForWidth(800));
  // The label gets the full height for its width before the link's position is asked for, so the
  // link lies inside the area that is clicked.
  label.resize(600, label.heightForWidth(600));
  label.show();
  QString activated;
  QObject::connect(&label, &RichLabel::link_activated, [&](const QString& t) { activated = t; });
  const QRect link = label.anchor_rect("web:example.org");
  ASSERT_FALSE(link.isEmpty());
  EXPECT_EQ(label.anchor_at(link.center()), "web:example.org");
  QTest::mouseClick(&label, Qt::LeftButton, {}, link.center());
  EXPECT_EQ(activated, "web:example.org");
  // Cleared so that the earlier click cannot pass for a result of the next one.
  activated.clear();
  // Same line as the link but at x = 2, within the word before it.
  QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(2, link.center().y()));
  EXPECT_TRUE(activated.isEmpty());
}

TEST(BBCodeTest, PictureNamesTravelAsUrls) {
  // The names hold slashes, a space and a quote, characters that a URL would otherwise split on or
  // alter; they must survive the round trip.
  for (const QString name : {":/art/emoji/ky_a.anim", "/tmp/x y/ky_b.still", "a\"b"})
    EXPECT_EQ(BBCode::image_name(QUrl(BBCode::image_url(name))), name);
  // A URL of another scheme yields an empty name, so a file address is not taken for a picture.
  EXPECT_EQ(BBCode::image_name(QUrl("file:///etc/hostname")), "");
}

TEST(RichLabelTest, PaintsRegisteredPicturesInline) {
  QPixmap red(4, 4);
  red.fill(Qt::red);
  RichImages::add_still(":/test/red.still", red);
  RichLabel label;
  label.set_markup("[img=20x20]:/test/red.still[/img]");
  label.resize(100, label.heightForWidth(100));
  QImage shot(label.size(), QImage::Format_ARGB32);
  // On a black ground, red can come only from the picture. It is 4 px wide but drawn at 20, so x =
  // 10 is its middle.
  shot.fill(Qt::black);
  label.render(&shot);
  EXPECT_EQ(shot.pixelColor(10, label.height() / 2), QColor(Qt::red));
}

TEST(RichImagesTest, OnlyRegisteredNamesAndPackagedPicturesLoad) {
  QPixmap red(4, 4);
  red.fill(Qt::red);
  RichImages::add_still("test/red.still", red);
  EXPECT_FALSE(RichImages::pixmap("test/red.still").isNull());
  // A local path and a web address give a null pixmap, while the packaged picture below loads
  // without having been registered.
  EXPECT_TRUE(RichImages::pixmap("/etc/hostname").isNull());
  EXPECT_TRUE(RichImages::pixmap("http://127.0.0.1/x.png").isNull());
  EXPECT_FALSE(RichImages::pixmap(":/art/icon_foreground.png").isNull());
}

TEST(RichImagesTest, AnimationsFollowTheFrameClockAndPauseWhereTheyAre) {
  FrameLoop loop(FrameLoop::Mode::Manual);
  std::vector<QPixmap> frames(3, QPixmap(2, 2));
  // Frame 0 lasts until 0.1, frame 1 until 0.3 and frame 2 until 0.4. The first step lands at
  // 0.15, in frame 1. The 0.5 spent paused does not count, so 0.2 more gives 0.35, in frame 2, and
  // another 0.1 gives 0.45, which wraps to 0.05 in frame 0.
  RichAnimation animation(frames, {0.1, 0.2, 0.1});
  EXPECT_EQ(animation.current_index(), 0);
  loop.step(0.15);
  EXPECT_EQ(animation.current_index(), 1);
  animation.set_paused(true);
  loop.step(0.5);
  EXPECT_EQ(animation.current_index(), 1);
  animation.set_paused(false);
  loop.step(0.2);
  EXPECT_EQ(animation.current_index(), 2);
  loop.step(0.1);
  EXPECT_EQ(animation.current_index(), 0);  // it loops
  animation.rewind();
  EXPECT_EQ(animation.current_index(), 0);
}

}  // namespace
}  // namespace vorn
