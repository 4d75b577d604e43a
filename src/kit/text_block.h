#pragma once

// A plain text laid out for painting: once per width, outside the paint. It wraps at word
// boundaries and breaks a word too long for a line by itself, as WrapLabel does; a line
// break in the text starts a new line. The text is never read as markup.
//
//   TextBlock title(name, font);
//   int h = title.height_for(width);   // lays out when the text, font or width changed
//   title.draw(painter, QPointF(x, y));  // draws the layout made for that width
//
// Interface thread.

#include <QColor>
#include <QFont>
#include <QStaticText>
#include <QString>
#include <QTextLayout>
#include <memory>

class QPainter;

namespace vorn {

// A one-line plain text shaped for the font, ready for QPainter::drawStaticText.
QStaticText shaped_plain(const QString& text, const QFont& font);

class TextBlock {
 public:
  TextBlock() = default;
  TextBlock(const QString& text, const QFont& font) { set(text, font); }

  // A changed text or font is laid out again at the next height_for().
  void set(const QString& text, const QFont& font);
  const QString& text() const { return _text; }
  const QFont& font() const { return _font; }
  bool empty() const { return _text.isEmpty(); }

  // Height of the text wrapped in width; lays it out when the width differs from the last.
  int height_for(int width);
  // The height of the last layout (height_for's answer), without laying out again.
  int laid_height() const { return _height; }
  // Width of the text's longest line when nothing wraps it.
  int natural_width();
  // Draws the layout of the last height_for() with its top left at pos; alignment is within
  // that width (Qt::AlignLeft, Qt::AlignHCenter or Qt::AlignRight).
  void draw(QPainter& painter, const QPointF& pos, const QColor& color,
            Qt::Alignment alignment = Qt::AlignLeft) const;

 private:
  void _lay_out(int width);

  QString _text;
  QFont _font;
  int _width = -1;
  int _height = 0;
  int _natural = -1;
  // Shared: rows are copied into and out of their lists; a layout is never changed in place
  // once made, only replaced.
  std::shared_ptr<QTextLayout> _layout;
};

}  // namespace vorn
