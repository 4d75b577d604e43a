/*
 * Draws a small clock or tick with plain painter calls. The widget's own paintEvent goes through
 * the static paint, which can also be called without a widget; it saves and restores the painter,
 * so the caller's pen, brush and transform survive.
 */
#include "kit/status_mark.h"

#include <QPainter>
#include <numbers>

#include "kit/arc_path.h"

namespace vorn {

StatusMark::StatusMark(const QString& kind, const QColor& color, QWidget* parent)
    : QWidget(parent), kind_(kind), color_(color) {
  setFixedSize(WIDTH, HEIGHT);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StatusMark::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, QPointF(0, 0), kind_, color_);
}

void StatusMark::paint(QPainter& painter, const QPointF& origin, const QString& kind,
                       const QColor& color) {
  painter.save();
  painter.translate(origin);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  if (kind == QLatin1String("clock")) {
    painter.setPen(QPen(color, LINE_WIDTH * CLOCK_LINE_SHARE));
    const QPointF centre(13.0, 11.0);
    painter.drawPath(arc_path(centre, CLOCK_RADIUS, 0.0, 2.0 * std::numbers::pi, CLOCK_SEGMENTS));
    // The hands, 5.5 up and 4 to the right, stay inside the ring of radius 8.
    painter.drawLine(centre, centre + QPointF(0.0, -5.5));
    painter.drawLine(centre, centre + QPointF(4.0, 0.0));
  } else {
    painter.setPen(QPen(color, LINE_WIDTH));
    // With HEIGHT 22 the corners are (4, 12.1), (10, 18.04) and (22, 4.4).
    const QPointF tick[] = {{4.0, 0.55 * HEIGHT}, {10.0, 0.82 * HEIGHT}, {22.0, 0.2 * HEIGHT}};
    painter.drawPolyline(tick, 3);
  }
  painter.restore();
}

}  // namespace vorn
