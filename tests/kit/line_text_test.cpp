// A line shaped once draws the very pixels QPainter::drawText draws for the same text, font,
// rectangle and alignment, at the interface's own size and scaled: names and stamps of the
// painted chat rows look as they did when every paint shaped them.
#include "kit/line_text.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>

namespace vorn::test {
namespace {

struct Case {
  const char* what;
  QString text;
  int pixels;
  QRect rect;
  int flags;
  // A widget's painter is left to right; one on an image follows the text.
  Qt::LayoutDirection direction = Qt::LeftToRight;
};

QFont sized(int pixels) {
  QFont font;
  font.setPixelSize(pixels);
  return font;
}

// scale: a window that shows the interface scaled paints it through a scaled painter.
QImage drawn(const Case& c, double scale, bool shaped_once) {
  QImage image(420, 120, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor("#20242b"));
  QPainter painter(&image);
  painter.setLayoutDirection(c.direction);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(scale, scale);
  painter.translate(3, 5);  // rows are drawn with the painter moved to their origin
  painter.setPen(QColor("#ff7aa8"));
  const QFont font = sized(c.pixels);
  if (shaped_once) {
    LineText(c.text, font).draw(painter, c.rect, c.flags);
  } else {
    painter.setFont(font);
    painter.drawText(c.rect, c.flags | Qt::TextSingleLine, c.text);
  }
  return image;
}

TEST(LineTextTest, DrawsWhatDrawTextDrawsForEveryAlignmentRoomAndText) {
  const int left = Qt::AlignLeft | Qt::AlignVCenter;
  const int right = Qt::AlignRight | Qt::AlignVCenter;
  const QString variants = QString("очень длинный вариант") + QChar(0x9c) + "короткий";
  const Case cases[] = {
      {"a name", "Игрок12", 26, QRect(10, 10, 300, 34), left},
      {"a name cut with an ellipsis", "Очень длинное имя…", 26, QRect(10, 10, 120, 34), left},
      {"a stamp on the right", "вчера, 12:30", 22, QRect(0, 40, 400, 30), right},
      {"a stamp wider than its room", "12 мая 2025, 09:05", 22, QRect(0, 40, 90, 30), right},
      {"a letter in a disc", "Ж", 27, QRect(20, 20, 60, 60), Qt::AlignCenter},
      {"an emoji and a word", QString::fromUtf8("🐱 Кот"), 24, QRect(5, 5, 300, 40), left},
      {"right to left letters", QString::fromUtf8("مرحبا Aria"), 26, QRect(5, 5, 300, 40), right},
      {"right to left letters in a painter that follows the text", QString::fromUtf8("مرحبا Aria"),
       26, QRect(5, 5, 300, 40), right, Qt::LayoutDirectionAuto},
      {"trailing spaces", "Aria   ", 26, QRect(5, 5, 300, 40), right},
      {"a line break, a tab and a return", "а\nб\tв\rг", 24, QRect(5, 5, 300, 40), left},
      {"an ampersand", "Tom & Jerry", 24, QRect(5, 5, 300, 40), left},
      {"a room lower than the line", "Игрок", 26, QRect(5, 5, 300, 12), left},
      {"top and bottom", "верх", 22, QRect(5, 5, 200, 80), Qt::AlignTop | Qt::AlignHCenter},
      {"bottom", "низ", 22, QRect(5, 5, 200, 80), Qt::AlignBottom | Qt::AlignRight},
      {"length variants", variants, 22, QRect(5, 5, 150, 40), left},
      {"nothing", "", 22, QRect(5, 5, 150, 40), left},
  };
  for (const Case& c : cases)
    for (const double scale : {1.0, 0.4, 1.5})
      EXPECT_EQ(drawn(c, scale, true), drawn(c, scale, false)) << c.what << " scaled " << scale;
}

TEST(LineTextTest, DrawsNothingWithoutAPen) {
  QImage image(100, 40, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  const QImage blank = image;
  QPainter painter(&image);
  painter.setPen(Qt::NoPen);
  LineText("Aria", sized(24)).draw(painter, QRectF(0, 0, 100, 40), Qt::AlignLeft);
  painter.end();
  EXPECT_EQ(image, blank);
}

}  // namespace
}  // namespace vorn::test
