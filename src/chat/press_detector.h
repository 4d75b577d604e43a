#pragma once

// Tells a tap on a name from a long press and from a scroll: a press held for LONG_PRESS_SEC
// without moving more than SLOP pixels is long (the phone vibrates at once, before the finger
// lifts); a press that moved further is a scroll and does nothing. It listens on every widget
// it is attached to, or is fed by hand (begin, move, end) by a painted list that knows what
// lies under the finger; the owner asks take() when the press is activated, or acts on held(),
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
  // A press began at global (local in target's coordinates). Only a press that can be held
  // runs the long-press timer; any press learns whether it moved.
  void begin(QObject* target, const QPoint& global, const QPoint& local, bool can_hold = true);
  void move(const QPoint& global);
  // The finger lifted or the press was taken away.
  void end();
  // The press that just ended: whether it was long and whether it moved (cleared by asking).
  struct Outcome {
    bool long_press = false;
    bool moved = false;
  };
  Outcome take();
  bool timer_running() const;
  // The press under way (or the last one, until taken) moved past SLOP.
  bool moved() const { return moved_; }

 signals:
  // A press on target became long; at is where it began, in target's coordinates.
  void held(QObject* target, const QPoint& at);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _timed_out();
  static void _vibrate(int ms);

  FrameTimer* timer_ = nullptr;
  bool down_ = false;
  bool long_ = false;
  bool moved_ = false;
  QPoint at_;
  QPointer<QObject> target_;
  QPoint local_;
};

}  // namespace vorn
