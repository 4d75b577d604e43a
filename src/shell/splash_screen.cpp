#include "shell/splash_screen.h"

#include <QEvent>
#include <QPainter>

#include "platform/frame_loop.h"
#include "platform/l.h"

namespace vorn {

const char* const SplashScreen::IMAGE_PATH = ":/art/splash.png";

namespace {
const QColor BACKGROUND(0x1B, 0x1E, 0x24);
const QColor TEXT_COLOR(0xD9, 0xCC, 0xE0);
}  // namespace

SplashScreen::SplashScreen(QWidget* parent)
    : QWidget(parent), _text(L::t("Загрузка")), _dot_timer(new FrameTimer(this)) {
  setObjectName("splash");
  setAttribute(Qt::WA_OpaquePaintEvent);
  _dot_timer->set_one_shot(false);
  connect(_dot_timer, &FrameTimer::timeout, this, &SplashScreen::_next_dot);
}

void SplashScreen::set_text(const QString& text) {
  _text = text;
  _dots = 0;
  if (_dot_timer->active()) _dot_timer->start(DOT_SEC);
  update();
}

QString SplashScreen::shown_text() const {
  return _text + QString(_dots, '.');
}

void SplashScreen::_next_dot() {
  _dots = (_dots + 1) % (MAX_DOTS + 1);
  update();
}

const QImage& SplashScreen::_picture() {
  // Read when first drawn: a start that resumes a saved screen never shows the splash.
  if (!_image_read) {
    _image.load(IMAGE_PATH);
    _image_read = true;
  }
  return _image;
}

void SplashScreen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.fillRect(rect(), BACKGROUND);
  if (const QImage& image = _picture(); !image.isNull()) {
    const QSize fitted = image.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                       fitted);
    p.drawImage(target, image);
  }
  QFont font = p.font();
  font.setPixelSize(FONT_SIZE);
  p.setFont(font);
  p.setPen(TEXT_COLOR);
  // The dots grow to the right without moving the text: measure the text with all dots.
  const QFontMetrics metrics(font);
  const int full = metrics.horizontalAdvance(_text + QString(MAX_DOTS, '.'));
  const int left = (width() - full) / 2;
  const int baseline_center = int(height() * TEXT_AT);
  const QRect line(left, baseline_center - metrics.height() / 2, full + 2, metrics.height());
  p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, shown_text());
}

bool SplashScreen::event(QEvent* event) {
  // The dots move only while the splash shows.
  if (event->type() == QEvent::Show && !_dot_timer->active()) _dot_timer->start(DOT_SEC);
  if (event->type() == QEvent::Hide) _dot_timer->stop();
  // Absorb every touch and click so nothing below reacts while the splash is up.
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Wheel:
      event->accept();
      return true;
    default:
      return QWidget::event(event);
  }
}

}  // namespace vorn
