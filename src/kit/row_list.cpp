#include "kit/row_list.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <climits>

#include "kit/key_focus.h"
#include "kit/pull_scroll.h"
#include "kit/row_list_accessible.h"
#include "kit/spoken.h"
#include "platform/frame_loop.h"

namespace vorn {

QString RowPainter::spoken(int index) {
  return spoken_text(text(index));
}

namespace {
// A height that settles takes one pass; a kind measured for the first time moves every
// item of it, which takes another.
constexpr int PLACE_PASSES = 4;
}  // namespace

RowList::RowList(Source source, int spacing, QWidget* parent)
    : QWidget(parent), _source(std::move(source)), _spacing(spacing) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Every pixel is the list's own (background, rows, gaps), so Qt may move what is drawn when
  // the view scrolls instead of painting the whole view again.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The keyboard reaches the list by Tab; a tap on a row leaves the focus where it is (the
  // message field keeps its keyboard).
  setFocusPolicy(Qt::TabFocus);
  KeyFocus::set_own_ring(this);  // the focused row has the ring, not the whole list
  connect(&KeyFocus::instance(), &KeyFocus::keyboard_changed, this,
          [this] { update(_focus_rect()); });
  PullScroll::pass_touch(this);
  RowListAccessible::install();
  reset();
}

RowList::~RowList() = default;

void RowList::reset() {
  _end_press();
  const int n = _source.count ? std::max(0, _source.count()) : 0;
  _kinds.assign(size_t(n), 0);
  if (_source.kind)
    for (int i = 0; i < n; ++i) _kinds[size_t(i)] = _source.kind(i);
  _heights.assign(size_t(n), -1);
  _tops_valid = false;
  _keys_valid = false;
  for (const auto& [kind, painter] : _painters)
    if (painter) painter->changed(-1);
  _prepared.clear();
  // Rows on screen go back to the spares without hiding: the next pass takes most of them
  // again, and only those left over are hidden.
  while (!_bound.empty()) _release(_bound.begin()->first);
  _place();
  update();
  RowListAccessible::changed(this);
  // A focused row that went leaves the focus on the row now in its place.
  if (!_focus_key.isEmpty() && find(_focus_key) < 0) {
    const int index = _painted_from(std::min(_focus_index, count()) - 1, 1);
    _focus_key.clear();
    if (index >= 0 && hasFocus()) _move_focus(index, -1);
  }
}

void RowList::refill(int index) {
  if (index < 0 || index >= count()) return;
  _heights[size_t(index)] = -1;
  _tops_valid = false;
  _keys_valid = false;
  if (RowPainter* painter = _painter(index)) painter->changed(index);
  _prepared.remove(index);
  if (_bound.count(index)) _release(index);
  _place();
  if (painted(index)) update(row_rect(index));
  RowListAccessible::refilled(this, index);
}

bool RowList::painted(int index) const {
  return index >= 0 && index < count() &&
         const_cast<RowList*>(this)->_painter_of_kind(_kinds[size_t(index)]) != nullptr;
}

std::vector<int> RowList::visible() {
  std::vector<int> out;
  if (count() == 0) return out;
  const int top = _scroll_value();
  const int bottom = top + std::max(1, _view_height());
  for (int i = _index_at(top); i < count() && top_of(i) < bottom; ++i) out.push_back(i);
  return out;
}

QRect RowList::row_rect(int index) {
  if (index < 0 || index >= count()) return {};
  return _content_rect(index).translated(0, -_origin);
}

QRect RowList::_content_rect(int index) {
  return QRect(0, top_of(index), width(), _height_of(index));
}

std::vector<RowPart> RowList::parts_of(int index) {
  RowPainter* painter = _painter(index);
  return painter ? painter->parts(index, row_rect(index).size()) : std::vector<RowPart>{};
}

QRect RowList::part_rect(int index, int part) {
  const std::vector<RowPart> parts = parts_of(index);
  if (part < 0 || part >= int(parts.size())) return {};
  return parts[size_t(part)].rect.translated(row_rect(index).topLeft());
}

void RowList::tap_part(int index, int part) {
  if (RowPainter* rows = _painter(index)) rows->tap(index, part);
}

QString RowList::text_of(int index) {
  RowPainter* painter = _painter(index);
  return painter ? painter->text(index) : QString();
}

QString RowList::spoken_of(int index) {
  RowPainter* painter = _painter(index);
  return painter ? painter->spoken(index) : QString();
}

void RowList::set_fill(const QColor& fill) {
  _fill = fill;
  update();
}

QColor RowList::fill() const {
  // The theme's style sheet makes a scroll area's content transparent, which its palette
  // then says too; the window keeps the skin's background.
  return _fill.isValid() ? _fill : window()->palette().color(QPalette::Window);
}

RowPainter* RowList::_painter_of_kind(int kind) {
  auto it = _painters.find(kind);
  if (it == _painters.end()) {
    RowPainter* made = _source.painter ? _source.painter(kind) : nullptr;
    it = _painters.emplace(kind, std::unique_ptr<RowPainter>(made)).first;
  }
  return it->second.get();
}

RowPainter* RowList::_painter(int index) {
  if (index < 0 || index >= count()) return nullptr;
  return _painter_of_kind(_kinds[size_t(index)]);
}

QWidget* RowList::row_at(int index) const {
  const auto it = _bound.find(index);
  return it == _bound.end() ? nullptr : it->second;
}

std::vector<int> RowList::shown() const {
  std::vector<int> out;
  for (const auto& [index, row] : _bound) out.push_back(index);
  return out;
}

int RowList::top_of(int index) {
  _update_tops();
  if (index <= 0 || _tops.empty()) return 0;
  if (index >= count()) return total_height() + _spacing;
  return _tops[size_t(index)];
}

int RowList::total_height() {
  _update_tops();
  if (_tops.empty()) return 0;
  return _tops.back() + _height_of(count() - 1);
}

void RowList::scroll_to(int index) {
  _set_scroll_value(top_of(std::clamp(index, 0, std::max(0, count() - 1))));
  _place();
}

void RowList::scroll_to_top() {
  _set_scroll_value(0);
  _place();
}

QSize RowList::sizeHint() const {
  return QSize(FIRST_GUESS_PX, minimumHeight());
}

QSize RowList::minimumSizeHint() const {
  return QSize(0, minimumHeight());
}

bool RowList::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  switch (event->type()) {
    case QEvent::Polish:
      // The theme's "background: transparent" for a scroll area's content takes the
      // attribute away as it polishes the list; the list paints its own background.
      setAttribute(Qt::WA_OpaquePaintEvent);
      break;
    case QEvent::ParentChange:
      _find_area();
      break;
    case QEvent::Show:
      _place();
      break;
    case QEvent::StyleChange:
      setAttribute(Qt::WA_OpaquePaintEvent);
      [[fallthrough]];
    case QEvent::FontChange:
      _measured_width = -1;  // every row measures again
      _place();
      break;
    default:
      break;
  }
  return handled;
}

void RowList::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (event->size().width() != event->oldSize().width()) _place();
}

void RowList::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect clip = event->rect();
  // The background shows between the rows, under widget rows and under painters that leave
  // some of their row to it.
  QRegion background(clip);
  // Drawn scaled (the desktop window), a row's edges blend with what lies under them.
  const bool scaled = painter.deviceTransform().isScaling();
  std::vector<int> painted;
  for (int i = count() ? _index_at(clip.top() + _origin) : 0;
       i < count() && top_of(i) - _origin <= clip.bottom(); ++i) {
    RowPainter* rows = _painter(i);
    if (!rows || !row_rect(i).intersects(clip)) continue;
    painted.push_back(i);
    if (rows->opaque() && !scaled) background -= row_rect(i);
  }
  for (const QRect& rect : background) painter.fillRect(rect, fill());
  for (int i : painted) {
    painter.save();
    _painter(i)->paint(painter, row_rect(i), i, i == _press_item ? _press_part : -1);
    painter.restore();
  }
  // The focused row's ring, only while the keyboard leads.
  if (hasFocus() && KeyFocus::keyboard())
    if (const QRect ring = _focus_rect(); ring.intersects(clip))
      KeyFocus::paint_ring(painter, QRectF(ring));
}

std::pair<int, int> RowList::_part_at(const QPoint& at) {
  if (count() == 0) return {-1, -1};
  const int index = _index_at(at.y() + _origin);
  const QRect rect = row_rect(index);
  RowPainter* rows = _painter(index);
  if (!rows || !rect.contains(at)) return {-1, -1};
  const std::vector<RowPart> parts = rows->parts(index, rect.size());
  const QPoint local = at - rect.topLeft();
  for (int part = 0; part < int(parts.size()); ++part)
    if (parts[size_t(part)].rect.contains(local)) return {index, part};
  return {index, -1};
}

void RowList::mousePressEvent(QMouseEvent* event) {
  const auto [index, part] = _part_at(event->position().toPoint());
  if (event->button() != Qt::LeftButton || index < 0) {
    event->ignore();
    return;
  }
  _end_press();
  _press_item = index;
  _press_part = part;
  _press_key = _painter_key(index);
  _press_at = event->position().toPoint();
  if (part >= 0) update(row_rect(index));
  if (!_long_timer) {
    _long_timer = new FrameTimer(this);
    connect(_long_timer, &FrameTimer::timeout, this, [this] { _long_pressed(); });
  }
  _long_timer->start(LONG_PRESS_SEC);
  event->accept();
}

void RowList::mouseMoveEvent(QMouseEvent* event) {
  // A finger that moves is scrolling the list, not pressing the row.
  if (_press_item >= 0 && (event->position().toPoint() - _press_at).manhattanLength() >=
                              QApplication::startDragDistance())
    _end_press();
  event->accept();
}

void RowList::mouseReleaseEvent(QMouseEvent* event) {
  if (_press_item < 0 || event->button() != Qt::LeftButton) return;
  const auto [index, part] = _part_at(event->position().toPoint());
  // The row under the finger may show another record by now (its list replaced in this
  // frame, drawn again at its end): the tap is for the record that was pressed.
  const bool same =
      index == _press_item && part == _press_part && _painter_key(index) == _press_key;
  _end_press();
  RowPainter* rows = _painter(index);
  // Last: the tap may reset or even delete this list.
  if (same && rows) rows->tap(index, part);
}

void RowList::_end_press() {
  if (_long_timer) _long_timer->stop();
  if (_press_item < 0) return;
  const int index = _press_item;
  _press_item = -1;
  _press_part = -1;
  if (index < count()) update(row_rect(index));
}

void RowList::_long_pressed() {
  RowPainter* rows = _painter(_press_item);
  if (!rows) return;
  const int index = _press_item;
  const int part = _press_part;
  if (rows->long_press(index, part)) _end_press();
}

void RowList::_find_area() {
  QWidget* viewport = parentWidget();
  auto* area = viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
  if (area == _area) return;
  if (_area) {
    _area->verticalScrollBar()->disconnect(this);
    _area->viewport()->removeEventFilter(this);
  }
  _area = area;
  if (!_area) return;
  _place();
  connect(_area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    _follow_bar();
    _place();
  });
  // A taller or shorter view needs other rows; the width arrives as this list's own resize.
  connect(_area->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { _place(); });
}

int RowList::_view_height() const {
  return _area ? _area->viewport()->height() : 0;
}

int RowList::_scroll_value() const {
  return _area ? _origin + _area->verticalScrollBar()->value() : 0;
}

void RowList::_set_scroll_value(int value) {
  if (!_area) return;
  _frame(value, total_height());
  _area->verticalScrollBar()->setValue(value - _origin);
}

int RowList::_origin_for(int top, int total) const {
  if (total <= WINDOW_PX) return 0;
  const int last = total - WINDOW_PX;
  const int bottom = top + _view_height();
  const bool near_start = _origin > 0 && top < _origin + WINDOW_EDGE_PX;
  const bool near_end = _origin < last && bottom > _origin + WINDOW_PX - WINDOW_EDGE_PX;
  if (!near_start && !near_end && _origin <= last) return _origin;
  return std::clamp(top - WINDOW_PX / 2, 0, last);
}

void RowList::_frame(int top, int total) {
  const int origin = _origin_for(top, total);
  if (origin == _origin) return;
  // The scroll bar moves by as much as the window, so the view stays on the same rows; the
  // list's own handler waits until both are done.
  const bool placing = _placing;
  _placing = true;
  _origin = origin;
  _resize_to(total);
  if (_area) _area->verticalScrollBar()->setValue(top - _origin);
  _placing = placing;
  for (const auto& [index, row] : _bound) row->move(0, top_of(index) - _origin);
  update();
}

void RowList::_follow_bar() {
  // The ends of the scroll bar are the ends of the list, whatever window it holds.
  const QScrollBar* bar = _area->verticalScrollBar();
  const int total = total_height();
  if (_placing || total <= WINDOW_PX) return;
  if (bar->value() == bar->maximum() && _origin < total - WINDOW_PX)
    _set_scroll_value(std::max(0, total - _view_height()));
  else if (bar->value() == 0 && _origin > 0)
    _set_scroll_value(0);
}

void RowList::_place() {
  // Outside a scroll area there is no view to fill.
  if (_placing || !_area) return;
  // A hidden list (a page or screen not shown) measures and binds no rows: it may not have
  // its width yet, and it places them when it shows. Its extent still follows the count, so
  // a scroll made meanwhile lands where it should.
  if (!isVisible()) {
    _set_extent(total_height());
    return;
  }
  _placing = true;
  bool moved = false;
  // The extent first: a scroll bar it brings narrows the list before any row is measured.
  _set_extent(total_height());
  if (width() != _measured_width) {
    _measured_width = width();
    std::fill(_heights.begin(), _heights.end(), -1);
    _prepared.clear();
    // Rows on screen stay bound: they measure again at the new width now, or they would
    // count with the guess of their kind.
    for (const auto& [index, row] : _bound) _heights[size_t(index)] = _measure(row);
    _tops_valid = false;
  }
  for (int pass = 0; pass < PLACE_PASSES; ++pass) {
    const int view = _view_height();
    const int total = total_height();
    const int end = std::max(0, total - view);
    const int value = std::clamp(_scroll_value(), 0, end);
    const bool at_end = end > 0 && value >= end;
    const int anchor = _index_at(value);
    const int anchor_offset = value - top_of(anchor);
    _set_extent(total);
    if (!_bind_visible(value, view)) break;
    moved = true;
    const int new_total = total_height();
    _set_extent(new_total);
    _set_scroll_value(at_end ? std::max(0, new_total - view) : top_of(anchor) + anchor_offset);
  }
  _set_extent(total_height());
  for (const auto& [index, row] : _bound) {
    row->setGeometry(row_rect(index));
    if (row->isHidden()) row->show();
  }
  for (const std::vector<QWidget*>& rows : std::as_const(_spare))
    for (QWidget* row : rows)
      if (!row->isHidden()) row->hide();
  // Rows from the first one measured anew moved within the list: the painted ones among them
  // are drawn again (rows above it stayed, and Qt moves what a scroll shifted).
  if (moved && _first_changed < count())
    update(QRect(0, top_of(_first_changed) - _origin, width(), height()));
  _first_changed = INT_MAX;
  _placing = false;
  _prepare_soon();
}

bool RowList::_bind_visible(int view_top, int view_height) {
  const int low = view_top - MARGIN_PX;
  const int high = view_top + view_height + MARGIN_PX;
  const int first = _index_at(std::max(0, low));
  int last = first;  // one past the last row needed
  while (last < count() && top_of(last) < high) ++last;
  std::vector<int> leaving;
  for (const auto& [index, row] : _bound)
    if (index < first || index >= last) leaving.push_back(index);
  for (int index : leaving) _release(index);
  bool changed = false;
  for (int index = first; index < last; ++index) {
    if (_bound.count(index) || (_heights[size_t(index)] >= 0 && painted(index))) continue;
    const int counted = _height_of(index);
    _bind(index);
    if (_height_of(index) != counted) changed = true;
  }
  return changed;
}

void RowList::_bind(int index) {
  const int kind = _kinds[size_t(index)];
  if (RowPainter* rows = _painter_of_kind(kind)) {
    _note_height(index, std::max(0, rows->height(index, std::max(1, _measured_width))));
    return;
  }
  std::vector<QWidget*>& spare = _spare[kind];
  QWidget* row = nullptr;
  if (!spare.empty()) {
    row = spare.back();
    spare.pop_back();
  } else {
    row = _source.make ? _source.make(kind) : new QWidget;
    row->setParent(this);
    row->hide();
    PullScroll::pass_touch(row);
    _kind_of_row.insert(row, kind);
    ++_made;
  }
  if (_source.fill) _source.fill(row, index);
  // Children a fill adds to a row on screen would show only later, and count as absent
  // when it is measured now.
  for (QWidget* child : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (child->isHidden() && !child->testAttribute(Qt::WA_WState_ExplicitShowHide)) child->show();
  _bound[index] = row;
  _note_height(index, _measure(row));
}

void RowList::_note_height(int index, int measured) {
  const int kind = _kinds[size_t(index)];
  // The tops move only when a row counts another height than before: its own, or the guess
  // that the rows of its kind not measured yet count.
  const bool moves =
      _height_of(index) != measured || _guess.value(kind, FIRST_GUESS_PX) != measured;
  _heights[size_t(index)] = measured;
  _guess.insert(kind, measured);
  if (!moves) return;
  _tops_valid = false;
  _first_changed = std::min(_first_changed, index);
}

void RowList::_release(int index) {
  const auto it = _bound.find(index);
  if (it == _bound.end()) return;
  _spare[_kind_of_row.value(it->second)].push_back(it->second);
  _bound.erase(it);
}

int RowList::_measure(QWidget* row) const {
  row->ensurePolished();
  const int width = std::max(1, _measured_width);
  const int wanted =
      row->hasHeightForWidth() ? row->heightForWidth(width) : row->sizeHint().height();
  return std::clamp(wanted, row->minimumHeight(), row->maximumHeight());
}

int RowList::_height_of(int index) const {
  const int measured = _heights[size_t(index)];
  return measured >= 0 ? measured : _guess.value(_kinds[size_t(index)], FIRST_GUESS_PX);
}

void RowList::_update_tops() {
  if (_tops_valid) return;
  _tops.resize(_kinds.size());
  int y = 0;
  for (int i = 0; i < count(); ++i) {
    _tops[size_t(i)] = y;
    y += _height_of(i) + _spacing;
  }
  _tops_valid = true;
}

int RowList::_index_at(int y) {
  _update_tops();
  // Tops grow with the index, and so do bottoms: the first row whose bottom is at y or
  // below (so an empty row at y still gets its chance to be filled and measured).
  int low = 0, high = count();
  while (low < high) {
    const int mid = (low + high) / 2;
    if (_tops[size_t(mid)] + _height_of(mid) < y)
      low = mid + 1;
    else
      high = mid;
  }
  return std::min(low, std::max(0, count() - 1));
}

void RowList::_set_extent(int total) {
  if (_area) _frame(std::clamp(_scroll_value(), 0, std::max(0, total - _view_height())), total);
  _resize_to(total);
}

void RowList::_resize_to(int total) {
  const int extent = std::clamp(total - _origin, 0, WINDOW_PX);
  if (minimumHeight() != extent) setMinimumHeight(extent);
  const int height = std::max(extent, _view_height());
  if (this->height() != height) resize(width(), height);
}

}  // namespace vorn
