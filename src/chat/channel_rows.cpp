/*
 * Shows a window of consecutive lines: row i of _rows stands for line _first + i, so adding rows
 * above, trimming or prepending has to move _first to match. Scroll targets depend on a layout
 * that is not ready yet, so the operations record a target and a frame count, and _on_frame
 * carries them out. Building and extending raise _loading, which blocks further loading until that
 * countdown ends; then _fill_up checks whether the view is still near the top.
 */
#include "chat/channel_rows.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "chat/new_divider.h"
#include "chat/unread_marks.h"
#include "kit/jump_button.h"
#include "kit/pull_scroll.h"
#include "kit/stick_scroll.h"
#include "kit/widgets.h"
#include "platform/frame_loop.h"
#include "wire/error_log.h"

namespace vorn {

namespace {

// The view is set on this many frames after a change, since the scroll range may catch up
// with the layout one frame late.
constexpr int SCROLL_FRAMES = 2;
// The most frames the view follows a growing range to the bottom.
constexpr int STICK_MAX_FRAMES = 12;

// Losing its parent takes the widget out of the layout at once; the deletion waits for the event
// loop, as the widget may be in the middle of handling an event.
void drop_widget(QWidget* widget) {
  widget->hide();
  widget->setParent(nullptr);
  widget->deleteLater();
}

}  // namespace

ChannelRows::ChannelRows(const Widgets& w, Builder build, Counter count, QWidget* parent)
    : QWidget(parent),
      _build(std::move(build)),
      _count(std::move(count)),
      _muted(w.skin.color("muted")) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  _list = w.vbox(ROW_SPACING);
  _list->add_stretch();  // a short channel sits at the bottom, next to the field
  _area = w.scroll(_list);
  // An opaque list lets a scroll move the pixels already drawn and paint only the new strip.
  QPalette palette = _list->palette();
  palette.setColor(QPalette::Window, w.skin.color("bg"));
  for (QWidget* layer : {static_cast<QWidget*>(_list), _area->viewport()}) {
    layer->setPalette(palette);
    layer->setAutoFillBackground(true);
  }
  column->addWidget(_area);
  connect(_area->verticalScrollBar(), &QScrollBar::valueChanged, this, &ChannelRows::_on_scroll);
  connect(_area->verticalScrollBar(), &QScrollBar::valueChanged, this, &ChannelRows::update_jump);
  connect(_area->verticalScrollBar(), &QScrollBar::rangeChanged, this, &ChannelRows::update_jump);
  _jump = new JumpButton(w.skin, _area);
  connect(_jump, &QAbstractButton::clicked, this, &ChannelRows::to_bottom);
  FrameLoop::current()->add_frame_callback([this](double) { _on_frame(); }, this);
}

// Layout slot of the first row: slot 0 holds the stretch and slot 1 the widget above, if there is
// one.
int ChannelRows::_lead() const {
  return _above ? 2 : 1;
}

void ChannelRows::_clear() {
  for (QWidget* row : _rows) drop_widget(row);
  _rows.clear();
  remove_above();
}

bool ChannelRows::_fits() const {
  return _first >= 0 && _first + shown() <= _count();
}

void ChannelRows::forget() {
  _clear();
  _first = 0;
  _loading = false;
  _stick_frames = 0;
  _position_frames = 0;
  _settle_frames = 0;
  _anchor = nullptr;
}

void ChannelRows::remove_above() {
  if (!_above) return;
  drop_widget(_above);
  _above = nullptr;
}

void ChannelRows::_build_from(QWidget* above, int first) {
  _loading = true;
  // The anchor row is about to go, so a pending settle must not run.
  _settle_frames = 0;
  _land_frames = 0;
  _clear();
  // _clear has already dropped the former widget above, so a new one must be passed.
  if (above) {
    _list->box()->insertWidget(1, above);
    _above = above;
  }
  const int count = _count();
  // At least PAGE rows are built where there are that many lines: with 40 lines, 35 becomes 28;
  // with 5 lines, -7 becomes 0.
  _first = std::clamp(first, 0, std::max(0, count - PAGE));
  for (int i = _first; i < count; ++i) {
    QWidget* row = _make(i);
    _list->box()->addWidget(row);
    _rows.push_back(row);
  }
  PullScroll::pass_touch(_list);
}

QWidget* ChannelRows::_make(int index) {
  QWidget* row = _build(index);
  const UnreadMarks* marks = _marks ? _marks() : nullptr;
  if (!marks || marks->divider(_count()) != index) return row;
  // The divider travels with its line's row: both come and go together.
  auto* with_divider = new QWidget;
  with_divider->setObjectName("divider_row");
  auto* column = new QVBoxLayout(with_divider);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(ROW_SPACING);
  column->addWidget(new NewDivider(_muted));
  column->addWidget(row);
  return with_divider;
}

void ChannelRows::open_at(QWidget* above, int index) {
  _build_from(above, std::max(index, _count() - LAND_MAX));
  const int at = std::max(0, index - _first);
  _land_row = at < shown() ? _rows[size_t(at)] : nullptr;
  _land_frames = SCROLL_FRAMES;
}

void ChannelRows::to_bottom() {
  if (UnreadMarks* marks = _marks ? _marks() : nullptr) marks->reached_bottom();
  _stick();
  update_jump();
}

void ChannelRows::_land() {
  QScrollBar* bar = _area->verticalScrollBar();
  const bool fits = !_land_row || _list->height() - _land_row->y() <= _area->viewport()->height();
  bar->setValue(fits ? bar->maximum() : _land_row->y());
}

void ChannelRows::update_jump() {
  UnreadMarks* marks = _marks ? _marks() : nullptr;
  if (!marks) return;
  const QScrollBar* bar = _area->verticalScrollBar();
  const bool at_bottom = StickScroll::at_bottom(_area);
  // While rows are loading the range is not final and may look like the bottom too early, which
  // would clear the marks.
  if (at_bottom && !_loading) marks->reached_bottom();
  // Far up, the way back is offered even when nothing new came.
  const bool far = bar->maximum() - bar->value() > _area->viewport()->height();
  _jump->set_count(marks->arrived());
  _jump->setVisible(!at_bottom && (marks->arrived() > 0 || far));
}

void ChannelRows::reset(QWidget* above, bool stick, int position) {
  _build_from(above, _count() - PAGE);
  if (stick) {
    _stick();
  } else {
    _position = position;
    _position_frames = SCROLL_FRAMES;
  }
}

bool ChannelRows::append(bool trimmed, bool to_bottom) {
  const bool was_at_bottom = StickScroll::at_bottom(_area);
  double dropped = 0.0;
  if (trimmed) {
    if (_first > 0) {
      // The dropped line had no row; the others merely moved down one index.
      _first -= 1;
    } else if (!_rows.empty()) {
      QWidget* top = _rows.front();
      dropped = top->height() + ROW_SPACING;
      _rows.pop_front();
      drop_widget(top);
    }
  }
  const int count = _count();
  // With 100 lines kept, _first 88 and 12 rows, a trim makes _first 87, and 87 + 12 is 99, the
  // newest index, so the new row joins on without a gap.
  if (_rows.empty() || !reaches(count - 1)) return false;
  QWidget* row = _make(count - 1);
  _list->box()->addWidget(row);
  _rows.push_back(row);
  PullScroll::pass_touch(row);
  if (UnreadMarks* marks = _marks ? _marks() : nullptr)
    marks->appended(1, was_at_bottom || to_bottom);
  if (was_at_bottom || to_bottom) {
    _stick();
    if (shown() > KEEP_AT_BOTTOM) {
      drop_widget(_rows.front());
      _rows.pop_front();
      _first += 1;
    }
  } else {
    StickScroll::keep_after_drop(_area, dropped);
  }
  update_jump();
  return true;
}

void ChannelRows::_stick() {
  _stick_frames = SCROLL_FRAMES;
  _stick_left = STICK_MAX_FRAMES;
  // No range is -1, so the first frame counts as a change; with a steady range the stick ends
  // after three frames.
  _stick_range = -1;
}

void ChannelRows::prepended(int count) {
  // The indexes shift before loading, so that the builder is asked for the right lines.
  _first += count;
  load_older();
}

void ChannelRows::_on_scroll(int value) {
  if (value > OLDER_AT || _first <= 0 || _loading || !isVisible()) return;
  load_older();
}

void ChannelRows::_fill_up() {
  _on_scroll(_area->verticalScrollBar()->value());
}

void ChannelRows::load_older() {
  if (_first <= 0 || _loading) return;
  if (!_fits()) {
    log_warningf("ChannelRows: rows past the end of their lines were not extended");
    return;
  }
  _loading = true;
  QScrollBar* bar = _area->verticalScrollBar();
  _anchor = _rows.empty() ? nullptr : _rows.front();
  // A row at y 40 with the bar at 100 gives -60; if new rows push it to 940, the bar is set to
  // 1000 and the row stays put on screen.
  _anchor_offset = _anchor ? _anchor->y() - bar->value() : 0;
  const int from = std::max(0, _first - PAGE);
  // Going backwards, each row is put in the same slot above the previous one, which leaves them in
  // line order.
  for (int i = _first - 1; i >= from; --i) {
    QWidget* row = _make(i);
    _list->box()->insertWidget(_lead(), row);
    _rows.push_front(row);
    PullScroll::pass_touch(row);
  }
  _first = from;
  _settle_range = bar->maximum();
  _settle_frames = SETTLE_FRAMES;
}

void ChannelRows::_on_frame() {
  QScrollBar* bar = _area->verticalScrollBar();
  if (_stick_frames > 0) {
    // Rows laid out late still grow the range: the view stays down until it holds still.
    _stick_frames = bar->maximum() != _stick_range ? SCROLL_FRAMES : _stick_frames - 1;
    _stick_range = bar->maximum();
    bar->setValue(bar->maximum());
    if (--_stick_left <= 0) _stick_frames = 0;
    if (_stick_frames == 0) {
      _loading = false;
      // A list too short to scroll sits near the top, so it goes on loading until it passes
      // OLDER_AT or runs out of lines.
      _fill_up();
    }
  }
  if (_land_frames > 0) {
    _land_frames -= 1;
    _land();
    if (_land_frames == 0) {
      _loading = false;
      _fill_up();
      update_jump();
    }
  }
  if (_position_frames > 0) {
    _position_frames -= 1;
    bar->setValue(std::min(_position, bar->maximum()));
    if (_position_frames == 0) {
      _loading = false;
      _fill_up();
    }
  }
  if (_settle_frames > 0) {
    _settle_frames -= 1;
    // An unchanged range means the new rows are not laid out yet; the last of the five frames goes
    // ahead regardless.
    if (bar->maximum() == _settle_range && _settle_frames > 0) return;
    _settle_frames = 0;
    if (_anchor) bar->setValue(_anchor->y() - _anchor_offset);
    _loading = false;
    _fill_up();
  }
}

}  // namespace vorn
