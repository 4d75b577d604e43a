/*
 * A spin box whose own arrows are blanked by its style sheet and replaced by painted chevrons. The
 * sheet fixes where the two step buttons lie, step_room asks the style for those rectangles, and
 * paintEvent centres a chevron on each, so the drawing follows the sheet's geometry.
 */
#include "kit/number_box.h"

#include <QPainter>
#include <QStyleOptionSpinBox>

#include "kit/drop_down.h"
#include "kit/skins.h"
#include "kit/widgets.h"

namespace vorn {

NumberBox::NumberBox(const Skins& skin, QWidget* parent)
    : QSpinBox(parent), _arrow(skin.color("text")) {
  setMinimumHeight(Widgets::ROW_HEIGHT);
  const StyleBox field = skin.box("field", 14, 0, "line");
  const QString step = QString(
                           "subcontrol-origin: border; width: %1px; height: %2px; border: none;"
                           " background: transparent;")
                           .arg(STEP_ROOM)
                           .arg(Widgets::ROW_HEIGHT / 2);
  // The order of the arg calls matters, as each fills the lowest markers left: first %1 and %2
  // together, then %3, then %4, which puts the same step text into both button rules.
  setStyleSheet(QString("QSpinBox { %1 color: %2; padding: 0 0 0 %3px; }"
                        "QSpinBox::up-button { subcontrol-position: top right; %4 }"
                        "QSpinBox::down-button { subcontrol-position: bottom right; %4 }"
                        "QSpinBox::up-arrow, QSpinBox::down-arrow { image: none; width: 0;"
                        " height: 0; }")
                    .arg(field.css(), Skins::css_color(skin.color("text")))
                    .arg(DropDown::TEXT_INDENT)
                    .arg(step));
}

QRect NumberBox::step_room(bool up) const {
  QStyleOptionSpinBox option;
  // Fills in the box's current size and state, from which the style works out the button
  // rectangles.
  initStyleOption(&option);
  return style()->subControlRect(QStyle::CC_SpinBox, &option,
                                 up ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown, this);
}

void NumberBox::paintEvent(QPaintEvent* event) {
  QSpinBox::paintEvent(event);
  QPainter painter(this);
  // Moves the upper chevron up and the lower one down by this much, spreading the pair apart.
  const double lift = DropDown::CHEVRON_HALF / 2;
  const QColor dim = Skins::with_alpha(_arrow, 0.35);
  const bool enabled = isEnabled();
  // In a box from 0 to 10 that does not wrap, a value of 10 dims the up chevron only; with
  // wrapping, neither limit dims one.
  const bool can_up = enabled && (wrapping() || value() < maximum());
  const bool can_down = enabled && (wrapping() || value() > minimum());
  DropDown::paint_chevron(painter, QRectF(step_room(true)).center() - QPointF(0, lift), false,
                          can_up ? _arrow : dim);
  DropDown::paint_chevron(painter, QRectF(step_room(false)).center() + QPointF(0, lift), true,
                          can_down ? _arrow : dim);
}

}  // namespace vorn
