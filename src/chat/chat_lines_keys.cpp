// ChatLines: what its rows are known by while their lines are in the list, and the row focus
// the keyboard moves.
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "chat/chat_lines.h"
#include "chat/chat_lines_accessible.h"
#include "chat/chat_links.h"
#include "kit/key_focus.h"

namespace vorn {

// ---- Identity -----------------------------------------------------------------------------

std::vector<int> ChatLines::on_screen() {
  // Measuring comes first, because the walk over the rows in view depends on current heights.
  _measure();
  std::vector<int> out;
  // A hidden line (an ignored player's) takes no room and is not read.
  _each_on_screen([&](int index, int) {
    if (const PaintedLine* row = laid(index); row && !row->hidden) out.push_back(index);
  });
  return out;
}

std::shared_ptr<PaintedLine> ChatLines::identity(int index) {
  // The layout is asked for before the record's pointer is read; a row without one has no
  // identity. The returned copy shares ownership, so callers that must not keep the line's layout
  // alive store it weakly.
  if (!laid(index)) return nullptr;
  return *_source.line(index).painted;
}

// Compares addresses without reading the layout, so a stale pointer merely finds nothing. The end
// is cut to the source's count, which may have shrunk: with _first 100, 50 shown and 140 lines, it
// searches 100 to 139.
int ChatLines::index_of(const PaintedLine* line) {
  if (!line) return -1;
  const int end = std::min(_first + shown(), _source.count());
  for (int i = _first; i < end; ++i)
    if (_source.line(i).painted->get() == line) return i;
  return -1;
}

// ---- Keyboard -----------------------------------------------------------------------------

int ChatLines::focus_row() {
  // The focus is a weak pointer to a layout, not a number, so it stays on its line when rows are
  // added above and becomes -1 when the line goes.
  return index_of(_focus.lock().get());
}

void ChatLines::set_focus_row(int index, int part) {
  if (index < _first || index >= _first + shown()) return;
  _move_focus(index, part);
}

// The order matters: the old ring's area is repainted before _focus changes, and the new one after
// scrolling, since its rectangle is in viewport coordinates. The reader is told last, when the row
// and part it will ask about are in place. A part number out of range becomes -1, the row itself.
void ChatLines::_move_focus(int index, int part) {
  viewport()->update(_focus_rect());
  _focus = identity(index);
  _focus_part = part >= 0 && part < int(pressables_of(index).size()) ? part : -1;
  _show_row(index);
  viewport()->update(_focus_rect());
  ChatLinesAccessible::focused(this, index);
}

void ChatLines::_show_row(int index) {
  const QRect row = row_rect(index);
  if (row.isEmpty()) return;
  QScrollBar* bar = verticalScrollBar();
  const int height = viewport()->height();
  // A row above the view, or one taller than it, is aligned by its top; one hanging below is
  // raised just enough. In a 500 high view, a row at 460 of height 80 has bottom() 539, so the bar
  // moves by 539 + 1 - 500 = 40.
  if (row.top() < 0 || row.height() > height)
    bar->setValue(bar->value() + row.top());
  else if (row.bottom() + 1 > height)
    bar->setValue(bar->value() + row.bottom() + 1 - height);
}

// Falls back from the focused part to the row's bubble, then to the whole row, so a part number
// left over after the row lost parts still gives a rectangle.
QRect ChatLines::_focus_rect() {
  const int index = focus_row();
  if (index < 0) return {};
  if (_focus_part >= 0) {
    const std::vector<Pressable> parts = pressables_of(index);
    if (_focus_part < int(parts.size())) return parts[size_t(_focus_part)].rect;
  }
  const PaintedLine* row = laid(index);
  const QRect rect = row_rect(index);
  return row && !row->bubble.isEmpty() ? row->bubble.translated(rect.topLeft()) : rect;
}

void ChatLines::_paint_focus(QPainter& painter) {
  // The focused row's ring round its bubble, only while the keyboard leads.
  if (!hasFocus() || !KeyFocus::keyboard()) return;
  const qreal out = KeyFocus::RING_WIDTH;
  if (const QRect ring = _focus_rect(); !ring.isEmpty())
    KeyFocus::paint_ring(painter, QRectF(ring).adjusted(-out, -out, out, out));
}

void ChatLines::_press_focused() {
  const int index = focus_row();
  if (index < 0) return;
  const std::vector<Pressable> parts = pressables_of(index);
  if (!parts.empty()) {
    // With no part chosen, _focus_part is -1 and the clamp gives 0: Enter on the row itself
    // presses its first part.
    press(parts[size_t(std::clamp(_focus_part, 0, int(parts.size()) - 1))]);
    return;
  }
  // A row with nothing to press offers what a long press on its text does.
  const ChatLine row = _line(index);
  if (row.look != ChatLine::Look::Notice)
    _links.open_message_sheet(row.text,
                              sheet_extras ? sheet_extras(index) : std::vector<SheetButton>{});
}

void ChatLines::keyPressEvent(QKeyEvent* event) {
  QScrollBar* bar = verticalScrollBar();
  // A page is one wheel step short of the view, so some of the old content stays visible; the
  // minimum of 1 keeps a tiny view scrolling.
  const int page = std::max(1, viewport()->height() - WHEEL_STEP);
  const int index = focus_row();
  const std::vector<int> seen = on_screen();
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
      const bool down = event->key() == Qt::Key_Down;
      // Without a focused row, Down enters at the top row in view and Up at the bottom one.
      int to = index < 0 ? (seen.empty() ? -1
                            : down       ? seen.front()
                                         : seen.back())
                         : index + (down ? 1 : -1);
      // Going up from the first shown row asks for older ones, which may lower _first. From row
      // 100 with _first 100, the target 99 becomes reachable if rows were added, else the focus
      // stays.
      if (to >= 0 && to < _first) show_older();
      if (to >= _first && to < _first + shown()) {
        _move_focus(to, -1);
      }
      break;
    }
    case Qt::Key_PageUp:
      bar->setValue(bar->value() - page);
      break;
    case Qt::Key_PageDown:
      bar->setValue(bar->value() + page);
      break;
    case Qt::Key_Home:
      bar->setValue(0);
      break;
    case Qt::Key_End:
      to_bottom();
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      // Auto-repeat is passed on, so holding the key presses a part once.
      if (index < 0 || event->isAutoRepeat()) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
      }
      event->accept();
      // Last: the press may open another screen.
      _press_focused();
      return;
    default:
      QAbstractScrollArea::keyPressEvent(event);
      return;
  }
  event->accept();
}

bool ChatLines::focusNextPrevChild(bool next) {
  // Tab goes through the focused row's parts before it leaves the list.
  const int index = hasFocus() ? focus_row() : -1;
  if (index >= 0) {
    // Part -1 is the row itself. With two parts, Tab goes from -1 to 0 to 1 and then leaves the
    // list; Shift+Tab from -1 leaves it at once.
    const int part = _focus_part + (next ? 1 : -1);
    if (part >= -1 && part < int(pressables_of(index).size())) {
      _move_focus(index, part);
      return true;
    }
  }
  return QAbstractScrollArea::focusNextPrevChild(next);
}

void ChatLines::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  // Coming in, the focus lands on the newest row in view.
  if (focus_row() < 0)
    if (const std::vector<int> seen = on_screen(); !seen.empty()) {
      // Set directly, not through _move_focus(), so that coming into the list does not scroll it.
      // A focus whose line still exists is kept.
      _focus = identity(seen.back());
      _focus_part = -1;
    }
  viewport()->update(_focus_rect());
  if (const int index = focus_row(); index >= 0) ChatLinesAccessible::focused(this, index);
}

void ChatLines::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  // _focus itself stays, so returning to the list resumes at the same row; the repaint merely
  // removes the ring.
  viewport()->update(_focus_rect());
}

}  // namespace vorn
