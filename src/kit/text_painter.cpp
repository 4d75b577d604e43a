/*
 * Serves the rows of a list from texts laid out earlier and kept by row index. height, paint and
 * text all go through _block, which asks the callback for a text only when its index is not yet
 * kept, so a changed text appears only after forget().
 */
#include "kit/text_painter.h"

#include <QPainter>

namespace vorn {

TextPainter::TextPainter(QWidget* list, int font_size, const QColor& color, TextOf text_of,
                         Qt::Alignment alignment)
    : _list(list),
      _font_size(font_size),
      _color(color),
      _text_of(std::move(text_of)),
      _alignment(alignment) {}

TextBlock& TextPainter::_block(int index, int width) {
  auto it = _laid_out.find(index);
  if (it == _laid_out.end()) {
    QFont font = _list ? _list->font() : QFont();
    font.setPixelSize(_font_size);
    it = _laid_out.insert(index, TextBlock(_text_of ? _text_of(index) : QString(), font));
  }
  // Costs nothing when the width is unchanged. The returned reference is good only until the next
  // insert or forget().
  it->height_for(width);
  return it.value();
}

int TextPainter::height(int index, int width) {
  return _block(index, width).laid_height();
}

void TextPainter::paint(QPainter& painter, const QRect& rect, int index, int) {
  _block(index, rect.width()).draw(painter, rect.topLeft(), _color, _alignment);
}

QString TextPainter::text(int index) {
  return _block(index, std::max(1, _list ? _list->width() : 1)).text();
}

}  // namespace vorn
