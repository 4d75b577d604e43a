// RowList: the identity of its rows (keys) and the row focus the keyboard moves.
#include <QKeyEvent>
#include <algorithm>

#include "kit/row_list.h"
#include "kit/row_list_accessible.h"

namespace vorn {

// ---- Identity -----------------------------------------------------------------------------

QString RowList::_painter_key(int index) {
  // Without a painter the result is null, the same as a painter that names no key, and
  // _update_keys() then makes one up.
  RowPainter* painter = _painter(index);
  return painter ? painter->key(index) : QString();
}

QString RowList::key_of(int index) {
  if (index < 0 || index >= count()) return {};
  _update_keys();
  return _keys[size_t(index)];
}

// Gives -1 for a key that is not in the list. Together with key_of() it lets a caller hold on to a
// row across a reset, when its number may change.
int RowList::find(const QString& key) {
  _update_keys();
  return _index_of_key.value(key, -1);
}

void RowList::_update_keys() {
  if (_keys_valid) return;
  // Set before the loop, so a painter that asks for a key while the keys are being built doesn't
  // start the build again.
  _keys_valid = true;
  _keys.assign(size_t(count()), QString());
  _index_of_key.clear();
  _index_of_key.reserve(count());
  for (int i = 0; i < count(); ++i) {
    QString key = _painter_key(i);
    // Only a null key is replaced. A row of kind 2 that says "Sold" becomes "2|Sold".
    if (key.isNull())
      key = painted(i) ? QString::number(_kinds[size_t(i)]) + QLatin1Char('|') + text_of(i)
                       : QStringLiteral("widget");
    // Two rows that show the same thing (two "Загрузка…" lines) keep their order.
    const QString base = key;
    // Three rows with base key "2|Sold" become "2|Sold", "2|Sold#2" and "2|Sold#3". Each try
    // starts from the base, so suffixes don't pile up.
    for (int seen = 2; _index_of_key.contains(key); ++seen)
      key = base + QLatin1Char('#') + QString::number(seen);
    _index_of_key.insert(key, i);
    _keys[size_t(i)] = key;
  }
}

// ---- Keyboard -----------------------------------------------------------------------------

int RowList::focus_row() {
  // The focus is held by key, so it stays with its row when rows above come or go. If the row is
  // gone the answer is -1, but _focus_index still holds its last place.
  if (_focus_key.isEmpty()) return -1;
  const int index = find(_focus_key);
  if (index >= 0) _focus_index = index;
  return index;
}

void RowList::set_focus_row(int index, int part) {
  if (index < 0 || index >= count() || !painted(index)) return;
  _move_focus(index, part);
}

// The start itself is not tested: -1 with step 1 begins at the first item, and count() with step
// -1 at the last.
int RowList::_painted_from(int from, int step) {
  for (int i = from + step; i >= 0 && i < count(); i += step)
    if (painted(i)) return i;
  return -1;
}

QRect RowList::_focus_rect() {
  const int index = focus_row();
  if (index < 0) return {};
  const QRect part = _focus_part >= 0 ? part_rect(index, _focus_part) : QRect();
  return part.isEmpty() ? row_rect(index) : part;
}

// The old mark is repainted before the fields change and the new one after the scroll, since both
// rectangles come from the current state. A part number the row doesn't have becomes -1, the row
// as a whole.
void RowList::_move_focus(int index, int part) {
  update(_focus_rect());
  _focus_key = key_of(index);
  _focus_index = index;
  _focus_part = part >= 0 && part < int(parts_of(index).size()) ? part : -1;
  _show_whole(index);
  update(_focus_rect());
  RowListAccessible::focused(this, index);
}

// Scrolls as little as needed, but a row taller than the view is aligned at its top. With top 100
// and view 600, a row from 650 to 750 sets the scroll to 150.
void RowList::_show_whole(int index) {
  if (!_area) return;
  const QRect row = _content_rect(index);
  const int top = _scroll_value();
  const int view = _view_height();
  if (row.top() < top || row.height() > view)
    _set_scroll_value(row.top());
  else if (row.bottom() + 1 > top + view)
    _set_scroll_value(row.bottom() + 1 - view);
  _place();
}

void RowList::_press_focused() {
  const int index = focus_row();
  RowPainter* rows = _painter(index);
  if (!rows) return;
  // The row's main action is its first part; a row without parts taps the row.
  const int part = _focus_part >= 0 ? _focus_part : parts_of(index).empty() ? -1 : 0;
  // Last: the tap may reset or even delete this list.
  rows->tap(index, part);
}

// Gives the item to go to, -1 if there is none, or -2 if the key moves nothing. A page is the view
// divided by the guessed height of kind 0, both kept at 1 or more: 600 over 128 gives 4 rows.
int RowList::_row_for_key(int key, int from) {
  const int page = std::max(1, _view_height() / std::max(1, _guess.value(0, FIRST_GUESS_PX)));
  switch (key) {
    case Qt::Key_Down:
      return _painted_from(from, 1);
    case Qt::Key_Up:
      // With no focused row, Up starts from the end of the list.
      return _painted_from(from < 0 ? count() : from, -1);
    case Qt::Key_Home:
      return _painted_from(-1, 1);
    case Qt::Key_End:
      return _painted_from(count(), -1);
    case Qt::Key_PageDown: {
      // The search starts one past its argument, hence the -1: from item 10 with a page of 4 it
      // tries 14 first. Past the end it settles for the last painted row.
      const int to = _painted_from(std::min(count(), std::max(from, 0) + page) - 1, 1);
      return to >= 0 ? to : _painted_from(count(), -1);
    }
    case Qt::Key_PageUp: {
      // The mirror case: from item 10 with a page of 4, 7 is passed and 6 is tried first.
      const int to = _painted_from(std::max(0, from - page) + 1, -1);
      return to >= 0 ? to : _painted_from(-1, 1);
    }
    default:
      return -2;
  }
}

void RowList::keyPressEvent(QKeyEvent* event) {
  const int index = focus_row();
  const int key = event->key();
  if (key == Qt::Key_Right || key == Qt::Key_Left) {
    // Along the focused row's parts, as Tab goes.
    const int next = _focus_part + (key == Qt::Key_Right ? 1 : -1);
    // Part -1 is the row itself, so Left from the first part returns to the row and stops there.
    if (index >= 0 && next >= -1 && next < int(parts_of(index).size())) _move_focus(index, next);
    event->accept();
    return;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
    // A held key presses once; its repeats go to the base class.
    if (index < 0 || event->isAutoRepeat()) {
      QWidget::keyPressEvent(event);
      return;
    }
    event->accept();
    _press_focused();  // last: the tap may reset or even delete this list
    return;
  }
  const int to = _row_for_key(key, index);
  if (to == -2) {
    QWidget::keyPressEvent(event);
    return;
  }
  // Accepted even when there is no row to go to, so Down on the last row is not passed on to a
  // parent.
  event->accept();
  if (to >= 0) _move_focus(to, -1);
}

bool RowList::focusNextPrevChild(bool next) {
  // Tab goes through the focused row's parts before it leaves the list.
  const int index = hasFocus() ? focus_row() : -1;
  if (index >= 0) {
    const int parts = int(parts_of(index).size());
    // In a row with two parts, Tab goes from -1 to 0 to 1 and then out of the list; backwards it
    // leaves from -1.
    const int part = _focus_part + (next ? 1 : -1);
    if (part >= -1 && part < parts) {
      _move_focus(index, part);
      return true;
    }
  }
  return QWidget::focusNextPrevChild(next);
}

void RowList::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // Coming in by the keyboard, the focus lands on a row in view.
  if (focus_row() < 0) {
    // The fields are set directly, not through _move_focus(), so nothing scrolls and the focus is
    // announced just once, below.
    const std::vector<int> seen = visible();
    for (int i : seen)
      if (painted(i)) {
        _focus_key = key_of(i);
        _focus_index = i;
        _focus_part = -1;
        break;
      }
  }
  update(_focus_rect());
  if (const int index = focus_row(); index >= 0) RowListAccessible::focused(this, index);
}

void RowList::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  // Only the mark is repainted. The focus key stays, so the same row has the focus when the list
  // gets it back.
  update(_focus_rect());
}

}  // namespace vorn
