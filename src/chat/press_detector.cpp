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
  return outcome;
}

bool PressDetector::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton)
        _press(watched, mouse->globalPosition().toPoint(), mouse->position().toPoint());
      break;
    }
    case QEvent::MouseMove:
      _move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
      break;
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate: {
      auto* touch = static_cast<QTouchEvent*>(event);
      if (touch->points().isEmpty()) break;
      const QEventPoint& point = touch->points().first();
      const QPoint at = point.globalPosition().toPoint();
      if (event->type() == QEvent::TouchBegin)
        _press(watched, at, point.position().toPoint());
      else
        _move(at);
      break;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
      timer_->stop();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

void PressDetector::_press(QObject* target, const QPoint& at, const QPoint& local) {
  long_ = false;
  moved_ = false;
  at_ = at;
  target_ = target;
  local_ = local;
  timer_->start(LONG_PRESS_SEC);
}

void PressDetector::_move(const QPoint& at) {
  if (!timer_->active()) return;
  const QPoint d = at - at_;
  if (std::hypot(d.x(), d.y()) > SLOP) {
    moved_ = true;
    timer_->stop();
  }
}

void PressDetector::_timed_out() {
  long_ = !moved_;
  if (!long_) return;
  _vibrate(VIBRATE_MS);
  if (target_) emit held(target_, local_);
}

// The desktop has no vibration motor; the phone build's push plugin drives the real one.
void PressDetector::_vibrate(int ms) {
  log_info(lc_chat, QString("ChatLinks: vibrate %1 ms (no vibration on this device)").arg(ms));
}

}  // namespace vorn
