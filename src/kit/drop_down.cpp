/*
 * Styles a combo box from the theme and draws its arrow by hand. The style sheet reserves a strip
 * on the right and hides the native arrow; paintEvent lets the base class draw the field, then
 * asks the style for that strip and puts the chevron in it.
 */
#include "kit/drop_down.h"

#include <QPainter>
#include <QStyleOptionComboBox>

#include "kit/skins.h"
#include "kit/widgets.h"

namespace vorn {

DropDown::DropDown(const Skins& skin, QWidget* parent)
    : QComboBox(parent), _arrow(skin.color("text")) {
  setMinimumHeight(Widgets::ROW_HEIGHT);
  const StyleBox field = skin.box("field", 14, 0, "line");
  setStyleSheet(QString("QComboBox { %1 color: %2; padding: 0 0 0 %3px; }"
                        "QComboBox::drop-down { subcontrol-origin: border;"
                        " subcontrol-position: top right; width: %4px; border: none; }"
                        "QComboBox::down-arrow { image: none; width: 0; height: 0; }"
                        "QComboBox QAbstractItemView { background: %5; color: %2; }")
                    .arg(field.css(), Skins::css_color(skin.color("text")))
                    .arg(TEXT_INDENT)
                    .arg(ARROW_ROOM)
                    .arg(Skins::css_color(skin.color("card"))));
}

QRect DropDown::arrow_room() const {
  QStyleOptionComboBox option;
  initStyleOption(&option);
  return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
}

void DropDown::paint_chevron(QPainter& painter, const QPointF& tip, bool down,
                             const QColor& color) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(color, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // Widget y grows downwards, so the arms of a downward chevron lie above its tip: a tip at (50,
  // 20) gets arms ending at (41, 11) and (59, 11).
  const double rise = down ? -CHEVRON_HALF : CHEVRON_HALF;
  painter.drawPolyline(
      QPolygonF{tip + QPointF(-CHEVRON_HALF, rise), tip, tip + QPointF(CHEVRON_HALF, rise)});
  painter.restore();
}

void DropDown::paintEvent(QPaintEvent* event) {
  QComboBox::paintEvent(event);
  QPainter painter(this);
  const QRectF room = arrow_room();
  // The chevron is 9 high and hangs from its tip, so the tip goes 4.5 below the centre to put the
  // shape in the middle.
  paint_chevron(painter, room.center() + QPointF(0, CHEVRON_HALF / 2), true,
                isEnabled() ? _arrow : Skins::with_alpha(_arrow, 0.5));
}

}  // namespace vorn
