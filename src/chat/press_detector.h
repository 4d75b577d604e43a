#pragma once

// Tells a tap on a name from a long press and from a scroll: a press held for LONG_PRESS_SEC
// without moving more than SLOP pixels is long (the phone vibrates at once, before the finger
// lifts); a press that moved further is a scroll and does nothing. It listens on every widget
// it is attached to; the owner asks take() when the name is activated, or acts on held(),
// which a long press emits as soon as it is recognised.
//
// Interface thread only.

#include <QObject>
#include <QPoint>
#include <QPointer>

namespace vorn {

class FrameTimer;

class PressDetector : public QObject {
  Q_OBJECT
 public:
  static constexpr double LONG_PRESS_SEC = 0.5;
  static constexpr double SLOP = 24.0;
  static constexpr int VIBRATE_MS = 40;

  explicit PressDetector(QObject* parent = nullptr);

  void attach(QObject* widget);
  // The press that just ended: whether it was long (cleared by asking) and whether it moved.
  struct Outcome {
    bool long_press = false;
    bool moved = false;
  };
  Outcome take();
  bool timer_running() const;

 signals:
  // A press on target became long; at is where it began, in target's coordinates.
  void held(QObject* target, const QPoint& at);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _press(QObject* target, const QPoint& at, const QPoint& local);
  void _move(const QPoint& at);
  void _timed_out();
  static void _vibrate(int ms);

  FrameTimer* timer_ = nullptr;
  bool long_ = false;
  bool moved_ = false;
  QPoint at_;
  QPointer<QObject> target_;
  QPoint local_;
};

}  // namespace vorn
