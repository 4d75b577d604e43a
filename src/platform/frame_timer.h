#pragma once

// A one-shot or repeating timer on the frame loop's clock, so it follows step() in tests and
// wakes the real loop only when it is due. timeout is emitted on the interface thread in the
// timer phase of a frame.

#include <QObject>
#include <QPointer>
#include <functional>

namespace vorn {

class FrameLoop;

class FrameTimer : public QObject {
  Q_OBJECT
 public:
  // Runs on loop (default: the current loop at the time of start()).
  explicit FrameTimer(QObject* parent = nullptr, FrameLoop* loop = nullptr);
  ~FrameTimer() override;

  void set_one_shot(bool one_shot) { one_shot_ = one_shot; }
  bool one_shot() const { return one_shot_; }
  // Starts (or restarts) with the given wait in seconds.
  void start(double seconds);
  // Restarts with the last wait.
  void start() { start(wait_); }
  void stop();
  bool active() const { return active_; }
  double wait_time() const { return wait_; }
  double time_left() const;

  // Convenience: fires once after seconds of the loop's clock, calling call on the interface
  // thread while context lives.
  static void single_shot(double seconds, QObject* context, std::function<void()> call);

 signals:
  void timeout();

 private:
  void _schedule(double due);
  void _fire();

  QPointer<FrameLoop> loop_;
  bool one_shot_ = true;
  bool active_ = false;
  double wait_ = 0.0;
  double due_ = 0.0;
  int timer_id_ = 0;
};

}  // namespace vorn
