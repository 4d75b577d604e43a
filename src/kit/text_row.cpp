/*
 * Shows one wrapped text as a widget whose height follows its width. Size questions and painting
 * share a single layout, which must end up made for the width on screen: resizeEvent records that
 * width, and heightForWidth restores it after being asked about another.
 */
#include "kit/text_row.h"

#include <QAccessible>
#include <QPainter>

namespace vorn {

TextRow::TextRow(int font_size, const QColor& color, Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent), _font_size(font_size), _color(color), _alignment(alignment) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void TextRow::set_text(const QString& text) {
  QFont font = this->font();
  font.setPixelSize(_font_size);
  _block.set(text, font);
  setAccessibleName(text);
  // A new text may need another height, so the parent layout has to ask again.
  updateGeometry();
  update();
}

int TextRow::heightForWidth(int width) const {
  const int height = _block.height_for(width);
  // Asked about another width: keep the layout of the width shown.
  if (_shown_width > 0 && _shown_width != width) _block.height_for(_shown_width);
  return height;
}

QSize TextRow::sizeHint() const {
  // A width of 0 would be measured as a column one pixel wide and give a huge height.
  const int w = width() > 0 ? width() : 600;
  return QSize(w, heightForWidth(w));
}

void TextRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _shown_width = width();
  _block.height_for(width());  // laid out now, not in the paint
}

void TextRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  _block.draw(painter, QPointF(0, 0), _color, _alignment);
}

}  // namespace vorn
