// RichLabel's links with the keyboard: Tab and the arrows go from link to link, Enter or
// Space presses the one the ring is on.
#include <QFocusEvent>
#include <QKeyEvent>

#include "kit/rich_label.h"
#include "kit/rich_label_accessible.h"

namespace vorn {

bool RichLabel::_step_link(int step) {
  const QStringList targets = link_targets();
  if (targets.isEmpty()) return false;
  const qsizetype at = targets.indexOf(focus_link_);
  const qsizetype next = at < 0 ? (step > 0 ? 0 : targets.size() - 1) : at + step;
  if (next < 0 || next >= targets.size()) return false;
  _set_focus_link(targets[next]);
  return true;
}

void RichLabel::_set_focus_link(const QString& target) {
  if (!focus_link_.isEmpty()) update(anchor_rect(focus_link_).adjusted(-12, -8, 12, 8));
  focus_link_ = target;
  if (target.isEmpty()) return;
  update(anchor_rect(target).adjusted(-12, -8, 12, 8));
  RichLabelAccessible::focused(this, target);
}

void RichLabel::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
      _step_link(1);
      event->accept();
      return;
    case Qt::Key_Left:
    case Qt::Key_Up:
      _step_link(-1);
      event->accept();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      if (!focus_link_.isEmpty() && !event->isAutoRepeat()) {
        event->accept();
        emit link_activated(focus_link_);  // last: the press may replace this text
        return;
      }
      break;
    default:
      break;
  }
  QLabel::keyPressEvent(event);
}

void RichLabel::focusInEvent(QFocusEvent* event) {
  QLabel::focusInEvent(event);
  if (focus_link_.isEmpty() || !has_link(focus_link_)) {
    focus_link_.clear();
    _step_link(event->reason() == Qt::BacktabFocusReason ? -1 : 1);
  } else {
    _set_focus_link(focus_link_);
  }
}

void RichLabel::focusOutEvent(QFocusEvent* event) {
  QLabel::focusOutEvent(event);
  if (!focus_link_.isEmpty()) update(anchor_rect(focus_link_).adjusted(-12, -8, 12, 8));
}

bool RichLabel::focusNextPrevChild(bool next) {
  // Tab goes through the links before it leaves the label.
  if (hasFocus() && _step_link(next ? 1 : -1)) return true;
  return QLabel::focusNextPrevChild(next);
}

}  // namespace vorn
