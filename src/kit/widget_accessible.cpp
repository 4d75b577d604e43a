/*
 * Reports a widget's screen rectangle to assistive tools, or an empty one while it is hidden.
 */
#include "kit/widget_accessible.h"

#include <QWidget>

#include "kit/part_accessible.h"

namespace vorn {

QRect WidgetAccessible::rect() const {
  const QWidget* shown = widget();
  if (!shown || !shown->isVisible()) return QRect();
  return global_rect(shown, shown->rect());
}

}  // namespace vorn
