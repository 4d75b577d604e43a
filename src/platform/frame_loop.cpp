#include "platform/frame_loop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <algorithm>
#include <cmath>

#include "wire/error_log.h"

namespace vorn {

namespace {

// Live loops in creation order; the last one is current().
std::vector<FrameLoop*>& live_loops() {
  static std::vector<FrameLoop*> loops;
  return loops;
}

constexpr double FIRST_FRAME_SEC = FrameLoop::DISPLAY_INTERVAL_MS / 1000.0;
constexpr qint64 DISPLAY_INTERVAL_NSEC = FrameLoop::DISPLAY_INTERVAL_MS * 1000000LL;
// Sums of frame times carry rounding; a timer this close to its time is due.
constexpr double DUE_SLACK_SEC = 1e-9;
// A kernel timer may wake a little early; the real loop fires what is due within this.
constexpr double REAL_DUE_SLACK_SEC = 0.001;
// Re-arming for a time this close to the armed one changes nothing.
constexpr qint64 REARM_NSEC = 500000;

}  // namespace

FrameLoop::FrameLoop(Mode mode, QObject* parent) : QObject(parent), mode_(mode) {
  live_loops().push_back(this);
  wake_timer_.setObjectName("frame_loop_wake");
  wake_timer_.setSingleShot(true);
  wake_timer_.setTimerType(Qt::PreciseTimer);
  connect(&wake_timer_, &QTimer::timeout, this, &FrameLoop::_tick);
  clock_.start();
}

FrameLoop::~FrameLoop() {
  wake_timer_.stop();
  // Workers may still hold tasks; their results are dropped with the pool.
  workers_.waitForDone();
  auto& loops = live_loops();
  loops.erase(std::remove(loops.begin(), loops.end(), this), loops.end());
}

FrameLoop* FrameLoop::current() {
  auto& loops = live_loops();
  return loops.empty() ? nullptr : loops.back();
}

double FrameLoop::now() const {
  if (mode_ == Mode::Manual) return elapsed_;
  return elapsed_ + double(clock_.nsecsElapsed() - last_tick_nsec_) / 1e9;
}

// ---- Registration ------------------------------------------------------------------------

int FrameLoop::_add(EntryList& entries, FrameCallback callback, QObject* context) {
  auto entry = std::make_shared<Entry>();
  entry->id = next_id_++;
  entry->callback = std::move(callback);
  entry->context = context;
  entry->has_context = context != nullptr;
  entries.push_back(std::move(entry));
  return entries.back()->id;
}

void FrameLoop::_remove(EntryList& entries, int id) {
  for (auto& entry : entries) {
    if (entry->id == id) entry->removed = true;
  }
}

bool FrameLoop::_any_live(const EntryList& entries) {
  return std::any_of(entries.begin(), entries.end(), [](const auto& e) { return !e->gone(); });
}

int FrameLoop::add_frame_callback(FrameCallback callback, QObject* context) {
  const int id = _add(callbacks_, std::move(callback), context);
  _arm_unless_in_frame();
  return id;
}

void FrameLoop::remove_frame_callback(int id) {
  _remove(callbacks_, id);
}

int FrameLoop::frame_callbacks() const {
  return int(std::count_if(callbacks_.begin(), callbacks_.end(),
                           [](const auto& e) { return !e->gone(); }));
}

int FrameLoop::add_poller(FrameCallback poll, QObject* context) {
  return _add(pollers_, std::move(poll), context);
}

void FrameLoop::remove_poller(int id) {
  _remove(pollers_, id);
}

double FrameLoop::_schedule_base() const {
  // Manual mode: a timer started from the event pump counts this frame, as a callback added
  // there runs in this frame; one started later counts from the next frame on.
  if (mode_ == Mode::Manual) return pumping_ ? elapsed_ - frame_time_ : elapsed_;
  return now();
}

int FrameLoop::add_timer(double seconds, TimerCall call, QObject* context) {
  return add_timer_at(_schedule_base() + std::max(0.0, seconds), std::move(call), context);
}

int FrameLoop::add_timer_at(double due, TimerCall call, QObject* context) {
  auto timer = std::make_shared<Timer>();
  timer->id = next_id_++;
  timer->due = due;
  timer->call = std::move(call);
  timer->context = context;
  timer->has_context = context != nullptr;
  timers_.push_back(std::move(timer));
  _arm_unless_in_frame();
  return timers_.back()->id;
}

void FrameLoop::remove_timer(int id) {
  for (auto& timer : timers_) {
    if (timer->id == id) timer->removed = true;
  }
  _arm_unless_in_frame();
}

double FrameLoop::timer_due(int id) const {
  for (const auto& timer : timers_) {
    if (timer->id == id) return timer->gone() ? -1.0 : timer->due;
  }
  return -1.0;
}

int FrameLoop::timers() const {
  return int(
      std::count_if(timers_.begin(), timers_.end(), [](const auto& t) { return !t->gone(); }));
}

void FrameLoop::defer(std::function<void()> call, QObject* context) {
  deferred_.push_back(Deferred{std::move(call), context, context != nullptr});
  _arm_unless_in_frame();
}

void FrameLoop::request_frame() {
  frame_requested_ = true;
  _arm_unless_in_frame();
}

// ---- Running -----------------------------------------------------------------------------

void FrameLoop::start() {
  running_ = true;
  armed_for_nsec_ = -1;
  _arm();
}

void FrameLoop::stop() {
  running_ = false;
  wake_timer_.stop();
  armed_for_nsec_ = -1;
}

double FrameLoop::next_wake_in() const {
  return wake_timer_.isActive() ? wake_timer_.remainingTime() / 1000.0 : -1.0;
}

void FrameLoop::_tick() {
  armed_for_nsec_ = -1;
  const qint64 at = clock_.nsecsElapsed();
  const double since_last = double(at - last_tick_nsec_) / 1e9;
  // After a sleep the first frame of a new animation gets one display interval, not the
  // whole sleep; the clock (and with it every timer) moves by the real time.
  const double seconds = animating_ ? since_last : std::min(since_last, FIRST_FRAME_SEC);
  last_tick_nsec_ = at;
  // Woken by the event loop itself: its events are handled already, no pump needed.
  _run_frame(seconds, since_last, false);
}

void FrameLoop::step(double seconds) {
  if (mode_ == Mode::Real) last_tick_nsec_ = clock_.nsecsElapsed();
  _run_frame(seconds, seconds, true);
}

void FrameLoop::advance(double total, double frame_sec) {
  if (frame_sec <= 0) frame_sec = 1.0 / 60.0;
  double left = total;
  // A small tolerance keeps rounding from adding a sliver frame at the end.
  while (left > 1e-9) {
    double seconds = std::min(frame_sec, left);
    step(seconds);
    left -= seconds;
  }
}

bool FrameLoop::run_until(const std::function<bool()>& pred, double timeout_real_sec,
                          double frame_sec) {
  QDeadlineTimer deadline(static_cast<qint64>(timeout_real_sec * 1000.0));
  while (!pred()) {
    if (deadline.hasExpired()) return pred();
    step(frame_sec);
    // Gives sockets and workers real time without spinning a core flat out.
    if (!pred()) QThread::usleep(200);
  }
  return true;
}

void FrameLoop::_run_entries(EntryList& entries, double seconds) {
  // A snapshot: entries added during the frame wait for the next one, and removal only marks,
  // so the list may change under the callbacks.
  EntryList snapshot = entries;
  for (auto& entry : snapshot) {
    if (entry->gone()) {
      entry->removed = true;
      continue;
    }
    entry->callback(seconds);
  }
  entries.erase(
      std::remove_if(entries.begin(), entries.end(), [](const auto& e) { return e->gone(); }),
      entries.end());
}

void FrameLoop::_fire_timers() {
  const double slack = mode_ == Mode::Real ? REAL_DUE_SLACK_SEC : DUE_SLACK_SEC;
  const double clock = elapsed_ + slack;
  TimerList due;
  for (const auto& timer : timers_) {
    if (!timer->gone() && timer->id < timer_mark_ && timer->due <= clock) due.push_back(timer);
  }
  // Earliest first; timers due at the same time in the order they were started.
  std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
    return a->due != b->due ? a->due < b->due : a->id < b->id;
  });
  for (auto& timer : due) {
    if (timer->gone()) continue;
    timer->removed = true;
    timer->call();
  }
  _drop_gone_timers();
}

void FrameLoop::_drop_gone_timers() {
  timers_.erase(
      std::remove_if(timers_.begin(), timers_.end(), [](const auto& t) { return t->gone(); }),
      timers_.end());
}

double FrameLoop::_earliest_due() const {
  double earliest = -1.0;
  for (const auto& timer : timers_) {
    if (timer->gone()) continue;
    if (earliest < 0 || timer->due < earliest) earliest = timer->due;
  }
  return earliest;
}

void FrameLoop::_run_deferred() {
  std::vector<Deferred> calls;
  calls.swap(deferred_);
  for (auto& deferred : calls) {
    if (deferred.has_context && !deferred.context) continue;
    deferred.call();
  }
}

void FrameLoop::_run_frame(double seconds, double clock_advance, bool pump) {
  // A modal dialog opened by an event handled in the pump runs its own event loop, in which
  // the wake timer keeps firing: those frames run nested, so the network stays alive.
  // Anywhere else a frame inside a frame is a mistake.
  if (in_frame_ && !pumping_) {
    log_warning("FrameLoop: frame requested inside a frame, ignored");
    return;
  }
  QPointer<FrameLoop> self(this);
  const bool outer_in_frame = in_frame_;
  const bool outer_pumping = pumping_;
  in_frame_ = true;
  frame_requested_ = false;
  frame_time_ = seconds;
  elapsed_ += clock_advance;
  ++frame_number_;
  if (pump) {
    pumping_ = true;
    QCoreApplication::processEvents();
    if (!self) return;
    pumping_ = false;
  }
  // What the pump brought (socket readiness) is handled by this frame's pollers.
  frame_requested_ = false;
  timer_mark_ = next_id_;
  _run_entries(pollers_, seconds);
  _run_entries(callbacks_, seconds);
  _fire_timers();
  _run_deferred();
  in_frame_ = outer_in_frame;
  pumping_ = outer_pumping;
  // Without a running event loop (manual mode) objects released with deleteLater would pile
  // up until the test ends.
  if (mode_ == Mode::Manual && !outer_in_frame)
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (!self) return;
  emit frame_finished();
  if (!self) return;
  animating_ = _any_live(callbacks_);
  _arm();
}

void FrameLoop::_arm_unless_in_frame() {
  // A frame arms the timer itself once it is done.
  if (!in_frame_) _arm();
}

void FrameLoop::_arm() {
  if (mode_ != Mode::Real || !running_) return;
  const qint64 at = clock_.nsecsElapsed();
  qint64 target = -1;
  if (_any_live(callbacks_)) {
    // Animation: frames at the display rate.
    target = std::max(at, last_tick_nsec_ + DISPLAY_INTERVAL_NSEC);
  } else if (frame_requested_ || !deferred_.empty()) {
    target = at;
  } else {
    _drop_gone_timers();
    const double earliest = _earliest_due();
    if (earliest >= 0) {
      const double wait = earliest - now();
      target = at + (wait > 0 ? qint64(std::ceil(wait * 1000.0)) * 1000000LL : 0);
    }
  }
  if (target < 0) {
    wake_timer_.stop();
    armed_for_nsec_ = -1;
    return;
  }
  if (wake_timer_.isActive() && std::abs(target - armed_for_nsec_) < REARM_NSEC) return;
  armed_for_nsec_ = target;
  wake_timer_.start(int(std::min<qint64>((target - at + 999999) / 1000000, INT32_MAX)));
}

}  // namespace vorn
