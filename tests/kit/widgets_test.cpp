/*
 * Checks the kit's widget builders for fonts, colours, sizes and layouts and, where the look
 * itself matters, compares pixels of grabbed images. A test typically asks the fixture's builder
 * w_ for a widget, hands it to placed(), which parents it to root_ and resolves its style, and
 * then reads the result. Expected colours are mostly looked up in the fixture's skin by key, so
 * they follow the theme. Widgets left under root_ are destroyed with it; others are deleted by
 * their test.
 */
#include "kit/widgets.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <functional>

#include "kit/avatar.h"
#include "kit/pull_scroll.h"
#include "kit/shaped_button.h"
#include "kit/status_mark.h"
#include "kit_fixture.h"

namespace vorn::test {
namespace {

using WidgetsTest = KitTest;

// Puts a widget into the themed tree and lays it out.
template <typename T>
T* placed(QWidget* root, T* widget) {
  // The first call gives the root its column and later calls add to the same one. Adding reparents
  // the widget to the root, which then owns it.
  if (!root->layout()) new QVBoxLayout(root);
  root->layout()->addWidget(widget);
  root->adjustSize();
  // Style sheet fonts and colours are applied at polishing, which Qt otherwise puts off until the
  // widget is shown; without this the font and palette checks could read unstyled values.
  widget->ensurePolished();
  return widget;
}

TEST_F(WidgetsTest, ShortButtonTextsAreIcons) {
  struct Case {
    const char* text;
    bool icon;
  };
  // The cases pin the border between icon and text: OK, two letters, gets the large 42 px font,
  // while abc, three letters, gets 30. The sunglasses take two UTF-16 units and the gear carries a
  // variation selector, yet both still count as icons.
  for (const Case& c :
       {Case{"✉", true}, Case{"+", true}, Case{"", true}, Case{"‹", true}, Case{"OK", true},
        Case{"🕶", true}, Case{"⚙️", true}, Case{"abc", false}, Case{"Войти", false}}) {
    QPushButton* button = placed(root_.get(), w_.button(c.text));
    EXPECT_EQ(button->font().pixelSize(), c.icon ? 42 : 30) << c.text;
    EXPECT_GE(button->width(), 84);
    EXPECT_GE(button->height(), 84);
    delete button;
  }
}

TEST_F(WidgetsTest, ButtonRunsItsAction) {
  int pressed = 0;
  QPushButton* button = w_.button(
      "Войти", [&pressed] { ++pressed; }, "AccentButton");
  EXPECT_EQ(button->property("variation").toString(), "AccentButton");
  button->click();
  EXPECT_EQ(pressed, 1);
  delete button;
}

// A pictograph's button shapes its label once; it draws what the style draws for a button of
// the same label, in every look, size and state, and after its label changes.
TEST_F(WidgetsTest, PictographButtonDrawsAsTheStyleDoes) {
  struct Case {
    const char* text;
    const char* variation;
    QSize size;
    bool down;
  };
  for (const Case& c :
       {Case{"🔍", "FlatButton", {84, 84}, false}, Case{"🔍", "AccentButton", {91, 87}, false},
        Case{"🕶", "", {120, 85}, true}, Case{"💰 12 z", "", {300, 90}, false}}) {
    QPushButton* made = w_.button(c.text, {}, c.variation);
    ASSERT_NE(qobject_cast<ShapedButton*>(made), nullptr) << c.text;
    // The reference button copies what the builder set, variation, style sheet and font, so that a
    // pixel difference points to how the label is drawn.
    auto* plain = new QPushButton(c.text);
    plain->setProperty("variation", made->property("variation"));
    plain->setStyleSheet(made->styleSheet());
    plain->setFont(made->font());
    QPushButton* shaped = placed(root_.get(), made);
    placed(root_.get(), plain);
    for (QPushButton* b : {shaped, plain}) {
      b->setFixedSize(c.size);
      b->setDown(c.down);
    }
    EXPECT_EQ(shaped->grab().toImage(), plain->grab().toImage()) << c.text;
    // The grab above has already drawn the first label, so a shape kept from the old text would
    // show up in the second comparison.
    shaped->setText("🕶");
    plain->setText("🕶");
    EXPECT_EQ(shaped->grab().toImage(), plain->grab().toImage()) << c.text << " changed";
    delete shaped;
    delete plain;
  }
  // The envelope is an icon by font size, yet it gets an ordinary button: a short label alone does
  // not select the shaped class.
  QPushButton* letter = w_.button("✉");
  EXPECT_EQ(qobject_cast<ShapedButton*>(letter), nullptr);
  delete letter;
}

TEST_F(WidgetsTest, LabelKeepsThemeUnlessAsked) {
  QLabel* plain = placed(root_.get(), w_.label("Текст"));
  EXPECT_TRUE(plain->wordWrap());
  // An empty style sheet means the label carries no override of its own, so the theme's rules
  // decide its size and colour.
  EXPECT_TRUE(plain->styleSheet().isEmpty());
  EXPECT_EQ(plain->font().pixelSize(), 30);
  QLabel* sized = placed(root_.get(), w_.label("Текст", {}, 56, "game"));
  EXPECT_EQ(sized->font().pixelSize(), 56);
  EXPECT_EQ(sized->palette().color(QPalette::WindowText), skin_.color("game"));
  QLabel* muted = placed(root_.get(), w_.label("Текст", "Muted"));
  EXPECT_EQ(muted->font().pixelSize(), 24);
  EXPECT_EQ(muted->palette().color(QPalette::WindowText), skin_.color("muted"));
  QLabel* title = placed(root_.get(), w_.label("Текст", "Title"));
  EXPECT_EQ(title->font().pixelSize(), 40);
}

TEST_F(WidgetsTest, LabelBreaksLongWordsAndNeverReadsMarkup) {
  auto* column = new QWidget();
  column->setFixedWidth(300);
  auto* layout = new QVBoxLayout(column);
  QLabel* word = w_.label(QString(60, QChar(0x0416)));  // one word far wider than 300 px
  QLabel* words = w_.label("Обычный текст переносится по словам, а не посреди слова");
  layout->addWidget(word);
  layout->addWidget(words);
  placed(root_.get(), column);
  column->layout()->activate();
  // One text line at the label's font is the yardstick: the sixty-letter word must break into at
  // least three lines to fit 300 px, the sentence into at least two.
  const int line = QFontMetrics(word->font()).height();
  EXPECT_LE(word->width(), 300);
  EXPECT_GE(word->height(), 3 * line);
  EXPECT_GE(words->height(), 2 * line);

  // A fixed-width dialog sized to fit shows every line of a long text (top-level windows
  // size from the hint, not from height-for-width).
  auto* dialog = new QDialog(root_.get());
  auto* dialog_column = new QVBoxLayout(dialog);
  QLabel* body = w_.label(
      "Удалить Ариэль из друзей? Он пропадёт и из ваших друзей, и вы — из его. "
      "Это действие нельзя отменить, но можно снова отправить запрос.");
  dialog_column->addWidget(body);
  // The width is fixed before adjustSize(), so the height it settles on has to suit 640 px.
  dialog->setFixedWidth(640);
  dialog->adjustSize();
  dialog->show();
  dialog_column->activate();
  EXPECT_GE(body->height(), body->heightForWidth(body->width()));
  EXPECT_GE(body->height(), 3 * line);
  delete dialog;

  QLabel* markup = placed(root_.get(), w_.label("<b>Имя</b>"));
  QLabel* plain = placed(root_.get(), w_.label("Имя"));
  // Shown literally, the tagged text has ten characters against three, hence more than twice the
  // width; read as rich text it would be about as wide as the plain name.
  EXPECT_GT(markup->sizeHint().width(), plain->sizeHint().width() * 2);
  Toast* toast = w_.toast();
  toast->setText("<img src=\":/art/splash.png\">");
  EXPECT_EQ(toast->textFormat(), Qt::PlainText);
  delete toast;
}

// A wrapped label keeps the layout it painted; after any change it shows what a new label with
// the same text, font, alignment and size shows.
TEST_F(WidgetsTest, LabelPaintsWhatItHoldsNowAfterAChange) {
  const QString text = "Обычный текст переносится по словам, а не посреди слова";
  struct Case {
    const char* what;
    std::function<void(QLabel*)> change;
  };
  const Case cases[] = {
      {"text", [](QLabel* l) { l->setText("Другой текст, тоже в несколько строк по словам"); }},
      {"font",
       [](QLabel* l) {
         QFont f = l->font();
         f.setPixelSize(40);
         l->setFont(f);
       }},
      {"alignment", [](QLabel* l) { l->setAlignment(Qt::AlignRight | Qt::AlignVCenter); }},
      {"width", [](QLabel* l) { l->resize(220, l->height()); }},
  };
  for (const Case& c : cases) {
    QLabel* shown = w_.label(text);
    shown->resize(300, 240);
    (void)shown->grab();
    c.change(shown);
    // The fresh label is built after the change from the changed one's own properties and has not
    // painted yet, so it holds nothing stale. In the width case both are 220 by 240.
    QLabel* fresh = w_.label(shown->text());
    fresh->setFont(shown->font());
    fresh->setAlignment(shown->alignment());
    fresh->resize(shown->size());
    EXPECT_EQ(shown->grab().toImage(), fresh->grab().toImage()) << c.what;
    delete shown;
    delete fresh;
  }
}

TEST_F(WidgetsTest, BadgeAndStatusDot) {
  QLabel* badge = placed(root_.get(), w_.badge(7));
  EXPECT_EQ(badge->text(), " 7 ");
  EXPECT_FALSE(badge->wordWrap());
  EXPECT_EQ(badge->font().pixelSize(), 24);
  EXPECT_EQ(badge->palette().color(QPalette::WindowText), skin_.color("on_accent"));
  EXPECT_EQ(badge->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
  QLabel* dot = placed(root_.get(), w_.status_dot("app"));
  EXPECT_EQ(dot->text(), "●");
  EXPECT_EQ(dot->font().pixelSize(), 30);
  EXPECT_EQ(dot->palette().color(QPalette::WindowText), skin_.color("app"));
}

TEST_F(WidgetsTest, SwatchBordersShowTheActiveSkin) {
  for (const char* key : Skins::ORDER) {
    const Skins preview(key);
    QPushButton* swatch = placed(root_.get(), w_.skin_swatch(key, {}));
    EXPECT_EQ(swatch->text(), preview.title());
    EXPECT_GE(swatch->height(), 120);
    const QImage image = swatch->grab().toImage();
    const bool active = preview.name == skin_.name;
    const QColor border = active ? preview.color("accent") : preview.color("line");
    // Half height keeps the samples on the straight left edge, away from the corners. Columns 1, 4
    // and 8 measure the border: the active skin's covers column 4 in accent, another's has ended
    // by then, and column 8 is background in both.
    const int y = swatch->height() / 2;
    EXPECT_TRUE(color_is(image.pixelColor(1, y), border)) << key;
    EXPECT_TRUE(color_is(image.pixelColor(4, y), active ? border : preview.color("bg"))) << key;
    EXPECT_TRUE(color_is(image.pixelColor(8, y), preview.color("bg"))) << key;
    delete swatch;
  }
  L::set_language("en");
  QPushButton* english = w_.skin_swatch("pink", {});
  EXPECT_EQ(english->text(), "Pink");
  delete english;
}

TEST_F(WidgetsTest, EyeIconIsStrokedInMuted) {
  const QIcon open = w_.eye_icon(false);
  const QIcon slashed = w_.eye_icon(true);
  ASSERT_FALSE(open.isNull());
  const QImage a = open.pixmap(44, 44).toImage();
  const QImage b = slashed.pixmap(44, 44).toImage();
  EXPECT_EQ(a.size(), QSize(44, 44));
  EXPECT_NE(a, b);
  // Outline at the left tip (1, 12) of the view box -> (1.8, 22) px; the centre ring at r = 3.
  EXPECT_GT(a.pixelColor(3, 22).alpha(), 100);
  // The icon is scaled by 44 / 24, so a radius of 3 becomes 5.5 px and the pixel 6 above the
  // centre lies on the ring. The tolerance of 40 leaves room for blended edges.
  EXPECT_TRUE(near(a.pixelColor(22, 22 - 6), skin_.color("muted"), 40));
  EXPECT_EQ(a.pixelColor(22, 22).alpha(), 0);  // hollow centre
  EXPECT_EQ(a.pixelColor(6, 6).alpha(), 0);
  EXPECT_GT(b.pixelColor(6, 6).alpha(), 100);  // the slash
  EXPECT_TRUE(Widgets::eye_svg(Qt::red, false).contains("stroke-linecap=\"round\""));
}

TEST_F(WidgetsTest, HeaderLegendCountCard) {
  auto* left = w_.logo(84);
  Header* header = placed(root_.get(), w_.header("Имя", "Класс", left, w_.button("⚙")));
  EXPECT_EQ(header->title->text(), "Имя");
  EXPECT_EQ(header->subtitle->text(), "Класс");
  EXPECT_EQ(header->findChild<QLabel*>("title"), header->title);
  EXPECT_EQ(header->title->property("variation").toString(), "Title");
  EXPECT_EQ(header->subtitle->property("variation").toString(), "Muted");
  EXPECT_EQ(header->box()->itemAt(0)->widget(), left);
  EXPECT_EQ(left->size(), QSize(84, 84));
  EXPECT_FALSE(left->pixmap().isNull());  // the packaged logo

  L::set_language("ru");
  HBox* legend = w_.legend();
  QStringList texts;
  for (QLabel* label : legend->findChildren<QLabel*>()) texts << label->text();
  EXPECT_EQ(texts, QStringList({"●", "в игре   ", "●", "в приложении", " · писать можно всем"}));
  delete legend;

  HBox* row = w_.hbox();
  // The card goes into the row, while the returned label is the number inside it, which the caller
  // can update later.
  QLabel* number = w_.count_card(row, "в игре", "game");
  EXPECT_EQ(number->text(), "0");
  EXPECT_EQ(row->box()->count(), 1);
  auto* card = qobject_cast<QFrame*>(row->box()->itemAt(0)->widget());
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->property("variation").toString(), "Card");
  EXPECT_EQ(row->box()->stretch(0), 1);
  delete row;
}

TEST_F(WidgetsTest, ToastSitsAboveTheBottomMiddle) {
  Toast* toast = w_.toast();
  toast->setParent(root_.get());
  root_->resize(1080, 2340);
  root_->show();
  EXPECT_TRUE(toast->isHidden());
  toast->setText("Сообщение");
  toast->show();
  // The toast is 640 by 100, centred, with its top 300 px above the parent's bottom: here x is 220
  // and y is 2040.
  EXPECT_EQ(toast->geometry(), QRect(540 - 320, 2340 - 300, 640, 100));
  // Just the parent is resized, so the toast has to follow by itself: x becomes 400 - 320 = 80 and
  // y 1000 - 300 = 700.
  root_->resize(800, 1000);
  EXPECT_EQ(toast->geometry(), QRect(400 - 320, 700, 640, 100));
  EXPECT_TRUE(toast->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(WidgetsTest, ScrollPullAvatar) {
  QScrollArea* area = w_.scroll(w_.vbox());
  EXPECT_TRUE(area->widgetResizable());
  EXPECT_EQ(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  delete area;
  int refreshed = 0;
  PullScroll* list = w_.pull(w_.vbox(), [&refreshed] { ++refreshed; });
  emit list->refresh();
  EXPECT_EQ(refreshed, 1);
  delete list;

  Avatar* plain = w_.avatar("мира");
  EXPECT_EQ(plain->side(), Widgets::AVATAR_ROW);
  EXPECT_FALSE(plain->has_dot());
  EXPECT_EQ(plain->initial()->text(), "М");
  delete plain;
  Avatar* online = w_.avatar("Zed", Widgets::AVATAR_CHAT, "game");
  EXPECT_TRUE(online->has_dot());
  delete online;
}

TEST_F(WidgetsTest, StatusMarks) {
  StatusMark tick("check", Qt::red);
  StatusMark clock("clock", Qt::red);
  EXPECT_EQ(tick.size(), QSize(26, 22));
  const QImage t = tick.grab().toImage();
  const QImage c = clock.grab().toImage();
  // Ink is told from the background by high red with low green: white fails on green and black on
  // red, so the check works on light and dark backdrops.
  const auto inked = [](const QImage& image, int x, int y) {
    const QColor p = image.pixelColor(x, y);
    return p.red() > 150 && p.green() < 100;
  };
  // The tick passes through (10, 18.04); the clock's hands start at (13, 11).
  EXPECT_TRUE(inked(t, 10, 18));
  // The same pixel, (13, 8), tells the marks apart: the clock's upright hand crosses it, the tick
  // leaves it empty.
  EXPECT_FALSE(inked(t, 13, 8));
  EXPECT_TRUE(inked(c, 13, 8));
  EXPECT_TRUE(inked(c, 15, 11));
  EXPECT_FALSE(inked(c, 20, 19));
  EXPECT_FALSE(inked(c, 10, 14));
}

}  // namespace
}  // namespace vorn::test
