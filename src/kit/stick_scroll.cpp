#include "kit/stick_scroll.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "platform/frame_loop.h"

namespace vorn {

bool StickScroll::at_bottom(const QScrollArea* area) {
  const QWidget* content = area->widget();
  if (!content) return true;
  const double view_end = double(area->verticalScrollBar()->value()) + area->viewport()->height();
  return view_end >= double(content->height()) - SLACK;
}

void StickScroll::keep_after_drop(QScrollArea* area, double dropped_height) {
  if (dropped_height <= 0.0 || !area) return;
  const int shift = int(dropped_height);
  QPointer<QScrollArea> guard(area);
  auto move = [guard, shift] {
    if (!guard) return;
    QScrollBar* bar = guard->verticalScrollBar();
    bar->setValue(std::max(0, bar->value() - shift));
  };
  FrameLoop* loop = FrameLoop::current();
  if (!loop) {
    QTimer::singleShot(0, area, move);
    return;
  }
  // A call deferred from a deferred call runs at the end of the next frame, after that frame
  // has processed the layout requests.
  loop->defer([loop, guard, move] { loop->defer(move, guard.data()); }, area);
}

}  // namespace vorn
