// Shapes drawn from pictures made once are the very pixels the painter's own antialiased fill
// gives on the same background, wherever on the image they land; a painter that scales
// fills them itself.
#include "kit/shape_tiles.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace vorn::test {
namespace {

const QColor BACKGROUND("#15181d");
const QColor FILL("#2b3340");

struct Shape {
  const char* what;
  QRect rect;
  int radius;  // 0: a disc
};

// The shape on a fresh image, the painter moved by offset and scaled by scale; tiles: drawn
// from pictures, else filled by the painter.
QImage drawn(const Shape& shape, QImage::Format format, const QPoint& offset, double scale,
             ShapeTiles* tiles) {
  QImage image(700, 300, format);
  image.fill(BACKGROUND);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(offset);
  painter.scale(scale, scale);
  if (tiles && shape.radius > 0) {
    tiles->rounded_rect(painter, shape.rect, shape.radius, FILL, BACKGROUND);
  } else if (tiles) {
    tiles->disc(painter, shape.rect, FILL, BACKGROUND);
  } else {
    painter.setPen(Qt::NoPen);
    painter.setBrush(FILL);
    if (shape.radius > 0)
      painter.drawRoundedRect(QRectF(shape.rect), shape.radius, shape.radius);
    else
      painter.drawEllipse(shape.rect);
  }
  return image;
}

TEST(ShapeTilesTest, TheirPixelsAreThoseOfTheFillEverywhereAndAtEveryScale) {
  const Shape shapes[] = {
      {"a wide bubble", QRect(75, 10, 560, 148), 22},
      {"a bubble just roomy enough", QRect(3, 7, 46, 46), 22},
      {"a bubble too small for the pictures", QRect(3, 7, 40, 60), 22},
      {"a tall narrow bubble", QRect(120, 0, 50, 290), 22},
      {"an avatar disc", QRect(0, 0, 60, 60), 0},
      {"an odd disc", QRect(31, 17, 37, 37), 0},
  };
  const QPoint offsets[] = {{0, 0}, {5, 113}, {-30, 41}};
  ShapeTiles tiles;  // one set of pictures for every case, as a list keeps them
  for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied})
    for (const Shape& shape : shapes)
      for (const QPoint& offset : offsets)
        for (const double scale : {1.0, 0.4, 1.5})
          EXPECT_EQ(drawn(shape, format, offset, scale, &tiles),
                    drawn(shape, format, offset, scale, nullptr))
              << shape.what << " at " << offset.x() << "," << offset.y() << " scaled " << scale
              << " format " << int(format);
}

}  // namespace
}  // namespace vorn::test
