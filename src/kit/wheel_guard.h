#pragma once

// A wheel turned over a closed drop-down or number box scrolls the list around it instead of
// changing it: only a picker the user opened (or typed into) changes its value. Installed once
// on the application; a wheel over an open drop-down list still moves through that list.
//
// Interface thread.

#include <QObject>

namespace vorn {

class WheelGuard : public QObject {
 public:
  // Watches every widget of the application until owner goes.
  static void install(QObject* owner);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using QObject::QObject;
};

}  // namespace vorn
