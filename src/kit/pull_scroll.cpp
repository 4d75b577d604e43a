#include "kit/pull_scroll.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "kit/net_spinner.h"
#include "kit/skins.h"
#include "platform/frame_loop.h"
#include "platform/l.h"

namespace vorn {

namespace {

bool from_touch(const QMouseEvent* event) {
  return event->source() != Qt::MouseEventNotSynthesized;
}

bool is_mouse_event(const QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:  // a second quick touch arrives as this, not as a press
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Watches the children that pass touches on and hands their touch drags to the list around
// them; the child still gets the event.
class TouchPasser : public QObject {
 public:
  static TouchPasser* instance() {
    static TouchPasser* passer = new TouchPasser(qApp);
    return passer;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!is_mouse_event(event) || !watched->isWidgetType()) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (!from_touch(mouse)) return false;
    auto* widget = static_cast<QWidget*>(watched);
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
      if (auto* list = qobject_cast<PullScroll*>(up)) {
        // A button under a dragging finger would press itself again as the finger moves over
        // it and click on the release: it sees no more of the drag. Other children see it all
        // (a painted list ends its own press when the finger moves).
        const bool drag = list->_on_touch(mouse, widget);
        return drag && qobject_cast<QAbstractButton*>(widget);
      }
    }
    return false;
  }

 private:
  using QObject::QObject;
};

PullScroll::PullScroll(QWidget* content, QWidget* parent)
    : QWidget(parent),
      hint_(new QLabel(this)),
      spin_row_(new QWidget(this)),
      spinner_(new NetSpinner(spin_row_)),
      area_(new QScrollArea(this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

  set_variation(hint_, "Muted");
  hint_->setAlignment(Qt::AlignCenter);
  hint_->setWordWrap(false);
  hint_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  hint_->hide();
  column->addWidget(hint_);

  auto* row = new QHBoxLayout(spin_row_);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(spinner_, 0, Qt::AlignCenter);
  spin_row_->setFixedHeight(SPIN_ROW_HEIGHT);
  spinner_->setAttribute(Qt::WA_AcceptTouchEvents, false);
  spinner_->setAttribute(Qt::WA_TransparentForMouseEvents);
  spin_row_->hide();
  column->addWidget(spin_row_);

  area_->setWidgetResizable(true);
  area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area_->setFrameShape(QFrame::NoFrame);
  area_->setFocusPolicy(Qt::NoFocus);  // Tab goes to the controls inside, which it scrolls to
  area_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  if (content) area_->setWidget(content);
  area_->viewport()->installEventFilter(this);
  column->addWidget(area_, 1);
  loop_ = FrameLoop::current();
}

PullScroll::~PullScroll() {
  _stop_counting();
}

void PullScroll::set_spin_color(const QColor& color) {
  spinner_->normal_color = color;
  spinner_->long_color = color;
  spinner_->update();
}

void PullScroll::spin() {
  spin_row_->show();
  spinner_->start();
  spin_left_ = SPIN_MAX_SEC;
  spun_sec_ = 0.0;
  if (frame_id_ == 0 && loop_)
    frame_id_ = loop_->add_frame_callback([this](double frame_sec) { _frame(frame_sec); }, this);
}

void PullScroll::_stop_counting() {
  if (frame_id_ != 0 && loop_) loop_->remove_frame_callback(frame_id_);
  frame_id_ = 0;
}

void PullScroll::_hide_spin() {
  spin_row_->hide();
  spinner_->stop();
  _stop_counting();
}

void PullScroll::stop_spin() {
  if (!spinning()) return;
  if (spun_sec_ < SPIN_MIN_SEC) {
    spin_left_ = SPIN_MIN_SEC - spun_sec_;
    return;
  }
  spin_left_ = 0.0;
  _hide_spin();
}

bool PullScroll::spinning() const {
  return !spin_row_->isHidden();
}

void PullScroll::_frame(double frame_sec) {
  if (!spinning()) {
    _stop_counting();
    return;
  }
  spin_left_ -= frame_sec;
  spun_sec_ += frame_sec;
  if (spin_left_ <= 0.0) _hide_spin();
}

void PullScroll::pass_touch(QWidget* root) {
  if (!root) return;
  TouchPasser* passer = TouchPasser::instance();
  root->installEventFilter(passer);
  for (QWidget* child : root->findChildren<QWidget*>()) child->installEventFilter(passer);
}

void PullScroll::scroll_to_top(QWidget* root) {
  if (!root) return;
  QList<PullScroll*> lists = root->findChildren<PullScroll*>();
  if (auto* self = qobject_cast<PullScroll*>(root)) lists.prepend(self);
  for (PullScroll* list : lists) list->area()->verticalScrollBar()->setValue(0);
}

bool PullScroll::eventFilter(QObject* watched, QEvent* event) {
  if (watched != area_->viewport() || !is_mouse_event(event)) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  if (!from_touch(mouse)) return false;
  _on_touch(mouse, area_->viewport());
  // The viewport takes what reached it so the rest of the touch keeps coming here.
  mouse->accept();
  return true;
}

bool PullScroll::_on_touch(QMouseEvent* event, QWidget* receiver) {
  // Qt makes a new event for each parent it propagates to, so one is known by its content.
  const SeenEvent seen{event->type(), event->timestamp(), event->globalPosition()};
  if (seen == last_seen_) return dragging_ || last_was_drag_;
  last_seen_ = seen;
  const double y = seen.global.y();
  last_was_drag_ = false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      if (event->button() == Qt::LeftButton) _press(y);
      return false;
    case QEvent::MouseMove:
      if (touching_) _drag(y, receiver);
      return dragging_;
    case QEvent::MouseButtonRelease:
      if (!touching_ || event->button() != Qt::LeftButton) return false;
      last_was_drag_ = dragging_;
      _release();
      return last_was_drag_;
    default:
      return false;
  }
}

bool PullScroll::_at_top() const {
  return area_->verticalScrollBar()->value() == 0;
}

void PullScroll::_press(double y) {
  touching_ = true;
  dragging_ = false;
  start_y_ = y;
  drag_start_value_ = area_->verticalScrollBar()->value();
  pulling_ = pullable_ && _at_top();
  pulled_ = 0.0;
}

void PullScroll::_drag(double y, QWidget* receiver) {
  const double dy = y - start_y_;
  // Touch scrolls the list by dragging; a button under the finger then lets go of its press.
  if (!dragging_ && std::abs(dy) >= QApplication::startDragDistance()) {
    dragging_ = true;
    if (auto* button = qobject_cast<QAbstractButton*>(receiver)) button->setDown(false);
  }
  if (dragging_) {
    QScrollBar* bar = area_->verticalScrollBar();
    bar->setValue(std::clamp(drag_start_value_ - int(dy), bar->minimum(), bar->maximum()));
  }
  if (!pulling_) return;
  if (!_at_top()) {
    _end_pull();
    return;
  }
  pulled_ = std::max(0.0, dy);
  _show_hint(pulled_);
}

void PullScroll::_release() {
  const bool complete = pulling_ && pulled_ >= PULL_PX;
  touching_ = false;
  dragging_ = false;
  _end_pull();
  if (complete) emit refresh();
}

void PullScroll::_end_pull() {
  pulling_ = false;
  pulled_ = 0.0;
  _show_hint(0.0);
}

void PullScroll::_show_hint(double distance) {
  if (distance < HINT_PX) {
    hint_->hide();
    return;
  }
  hint_->setFixedHeight(int(HINT_SHARE * std::min(distance, double(PULL_PX))));
  hint_->setText(distance >= PULL_PX ? L::t("↻ Отпустите, чтобы обновить")
                                     : L::t("↓ Потяните, чтобы обновить"));
  hint_->show();
}

}  // namespace vorn
