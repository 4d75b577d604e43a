#pragma once

// The app thinks in frames. Every tick FrameLoop, in this order: pumps Qt events (network
// arrives here), polls the transports, runs the per-frame callbacks in registration order with
// the frame time, then runs the calls deferred to the end of the frame. A call deferred while
// deferred calls run goes to the next frame.
//
// Real mode ticks at the display rate (about 60 Hz) with frame time from a monotonic clock.
// Manual mode (tests) advances only through step(seconds), so 45 s of silence takes
// microseconds while bytes still travel over real loopback sockets.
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
  // A callback added during a frame first runs in the next frame; one removed during a frame
  // does not run again, not even later in the same frame.
  int add_frame_callback(FrameCallback callback, QObject* context = nullptr);
  void remove_frame_callback(int id);

  // Transports: polled every frame before the frame callbacks.
  int add_poller(FrameCallback poll, QObject* context = nullptr);
  void remove_poller(int id);

  // Runs at the end of the current frame (the next one when called from a deferred call).
  // Runs on the interface thread; skipped when context (when given) is gone by then.
  void defer(std::function<void()> call, QObject* context = nullptr);

  // Real mode: start/stop the display-driven ticking (about 60 Hz).
  void start();
  void stop();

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

  // Frame time of the frame being run, and the sum of all frame times so far.
  double frame_time() const { return frame_time_; }
  double elapsed() const { return elapsed_; }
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
  };
  using EntryList = std::vector<std::shared_ptr<Entry>>;
  struct Deferred {
    std::function<void()> call;
    QPointer<QObject> context;
    bool has_context;
  };

  void _tick();
  void _run_frame(double seconds);
  int _add(EntryList& entries, FrameCallback callback, QObject* context);
  static void _remove(EntryList& entries, int id);
  static void _run_entries(EntryList& entries, double seconds);
  void _run_deferred();

  Mode mode_;
  QTimer display_timer_;
  QElapsedTimer clock_;
  qint64 last_tick_nsec_ = -1;
  double frame_time_ = 0.0;
  double elapsed_ = 0.0;
  quint64 frame_number_ = 0;
  bool in_frame_ = false;
  bool pumping_ = false;  // inside the event pump at the start of a frame
  int next_id_ = 1;
  EntryList pollers_;
  EntryList callbacks_;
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

// A one-shot or repeating timer counted in frame time (so it follows step() in tests).
// timeout is emitted on the interface thread during the frame-callback phase.
class FrameTimer : public QObject {
  Q_OBJECT
 public:
  // Counts frames of loop (default: the current loop at the time of start()).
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
  double time_left() const { return active_ ? left_ : 0.0; }

  // Convenience: fires once after seconds of frame time, calling call on the interface thread
  // while context lives.
  static void single_shot(double seconds, QObject* context, std::function<void()> call);

 signals:
  void timeout();

 private:
  void _frame(double seconds);

  QPointer<FrameLoop> loop_;
  bool one_shot_ = true;
  bool active_ = false;
  double wait_ = 0.0;
  double left_ = 0.0;
  int callback_id_ = 0;
};

}  // namespace vorn

#include "platform/frame_loop_task.h"
