#include "platform/frame_loop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <algorithm>

#include "wire/error_log.h"

namespace vorn {

namespace {

// Live loops in creation order; the last one is current().
std::vector<FrameLoop*>& live_loops() {
  static std::vector<FrameLoop*> loops;
  return loops;
}

constexpr double FIRST_FRAME_SEC = FrameLoop::DISPLAY_INTERVAL_MS / 1000.0;

}  // namespace

FrameLoop::FrameLoop(Mode mode, QObject* parent) : QObject(parent), mode_(mode) {
  live_loops().push_back(this);
  display_timer_.setTimerType(Qt::PreciseTimer);
  display_timer_.setInterval(DISPLAY_INTERVAL_MS);
  connect(&display_timer_, &QTimer::timeout, this, &FrameLoop::_tick);
  clock_.start();
}

FrameLoop::~FrameLoop() {
  display_timer_.stop();
  // Workers may still hold tasks; their results are dropped with the pool.
  workers_.waitForDone();
  auto& loops = live_loops();
  loops.erase(std::remove(loops.begin(), loops.end(), this), loops.end());
}

FrameLoop* FrameLoop::current() {
  auto& loops = live_loops();
  return loops.empty() ? nullptr : loops.back();
}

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

int FrameLoop::add_frame_callback(FrameCallback callback, QObject* context) {
  return _add(callbacks_, std::move(callback), context);
}

void FrameLoop::remove_frame_callback(int id) {
  _remove(callbacks_, id);
}

int FrameLoop::add_poller(FrameCallback poll, QObject* context) {
  return _add(pollers_, std::move(poll), context);
}

void FrameLoop::remove_poller(int id) {
  _remove(pollers_, id);
}

void FrameLoop::defer(std::function<void()> call, QObject* context) {
  deferred_.push_back(Deferred{std::move(call), context, context != nullptr});
}

void FrameLoop::start() {
  last_tick_nsec_ = -1;
  display_timer_.start();
}

void FrameLoop::stop() {
  display_timer_.stop();
}

void FrameLoop::_tick() {
  qint64 now = clock_.nsecsElapsed();
  double seconds = last_tick_nsec_ < 0 ? FIRST_FRAME_SEC : (now - last_tick_nsec_) / 1e9;
  last_tick_nsec_ = now;
  _run_frame(seconds);
}

void FrameLoop::step(double seconds) {
  _run_frame(seconds);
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
    if (entry->removed) continue;
    if (entry->has_context && !entry->context) {
      entry->removed = true;
      continue;
    }
    entry->callback(seconds);
  }
  entries.erase(
      std::remove_if(entries.begin(), entries.end(),
                     [](const auto& e) { return e->removed || (e->has_context && !e->context); }),
      entries.end());
}

void FrameLoop::_run_deferred() {
  std::vector<Deferred> calls;
  calls.swap(deferred_);
  for (auto& deferred : calls) {
    if (deferred.has_context && !deferred.context) continue;
    deferred.call();
  }
}

void FrameLoop::_run_frame(double seconds) {
  // A modal dialog opened by an event handled in the pump runs its own event loop, in which
  // the display timer keeps ticking: those frames run nested, so the network stays alive.
  // Anywhere else a frame inside a frame is a mistake.
  if (in_frame_ && !pumping_) {
    log_warning("FrameLoop: frame requested inside a frame, ignored");
    return;
  }
  QPointer<FrameLoop> self(this);
  const bool outer_in_frame = in_frame_;
  const bool outer_pumping = pumping_;
  in_frame_ = true;
  frame_time_ = seconds;
  elapsed_ += seconds;
  ++frame_number_;
  pumping_ = true;
  QCoreApplication::processEvents();
  if (!self) return;
  pumping_ = false;
  _run_entries(pollers_, seconds);
  _run_entries(callbacks_, seconds);
  _run_deferred();
  in_frame_ = outer_in_frame;
  pumping_ = outer_pumping;
  // Without a running event loop (manual mode) objects released with deleteLater would pile
  // up until the test ends.
  if (mode_ == Mode::Manual && !outer_in_frame)
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (!self) return;
  emit frame_finished();
}

// FrameTimer

FrameTimer::FrameTimer(QObject* parent, FrameLoop* loop) : QObject(parent), loop_(loop) {}

FrameTimer::~FrameTimer() {
  stop();
}

void FrameTimer::start(double seconds) {
  if (!loop_) loop_ = FrameLoop::current();
  wait_ = seconds;
  left_ = seconds;
  active_ = true;
  if (callback_id_ == 0 && loop_) {
    callback_id_ = loop_->add_frame_callback([this](double sec) { _frame(sec); }, this);
  }
  if (!loop_) log_warning("FrameTimer: no frame loop, the timer never fires");
}

void FrameTimer::stop() {
  active_ = false;
  if (callback_id_ != 0 && loop_) loop_->remove_frame_callback(callback_id_);
  callback_id_ = 0;
}

void FrameTimer::_frame(double seconds) {
  if (!active_) return;
  left_ -= seconds;
  if (left_ > 0) return;
  if (one_shot_) {
    stop();
  } else {
    // A frame longer than the wait fires once; missed periods are not replayed.
    left_ += wait_;
    if (left_ <= 0) left_ = wait_;
  }
  emit timeout();
}

void FrameTimer::single_shot(double seconds, QObject* context, std::function<void()> call) {
  FrameLoop* loop = FrameLoop::current();
  if (!loop) {
    log_warning("FrameTimer: no frame loop, the timer never fires");
    return;
  }
  // A plain frame callback with its own countdown: nothing to delete afterwards, and it goes
  // away with its context.
  auto left = std::make_shared<double>(seconds);
  auto id = std::make_shared<int>(0);
  *id = loop->add_frame_callback(
      [loop, left, id, call = std::move(call)](double sec) {
        *left -= sec;
        if (*left > 0) return;
        loop->remove_frame_callback(*id);
        call();
      },
      context);
}

}  // namespace vorn
