#pragma once

// One line of plain text shaped once and drawn as often as a row is painted. It is placed in
// a rectangle as QPainter::drawText(rect, flags | Qt::TextSingleLine, text) places it: the
// same layout at the same position, clipped to the rectangle when it does not fit, so the
// pixels are the same while no paint shapes the text again. It is shaped for a left-to-right
// painter, as every widget of the interface has; any other painter (and a text with length
// variants, which drawText chooses from) gets drawText itself. Never read as markup.
//
//   LineText stamp(footer, font);                                // shapes it
//   stamp.draw(painter, rect, Qt::AlignRight | Qt::AlignVCenter);  // draws that shape
//
// Interface thread.

#include <QFont>
#include <QRectF>
#include <QString>
#include <memory>

class QPainter;
class QTextLayout;

namespace vorn {

class LineText {
 public:
  LineText() = default;
  LineText(const QString& text, const QFont& font);

  const QString& text() const { return _text; }
  bool empty() const { return _text.isEmpty(); }
  // Draws with the painter's pen; flags: one horizontal and one vertical Qt::Alignment.
  void draw(QPainter& painter, const QRectF& rect, int flags) const;

 private:
  QString _text;
  QFont _font;
  // Shared: a row's record may be copied; a layout is never changed once made.
  std::shared_ptr<const QTextLayout> _layout;
};

}  // namespace vorn
