#pragma once

// A push button that shapes its label once rather than at every paint. Qt lays a button's
// label out again each time it draws it, and for a pictograph of the colour emoji font that
// means decoding the glyph's picture again to read its size: a fifth of a millisecond every
// time the screen that holds it is drawn. The panel is the style's as for any button; the
// label lies where the style puts a button's text, in the button's text colour (a colour
// pictograph keeps its own colours). The widget factory makes one for such labels.
//
// Interface thread only.

#include <QFont>
#include <QPushButton>
#include <QStaticText>

namespace vorn {

class ShapedButton : public QPushButton {
  Q_OBJECT
 public:
  explicit ShapedButton(const QString& text, QWidget* parent = nullptr);

  // Whether a label is drawn by the colour emoji font: a character beyond the basic plane.
  static bool wants(const QString& label);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const QStaticText& _label();

  QStaticText _shaped;
  QString _shaped_text;
  QFont _shaped_font;
};

}  // namespace vorn
