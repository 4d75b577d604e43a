/*
 * Joins segments + 1 points at evenly spaced angles with straight lines, so both ends of the arc
 * are exact.
 */
#include "kit/arc_path.h"

#include <algorithm>
#include <cmath>

namespace vorn {

QPainterPath arc_path(const QPointF& centre, double radius, double from_rad, double sweep_rad,
                      int segments) {
  // Zero or a negative count becomes 1, which also keeps the division below defined.
  segments = std::max(1, segments);
  QPainterPath path;
  for (int i = 0; i <= segments; ++i) {
    const double a = from_rad + sweep_rad * i / segments;
    const QPointF point = centre + QPointF(std::cos(a), std::sin(a)) * radius;
    if (i == 0) {
      path.moveTo(point);
    } else {
      path.lineTo(point);
    }
  }
  return path;
}

}  // namespace vorn
