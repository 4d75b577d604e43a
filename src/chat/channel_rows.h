#pragma once

// The message list of a channel screen: a scroll area whose rows are built only for about a
// screenful (PAGE) of the newest lines at first and a screenful more whenever the view comes
// near the top; a new line adds one row, a line dropped by the channel's limit removes at
// most one, rows far above a view that follows the bottom are let go, and rows added or
// removed above keep what is on screen where it was. An optional widget sits above the rows
// (a hint or the earlier-messages button).
//
// The channel's lines live in its model; the list knows them by index through the builder
// and the line count it is given.
//
// Runs on the interface thread; scrolling waits frames of the current frame loop.

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <deque>
#include <functional>

class QScrollArea;

namespace vorn {

class JumpButton;
class UnreadMarks;
class VBox;
class Widgets;

class ChannelRows : public QWidget {
  Q_OBJECT
 public:
  // About one screen of rows: building them is what opening a channel costs.
  static constexpr int PAGE = 12;
  // A view that follows the bottom keeps at most this many rows.
  static constexpr int KEEP_AT_BOTTOM = 2 * PAGE;
  static constexpr double OLDER_AT = 300.0;
  static constexpr int ROW_SPACING = 10;
  // Frames the older rows wait for the layout at most before the view is put back.
  static constexpr int SETTLE_FRAMES = 5;
  // Rows built at most to open a channel at its first unread line: with more unread than
  // that, the view opens at the oldest of them and the divider comes in with the rows above.
  static constexpr int LAND_MAX = 3 * PAGE;

  using Builder = std::function<QWidget*(int index)>;
  using Counter = std::function<int()>;

  ChannelRows(const Widgets& w, Builder build, Counter count, QWidget* parent = nullptr);

  QScrollArea* area() const { return _area; }
  VBox* list() const { return _list; }
  int first() const { return _first; }
  int shown() const { return int(_rows.size()); }
  const std::deque<QWidget*>& rows() const { return _rows; }
  bool loading() const { return _loading; }
  QWidget* above() const { return _above; }
  // The rows run up to the newest of count lines.
  bool reaches(int count) const { return _first + shown() == count; }

  // Removes every row and builds the newest PAGE; above (may be null) goes on top. After a
  // frame the view moves to the bottom when stick, else to position.
  void reset(QWidget* above, bool stick, int position = 0);
  // Like reset, with the rows reaching up to the line at index (at most LAND_MAX of them);
  // once they are laid out the view opens with that row (or the oldest built) at the top
  // when the rows from it on do not fit, else at the end.
  void open_at(QWidget* above, int index);
  void to_bottom();
  // The marks of the lines shown (the divider, what arrived below), read as the view moves:
  // reaching the end clears the count, and the jump button shows it while the view is up.
  void set_marks(std::function<UnreadMarks*()> marks) { _marks = std::move(marks); }
  void update_jump();
  JumpButton* jump() const { return _jump; }
  // Adds the row of the newest line. trimmed: the channel dropped its oldest line first.
  // False when the rows do not fit the channel any more (the caller renders anew).
  bool append(bool trimmed, bool to_bottom);
  // count new lines went in front of the held ones: the shown rows keep their place.
  void prepended(int count);
  // Builds up to PAGE rows above the shown ones and keeps the view still.
  void load_older();
  void remove_above();
  // The lines were replaced while the list is hidden: every row and every pending scroll
  // goes, so nothing refers to the old lines; the owner renders before showing it again.
  void forget();

 private:
  void _on_scroll(int value);
  // Near the top with older lines unbuilt: build the next screenful.
  void _fill_up();
  void _on_frame();
  // Puts the view at the bottom over the coming frames.
  void _stick();
  void _build_from(QWidget* above, int first);
  // The line's row, under the divider when the divider stands above that line.
  QWidget* _make(int index);
  void _land();
  int _lead() const;
  void _clear();
  // The rows still describe a stretch of the channel's lines.
  bool _fits() const;

  Builder _build;
  Counter _count;
  QScrollArea* _area = nullptr;
  VBox* _list = nullptr;
  QPointer<QWidget> _above;
  std::deque<QWidget*> _rows;
  int _first = 0;
  bool _loading = false;

  // Work for the coming frames: where to put the view once the layout has caught up.
  int _stick_frames = 0;
  int _stick_left = 0;
  int _stick_range = -1;
  int _position_frames = 0;
  int _position = 0;
  int _settle_frames = 0;
  int _settle_range = 0;
  QPointer<QWidget> _anchor;
  int _anchor_offset = 0;
  int _land_frames = 0;
  QPointer<QWidget> _land_row;

  std::function<UnreadMarks*()> _marks;
  QColor _muted;
  JumpButton* _jump = nullptr;
};

}  // namespace vorn
