/*
 * Keeps at most one timer booked on the loop, with timer_id_ 0 meaning none. start() replaces the
 * pending one, and _fire() either ends a one-shot run or books the next period through
 * _schedule(). Repeats count from the previous due time, so a slightly late frame does not shift
 * later ones.
 */
#include "platform/frame_timer.h"

#include <algorithm>

#include "platform/frame_loop.h"
#include "wire/error_log.h"

namespace vorn {

FrameTimer::FrameTimer(QObject* parent, FrameLoop* loop) : QObject(parent), loop_(loop) {}

FrameTimer::~FrameTimer() {
  stop();
}

void FrameTimer::start(double seconds) {
  if (!loop_) loop_ = FrameLoop::current();
  stop();
  wait_ = seconds;
  active_ = true;
  if (!loop_) {
    log_warning("FrameTimer: no frame loop, the timer never fires");
    return;
  }
  timer_id_ = loop_->add_timer(
      seconds, [this] { _fire(); }, this);
  due_ = loop_->timer_due(timer_id_);
}

void FrameTimer::stop() {
  active_ = false;
  if (timer_id_ != 0 && loop_) loop_->remove_timer(timer_id_);
  timer_id_ = 0;
}

double FrameTimer::time_left() const {
  if (!active_ || !loop_) return 0.0;
  return due_ - loop_->now();
}

void FrameTimer::_schedule(double due) {
  due_ = due;
  timer_id_ = loop_->add_timer_at(
      due, [this] { _fire(); }, this);
}

void FrameTimer::_fire() {
  timer_id_ = 0;
  if (one_shot_) {
    active_ = false;
  } else if (loop_) {
    // A frame longer than the wait fires once; missed periods are not replayed.
    double next = due_ + wait_;
    // With due_ 10 and wait_ 1, firing at 10.3 books 11, while firing at 12.5 finds 11 already
    // past and books 13.5.
    if (next <= loop_->elapsed()) next = loop_->elapsed() + wait_;
    _schedule(next);
  }
  // Emitted after the new booking, so a slot that calls stop() or start() acts on the next
  // period's timer.
  emit timeout();
}

void FrameTimer::single_shot(double seconds, QObject* context, std::function<void()> call) {
  FrameLoop* loop = FrameLoop::current();
  if (!loop) {
    log_warning("FrameTimer: no frame loop, the timer never fires");
    return;
  }
  // A plain loop timer: nothing to delete afterwards, and it goes away with its context.
  loop->add_timer(seconds, std::move(call), context);
}

}  // namespace vorn
