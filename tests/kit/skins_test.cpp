/*
 * Checks the colours and sizes a skin defines, first as plain values and then as pixels on
 * rendered widgets. The value tests read roles, style boxes and derived colours straight from the
 * skin. The pixel tests build widgets through w_, grab their top widget into an image and compare
 * single points with the skin's colours. Several expected numbers are literals, so they hold only
 * for the skin the fixture sets up.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRawFont>
#include <QTest>
#include <QVBoxLayout>

#include "kit/widgets.h"
#include "kit_fixture.h"

namespace vorn::test {
namespace {

using SkinsTest = KitTest;

TEST_F(SkinsTest, KeysRolesAndFallbacks) {
  for (const char* key : Skins::ORDER) {
    const Skins skin(key);
    EXPECT_EQ(skin.name, key);
    EXPECT_EQ(skin.palette->size(), 19) << key;  // 18 colour roles and the title
  }
  EXPECT_EQ(Skins::SKINS().size(), 4);
  // An unknown or empty key does not fail: it gives the dark skin, and its name then reads "dark".
  EXPECT_EQ(Skins("neon").name, "dark");
  EXPECT_EQ(Skins("").name, "dark");
  EXPECT_EQ(Skins("blue").color("accent"), QColor(0x58, 0xb6, 0xff));
  EXPECT_EQ(Skins("pink").color("on_accent"), QColor(0xff, 0xff, 0xff));
  EXPECT_EQ(Skins("white").color("mine"), QColor(0xd6, 0xe4, 0xff));
  EXPECT_EQ(Skins("dark").color("exp"), QColor(0xf2, 0xc1, 0x4e));
  // A role that is missing yields opaque magenta. The title shares the palette with the colours
  // but is no colour, so asking for it as one ends in the same magenta.
  EXPECT_EQ(Skins("dark").color("no_such_role"), QColor(0xff, 0x00, 0xff));
  EXPECT_EQ(Skins("dark").color("title"), QColor(0xff, 0x00, 0xff));
  EXPECT_EQ(Skins("white").title(), "Белый");
  EXPECT_EQ(Skins("dark").color("bg").alpha(), 255);
}

TEST_F(SkinsTest, BoxesHaveABorderOnlyWhenAsked) {
  const StyleBox plain = skin_.box("card");
  EXPECT_EQ(plain.radius, 22);
  EXPECT_EQ(plain.margin, 18);
  EXPECT_EQ(plain.border_width, 0);
  EXPECT_TRUE(plain.css().contains("border: none"));
  // Naming a border colour is what turns the border on: the width goes from 0 to 2 and the css
  // gains a solid line.
  const StyleBox framed = skin_.box("field", 16, 18, "line");
  EXPECT_EQ(framed.border_width, 2);
  EXPECT_TRUE(framed.css().contains("border: 2px solid rgba(52, 58, 70, 255)"));
  EXPECT_TRUE(framed.css().contains("border-radius: 16px"));
}

TEST_F(SkinsTest, DerivedButtonColours) {
  const QColor fill(0x2b, 0x30, 0x3a);
  // Hover moves each channel 6% of the way to full: red 43 becomes 43 + 212 * 0.06 = 55.72 of 255.
  // The 1e-4 tolerance would reject a result rounded to 56, so the channels must keep more than 8
  // bits.
  const QColor hover = Skins::hovered(fill);
  EXPECT_NEAR(hover.redF(), 0x2b / 255.0 + (1 - 0x2b / 255.0) * 0.06, 1e-4);
  EXPECT_NEAR(hover.blueF(), 0x3a / 255.0 + (1 - 0x3a / 255.0) * 0.06, 1e-4);
  const QColor down = Skins::pressed(fill);
  EXPECT_NEAR(down.greenF(), 0x30 / 255.0 * 0.88, 1e-4);
  EXPECT_EQ(Skins::with_alpha(fill, 0.5).alpha(), 128);
  // Hovering changes the colour channels and leaves the alpha as it was.
  EXPECT_EQ(Skins::hovered(Skins::with_alpha(fill, 0.5)).alpha(), 128);
}

// Renders one button of the themed tree and reads the colour of its face.
QColor face_of(QWidget* root, QPushButton* button) {
  // A child added to a parent that is already visible stays hidden, and its layout skips it, until
  // it is shown. Activating the layout then places it at once, so the geometry read below is valid
  // without running the event loop.
  button->show();
  root->layout()->activate();
  // The root is grabbed, not the button, so that a translucent face is blended with the background
  // behind it.
  const QImage image = root->grab().toImage();
  const QPoint inside = button->geometry().topLeft() + QPoint(12, button->height() / 2);
  return image.pixelColor(inside);
}

TEST_F(SkinsTest, ButtonStatesOnScreen) {
  auto* layout = new QVBoxLayout(root_.get());
  root_->setAutoFillBackground(true);
  root_->show();
  const QColor bg = skin_.color("bg");
  // The opaque colour that results from painting c at opacity a over the background.
  const auto blend = [&bg](const QColor& c, double a) {
    return QColor::fromRgbF(c.redF() * a + bg.redF() * (1 - a),
                            c.greenF() * a + bg.greenF() * (1 - a),
                            c.blueF() * a + bg.blueF() * (1 - a));
  };
  struct Case {
    const char* variation;
    QColor normal;
    QColor hover;
    QColor down;
    QColor disabled;
  };
  const QColor base = skin_.color("card_alt");
  const QColor accent = skin_.color("accent");
  // A disabled button shows its normal face at half opacity. The flat one has no face of its own,
  // so at rest and disabled the background shows through, and hover and press share one 12% accent
  // tint.
  const Case cases[] = {
      {"", base, Skins::hovered(base), Skins::pressed(base), blend(base, 0.5)},
      {"AccentButton", accent, Skins::hovered(accent), Skins::pressed(accent), blend(accent, 0.5)},
      {"FlatButton", bg, blend(accent, 0.12), blend(accent, 0.12), bg},
  };
  for (const Case& c : cases) {
    QPushButton* button = w_.button("Кнопка", {}, c.variation);
    layout->addWidget(button);
    EXPECT_TRUE(color_is(face_of(root_.get(), button), c.normal)) << c.variation << " normal";
    QTest::mouseMove(button, QPoint(button->width() / 2, button->height() / 2));
    EXPECT_TRUE(color_is(face_of(root_.get(), button), c.hover)) << c.variation << " hover";
    // The pointer leaves the button first, so the next sample shows the pressed state without
    // hover.
    QTest::mouseMove(root_.get(), QPoint(1, 1));
    button->setDown(true);
    EXPECT_TRUE(color_is(face_of(root_.get(), button), c.down)) << c.variation << " pressed";
    button->setDown(false);
    button->setEnabled(false);
    EXPECT_TRUE(color_is(face_of(root_.get(), button), c.disabled)) << c.variation << " disabled";
    // Deleting the button also takes it out of the layout, so each case is measured with one
    // button in the window.
    delete button;
  }
}

TEST_F(SkinsTest, FieldsAndThemeText) {
  const Theme theme = skin_.make_theme();
  EXPECT_EQ(theme.font.pixelSize(), 30);
  EXPECT_EQ(theme.font.families().front(), Skins::default_family());
  EXPECT_EQ(theme.palette.color(QPalette::PlaceholderText), skin_.color("muted"));
  EXPECT_EQ(theme.vbox_spacing, 14);
  EXPECT_EQ(theme.hbox_spacing, 12);
  // The style sheet of a flat button: transparent when focused, tinted on hover.
  EXPECT_TRUE(theme.style_sheet.contains(
      "QPushButton[variation=\"FlatButton\"]:focus { background-color: rgba(255, 122, 168, 0);"));
  // The same 12% tint as on screen: 0.12 * 255 = 30.6, written as alpha 31.
  EXPECT_TRUE(theme.style_sheet.contains(
      "QPushButton[variation=\"FlatButton\"]:hover { background-color: rgba(255, 122, 168, 31);"));

  auto* layout = new QVBoxLayout(root_.get());
  QLineEdit* field = w_.edit("Имя");
  QLineEdit* read_only = w_.edit("Имя");
  read_only->setReadOnly(true);
  layout->addWidget(field);
  layout->addWidget(read_only);
  // Nothing here shows the window, so it takes the size its layout asks for before it is grabbed.
  root_->adjustSize();
  const QImage image = root_->grab().toImage();
  const auto at = [&image](QWidget* wdg, int x, int y) {
    return image.pixelColor(wdg->geometry().topLeft() + QPoint(x, y));
  };
  // The border is 2 px wide, so y = 1 still lies on it, while y = 10 is in the fill.
  EXPECT_TRUE(color_is(at(field, field->width() / 2, 1), skin_.color("line")));  // border
  EXPECT_TRUE(color_is(at(field, field->width() / 2, 10), skin_.color("field")));
  EXPECT_TRUE(color_is(at(read_only, read_only->width() / 2, 1), skin_.color("card_alt")));
  EXPECT_GE(field->height(), Widgets::ROW_HEIGHT);
}

TEST_F(SkinsTest, DialogsHaveTheFrameAndThePanelMargin) {
  auto* dialog = new QDialog(root_.get());
  auto* column = new QVBoxLayout(dialog);
  QLabel* text = w_.label("Удалить из друзей?");
  column->addWidget(text);
  dialog->resize(640, 300);
  dialog->show();
  column->activate();
  // The test sets no margins on the layout, so the 28 px come from the theme.
  EXPECT_EQ(text->geometry().topLeft(), QPoint(28, 28));
  const QImage image = dialog->grab().toImage();
  EXPECT_TRUE(color_is(image.pixelColor(320, 1), skin_.color("line")));
  EXPECT_TRUE(color_is(image.pixelColor(320, 10), skin_.color("card")));
  EXPECT_TRUE(color_is(image.pixelColor(1, 150), skin_.color("line")));
  delete dialog;
}

TEST_F(SkinsTest, SymbolFallbacksAreComputedOnce) {
  const QFont base(Skins::default_family());
  const QStringList first = Skins::symbol_fallbacks(base);
  // removeDuplicates edits the list and returns how many entries it dropped, hence the copy; 0
  // means each family is listed once.
  EXPECT_EQ(QStringList(first).removeDuplicates(), 0);
  QFont other("Monospace");
  // A different base font must give the same list, since the first result is kept.
  EXPECT_EQ(Skins::symbol_fallbacks(other), first);
  // Every chosen family draws at least one symbol that the base font lacks.
  const QRawFont raw = QRawFont::fromFont(base);
  for (const QString& family : first) {
    const QRawFont fallback = QRawFont::fromFont(QFont(family));
    bool useful = false;
    // Going through UCS-4 yields whole code points, so a symbol stored as a surrogate pair counts
    // as one.
    for (uint symbol : Skins::SYMBOLS.toUcs4()) {
      useful |= !raw.supportsCharacter(symbol) && fallback.supportsCharacter(symbol);
    }
    EXPECT_TRUE(useful) << family.toStdString();
  }
  EXPECT_EQ(Skins::SYMBOLS.toUcs4().size(), 25);
}

}  // namespace
}  // namespace vorn::test
