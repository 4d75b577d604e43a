/*
 * Answers Qt's questions about spacing, margins, caret width and focus frames ahead of Fusion, and
 * leaves the remaining metrics and primitives to it. Box spacing can be asked for through
 * pixelMetric or through layoutSpacing, so both read the same two constants and must stay in step.
 */
#include "kit/kit_style.h"

#include <QApplication>
#include <QDialog>
#include <QStyleFactory>

namespace vorn {

KitStyle::KitStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}

bool KitStyle::caret_hidden_ = false;

void KitStyle::install() {
  if (qobject_cast<KitStyle*>(QApplication::style())) return;
  // The application takes ownership of the style, so nothing here deletes it.
  QApplication::setStyle(new KitStyle());
}

int KitStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                          const QWidget* widget) const {
  switch (metric) {
    case PM_LayoutVerticalSpacing:
      return VBOX_SPACING;
    case PM_LayoutHorizontalSpacing:
      return HBOX_SPACING;
    case PM_LayoutLeftMargin:
    case PM_LayoutTopMargin:
    case PM_LayoutRightMargin:
    case PM_LayoutBottomMargin:
      // A null widget fails the cast as well and gets 0.
      return qobject_cast<const QDialog*>(widget) ? DIALOG_MARGIN : 0;
    case PM_TextCursorWidth:
      // The flag is static: while set, it zeroes the caret width for whichever widget asks, not
      // for one field.
      return caret_hidden_ ? 0 : QProxyStyle::pixelMetric(metric, option, widget);
    default:
      return QProxyStyle::pixelMetric(metric, option, widget);
  }
}

int KitStyle::layoutSpacing(QSizePolicy::ControlType, QSizePolicy::ControlType,
                            Qt::Orientation orientation, const QStyleOption*,
                            const QWidget*) const {
  return orientation == Qt::Vertical ? VBOX_SPACING : HBOX_SPACING;
}

void KitStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                             QPainter* painter, const QWidget* widget) const {
  if (element == PE_FrameFocusRect) return;
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

}  // namespace vorn
