#pragma once

// Antialiased round shapes on a plain background, drawn from small pictures made once: a disc
// whole, a rounded rectangle as its four corners with flat fills between them. An edge pixel
// of a filled shape depends only on the curve through it, so on the same background at the
// same whole-pixel place the pictures are the very pixels the painter's own fill gives, at a
// blit's cost instead of a rasterisation. A painter that scales (a scaled window, a dense
// screen), moves by part of a pixel or paints anywhere but on a 32-bit image fills the shape
// itself, as does a rectangle too small to have room between its corners.
//
//   tiles.rounded_rect(painter, bubble, RADIUS, fill, background);
//
// Interface thread.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>

class QPainter;

namespace vorn {

class ShapeTiles {
 public:
  // What is under the shape must be the background alone.
  void disc(QPainter& painter, const QRect& rect, const QColor& fill, const QColor& background);
  void rounded_rect(QPainter& painter, const QRect& rect, int radius, const QColor& fill,
                    const QColor& background);

 private:
  // The picture of a shape in a box of that size; rounded: with that radius, else a disc.
  const QImage& _tile(const QPainter& painter, const QSize& size, int radius, const QColor& fill,
                      const QColor& background);

  QHash<QString, QImage> _tiles;
};

}  // namespace vorn
