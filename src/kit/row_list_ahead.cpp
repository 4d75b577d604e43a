// RowList: rows near the view prepared ahead, in frames in which the list itself has nothing
// to do, so a row that scrolls into view is mostly copied rather than drawn.
#include <QElapsedTimer>
#include <QScrollArea>

#include "kit/row_list.h"
#include "platform/frame_loop.h"

namespace vorn {

void RowList::_prepare_soon() {
  _placed = true;
  if (_prepare_id || !isVisible()) return;
  FrameLoop* loop = FrameLoop::current();
  if (!loop) return;
  _prepare_id = loop->add_frame_callback([this](double) { _prepare_frame(); }, this);
}

void RowList::_prepare_frame() {
  // A frame that placed rows (a scroll, a new list) had its work already.
  if (std::exchange(_placed, false)) return;
  const int width = std::max(1, _measured_width);
  // As many as fit in a part of the frame: most often all of them in one, so a list that
  // was refreshed wakes the app for a frame or two.
  QElapsedTimer spent;
  spent.start();
  while (spent.elapsed() < PREPARE_MS) {
    const int index = _next_to_prepare();
    if (index < 0) {
      if (FrameLoop* loop = FrameLoop::current()) loop->remove_frame_callback(_prepare_id);
      _prepare_id = 0;
      return;
    }
    RowPainter* rows = _painter(index);
    // A row below the view may be measured now: only rows under it move.
    if (_heights[size_t(index)] < 0) _note_height(index, std::max(0, rows->height(index, width)));
    _prepared.insert(index);
    rows->prepare(index, QSize(width, _height_of(index)), devicePixelRatioF());
  }
}

int RowList::_next_to_prepare() {
  if (count() == 0 || !isVisible() || !_area) return -1;
  const int top = _scroll_value();
  const int view = _view_height();
  const int first = _index_at(top);
  // Below the view first, the way a list is read; rows above it only as they were measured.
  for (int i = first; i < count() && top_of(i) < top + view + view / 2; ++i)
    if (!_prepared.contains(i) && painted(i)) return i;
  for (int i = first - 1; i >= 0 && top_of(i) + _height_of(i) > top - view / 2; --i)
    if (!_prepared.contains(i) && painted(i) && _heights[size_t(i)] >= 0) return i;
  return -1;
}

}  // namespace vorn
