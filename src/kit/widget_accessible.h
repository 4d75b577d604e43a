#pragma once

// The base of the app's own widget interfaces: a QAccessibleWidget whose rectangle has both
// corners mapped to the screen, so in the scaled desktop window a reader gets the size the
// widget really has there (Qt's own maps only the top left corner and keeps the unscaled size).
//
// Interface thread only.

#include <QAccessibleWidget>

namespace vorn {

class WidgetAccessible : public QAccessibleWidget {
 public:
  using QAccessibleWidget::QAccessibleWidget;

  QRect rect() const override;
};

}  // namespace vorn
