#pragma once

// A closed drop-down or number box inside a scrolling list changes only when the user means
// it: a wheel turned over it scrolls the list instead, and so does a drag (touch or mouse)
// that starts on it; only a tap (press and release within the drag distance) reaches it, and
// only a tap gives it the focus (Tab still does).
// Installed once on the application; a wheel over an open drop-down list still moves through
// that list, and a number box being typed into still takes the wheel.
//
// Interface thread.

#include <QObject>
#include <QPointer>
#include <memory>

class QAbstractScrollArea;
class QMouseEvent;
class QWheelEvent;

namespace vorn {

class PickerGuard : public QObject {
 public:
  // Watches every widget of the application until owner goes.
  static void install(QObject* owner);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using QObject::QObject;
  bool _wheel(QWidget* widget, QWheelEvent* wheel);
  bool _mouse(QWidget* widget, QMouseEvent* mouse);

  // The press on a picker held back until it proves a tap (handed to the picker then) or a
  // drag (the list's alone).
  QPointer<QWidget> _held;
  QPointer<QAbstractScrollArea> _held_area;
  std::unique_ptr<QMouseEvent> _press;
  bool _dragged = false;
  bool _replaying = false;
};

}  // namespace vorn
