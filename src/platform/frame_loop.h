#pragma once

// The app thinks in frames, but runs one only when something is due. A frame, in this order:
// pumps Qt events (a stepped frame; the real loop's frames come from the event loop, which has
// handled them already), polls the transports, runs the per-frame callbacks in registration order
// with the frame time, fires the timers that are due (earliest first), then runs the calls
// deferred to the end of the frame. A call deferred while deferred calls run goes to the next
// frame.
//
// Real mode: frames run at the display rate (about 60 Hz) only while a per-frame callback is
// registered (something animates); otherwise the loop sleeps on one kernel timer set for the
// earliest due timer, and a frame request (socket readiness, a deferred call) wakes it. With
// nothing registered, nothing due and nothing requested, the interface thread does not wake.
// Manual mode (tests): the clock advances only through step(seconds), which runs one frame and
// fires what became due, so 45 s of silence takes microseconds while bytes still travel over
// real loopback sockets.
//
// Everything here runs on the interface thread, except tasks given to run_task.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

namespace vorn {

// Handle of a background task: finished() is polled by the frame loop's users.
class TaskHandle {
 public:
  virtual ~TaskHandle() = default;
  virtual bool finished() const = 0;
  // Blocks until the task has finished.
  virtual void wait() = 0;
};

template <typename T>
class Task;

class FrameLoop : public QObject {
  Q_OBJECT
 public:
  enum class Mode { Real, Manual };

  explicit FrameLoop(Mode mode, QObject* parent = nullptr);
  ~FrameLoop() override;

  // The loop of this process (the last one created that still lives); null when none.
  static FrameLoop* current();

  Mode mode() const { return mode_; }

  // Runs on the interface thread, once per frame, with the frame time in seconds.
  using FrameCallback = std::function<void(double frame_sec)>;
  // Runs every frame until removed or until context (when given) is destroyed. Returns an id.
  // While any is registered the real loop runs frames at the display rate, so register one
  // only while it has work (an animation running) and remove it when done.
  // A callback added during a frame first runs in the next frame; one removed during a frame
  // does not run again, not even later in the same frame.
  int add_frame_callback(FrameCallback callback, QObject* context = nullptr);
  void remove_frame_callback(int id);
  // Registered callbacks whose context lives.
  int frame_callbacks() const;

  // Transports: polled in every frame before the frame callbacks. A poller does not keep
  // frames running; a transport asks for a frame (request_frame) when its socket is ready.
  int add_poller(FrameCallback poll, QObject* context = nullptr);
  void remove_poller(int id);

  // Calls call once the loop's clock has moved on by seconds, in the timer phase of a frame,
  // while context (when given) lives. Returns an id. A timer started during a frame's
  // callbacks, timers or deferred calls fires in a later frame at the earliest.
  using TimerCall = std::function<void()>;
  int add_timer(double seconds, TimerCall call, QObject* context = nullptr);
  // The same at an absolute time of the loop's clock.
  int add_timer_at(double due, TimerCall call, QObject* context = nullptr);
  void remove_timer(int id);
  // Clock time at which a timer is due; -1 when it is gone (fired, removed or orphaned).
  double timer_due(int id) const;
  // Timers waiting to fire, and the clock time the earliest is due (-1 when none).
  int timers() const;
  double next_due() const { return _earliest_due(); }

  // Runs at the end of the current frame (the next one when called from a deferred call).
  // Runs on the interface thread; skipped when context (when given) is gone by then.
  void defer(std::function<void()> call, QObject* context = nullptr);
  // Asks for one frame as soon as possible (real mode; manual frames come from step()).
  void request_frame();

  // Real mode: start/stop running frames and timers.
  void start();
  void stop();
  bool running() const { return running_; }
  // Real mode: seconds until the loop wakes by itself; -1 when it sleeps until an event.
  double next_wake_in() const;

  // One frame of the given length. Splits nothing: one call = one frame. Meant for manual
  // mode. A frame is not re-entered (the call is ignored and logged), except from an event
  // loop that an event handler of the frame's event pump runs (a modal dialog).
  void step(double seconds);
  // Manual mode: frames of frame_sec until total seconds have passed.
  void advance(double total, double frame_sec = 1.0 / 60.0);
  // Manual mode: steps small frames (real time passes in between) until pred is true or
  // timeout_real_sec of wall time has passed. Returns pred(). For tests that wait on sockets.
  bool run_until(const std::function<bool()>& pred, double timeout_real_sec = 10.0,
                 double frame_sec = 1.0 / 60.0);

  // Frame time of the frame being run, and the loop's clock at that frame (in manual mode
  // the sum of all frame times; in real mode the monotonic time since the loop started).
  double frame_time() const { return frame_time_; }
  double elapsed() const { return elapsed_; }
  // The loop's clock now: in real mode it also moves between frames.
  double now() const;
  quint64 frame_number() const { return frame_number_; }

  // The one worker pool for background tasks.
  QThreadPool& workers() { return workers_; }

  // Runs work on the worker pool. work runs on a worker thread and must touch only what it
  // owns; the interface thread polls finished() and then reads result().
  template <typename T>
  std::shared_ptr<Task<T>> run_task(std::function<T()> work);

  static constexpr int DISPLAY_INTERVAL_MS = 16;

 signals:
  // Emitted on the interface thread after the deferred calls of every frame.
  void frame_finished();

 private:
  struct Entry {
    int id;
    FrameCallback callback;
    QPointer<QObject> context;
    bool has_context;
    bool removed = false;
    bool gone() const { return removed || (has_context && !context); }
  };
  using EntryList = std::vector<std::shared_ptr<Entry>>;
  struct Timer {
    int id;
    double due;
    TimerCall call;
    QPointer<QObject> context;
    bool has_context;
    bool removed = false;
    bool gone() const { return removed || (has_context && !context); }
  };
  using TimerList = std::vector<std::shared_ptr<Timer>>;
  struct Deferred {
    std::function<void()> call;
    QPointer<QObject> context;
    bool has_context;
  };

  void _tick();
  void _run_frame(double seconds, double clock_advance, bool pump);
  int _add(EntryList& entries, FrameCallback callback, QObject* context);
  static void _remove(EntryList& entries, int id);
  static void _run_entries(EntryList& entries, double seconds);
  static bool _any_live(const EntryList& entries);
  void _fire_timers();
  void _drop_gone_timers();
  double _earliest_due() const;
  void _run_deferred();
  double _schedule_base() const;
  // Real mode: sets the one kernel timer for the next frame or the earliest due timer.
  void _arm();
  void _arm_unless_in_frame();

  Mode mode_;
  QTimer wake_timer_;
  QElapsedTimer clock_;
  qint64 last_tick_nsec_ = 0;
  qint64 armed_for_nsec_ = -1;
  double frame_time_ = 0.0;
  double elapsed_ = 0.0;
  quint64 frame_number_ = 0;
  bool running_ = false;
  bool in_frame_ = false;
  bool pumping_ = false;  // inside the event pump at the start of a frame
  bool frame_requested_ = false;
  bool animating_ = false;  // callbacks were registered at the end of the last frame
  int next_id_ = 1;
  int timer_mark_ = 0;  // timers with a smaller id may fire in the frame being run
  EntryList pollers_;
  EntryList callbacks_;
  TimerList timers_;
  std::vector<Deferred> deferred_;
  QThreadPool workers_;
};

// A result-carrying background task run on the frame loop's worker pool.
template <typename T>
class Task : public TaskHandle {
 public:
  bool finished() const override;
  void wait() override;
  // Valid once finished() (or after wait()).
  T& result();

 private:
  friend class FrameLoop;
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace vorn

#include "platform/frame_loop_task.h"
#include "platform/frame_timer.h"
