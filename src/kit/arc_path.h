#pragma once

// Circles and arcs drawn as polylines of a fixed number of segments, so the spinner and the
// clock mark look the same on every platform and scale.

#include <QPainterPath>
#include <QPointF>

namespace vorn {

// An open polyline around centre from angle from_rad through sweep_rad (radians, clockwise on
// screen), made of segments equal pieces.
QPainterPath arc_path(const QPointF& centre, double radius, double from_rad, double sweep_rad,
                      int segments);

}  // namespace vorn
