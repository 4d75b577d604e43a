// Draws the app's mark into art/: icon_foreground.png (the launcher icon's foreground layer and
// the in-app logo) and splash.png (the mark with the name, for the splash screen).
// Usage: QT_QPA_PLATFORM=offscreen vorn-art <art directory>
//
// The mark is a speech bubble in the dark skin's accent holding a "V" chevron in the colour
// of text on accent: a chat companion for the game.

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

const QColor ACCENT(0xff, 0x7a, 0xa8);
const QColor ON_ACCENT(0x1b, 0x14, 0x18);
const QColor TEXT(0xee, 0xf0, 0xf4);

constexpr int ICON_PX = 432;  // 108 dp at 4x
constexpr int SPLASH_PX = 1080;

// The mark is drawn on a 1000-unit square (fine enough that path operations keep the curves
// smooth): a circle with a tail at its lower left, and the chevron inside.
constexpr double UNITS = 1000.0;

QPainterPath bubble() {
  QPainterPath path;
  path.addEllipse(QPointF(500, 470), 440, 440);
  QPainterPath tail;
  tail.moveTo(160, 660);
  tail.lineTo(70, 950);
  tail.lineTo(400, 860);
  tail.closeSubpath();
  return path.united(tail);
}

QPainterPath chevron() {
  QPainterPath path;
  path.moveTo(310, 300);
  path.lineTo(500, 660);
  path.lineTo(690, 300);
  return path;
}

void draw_mark(QPainter& p, const QRectF& box) {
  p.save();
  p.translate(box.topLeft());
  p.scale(box.width() / UNITS, box.height() / UNITS);
  p.setPen(Qt::NoPen);
  p.setBrush(ACCENT);
  p.drawPath(bubble());
  QPen pen(ON_ACCENT, 85);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawPath(chevron());
  p.restore();
}

QImage canvas(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

bool save(const QImage& image, const QString& path) {
  if (image.save(path, "PNG")) return true;
  std::fprintf(stderr, "vorn-art: cannot write %s\n", qPrintable(path));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: vorn-art <art directory>\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  QDir().mkpath(out.path());

  // Launcher foreground: the mark inside the central safe zone (66 of 108 dp).
  QImage icon = canvas(ICON_PX, ICON_PX);
  {
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = ICON_PX * 66.0 / 108.0;
    draw_mark(p, QRectF((ICON_PX - side) / 2, (ICON_PX - side) / 2, side, side));
  }

  QImage splash = canvas(SPLASH_PX, SPLASH_PX);
  {
    QPainter p(&splash);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double side = 360;
    draw_mark(p, QRectF((SPLASH_PX - side) / 2, 250, side, side));
    QFont font("DejaVu Sans");
    font.setPixelSize(120);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    p.setFont(font);
    p.setPen(TEXT);
    p.drawText(QRectF(0, 650, SPLASH_PX, 150), Qt::AlignHCenter | Qt::AlignTop, "Vorn");
  }

  const bool ok =
      save(icon, out.filePath("icon_foreground.png")) && save(splash, out.filePath("splash.png"));
  return ok ? 0 : 1;
}
