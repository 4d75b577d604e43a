#pragma once

// Painted rows of one wrapped text for a RowList (a heading, a muted line, a hint): the text
// laid out once per width, when the list asks for the height, and drawn from that layout.
//
//   new TextPainter(list, 24, muted, [&](int i) { return lines[i]; });
//   ... the texts change: painter->forget(); list->reset();
//
// Interface thread.

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "kit/row_painter.h"
#include "kit/text_block.h"

namespace vorn {

class TextPainter : public RowPainter {
 public:
  using TextOf = std::function<QString(int index)>;

  TextPainter(QWidget* list, int font_size, const QColor& color, TextOf text_of,
              Qt::Alignment alignment = Qt::AlignLeft);

  void forget() { _laid_out.clear(); }

  int height(int index, int width) override;
  void paint(QPainter& painter, const QRect& rect, int index, int pressed) override;
  QString text(int index) override;

 private:
  TextBlock& _block(int index, int width);

  QPointer<QWidget> _list;
  int _font_size;
  QColor _color;
  TextOf _text_of;
  Qt::Alignment _alignment;
  QHash<int, TextBlock> _laid_out;
};

}  // namespace vorn
