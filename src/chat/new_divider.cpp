/*
 * Draws a centred text with a line on each side of it. All drawing happens in the static paint, so
 * the widget's own paintEvent and a caller that hands in a band of its own get the same picture.
 */
#include "chat/new_divider.h"

#include <QPainter>

#include "platform/l.h"

namespace vorn {

NewDivider::NewDivider(const QColor& muted, QWidget* parent) : QWidget(parent), _muted(muted) {
  setObjectName("new_divider");
  setFixedHeight(HEIGHT);
}

void NewDivider::paint(QPainter& painter, const QRect& band, const QColor& muted, QFont font) {
  const QString text = L::t("Новые сообщения");
  font.setPixelSize(FONT_SIZE);
  painter.setFont(font);
  // Each line stops GAP short of the words: a text 200 pixels wide gives 116, so around a centre
  // at 300 the lines end at 184 and resume at 416.
  const int half = QFontMetrics(font).horizontalAdvance(text) / 2 + GAP;
  const int middle = band.center().y();
  const int centre = band.center().x();
  painter.setPen(QPen(muted, 2));
  painter.drawLine(band.left(), middle, centre - half, middle);
  painter.drawLine(centre + half, middle, band.right(), middle);
  painter.drawText(band, Qt::AlignCenter, text);
}

void NewDivider::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  paint(painter, rect(), _muted, font());
}

}  // namespace vorn
