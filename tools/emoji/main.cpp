// Draws the chat emoji set: one horizontal strip of frames per emoji into art/emoji/ and the
// set's description into data/chat_emoji.json (names, captions, frame durations, frame size,
// still frame). Round faces and a few objects, most of them short loops.
// Usage: QT_QPA_PLATFORM=offscreen vorn-emoji <repository root>
//
// Frames are drawn at 4x on a 108-unit square and scaled down, so the small pictures keep
// smooth edges.

#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Each emoji is a record of names, frame durations and a drawing function, and set() builds the
// list of them. main() walks that list: strip() calls the drawing function once per frame, shrinks
// each result and lays the frames side by side, and the strip is saved as a PNG while the record's
// other fields go into a JSON array. The JSON is written last, after the strips have been saved.
// Drawing functions share small helpers for faces, eyes, mouths and shapes, which set the pen and
// brush they need and leave them on the painter.
constexpr int BASE = 27;
// Ties the drawing units to the output size: 27 * 4 = 108 units per BASE. Changing either constant
// alone would make the fixed coordinates below miss the canvas.
constexpr int OVERSAMPLE = 4;
constexpr double PI = 3.14159265358979;

const QColor SKIN(0xff, 0xcc, 0x33);
const QColor SKIN_EDGE(0xc8, 0x8a, 0x10);
const QColor INK(0x3a, 0x24, 0x10);
const QColor WHITE(0xff, 0xff, 0xff);
const QColor BLUSH(0xff, 0x7a, 0x8a, 170);
const QColor TEAR(0x5a, 0xb8, 0xff);
const QColor HEART(0xf0, 0x3a, 0x5a);

// One frame: painter on a 108-unit square per base frame (wider frames are wider), phase in
// [0, 1) through the loop, frame index and count.
struct Frame {
  // Borrowed from strip(), which makes a new painter for each frame. A drawing function may
  // therefore move or rotate it without restoring, but must not keep it after returning.
  QPainter& p;
  // Equals index / count, so it stops short of 1: eight frames run from 0 to 0.875. The step back
  // to 0 then completes the loop without showing the same picture twice.
  double t;
  int index;
  int count;
};
using Draw = std::function<void(Frame&)>;

struct Emoji {
  QString name;
  QString label;
  // Milliseconds per frame. The length of this list is also the frame count, so a lookup table
  // indexed by Frame::index needs at least as many entries.
  std::vector<int> ms;
  // Size of one frame in finished pixels; the drawing function sees it multiplied by OVERSAMPLE.
  int width = BASE;
  int height = BASE;
  // Index of the still frame. It is only passed on to the JSON; drawing does not depend on it.
  int still = 0;
  Draw draw;
};

// The radius of 46 plus half of the 4-unit outline reaches 48 units from the centre, so at dy = 0
// the face spans y from 8 to 104. That leaves about 4 units below and 8 above for bouncing.
void face(QPainter& p, const QColor& fill = SKIN, double dy = 0) {
  p.setPen(QPen(SKIN_EDGE, 4));
  p.setBrush(fill);
  p.drawEllipse(QPointF(54, 56 + dy), 46, 46);
}

void eyes(QPainter& p, double open = 1.0, double dy = 0, double dx = 0) {
  p.setPen(Qt::NoPen);
  p.setBrush(INK);
  // A vertical radius, kept at 1.5 or more so that a shut eye still shows as a thin line: open =
  // 0.1 would give 0.9 and is raised to 1.5.
  const double h = std::max(1.5, 9.0 * open);
  p.drawEllipse(QPointF(38 + dx, 46 + dy), 6, h);
  p.drawEllipse(QPointF(70 + dx, 46 + dy), 6, h);
}

void smile(QPainter& p, double width = 24, double depth = 14, double dy = 0) {
  QPainterPath path;
  path.moveTo(54 - width, 66 + dy);
  // A quadratic curve gets only halfway to its control point, hence the doubled depth. With depth
  // 14 the corners are at y = 66, the control point at 94 and the lowest point of the mouth at 80.
  path.quadTo(54, 66 + dy + 2 * depth, 54 + width, 66 + dy);
  p.setPen(QPen(INK, 5, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
}

// The sizes w and h are radii, so the mouth is twice as wide and high as the numbers passed in.
void open_mouth(QPainter& p, double w, double h, double dy = 0) {
  p.setPen(Qt::NoPen);
  p.setBrush(INK);
  p.drawEllipse(QPointF(54, 74 + dy), w, h);
}

void heart(QPainter& p, QPointF c, double s, const QColor& color = HEART) {
  QPainterPath path;
  // Starts at the bottom tip, climbs the left side to the notch at 0.35 * s above c, and returns
  // down the mirrored right side. Both curves must keep matching numbers or the heart turns
  // lopsided.
  path.moveTo(c.x(), c.y() + s * 0.9);
  path.cubicTo(c.x() - s * 1.6, c.y() - s * 0.1, c.x() - s * 0.6, c.y() - s * 1.2, c.x(),
               c.y() - s * 0.35);
  path.cubicTo(c.x() + s * 0.6, c.y() - s * 1.2, c.x() + s * 1.6, c.y() - s * 0.1, c.x(),
               c.y() + s * 0.9);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawPath(path);
}

void drop(QPainter& p, QPointF c, double s, const QColor& color = TEAR) {
  QPainterPath path;
  // The point c is the middle of the round part, not of the whole shape: the tip is 1.4 * s above
  // it and the bottom s below.
  path.moveTo(c.x(), c.y() - s * 1.4);
  path.cubicTo(c.x() + s, c.y() - s * 0.2, c.x() + s, c.y() + s, c.x(), c.y() + s);
  path.cubicTo(c.x() - s, c.y() + s, c.x() - s, c.y() - s * 0.2, c.x(), c.y() - s * 1.4);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawPath(path);
}

void star(QPainter& p, QPointF c, double outer, double inner, double turn, const QColor& color) {
  QPainterPath path;
  for (int i = 0; i < 10; ++i) {
    // Ten corners, 36 degrees apart, alternate between the outer and inner radius. Taking off a
    // quarter turn puts the first outer corner straight up when turn is 0, since angle 0 points
    // right.
    const double a = turn + i * PI / 5 - PI / 2;
    const double r = i % 2 ? inner : outer;
    const QPointF point(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    i == 0 ? path.moveTo(point) : path.lineTo(point);
  }
  path.closeSubpath();
  p.setPen(QPen(color.darker(140), 3));
  p.setBrush(color);
  p.drawPath(path);
}

void text(QPainter& p, const QRectF& box, const QString& s, const QColor& color, int px) {
  QFont font("DejaVu Sans");
  font.setBold(true);
  // Sized in pixels, not points, so the letters keep their proportion to the drawing whatever the
  // screen's resolution setting is.
  font.setPixelSize(px);
  p.setFont(font);
  p.setPen(color);
  p.drawText(box, Qt::AlignCenter, s);
}

// One full sine per loop, equal at t = 0 and t = 1, so motion built on it joins up at the seam. A
// whole multiple of t or a constant shift keeps that property; taking std::abs gives two pulses
// per loop.
double wave(double t) {
  return std::sin(2 * PI * t);
}

// The order of the calls below becomes the order of the entries in the JSON.
std::vector<Emoji> set() {
  std::vector<Emoji> out;
  auto add = [&](QString name, QString label, std::vector<int> ms, Draw draw, int still = 0,
                 int width = BASE, int height = BASE) {
    // The prefixed name serves both as the JSON name and as the PNG's file name, so names have to
    // be unique or one strip overwrites another.
    out.push_back({"ky_" + name, label, std::move(ms), width, height, still, std::move(draw)});
  };
  add("smile", "Улыбка", {1400, 70, 70, 70, 1000, 70}, [](Frame& f) {
    face(f.p);
    // Frames 0 and 4 hold the eyes open for 1400 and 1000 ms. Between them comes a three-frame
    // blink, and frame 5 is a single quick one before the loop restarts.
    const double open[] = {1, 0.5, 0.1, 0.5, 1, 0.1};
    eyes(f.p, open[f.index]);
    smile(f.p);
  });
  add("laugh", "Смех", {90, 90, 90, 90, 90, 90, 90, 90}, [](Frame& f) {
    // Negative is up, as y grows downwards, so the face hops up to 4 units twice per loop and
    // never sinks below its resting place.
    const double dy = -4 * std::abs(wave(f.t));
    face(f.p, SKIN, dy);
    f.p.setPen(QPen(INK, 5, Qt::SolidLine, Qt::RoundCap));
    f.p.drawLine(QPointF(30, 48 + dy), QPointF(44, 42 + dy));
    f.p.drawLine(QPointF(78, 48 + dy), QPointF(64, 42 + dy));
    // At eight frames the doubled wave lands on 0 and 1 in turn, so the mouth height flips between
    // 10 and 13 on each frame.
    open_mouth(f.p, 18, 10 + 3 * std::abs(wave(f.t * 2)), dy - 4);
    drop(f.p, QPointF(18, 40 + dy + 6 * f.t), 5);
    drop(f.p, QPointF(90, 40 + dy + 6 * f.t), 5);
  });
  add("wink", "Подмигивание", {900, 80, 80, 500, 80, 80}, [](Frame& f) {
    face(f.p);
    const double open[] = {1, 0.4, 0.05, 0.05, 0.4, 1};
    f.p.setPen(Qt::NoPen);
    f.p.setBrush(INK);
    f.p.drawEllipse(QPointF(38, 46), 6, 9);
    // The eyes are drawn by hand because eyes() would shut both. The right one closes to the 1.5
    // minimum, as 9 * 0.05 is only 0.45, and frame 3 holds it there for 500 ms.
    f.p.drawEllipse(QPointF(70, 46), 6, std::max(1.5, 9 * open[f.index]));
    smile(f.p, 20, 10);
  });
  add("sad", "Грусть", {160, 160, 160, 160, 160, 160, 160, 160}, [](Frame& f) {
    face(f.p, SKIN.lighter(105));
    eyes(f.p, 0.7, 4);
    QPainterPath path;
    path.moveTo(34, 84);
    path.quadTo(54, 66, 74, 84);
    f.p.setPen(QPen(INK, 5, Qt::SolidLine, Qt::RoundCap));
    f.p.setBrush(Qt::NoBrush);
    f.p.drawPath(path);
    drop(f.p, QPointF(36, 60 + 34 * f.t), 5);
  });
  add("angry", "Злость", {120, 120, 120, 120, 120, 120}, [](Frame& f) {
    // A factor of 100 leaves the colour as it is. At six frames the factors run 100, 117, 117 and
    // repeat, giving two flushes per loop.
    const QColor red = QColor(0xff, 0x99, 0x33).darker(100 + int(20 * std::abs(wave(f.t))));
    face(f.p, red);
    f.p.setPen(QPen(INK, 6, Qt::SolidLine, Qt::RoundCap));
    f.p.drawLine(QPointF(26, 32), QPointF(46, 40));
    f.p.drawLine(QPointF(82, 32), QPointF(62, 40));
    eyes(f.p, 0.6, 6);
    QPainterPath path;
    path.moveTo(36, 84);
    path.quadTo(54, 72, 72, 84);
    f.p.setBrush(Qt::NoBrush);
    f.p.drawPath(path);
  });
  add("cry", "Плач", {110, 110, 110, 110, 110, 110, 110, 110}, [](Frame& f) {
    face(f.p);
    f.p.setPen(QPen(INK, 5, Qt::SolidLine, Qt::RoundCap));
    f.p.drawLine(QPointF(30, 46), QPointF(46, 46));
    f.p.drawLine(QPointF(62, 46), QPointF(78, 46));
    open_mouth(f.p, 14, 9 + 2 * wave(f.t));
    f.p.setPen(Qt::NoPen);
    f.p.setBrush(TEAR);
    for (int i = 0; i < 3; ++i) {
      // Three tears, 16 units apart, share a 48-unit fall and wrap from its end to its start. At t
      // = 0.5 the third is at 24 + 32 = 56, wrapped to 8, so y = 60. One loop moves each tear the
      // full 48, which hides the seam.
      const double y = 52 + std::fmod(f.t * 48 + i * 16, 48);
      f.p.drawEllipse(QPointF(34, y), 5, 6);
      f.p.drawEllipse(QPointF(74, y), 5, 6);
    }
  });
  add("love", "Влюблённость", {130, 130, 130, 130, 130, 130}, [](Frame& f) {
    face(f.p);
    const double s = 9 + 2.5 * wave(f.t);
    heart(f.p, QPointF(38, 46), s);
    heart(f.p, QPointF(70, 46), s);
    smile(f.p, 20, 12);
  });
  add("cool", "Круто", {700, 60, 60, 60, 60, 60, 60, 700}, [](Frame& f) {
    face(f.p);
    f.p.setPen(Qt::NoPen);
    f.p.setBrush(QColor(0x20, 0x20, 0x28));
    f.p.drawRoundedRect(QRectF(20, 36, 30, 20), 6, 6);
    f.p.drawRoundedRect(QRectF(58, 36, 30, 20), 6, 6);
    f.p.drawRect(QRectF(48, 40, 12, 5));
    // The glint crosses during the six short frames, its x going from 18 to 88 in steps of 14.
    // Frames 7 and 0 follow each other without it, so the glasses rest for 1400 ms.
    if (f.index >= 1 && f.index <= 6) {
      const double x = 18 + (f.index - 1) * 14;
      f.p.setBrush(QColor(255, 255, 255, 200));
      f.p.drawPolygon(
          QPolygonF({QPointF(x, 56), QPointF(x + 6, 36), QPointF(x + 12, 36), QPointF(x + 6, 56)}));
    }
    smile(f.p, 18, 8, 4);
  });
  add("sleep", "Сон", {150, 150, 150, 150, 150, 150, 150, 150, 150, 150}, [](Frame& f) {
    face(f.p, SKIN.lighter(108));
    f.p.setPen(QPen(INK, 5, Qt::SolidLine, Qt::RoundCap));
    // Arc angles are in sixteenths of a degree and run anticlockwise: half a turn from the left
    // end passes through the bottom, giving a lid that curves down.
    f.p.drawArc(QRectF(30, 40, 16, 12), 180 * 16, 180 * 16);
    f.p.drawArc(QRectF(62, 40, 16, 12), 180 * 16, 180 * 16);
    open_mouth(f.p, 6 + wave(f.t), 6 + wave(f.t));
    const double rise = f.t * 30;
    // The letter rises, grows and fades together. In the last of ten frames t is 0.9, so it is 27
    // units higher, 31 pixels tall and almost transparent, which softens its jump back to the
    // start.
    text(f.p, QRectF(62, 2 - rise + 20, 40, 30), "z",
         QColor(0x6a, 0x8a, 0xff, int(255 * (1 - f.t))), 22 + int(10 * f.t));
  });
  add("surprise", "Удивление", {600, 90, 90, 600, 90, 90}, [](Frame& f) {
    face(f.p);
    // Frame 3 is the peak: the eyes widen by 1.3 while the mouth table reaches 13, and this frame
    // is held for 600 ms.
    const double big = f.index == 3 ? 1.3 : 1.0;
    f.p.setPen(QPen(INK, 3));
    f.p.setBrush(WHITE);
    f.p.drawEllipse(QPointF(38, 44), 9 * big, 11 * big);
    f.p.drawEllipse(QPointF(70, 44), 9 * big, 11 * big);
    f.p.setBrush(INK);
    f.p.drawEllipse(QPointF(38, 44), 4, 5);
    f.p.drawEllipse(QPointF(70, 44), 4, 5);
    const double m[] = {6, 9, 11, 13, 11, 9};
    open_mouth(f.p, m[f.index] * 0.8, m[f.index]);
  });
  add("think", "Раздумье", {250, 250, 250, 250, 250, 250, 250, 250}, [](Frame& f) {
    face(f.p);
    eyes(f.p, 1, 0, 6);
    f.p.setPen(QPen(INK, 5, Qt::SolidLine, Qt::RoundCap));
    f.p.drawLine(QPointF(44, 78), QPointF(66, 74));
    f.p.setPen(Qt::NoPen);
    f.p.setBrush(WHITE.darker(110));
    // Counts 0, 1, 2, 3 twice over the eight frames. A frame count that is not a multiple of 4
    // would cut the last round short.
    const int dots = f.index % 4;
    for (int i = 0; i < dots; ++i) f.p.drawEllipse(QPointF(78 + i * 10, 22 - i * 4), 4, 4);
  });
  add("shy", "Смущение", {200, 200, 200, 200, 200, 200}, [](Frame& f) {
    face(f.p);
    eyes(f.p, 0.5, 2, -2);
    f.p.setPen(Qt::NoPen);
    QColor blush = BLUSH;
    // Opacity swings upwards from 100 and stays below 190, so the cheeks never lose their colour
    // entirely.
    blush.setAlpha(100 + int(90 * std::abs(wave(f.t))));
    f.p.setBrush(blush);
    f.p.drawEllipse(QPointF(26, 64), 10, 6);
    f.p.drawEllipse(QPointF(82, 64), 10, 6);
    smile(f.p, 10, 5, 4);
  });
  add("sweat", "Неловкость", {140, 140, 140, 140, 140, 140, 140, 140}, [](Frame& f) {
    face(f.p);
    eyes(f.p, 0.8);
    smile(f.p, 18, 4, 6);
    drop(f.p, QPointF(88, 24 + 24 * f.t), 7);
  });
  add("dizzy", "Головокружение", {90, 90, 90, 90, 90, 90, 90, 90}, [](Frame& f) {
    face(f.p, SKIN, 2 * wave(f.t));
    f.p.setPen(QPen(INK, 4, Qt::SolidLine, Qt::RoundCap));
    for (QPointF c : {QPointF(38, 46), QPointF(70, 46)}) {
      QPainterPath spiral;
      for (int i = 0; i <= 24; ++i) {
        // Each point is half a radian further round and 0.45 units further out, ending at a radius
        // of 10.8 after almost two turns. The t term spins the spiral exactly once per loop.
        const double a = 2 * PI * f.t + i * 0.5;
        const QPointF point(c.x() + i * 0.45 * std::cos(a), c.y() + i * 0.45 * std::sin(a));
        i == 0 ? spiral.moveTo(point) : spiral.lineTo(point);
      }
      f.p.setBrush(Qt::NoBrush);
      f.p.drawPath(spiral);
    }
    open_mouth(f.p, 9, 6);
  });
  add("kiss", "Поцелуй", {120, 120, 120, 120, 120, 120, 120, 120}, [](Frame& f) {
    face(f.p);
    eyes(f.p, 0.15);
    f.p.setPen(QPen(INK, 5, Qt::SolidLine, Qt::RoundCap));
    f.p.setBrush(Qt::NoBrush);
    // A negative span runs clockwise, so each arc is the right half of its ellipse. The two
    // stacked arcs form puckered lips shaped like a 3.
    f.p.drawArc(QRectF(48, 64, 12, 10), 90 * 16, -180 * 16);
    f.p.drawArc(QRectF(48, 72, 12, 10), 90 * 16, -180 * 16);
    heart(f.p, QPointF(76 + 18 * f.t, 64 - 40 * f.t), 6 + 5 * f.t);
  });
  add("no", "Нет", {100, 100, 100, 100, 100, 100}, [](Frame& f) {
    const double dx = 7 * wave(f.t);
    // Shifts the whole painter because face() takes no sideways offset; everything drawn
    // afterwards moves along.
    f.p.translate(dx, 0);
    face(f.p);
    eyes(f.p, 0.8);
    f.p.setPen(QPen(INK, 5, Qt::SolidLine, Qt::RoundCap));
    f.p.drawLine(QPointF(40, 78), QPointF(68, 78));
  });
  add("yes", "Да", {110, 110, 110, 110, 110, 110}, [](Frame& f) {
    // Face, eyes and mouth all take this same offset, which keeps the features in place on the
    // nodding head.
    const double dy = 6 * wave(f.t);
    face(f.p, SKIN, dy);
    eyes(f.p, 1, dy);
    smile(f.p, 20, 10, dy);
  });
  add("evil", "Коварство", {200, 200, 200, 200}, [](Frame& f) {
    face(f.p, QColor(0xa0, 0x6a, 0xe0));
    f.p.setPen(QPen(INK, 5, Qt::SolidLine, Qt::RoundCap));
    f.p.drawLine(QPointF(26, 36), QPointF(46, 44));
    f.p.drawLine(QPointF(82, 36), QPointF(62, 44));
    eyes(f.p, 0.6, 6);
    smile(f.p, 22, 10 + 3 * (f.index % 2));
    f.p.setPen(Qt::NoPen);
    f.p.setBrush(QColor(0xa0, 0x6a, 0xe0).darker(130));
    f.p.drawPolygon(QPolygonF({QPointF(16, 30), QPointF(24, 4), QPointF(34, 20)}));
    f.p.drawPolygon(QPolygonF({QPointF(92, 30), QPointF(84, 4), QPointF(74, 20)}));
  });
  add("neutral", "Без эмоций", {100}, [](Frame& f) {
    face(f.p);
    eyes(f.p);
    f.p.setPen(QPen(INK, 5, Qt::SolidLine, Qt::RoundCap));
    f.p.drawLine(QPointF(38, 76), QPointF(70, 76));
  });
  add("smirk", "Ухмылка", {100}, [](Frame& f) {
    face(f.p);
    eyes(f.p, 0.6, 2);
    QPainterPath path;
    path.moveTo(38, 78);
    path.quadTo(60, 82, 74, 68);
    f.p.setPen(QPen(INK, 5, Qt::SolidLine, Qt::RoundCap));
    f.p.setBrush(Qt::NoBrush);
    f.p.drawPath(path);
  });
  add("heart", "Сердце", {120, 90, 120, 400, 90, 90}, [](Frame& f) {
    // Two beats per loop: a strong one peaking at 36, a 400 ms rest at 30, then a weaker one at
    // 34.
    const double s[] = {30, 36, 32, 30, 34, 31};
    heart(f.p, QPointF(54, 58), s[f.index]);
    f.p.setPen(Qt::NoPen);
    f.p.setBrush(QColor(255, 255, 255, 140));
    f.p.drawEllipse(QPointF(38, 44), 6, 4);
  });
  add("star", "Звезда", {110, 110, 110, 110, 110, 110, 110, 110}, [](Frame& f) {
    // The star turns by only a fifth of a circle per loop. Its five points then fall on each
    // other's places, so it seems to spin on without a break.
    star(f.p, QPointF(54, 56), 46 + 4 * wave(f.t), 20, 2 * PI * f.t / 5, QColor(0xff, 0xd0, 0x30));
    f.p.setPen(Qt::NoPen);
    f.p.setBrush(QColor(255, 255, 255, int(200 * std::abs(wave(f.t)))));
    f.p.drawEllipse(QPointF(84, 20), 5, 5);
  });
  add("coin", "Монета", {90, 90, 90, 90, 90, 90, 90, 90}, [](Frame& f) {
    // Half a turn per loop: full width at t = 0, edge-on at 0.5, then widening again. The drawn
    // radius is kept at 4 or more so the coin does not vanish when edge-on.
    const double w = 44 * std::abs(std::cos(PI * f.t));
    f.p.setPen(QPen(QColor(0xb0, 0x80, 0x10), 4));
    f.p.setBrush(QColor(0xff, 0xc8, 0x30));
    f.p.drawEllipse(QPointF(54, 54), std::max(4.0, w), 44);
    // The letter is not squeezed with the coin, so it is left out when the coin is too narrow to
    // hold it. At t = 0.25 the half-width is about 31 and it shows; at 0.375 it is about 17 and it
    // does not.
    if (w > 18) text(f.p, QRectF(54 - w, 10, 2 * w, 88), "Z", QColor(0xb0, 0x80, 0x10), 48);
  });
  add("potion", "Зелье", {130, 130, 130, 130, 130, 130, 130, 130}, [](Frame& f) {
    f.p.setPen(QPen(QColor(0x60, 0x30, 0x30), 4));
    f.p.setBrush(QColor(0xe0, 0x30, 0x40));
    QPainterPath bottle;
    bottle.addEllipse(QPointF(54, 70), 32, 30);
    bottle.addRect(QRectF(44, 22, 20, 26));
    f.p.drawPath(bottle.simplified());
    f.p.setBrush(QColor(0x9a, 0x6a, 0x3a));
    f.p.drawRect(QRectF(42, 12, 24, 12));
    f.p.setPen(Qt::NoPen);
    f.p.setBrush(QColor(255, 255, 255, 170));
    for (int i = 0; i < 3; ++i) {
      // Bubbles rise from y = 90 and wrap after 50 units. Offsets of 17 spread three of them
      // almost evenly over that height.
      const double y = 90 - std::fmod(f.t * 50 + i * 17, 50);
      f.p.drawEllipse(QPointF(44 + i * 10, y), 4, 4);
    }
  });
  add("sword", "Меч", {100}, [](Frame& f) {
    // With the origin at the middle of the frame, the sword is described upright around (0, 0) and
    // the rotation tilts it clockwise, tip to the upper right. Rotating first would swing the
    // centre away as well.
    f.p.translate(54, 54);
    f.p.rotate(45);
    f.p.setPen(QPen(QColor(0x70, 0x78, 0x88), 3));
    f.p.setBrush(QColor(0xdd, 0xe4, 0xee));
    f.p.drawPolygon(QPolygonF(
        {QPointF(-7, 18), QPointF(-7, -40), QPointF(0, -50), QPointF(7, -40), QPointF(7, 18)}));
    f.p.setBrush(QColor(0xd0, 0xa0, 0x30));
    f.p.drawRect(QRectF(-20, 18, 40, 8));
    f.p.setBrush(QColor(0x7a, 0x4a, 0x2a));
    f.p.drawRect(QRectF(-5, 26, 10, 20));
  });
  add("shield", "Щит", {100}, [](Frame& f) {
    QPainterPath path;
    path.moveTo(54, 8);
    path.lineTo(96, 22);
    path.quadTo(94, 78, 54, 102);
    path.quadTo(14, 78, 12, 22);
    path.closeSubpath();
    f.p.setPen(QPen(QColor(0x70, 0x50, 0x20), 5));
    f.p.setBrush(QColor(0x3a, 0x6a, 0xd0));
    f.p.drawPath(path);
    star(f.p, QPointF(54, 52), 20, 9, 0, QColor(0xff, 0xd0, 0x30));
  });
  add("fire", "Огонь", {90, 90, 90, 90, 90, 90}, [](Frame& f) {
    // The largest flame is painted first so the smaller, brighter ones stay visible on top. All
    // share the base at y = 100, with tips at 10, 37 and 64, and each layer's sway is shifted by
    // 0.3 of a loop so they do not move as one.
    for (int layer = 0; layer < 3; ++layer) {
      const double s = 1.0 - layer * 0.3;
      const double sway = 6 * wave(f.t + layer * 0.3);
      QPainterPath path;
      path.moveTo(54, 100);
      path.cubicTo(54 - 44 * s, 96, 54 - 30 * s, 50, 54 + sway, 100 - 90 * s);
      path.cubicTo(54 + 30 * s, 50, 54 + 44 * s, 96, 54, 100);
      const QColor colors[] = {QColor(0xf0, 0x50, 0x20), QColor(0xff, 0xa0, 0x20),
                               QColor(0xff, 0xe8, 0x80)};
      f.p.setPen(Qt::NoPen);
      f.p.setBrush(colors[layer]);
      f.p.drawPath(path);
    }
  });
  add("gift", "Подарок", {500, 80, 80, 80, 80, 500}, [](Frame& f) {
    const double shake[] = {0, -8, 8, -6, 6, 0};
    // Move, rotate, move back: together these turn the box about (54, 100), the middle of its
    // bottom edge, so it rocks on the ground instead of spinning about the canvas corner.
    f.p.translate(54, 100);
    f.p.rotate(shake[f.index]);
    f.p.translate(-54, -100);
    f.p.setPen(QPen(QColor(0x80, 0x20, 0x40), 3));
    f.p.setBrush(QColor(0xe0, 0x40, 0x70));
    f.p.drawRect(QRectF(14, 44, 80, 56));
    f.p.drawRect(QRectF(8, 30, 92, 18));
    f.p.setBrush(QColor(0xff, 0xd0, 0x40));
    f.p.drawRect(QRectF(46, 30, 16, 70));
    f.p.drawEllipse(QRectF(30, 12, 22, 20));
    f.p.drawEllipse(QRectF(56, 12, 22, 20));
  });
  add("music", "Музыка", {150, 150, 150, 150, 150, 150, 150, 150}, [](Frame& f) {
    // The two notes move in opposite directions. The beam's ends use the same offsets as the
    // stems, so it tilts but stays attached.
    const double bob = 6 * wave(f.t);
    f.p.setPen(QPen(QColor(0x30, 0x40, 0x90), 7));
    f.p.setBrush(QColor(0x50, 0x70, 0xf0));
    f.p.drawLine(QPointF(40, 80 + bob), QPointF(40, 20 + bob));
    f.p.drawLine(QPointF(84, 70 - bob), QPointF(84, 12 - bob));
    f.p.drawLine(QPointF(40, 20 + bob), QPointF(84, 12 - bob));
    f.p.setPen(Qt::NoPen);
    f.p.drawEllipse(QPointF(30, 82 + bob), 14, 11);
    f.p.drawEllipse(QPointF(74, 72 - bob), 14, 11);
  });
  add("poring", "Капля", {100, 100, 100, 100, 100, 100, 100, 100}, [](Frame& f) {
    const double squash = 0.12 * wave(f.t);
    const double h = 38 * (1 - squash);
    // Grows as h shrinks, so the body looks soft. The widest case is 51.5 plus 2 of outline, which
    // just fits the 54 units on either side of the centre.
    const double w = 46 * (1 + squash);
    const double lift = 8 * std::max(0.0, wave(f.t));
    f.p.setPen(QPen(QColor(0xd0, 0x50, 0x80), 4));
    f.p.setBrush(QColor(0xff, 0x9a, 0xc0));
    // Subtracting h ties the bottom edge to y = 100 - lift whatever the squash. At t = 0.25, h is
    // 33.4 and lift is 8, so the centre is at 58.6 and the bottom at 92. The eyes and highlight
    // use the same terms to follow the body.
    f.p.drawEllipse(QPointF(54, 100 - h - lift), w, h);
    f.p.setPen(Qt::NoPen);
    f.p.setBrush(INK);
    f.p.drawEllipse(QPointF(40, 96 - h - lift), 4, 7);
    f.p.drawEllipse(QPointF(68, 96 - h - lift), 4, 7);
    f.p.setBrush(QColor(255, 255, 255, 180));
    f.p.drawEllipse(QPointF(30, 80 - h - lift), 7, 5);
  });
  add("skull", "Череп", {100}, [](Frame& f) {
    f.p.setPen(QPen(QColor(0x80, 0x80, 0x80), 4));
    f.p.setBrush(QColor(0xf0, 0xf0, 0xe8));
    f.p.drawEllipse(QPointF(54, 46), 40, 38);
    f.p.drawRoundedRect(QRectF(32, 70, 44, 28), 8, 8);
    f.p.setPen(Qt::NoPen);
    f.p.setBrush(INK);
    f.p.drawEllipse(QPointF(38, 48), 11, 12);
    f.p.drawEllipse(QPointF(70, 48), 11, 12);
    f.p.drawPolygon(QPolygonF({QPointF(54, 60), QPointF(48, 72), QPointF(60, 72)}));
  });
  add(
      "gg", "Хорошая игра", {400, 400, 400, 400},
      [](Frame& f) {
        f.p.setPen(QPen(QColor(0x20, 0x80, 0x40), 5));
        f.p.setBrush(QColor(0x40, 0xc0, 0x70));
        // Two BASE widths give 216 units across, and the plate fills 6 to 210 of them.
        f.p.drawRoundedRect(QRectF(6, 14, 204, 80), 28, 28);
        const QColor ink = f.index % 2 ? QColor(0xff, 0xff, 0xff) : QColor(0xff, 0xf0, 0x80);
        text(f.p, QRectF(6, 14, 204, 80), "GG", ink, 64);
      },
      0, 2 * BASE, BASE);
  add(
      "lol", "Лол", {150, 150, 150, 150},
      [](Frame& f) {
        f.p.setPen(QPen(QColor(0xa0, 0x40, 0x10), 5));
        f.p.setBrush(QColor(0xff, 0x90, 0x30));
        f.p.drawRoundedRect(QRectF(6, 14, 204, 80), 28, 28);
        const double dy = f.index % 2 ? -4 : 4;
        text(f.p, QRectF(6, 14 + dy, 204, 80), "LOL", WHITE, 60);
      },
      0, 2 * BASE, BASE);
  add(
      "tall_tree", "Дерево", {100},
      [](Frame& f) {
        f.p.setPen(Qt::NoPen);
        f.p.setBrush(QColor(0x7a, 0x4a, 0x2a));
        // The frame is 60 pixels high, so 240 units. The trunk starts at 150, behind the lowest
        // tier, and shows from 180 down to 230.
        f.p.drawRect(QRectF(46, 150, 16, 80));
        f.p.setBrush(QColor(0x30, 0xa0, 0x50));
        for (int i = 0; i < 3; ++i)
          f.p.drawPolygon(QPolygonF(
              {QPointF(54, 10 + i * 45), QPointF(10, 90 + i * 45), QPointF(98, 90 + i * 45)}));
      },
      0, BASE, 2 * BASE + 6);
  return out;
}

// Returns a picture one frame high and all frames wide, so eight normal frames make 216 by 27
// pixels. A reader finds frame i at x = i * width.
QImage strip(const Emoji& e) {
  const int frames = int(e.ms.size());
  const int big_w = e.width * OVERSAMPLE;
  const int big_h = e.height * OVERSAMPLE;
  QImage out(e.width * frames, e.height, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  QPainter strip_painter(&out);
  for (int i = 0; i < frames; ++i) {
    QImage big(big_w, big_h, QImage::Format_ARGB32_Premultiplied);
    big.fill(Qt::transparent);
    {
      // Lives in its own block so that painting on the large image has ended before the image is
      // scaled.
      QPainter p(&big);
      p.setRenderHint(QPainter::Antialiasing);
      p.setRenderHint(QPainter::TextAntialiasing);
      // The cast matters: dividing two ints would give 0 for each frame and freeze the motion.
      Frame f{p, double(i) / frames, i, frames};
      e.draw(f);
    }
    strip_painter.drawImage(
        i * e.width, 0,
        big.scaled(e.width, e.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  }
  return out;
}

// QSaveFile collects the data in a temporary file and replaces the target only on commit. If
// opening, writing or committing fails, the result is false and the previous file stays as it was.
bool write(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

}  // namespace

// Exits with 2 when the argument is absent, 1 when a file cannot be written and 0 on success. Only
// art/emoji is created here; the data directory has to exist already.
int main(int argc, char** argv) {
  // Qt needs the application object before text can be drawn with QFont, even though no window is
  // opened.
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: vorn-emoji <repository root>\n");
    return 2;
  }
  const QDir root(QString::fromLocal8Bit(argv[1]));
  const QString dir = "art/emoji";
  QDir().mkpath(root.filePath(dir));
  QJsonArray entries;
  for (const Emoji& e : set()) {
    const QString file = root.filePath(QString("%1/%2.png").arg(dir, e.name));
    // A failure stops the run before the JSON is touched, but strips saved earlier in the loop
    // have already replaced their old files.
    if (!strip(e).save(file, "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
      return 1;
    }
    QJsonArray ms;
    for (int d : e.ms) ms.append(d);
    entries.append(QJsonObject{{"name", e.name},
                               {"label", e.label},
                               {"ms", ms},
                               {"size", QJsonArray{e.width, e.height}},
                               {"still", e.still}});
  }
  // Stores the directory relative to the repository root, so the JSON does not depend on where the
  // tool was run.
  const QJsonObject data{{"dir", dir}, {"emoji", entries}};
  if (!write(root.filePath("data/chat_emoji.json"), QJsonDocument(data).toJson())) {
    std::fprintf(stderr, "cannot write data/chat_emoji.json\n");
    return 1;
  }
  std::printf("%d emoji written to %s\n", int(entries.size()), qPrintable(root.filePath(dir)));
  return 0;
}
