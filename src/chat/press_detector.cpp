/*
 * Turns mouse and touch events, or direct calls to begin, move and end, into the state of one
 * press. begin clears the flags and starts the one-shot timer; a move past SLOP marks the press as
 * moved and stops it; if the timer fires first, the press is long and held goes out. The flags
 * outlive end, so the owner can still read them through take.
 */
#include "chat/press_detector.h"

#include <QMouseEvent>
#include <QTouchEvent>
#include <cmath>

#include "platform/frame_loop.h"
#include "platform/logging.h"

namespace vorn {

PressDetector::PressDetector(QObject* parent) : QObject(parent), timer_(new FrameTimer(this)) {
  timer_->set_one_shot(true);
  connect(timer_, &FrameTimer::timeout, this, &PressDetector::_timed_out);
}

void PressDetector::attach(QObject* widget) {
  if (widget) widget->installEventFilter(this);
}

bool PressDetector::timer_running() const {
  return timer_->active();
}

PressDetector::Outcome PressDetector::take() {
  timer_->stop();
  const Outcome outcome{long_, moved_};
  long_ = false;
  moved_ = false;
  return outcome;
}

bool PressDetector::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton)
        begin(watched, mouse->globalPosition().toPoint(), mouse->position().toPoint());
      break;
    }
    case QEvent::MouseMove:
      move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
      break;
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate: {
      auto* touch = static_cast<QTouchEvent*>(event);
      // first() needs a non-empty list, so a touch event without points is left alone here.
      if (touch->points().isEmpty()) break;
      const QEventPoint& point = touch->points().first();
      const QPoint at = point.globalPosition().toPoint();
      if (event->type() == QEvent::TouchBegin)
        begin(watched, at, point.position().toPoint());
      else
        move(at);
      break;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
      end();
      break;
    default:
      break;
  }
  // The base filter returns false, so the watched widget still receives the event and its own
  // click handling goes on.
  return QObject::eventFilter(watched, event);
}

void PressDetector::begin(QObject* target, const QPoint& global, const QPoint& local,
                          bool can_hold) {
  down_ = true;
  long_ = false;
  moved_ = false;
  at_ = global;
  target_ = target;
  local_ = local;
  if (can_hold)
    timer_->start(LONG_PRESS_SEC);
  else
    timer_->stop();
}

void PressDetector::move(const QPoint& global) {
  // Once a press is long, the finger may wander: what it held is decided.
  if (!down_ || long_ || moved_) return;
  const QPoint d = global - at_;
  // Straight-line distance from where the press began: 15 across and 20 down make 25, which is
  // past 24; exactly 24 still counts as holding still.
  if (std::hypot(d.x(), d.y()) > SLOP) {
    moved_ = true;
    timer_->stop();
  }
}

void PressDetector::end() {
  // long_ and moved_ stay as they are: they describe the ended press until take or the next begin
  // clears them.
  down_ = false;
  timer_->stop();
}

void PressDetector::_timed_out() {
  long_ = !moved_;
  if (!long_) return;
  _vibrate(VIBRATE_MS);
  // target_ is a QPointer, so it reads null when the widget was destroyed while the timer ran.
  if (target_) emit held(target_, local_);
}

// The desktop has no vibration motor; the phone build's push plugin drives the real one.
void PressDetector::_vibrate(int ms) {
  log_info(lc_chat, QString("ChatLinks: vibrate %1 ms (no vibration on this device)").arg(ms));
}

}  // namespace vorn
