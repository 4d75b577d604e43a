#include "kit/line_text.h"

#include <QPainter>
#include <QTextLayout>

namespace vorn {

namespace {

// Wider than any line: drawText gives a single line this much room, so nothing wraps.
constexpr qreal UNBOUNDED_WIDTH = 0x01000000;
// Separates the length variants of a text, which drawText chooses from at every paint.
constexpr char16_t LENGTH_VARIANTS = 0x9c;

// The text as one line, with the characters that drawText turns into spaces turned so.
QString one_line(const QString& text) {
  QString out = text;
  for (QChar& c : out)
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t'))
      c = QLatin1Char(' ');
  return out;
}

}  // namespace

LineText::LineText(const QString& text, const QFont& font) : _text(text), _font(font) {
  if (text.isEmpty() || text.contains(QChar(LENGTH_VARIANTS))) return;
  auto layout = std::make_shared<QTextLayout>(one_line(text), font);
  QTextOption option(Qt::AlignLeft);
  option.setTextDirection(Qt::LeftToRight);
  layout->setTextOption(option);
  layout->setCacheEnabled(true);
  layout->beginLayout();
  QTextLine line = layout->createLine();
  line.setLineWidth(UNBOUNDED_WIDTH);
  line.setPosition(QPointF(0, 0));
  layout->endLayout();
  _layout = std::move(layout);
}

void LineText::draw(QPainter& painter, const QRectF& rect, int flags) const {
  if (_text.isEmpty() || painter.pen().style() == Qt::NoPen) return;
  if (!_layout || painter.layoutDirection() != Qt::LeftToRight) {
    painter.save();
    painter.setFont(_font);
    painter.drawText(rect, flags | Qt::TextSingleLine, _text);
    painter.restore();
    return;
  }
  const QTextLine line = _layout->lineAt(0);
  const qreal height = line.ascent() + line.descent();
  const qreal width = line.naturalTextWidth();
  qreal y = rect.y();
  if (flags & Qt::AlignBottom)
    y += rect.height() - height;
  else if (flags & Qt::AlignVCenter)
    y += (rect.height() - height) / 2;
  qreal x = rect.x();
  qreal left = x;
  if (flags & Qt::AlignRight) {
    x += rect.width() - line.horizontalAdvance();
    left += rect.width() - width;
  } else if (flags & Qt::AlignHCenter) {
    x += (rect.width() - line.horizontalAdvance()) / 2;
    left += (rect.width() - width) / 2;
  }
  const bool fits = rect.contains(QRectF(left, y, width, height));
  if (!fits) {
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
  }
  line.draw(&painter, QPointF(x, y));
  if (!fits) painter.restore();
}

}  // namespace vorn
