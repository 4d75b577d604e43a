/*
 * Paints a push button in two passes: the style draws the panel from an option whose text was
 * cleared, then the label goes over it from a laid-out static text. That layout is kept with the
 * text and font it was made from, and a paint that finds either one changed rebuilds it.
 */
#include "kit/shaped_button.h"

#include <QFontMetricsF>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

namespace vorn {

ShapedButton::ShapedButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

bool ShapedButton::wants(const QString& label) {
  // A character beyond U+FFFF is stored as two units, U+1F4CD as D83D DCCD, so finding the first
  // half is enough.
  return std::any_of(label.cbegin(), label.cend(), [](QChar c) { return c.isHighSurrogate(); });
}

const QStaticText& ShapedButton::_label() {
  if (_shaped_text != text() || _shaped_font != font()) {
    _shaped_text = text();
    _shaped_font = font();
    _shaped = QStaticText(_shaped_text);
    _shaped.setTextFormat(Qt::PlainText);
    _shaped.prepare(QTransform(), _shaped_font);
  }
  return _shaped;
}

void ShapedButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  option.text.clear();
  painter.drawControl(QStyle::CE_PushButton, option);
  if (text().isEmpty()) return;
  QRect room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
  // The label drawn here must follow the panel's shift when pressed or checked.
  if (option.state & (QStyle::State_On | QStyle::State_Sunken))
    room.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                   style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
  const QStaticText& label = _label();
  // Centred on the font's line height, as the style centres a button's text.
  const qreal height = QFontMetricsF(font()).height();
  painter.setFont(font());
  painter.setPen(option.palette.color(QPalette::ButtonText));
  painter.drawStaticText(QPointF(room.x() + (room.width() - label.size().width()) / 2.0,
                                 room.y() + (room.height() - height) / 2.0),
                         label);
}

}  // namespace vorn
