#pragma once

// A list that may hold thousands of items but builds widgets only for the rows on screen and
// MARGIN_PX above and below them. The owner says how many items there are, the kind of each,
// how to make an empty row of a kind and how to fill a row for an item. Rows that scroll out
// are kept and filled again for the items that scroll in, so a row's buttons must act on what
// the row shows now (keep the item's key in the row and read it on click), never on what the
// row was first made for.
//
// Heights are measured when a row is filled, at the list's width, and kept per item until the
// next reset(); an item not yet measured counts with the height last measured for its kind.
// When a measured row turns out taller or shorter than counted, the rows below it move, the
// row at the top of the view stays where it is, and a list scrolled to its end stays at its
// end, so the last row is always shown whole.
//
// The list is the content of a scroll area (a PullScroll, from Widgets::pull): it finds the
// area when it is placed in it, and builds nothing before that. Every row it makes passes its touch
// drags on to the list (PullScroll::pass_touch), so a drag on a row scrolls or pulls.
//
// A kind may instead be painted (Source::painter, see row_painter.h): its items get no widget
// at all; the list draws them in its own paintEvent, hit-tests their parts, and shows those
// parts to screen readers as buttons. The list is opaque: it fills its background itself
// (set_fill; by default the window's colour) so a scroll moves the drawn pixels and only the
// strip that comes into view is painted. Widget rows and painted rows mix in one list.
//
//   RowList* list = new RowList({.count = [&] { return int(items.size()); },
//                                .make = [&](int) { return new ItemRow; },
//                                .fill = [&](QWidget* row, int i) { ... }}, 12);
//   PullScroll* pull = w->pull(list, on_refresh);
//   ... items change ...
//   list->reset();
//
// Runs on the interface thread; the callbacks too, from reset() and from scrolling.

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QWidget>
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "kit/row_painter.h"

namespace vorn {

class FrameTimer;

class RowList : public QWidget {
  Q_OBJECT
 public:
  // Rows built beyond the edges of the view, so a fling does not show empty space.
  static constexpr int MARGIN_PX = 400;
  // What an item of a kind never measured counts as.
  static constexpr int FIRST_GUESS_PX = 120;
  static constexpr int SPACING = 14;
  // A list taller than this (Qt caps a widget's height at 16,777,215 px, about 120,000 player
  // rows) is a window of this much of it around the view, moved as the view nears its edges;
  // the ends of the scroll bar are the ends of the list.
  static constexpr int WINDOW_PX = 8'000'000;
  static constexpr int WINDOW_EDGE_PX = 2'000'000;
  // Painted rows within half a view above and below it are prepared (RowPainter::prepare) in
  // frames in which the list placed nothing, for at most PREPARE_MS a frame; then the list asks
  // for no frames.
  static constexpr int PREPARE_MS = 3;

  struct Source {
    std::function<int()> count;
    // Empty: every item is of kind 0.
    std::function<int(int index)> kind;
    // A new, empty row of the kind; the list owns it.
    std::function<QWidget*(int kind)> make;
    // Shows item index in a row made for its kind (new or reused). It may also rebuild the
    // row's content: widgets it adds directly to the row are shown with it.
    std::function<void(QWidget* row, int index)> fill;
    // Empty, or null for a kind: its items are widget rows. Otherwise the painter that draws
    // every item of the kind; asked once per kind, and the list owns it.
    std::function<RowPainter*(int kind)> painter = nullptr;
  };
  // A press held this long without moving is a long press on a painted row.
  static constexpr double LONG_PRESS_SEC = 0.5;

  explicit RowList(Source source, int spacing = SPACING, QWidget* parent = nullptr);
  ~RowList() override;

  // The items changed (count, order or content): the rows on screen are filled again from
  // the source and the scroll position stays, clamped to the new length.
  void reset();
  // Item index changed: its row is filled again if it is built and measured again.
  void refill(int index);

  int count() const { return int(_kinds.size()); }
  // The row showing the item, null when it is not built now.
  QWidget* row_at(int index) const;
  // Items that have a row now, in order.
  std::vector<int> shown() const;
  // Row widgets that exist, shown or waiting to be reused.
  int rows_made() const { return _made; }
  // Whether the item is drawn by a painter rather than shown by a widget.
  bool painted(int index) const;
  // Items whose rows (widget or painted) reach into the view now, in order.
  std::vector<int> visible();
  // The item's row in the list widget's coordinates, as counted now.
  QRect row_rect(int index);
  // A painted item's part in list coordinates; empty when it has no such part.
  QRect part_rect(int index, int part);
  std::vector<RowPart> parts_of(int index);
  // Taps a painted item's part as a finger would (screen readers press through this).
  void tap_part(int index, int part);
  // What a painted item's row says (RowPainter::text), and the same in words for a screen
  // reader (RowPainter::spoken).
  QString text_of(int index);
  QString spoken_of(int index);
  // The identity of the item's row: its painter's key (RowPainter::key), or for a row without
  // one (a null key) its kind and what it says; a key that repeats in the list carries its
  // occurrence
  // ("Загрузка…#2"). A row that moves keeps its key; taps and screen readers find rows by it.
  QString key_of(int index);
  // The item whose row has that key now, -1 for none.
  int find(const QString& key);
  // The row the keyboard's focus is on (the arrow keys move it; Enter or Space presses its
  // main part, the first; Tab steps through its parts), -1 for none; and which of its parts
  // (-1: the row itself). Kept by the row's key, so it follows its row through a reset.
  int focus_row();
  int focus_part() const { return _focus_part; }
  void set_focus_row(int index, int part = -1);
  // The colour under and between the rows; invalid: the window palette's.
  void set_fill(const QColor& fill);
  QColor fill() const;
  // Top edge of the item in the whole list (past WINDOW_PX not the widget's own coordinates),
  // as counted now.
  int top_of(int index);
  // Height of the whole list as counted now.
  int total_height();
  // Scrolls so the item's row is at the top of the view (or as far as the list goes).
  void scroll_to(int index);
  // Back to the first row (a tap on the active page's tab).
  void scroll_to_top();
  QScrollArea* area() const { return _area; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void _find_area();
  // Builds, fills, measures and places the rows the view needs; releases the others.
  void _place();
  // One pass of _place(): true when a measured height differed from what was counted.
  bool _bind_visible(int view_top, int view_height);
  void _bind(int index);
  void _note_height(int index, int measured);
  void _release(int index);
  int _measure(QWidget* row) const;
  int _height_of(int index) const;
  void _update_tops();
  // The first item whose row reaches below y.
  int _index_at(int y);
  void _set_extent(int total);
  int _view_height() const;
  // Where the view begins in the whole list, and scrolling there.
  int _scroll_value() const;
  void _set_scroll_value(int value);
  // The item's row in the whole list.
  QRect _content_rect(int index);
  // The window's start for a view beginning at top: the same while the view is well inside.
  int _origin_for(int top, int total) const;
  // Moves the window (and the scroll bar with it) so a view at top lies well inside it.
  void _frame(int top, int total);
  void _follow_bar();
  void _resize_to(int total);
  // Asks for frames until the rows near the view are prepared.
  void _prepare_soon();
  void _prepare_frame();
  // The next painted row near the view not yet prepared, -1 for none.
  int _next_to_prepare();
  RowPainter* _painter_of_kind(int kind);
  RowPainter* _painter(int index);
  // The painted part under a point of the list, as {item, part}; item -1 for none.
  std::pair<int, int> _part_at(const QPoint& at);
  void _end_press();
  void _long_pressed();
  void _update_keys();
  // The painted item step rows after from (up for a negative step), -1 for none.
  int _painted_from(int from, int step);
  // The row a navigation key moves the focus to from the row at from; -2: not such a key.
  int _row_for_key(int key, int from);
  void _move_focus(int index, int part);
  // Scrolls the least that shows the item's row whole (its top when taller than the view).
  void _show_whole(int index);
  void _press_focused();
  QRect _focus_rect();
  // The painter's own key of the item, empty when it has none.
  QString _painter_key(int index);

  Source _source;
  int _spacing;
  std::vector<int> _kinds;
  std::vector<int> _heights;  // measured at _measured_width; -1: not yet
  std::vector<int> _tops;
  bool _tops_valid = false;
  QHash<int, int> _guess;  // kind -> height last measured
  int _measured_width = -1;
  std::map<int, QWidget*> _bound;            // item -> the row showing it
  QHash<int, std::vector<QWidget*>> _spare;  // kind -> rows waiting to be reused
  QHash<QWidget*, int> _kind_of_row;
  int _made = 0;
  bool _placing = false;
  int _first_changed = INT_MAX;  // the first item whose height changed in this placing
  QPointer<QScrollArea> _area;
  int _origin = 0;  // where the widget's top lies in the whole list
  QSet<int> _prepared;
  int _prepare_id = 0;   // the frame callback preparing rows, 0: none
  bool _placed = false;  // rows were placed since the last frame of it
  std::map<int, std::unique_ptr<RowPainter>> _painters;  // kind -> its painter, null: widgets
  QColor _fill;
  // Keys of the items and the item of each key, worked out when first asked after a change.
  std::vector<QString> _keys;
  QHash<QString, int> _index_of_key;
  bool _keys_valid = false;
  QString _focus_key;
  int _focus_index = -1;  // where the focused row was, for when it goes
  int _focus_part = -1;
  // The press on a painted row under way: its item and part, where it began.
  int _press_item = -1;
  int _press_part = -1;
  QString _press_key;  // what the pressed row showed: a release taps only the same row
  QPoint _press_at;
  FrameTimer* _long_timer = nullptr;
};

}  // namespace vorn
