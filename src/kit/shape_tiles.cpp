/*
 * Draws filled discs and rounded rectangles by copying small pictures drawn once, instead of
 * running the antialiased fill each time. Each public method first asks one_to_one() whether a
 * copy would land pixel for pixel, and fills the shape directly if not. Otherwise _tile() finds or
 * draws the picture. Tiles include the background colour, so the caller must pass the colour that
 * really lies under the shape.
 */
#include "kit/shape_tiles.h"

#include <QPaintEngine>
#include <QPainter>
#include <cmath>

namespace vorn {

namespace {

// The painter puts a picture's pixels one to one onto a 32-bit image: only then are they the
// pixels its own fill would give.
bool one_to_one(const QPainter& painter) {
  // Scaling, rotation or a fractional offset such as 10.5 would resample the tile and blur its
  // edge.
  const QTransform device = painter.deviceTransform();
  if (device.type() > QTransform::TxTranslate || device.dx() != std::floor(device.dx()) ||
      device.dy() != std::floor(device.dy()))
    return false;
  if (!(painter.renderHints() & QPainter::Antialiasing) || painter.opacity() != 1.0 ||
      painter.compositionMode() != QPainter::CompositionMode_SourceOver)
    return false;
  // Besides choosing the case, this check is what makes the cast to QImage valid, here and in
  // _tile().
  const QPaintEngine* engine = painter.paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice() ||
      engine->paintDevice()->devType() != QInternal::Image)
    return false;
  const QImage::Format format = static_cast<const QImage*>(engine->paintDevice())->format();
  return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
}

// Radius 0 stands for an ellipse. The painter's pen and brush stay changed, while the tile path
// leaves them alone, so callers can't count on either.
void fill_shape(QPainter& painter, const QRect& rect, int radius, const QColor& fill) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  if (radius > 0)
    painter.drawRoundedRect(QRectF(rect), radius, radius);
  else
    painter.drawEllipse(rect);
}

}  // namespace

// Call it only after one_to_one() has accepted the painter, since the device is cast to QImage
// unchecked. The result refers into the cache, and both callers draw from it before another tile
// is added.
const QImage& ShapeTiles::_tile(const QPainter& painter, const QSize& size, int radius,
                                const QColor& fill, const QColor& background) {
  const auto format = static_cast<const QImage*>(painter.paintEngine()->paintDevice())->format();
  // The key holds everything the pixels depend on; a value left out would let one shape be drawn
  // with another's tile.
  const QString key = QString("%1x%2 %3 %4 %5 %6")
                          .arg(size.width())
                          .arg(size.height())
                          .arg(radius)
                          .arg(fill.rgba())
                          .arg(background.rgba())
                          .arg(int(format));
  auto found = _tiles.find(key);
  if (found != _tiles.end()) return found.value();
  QImage tile(size, format);
  // Filled first, so the soft edge pixels blend the fill with the background.
  tile.fill(background);
  QPainter on_tile(&tile);
  on_tile.setRenderHint(QPainter::Antialiasing);
  fill_shape(on_tile, tile.rect(), radius, fill);
  on_tile.end();
  return _tiles.insert(key, tile).value();
}

void ShapeTiles::disc(QPainter& painter, const QRect& rect, const QColor& fill,
                      const QColor& background) {
  if (!one_to_one(painter)) {
    fill_shape(painter, rect, 0, fill);
    return;
  }
  painter.drawImage(rect.topLeft(), _tile(painter, rect.size(), 0, fill, background));
}

void ShapeTiles::rounded_rect(QPainter& painter, const QRect& rect, int radius, const QColor& fill,
                              const QColor& background) {
  // Room for a flat run between the corners, so no pixel has two curves through it.
  const int side = 2 * radius + 2;
  // Radius 8 gives a tile side of 18: corners at 0 to 7 and 10 to 17, with two flat pixels
  // between. One such tile serves any larger rectangle of that radius and those colours.
  if (radius <= 0 || rect.width() < side || rect.height() < side || !one_to_one(painter)) {
    fill_shape(painter, rect, radius, fill);
    return;
  }
  const QImage& tile = _tile(painter, QSize(side, side), radius, fill, background);
  const int far = side - radius;
  // QRect::right() is the last pixel inside, hence the +1. With left 20, width 100 and radius 8 it
  // is 119, so the right corners start at 112.
  const int right = rect.right() + 1 - radius;
  const int bottom = rect.bottom() + 1 - radius;
  painter.drawImage(QPoint(rect.left(), rect.top()), tile, QRect(0, 0, radius, radius));
  painter.drawImage(QPoint(right, rect.top()), tile, QRect(far, 0, radius, radius));
  painter.drawImage(QPoint(rect.left(), bottom), tile, QRect(0, far, radius, radius));
  painter.drawImage(QPoint(right, bottom), tile, QRect(far, far, radius, radius));
  // The three fills and four corners meet without overlapping, so no pixel is painted twice. At
  // 100 by 40 with radius 8, the strips are 84 by 8 and the middle is 100 by 24.
  const int inner = rect.width() - 2 * radius;
  painter.fillRect(QRect(rect.left() + radius, rect.top(), inner, radius), fill);
  painter.fillRect(
      QRect(rect.left(), rect.top() + radius, rect.width(), rect.height() - 2 * radius), fill);
  painter.fillRect(QRect(rect.left() + radius, bottom, inner, radius), fill);
}

}  // namespace vorn
