/*
 * Lays a plain text out once for a width and paints from the stored lines. set drops the layout
 * only when the text or font differs, height_for rebuilds it for a new width, and draw uses the
 * layout it finds, so height_for has to come between set and draw.
 */
#include "kit/text_block.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace vorn {

QStaticText shaped_plain(const QString& text, const QFont& font) {
  QStaticText out(text);
  out.setTextFormat(Qt::PlainText);
  // The shaping holds for this font and an unscaled painter; drawn otherwise, QStaticText has to
  // lay itself out again.
  out.prepare(QTransform(), font);
  return out;
}

namespace {

// Wider than any screen: a line this wide never wraps.
constexpr int UNBOUNDED_WIDTH = 1000000;

}  // namespace

void TextBlock::set(const QString& text, const QFont& font) {
  if (text == _text && font == _font) return;
  _text = text;
  _font = font;
  // height_for clamps its width to at least 1, so -1 never matches and the next call lays out.
  // Until then _height still holds the old text's height.
  _width = -1;
  _natural = -1;
  _layout.reset();
}

int TextBlock::height_for(int width) {
  width = std::max(1, width);
  if (width != _width) _lay_out(width);
  return _height;
}

int TextBlock::natural_width() {
  if (_natural >= 0) return _natural;
  // QTextLayout breaks a line at LineSeparator, not at '\n'. The replacement is made in a copy, so
  // text() still returns what was set.
  QTextLayout layout(QString(_text).replace(QLatin1Char('\n'), QChar::LineSeparator), _font);
  layout.beginLayout();
  qreal widest = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(UNBOUNDED_WIDTH);
    widest = std::max(widest, line.naturalTextWidth());
  }
  layout.endLayout();
  _natural = int(std::ceil(widest));
  return _natural;
}

void TextBlock::_lay_out(int width) {
  _width = width;
  _height = 0;
  if (_text.isEmpty()) {
    _layout.reset();
    return;
  }
  auto layout = std::make_shared<QTextLayout>(
      QString(_text).replace(QLatin1Char('\n'), QChar::LineSeparator), _font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout->setTextOption(option);
  layout->setCacheEnabled(true);
  const qreal leading = QFontMetricsF(_font).leading();
  qreal y = 0;
  layout->beginLayout();
  for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
    line.setLineWidth(width);
    if (y > 0) y += leading;
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  layout->endLayout();
  _height = int(std::ceil(y));
  _layout = std::move(layout);
}

void TextBlock::draw(QPainter& painter, const QPointF& pos, const QColor& color,
                     Qt::Alignment alignment) const {
  if (!_layout) return;
  painter.save();
  painter.setPen(color);
  for (int i = 0; i < _layout->lineCount(); ++i) {
    const QTextLine line = _layout->lineAt(i);
    qreal x = pos.x();
    if (alignment & Qt::AlignHCenter) x += (_width - line.naturalTextWidth()) / 2;
    if (alignment & Qt::AlignRight) x += _width - line.naturalTextWidth();
    line.draw(&painter, QPointF(x, pos.y()));
  }
  painter.restore();
}

}  // namespace vorn
