/*
 * Draws an arc that turns by the seconds each frame reports, so its speed does not depend on the
 * frame rate. Visibility drives the rest: start and stop only show and hide, and setVisible adds
 * or removes the frame callback to match. The same callback adds up the visible time that picks
 * the colour.
 */
#include "kit/net_spinner.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <numbers>

#include "kit/arc_path.h"
#include "platform/frame_loop.h"

namespace vorn {

NetSpinner::NetSpinner(QWidget* parent) : QWidget(parent) {
  setFixedSize(SIZE, SIZE);
  setAttribute(Qt::WA_AcceptTouchEvents);
  // An explicit hide keeps the parent's own show from revealing the spinner. It already runs
  // setVisible, harmlessly, as frame_id_ is still 0.
  hide();
  loop_ = FrameLoop::current();
}

NetSpinner::~NetSpinner() {
  _stop_turning();
}

void NetSpinner::start() {
  if (showing()) return;
  visible_sec_ = 0.0;
  show();
}

void NetSpinner::stop() {
  hide();
}

void NetSpinner::_start_turning() {
  // An id of 0 means no callback is registered; the test keeps a repeated show from adding a
  // second one.
  if (frame_id_ != 0 || !loop_) return;
  frame_id_ = loop_->add_frame_callback([this](double frame_sec) { _frame(frame_sec); }, this);
}

void NetSpinner::_stop_turning() {
  if (frame_id_ != 0 && loop_) loop_->remove_frame_callback(frame_id_);
  frame_id_ = 0;
}

void NetSpinner::setVisible(bool visible) {
  QWidget::setVisible(visible);
  // Frames only while it shows: a hidden spinner costs nothing.
  if (showing())
    _start_turning();
  else
    _stop_turning();
}

bool NetSpinner::is_long() const {
  return showing() && visible_sec_ >= LONG_SEC;
}

void NetSpinner::_frame(double frame_sec) {
  if (!showing()) return;
  constexpr double TURN = 2.0 * std::numbers::pi;
  // At 0.8 turns a second, a frame of 0.05 s adds 0.04 of a turn (14.4 degrees); fmod keeps the
  // angle within one turn.
  angle_ = std::fmod(angle_ + frame_sec * TURN * TURNS_PER_SEC, TURN);
  visible_sec_ += frame_sec;
  update();
}

void NetSpinner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(is_long() ? long_color : normal_color, LINE_WIDTH);
  pen.setCapStyle(Qt::FlatCap);
  painter.setPen(pen);
  const QPointF centre(width() / 2.0, height() / 2.0);
  painter.drawPath(arc_path(centre, RADIUS, angle_, SWEEP * 2.0 * std::numbers::pi, SEGMENTS));
}

void NetSpinner::mousePressEvent(QMouseEvent* event) {
  event->accept();
  emit pressed();
}

bool NetSpinner::event(QEvent* event) {
  // Accepting the begin brings the rest of the touch here and keeps Qt from making a mouse press
  // of it, so a tap emits pressed once.
  if (event->type() == QEvent::TouchBegin && testAttribute(Qt::WA_AcceptTouchEvents)) {
    event->accept();
    emit pressed();
    return true;
  }
  if (event->type() == QEvent::TouchUpdate || event->type() == QEvent::TouchEnd) {
    event->accept();
    return true;
  }
  return QWidget::event(event);
}

}  // namespace vorn
