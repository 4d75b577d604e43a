// CardPainter: the texts of the cards, shaped once, wrapped to two lines and drawn (from their
// pictures on a card's colour where they can be).
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "kit/cache_cost.h"
#include "kit/card_rows.h"
#include "kit/two_lines.h"

namespace vorn {

const QFont& CardPainter::_font(int px) {
  auto it = _fonts.find(px);
  if (it == _fonts.end()) {
    QFont font = _base;
    font.setPixelSize(std::max(1, px));
    it = _fonts.insert(px, font);
  }
  return it.value();
}

int CardPainter::_text_height(int px) {
  auto it = _heights.find(px);
  if (it == _heights.end()) it = _heights.insert(px, QFontMetrics(_font(px)).height());
  return it.value();
}

size_t qHash(const TextKey& key, size_t seed) {
  return qHashMulti(seed, key.text, key.px, key.width, key.wrap, key.ink, key.ground, key.shift);
}

int CardPainter::_advance(const QString& text, int px) {
  const TextKey key{text, px};
  if (const int* known = _advances.object(key)) return *known;
  const int advance = QFontMetrics(_font(px)).horizontalAdvance(text);
  _advances.insert(key, new int(advance), key_cost(text, ADVANCE_BYTES));
  return advance;
}

const QStaticText& CardPainter::_shaped(const QString& text, int px, int width, bool wrap) {
  // A line is shaped once whole (kept without its room), which also says whether it fits;
  // only a line too wide for its room is shaped again, elided.
  if (wrap) {
    const TextKey key{text, px, width, true};
    const QStaticText* known = _texts.object(key);
    return known ? *known : *_shape(key, text);
  }
  const QStaticText& whole = _whole(text, px);
  if (whole.size().width() <= width) return whole;
  const TextKey cut{text, px, width, false};
  if (const QStaticText* known = _texts.object(cut)) return *known;
  return *_shape(cut, QFontMetrics(_font(px)).elidedText(text, Qt::ElideRight, width));
}

const QStaticText& CardPainter::_whole(const QString& text, int px) {
  const TextKey key{text, px};
  const QStaticText* known = _texts.object(key);
  return known ? *known : *_shape(key, text);
}

const QStaticText* CardPainter::_shape(const TextKey& key, const QString& shown) {
  auto* shaped = new QStaticText;
  shaped->setTextFormat(Qt::PlainText);
  shaped->setPerformanceHint(QStaticText::AggressiveCaching);
  if (key.wrap) shaped->setTextWidth(std::max(1, key.width));
  shaped->setText(shown);
  shaped->prepare(QTransform(), _font(key.px));
  // The cache takes it and, when full, lets go of the text used longest ago; the new one
  // stays until the next insert, after the caller has drawn it.
  _texts.insert(key, shaped, text_cost(shown, TEXT_BYTES));
  return shaped;
}

QStringList CardPainter::wrapped(const QString& text, int px, int width) {
  // Measured by the shape it is drawn from when it fits.
  if (_whole(text, px).size().width() <= width) return {text};
  const TextKey key{text, px, width, true};
  if (const QStringList* known = _wraps.object(key)) return *known;
  auto* lines = new QStringList(two_lines(text, _font(px), width));
  _wraps.insert(key, lines, text_cost(text, WRAP_BYTES));
  return *lines;
}

void CardPainter::_draw_text(QPainter& painter, const QRect& box, const QString& text, int px,
                             const QColor& color, Qt::Alignment align) {
  const QStaticText& shaped = _shaped(text, px, box.width(), false);
  const QSizeF size = shaped.size();
  qreal x = box.left();
  if (align & Qt::AlignHCenter) x += (box.width() - size.width()) / 2.0;
  const qreal y = box.top() + (box.height() - size.height()) / 2.0;
  painter.setFont(_font(px));
  painter.setPen(color);
  painter.drawStaticText(QPointF(x, y), shaped);
}

void CardPainter::_draw_strip(QPainter& painter, const QRect& box, const QString& text, int px,
                              const QColor& color, const QColor& ground) {
  // A copy would not match a scaled drawing or a ground that shows through.
  if (painter.deviceTransform().type() > QTransform::TxTranslate || ground.alpha() < 255 ||
      painter.device()->devicePixelRatioF() != 1.0) {
    _draw_text(painter, box, text, px, color);
    return;
  }
  const QStaticText& shaped = _shaped(text, px, box.width(), false);
  const QSizeF size = shaped.size();
  const qreal y = box.top() + (box.height() - size.height()) / 2.0;
  const int top = int(std::floor(y));
  const TextKey key{text, px, box.width(), false, color.rgba(), ground.rgba(), int((y - top) * 8)};
  const QPixmap* strip = _strips.object(key);
  // A text's glyphs are drawn once, onto its strip; wherever it shows again (the same card
  // drawn again, a time or a class on several cards) the strip is copied.
  if (!strip) {
    // The text drawn on its ground, with room for glyphs that reach past their advance.
    auto* drawn = new QPixmap(int(std::ceil(size.width())) + 2 * STRIP_MARGIN,
                              int(std::ceil(y - top + size.height())) + 1);
    drawn->fill(ground);
    QPainter p(drawn);
    p.setFont(_font(px));
    p.setPen(color);
    p.drawStaticText(QPointF(STRIP_MARGIN, y - top), shaped);
    p.end();
    _strips.insert(key, drawn, pixmap_cost(*drawn, text, STRIP_BYTES));
    strip = drawn;
  }
  painter.drawPixmap(QPoint(box.left() - STRIP_MARGIN, top), *strip);
}

void CardPainter::_draw_lines(QPainter& painter, const QRect& box, const QString& text, int px,
                              const QColor& color, const QColor& ground) {
  const QStringList lines = wrapped(text, px, box.width());
  const int height = _text_height(px);
  int top = box.top() + (box.height() - int(lines.size()) * height) / 2;
  for (const QString& shown : lines) {
    _draw_strip(painter, QRect(box.left(), top, box.width(), height), shown, px, color, ground);
    top += height;
  }
}

}  // namespace vorn
