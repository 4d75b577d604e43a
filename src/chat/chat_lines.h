#pragma once

// The message list of the chat screens (the four channels and the whisper conversation): one
// widget paints every row; a row is a ChatLine read from the model and laid out once per width
// into its record (ChatLinePainter), so only the rows on screen cost a paint and no row is a
// widget. The viewport is opaque, so a scroll moves the pixels already drawn and paints only
// the new strip.
//
// The list shows the model's lines from first() to the newest, PAGE more at a time as the view
// comes within OLDER_AT of the top. Heights are known before anything is painted, so a row is
// never shown at a wrong height. The place of the view (place()) is kept as the user scrolls:
// at the bottom, a view stays at the bottom as lines come; else the row at the top of the view
// stays where it is when rows come or go above it or the width changes. An optional widget
// sits above the rows (a hint or the earlier-messages button); a short list sits at the bottom,
// next to the message field.
//
// The list never reads past the model: it asks the count at every step, and a model that
// shrank without the list being told shows its newest lines again.
//
// Taps: a sender's name (a tap tags it, a long press opens the conversation), the links of the
// text, "↻" beside a failed whisper (on_retry) and "Показать полностью" under a cut message.
//
// Runs on the interface thread.

#include <QAbstractScrollArea>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <functional>
#include <vector>

#include "chat/bottom_sheet.h"
#include "chat/chat_line.h"
#include "chat/days_before.h"

namespace vorn {

class App;
class ChatLinks;
class JumpButton;
class PressDetector;
class UnreadMarks;

class ChatLines : public QAbstractScrollArea {
  Q_OBJECT
 public:
  static constexpr int ROW_SPACING = 10;
  static constexpr int PAGE = 40;
  static constexpr double OLDER_AT = 300.0;
  static constexpr int WHEEL_STEP = 60;
  // The pressed tint around a pressed part.
  static constexpr int TINT_PAD = 4;
  static constexpr int TINT_RADIUS = 16;
  // Rows laid out at most to open at a line: with more lines below it, the view opens at the
  // oldest of those rows, and the line's row comes in with the rows above.
  static constexpr int LAND_MAX = 2 * PAGE;

  struct Source {
    std::function<int()> count;
    std::function<ChatLine(int index)> line;
  };
  // Where the view is: at the bottom, or the model index of the row at the top of the view and
  // how many pixels of it are scrolled past.
  struct Place {
    bool at_bottom = true;
    int top = 0;
    int offset = 0;
  };

  ChatLines(App& app, ChatLinks& links, Source source, QWidget* parent = nullptr);
  ~ChatLines() override;

  int first() const { return _first; }
  int shown() const;
  bool reaches(int count) const { return _first + shown() == count; }
  const Place& place() const { return _place; }
  bool at_bottom() const;

  // The newest PAGE lines, the view at the bottom.
  void show_newest();
  // The lines from first on, the view at the bottom.
  void show_from(int first);
  // The lines from index (at least PAGE, at most LAND_MAX) on, the view on index's row (or the
  // oldest shown): at the bottom when everything from it on fits the view, else with the row
  // at the top, where it stays through a resize until the user reads down to the end.
  void open_at(int index);
  // Rows down to index come in as needed and the view centres that row.
  void reveal(int index);
  // The lines from index (at most PAGE before the newest) on, index's row offset pixels
  // scrolled past the top of the view.
  void show_at(int index, int offset);
  // The widget above the rows (the list owns it); null removes it.
  void set_above(QWidget* widget);
  QWidget* above() const { return _above; }
  // The model appended lines after dropping its dropped oldest ones: their rows come in; the
  // view follows them when it was at the bottom or when to_bottom, else stays still.
  void append(int dropped, bool to_bottom);
  // count lines went in front of the model's lines: the rows shown stay as they are.
  void prepended(int count);
  // Up to count rows above the shown ones; the view stays still.
  void show_older(int count = PAGE);
  // The line at index changed (its delivery state, its text): laid out again.
  void refresh(int index);
  // Moves the view to the bottom and keeps it there.
  void to_bottom();
  // A change of the view's size brings it to the bottom (the conversation: the keyboard).
  void set_bottom_on_resize(bool on) { _bottom_on_resize = on; }
  // The marks of the lines shown (the divider above its line, what arrived below), read as
  // the view moves: reaching the end clears the count, and the jump button shows it while the
  // view is up.
  void set_marks(std::function<UnreadMarks*()> marks);
  JumpButton* jump() const { return _jump; }
  // Called with the model index of a "↻" that was pressed.
  std::function<void(int index)> on_retry;
  // The buttons a long press on the text of the row at index offers before "Копировать".
  std::function<std::vector<SheetButton>(int index)> sheet_extras;

  // Geometry of a row and of its parts, in the viewport's coordinates (empty when not shown).
  QRect row_rect(int index);
  QRect part_rect(int index, LinePart part, const QString& target = {});
  ChatLine line(int index) const;
  // The layout of a shown row (null when not shown).
  const PaintedLine* laid(int index);
  // What can be pressed on screen now, for screen readers: the part, the name said for it and
  // where it is, in the viewport's coordinates.
  struct Pressable {
    int index = -1;
    LinePart part = LinePart::None;
    QString target;
    QString name;
    QRect rect;
  };
  std::vector<Pressable> pressables();
  // Those of one row on screen.
  std::vector<Pressable> pressables_of(int index);
  // The text of a row as a screen reader says it: who wrote it, the text, the time and for
  // an own whisper its delivery state, in words.
  QString spoken(int index);
  // Acts as a tap on the part.
  void press(const Pressable& part);
  // The rows on screen now, by model index.
  std::vector<int> on_screen();
  // What a row is known by while its line is in the list: its record's layout, which every
  // copy of the record shares (laid out when needed); null when the row is not shown.
  std::shared_ptr<PaintedLine> identity(int index);
  // The model index of the shown row with that identity, -1 when its line is not shown.
  int index_of(const PaintedLine* line);
  // The row the keyboard's focus is on (-1: none) and which of its parts (-1: the row).
  // Up and Down move it, Enter or Space press its part (or its first), Tab steps through its
  // parts; PageUp, PageDown, Home and End scroll.
  int focus_row();
  int focus_part() const { return _focus_part; }
  void set_focus_row(int index, int part = -1);
  // The ticker's step: repaints the animated pictures on screen; false when there are none.
  bool update_pictures();
  // Rows painted since the list was made (tests and benchmarks read it).
  quint64 rows_painted() const { return _rows_painted; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  struct Hit {
    int index = -1;
    LinePart part = LinePart::None;
    QString target;
  };
  // Lays the rows out at the viewport's width when it changed or the model moved.
  void _measure();
  void _measure_rows(int from, int to, std::vector<int>* heights);
  void _update_tops();
  void _update_range();
  void _place_above();
  // The view to the place, or to the bottom.
  void _restore();
  void _remember();
  void _check_older();
  int _lead() const;
  int _content_height() const;
  // The gap above the content of a list shorter than the view.
  int _pad() const;
  // Top of a row in the content, by model index.
  int _top_of(int index) const;
  int _row_at(int content_y) const;
  Hit _hit(const QPoint& point);
  void _activate(const Hit& hit);
  const QPixmap* _head(const QString& name);
  // Repaints the avatars of name's rows on screen (its picture came).
  void _update_heads(const QString& name);
  // Calls with each row on screen, by model index, and its top in the viewport.
  void _each_on_screen(const std::function<void(int index, int y)>& call) const;
  bool _press(QMouseEvent* event);
  void _drag(QMouseEvent* event);
  bool _release(QMouseEvent* event);
  void _hover(QMouseEvent* event);
  // The detector of the press under way: the text's own, or the one of names and the rest.
  PressDetector* _tracker() const;
  // The pressed part, repainted with the pressed tint (and the part it replaces without).
  void _set_pressed(const Hit& hit);
  QRect _tint_rect(const Hit& hit);
  void _paint_pressed(QPainter& painter);
  // The model index of the row whose message text (not a name or a link in it) is at a point
  // of the viewport; -1 when none.
  int _text_row(const QPoint& at);
  // The row of the model's line, with the divider when it stands above it.
  ChatLine _line(int index) const;
  UnreadMarks* _marks_now() const;
  void _update_jump();
  // Keyboard (chat_lines_keys.cpp).
  void _move_focus(int index, int part);
  void _press_focused();
  // The ring round the focused row's bubble or part, in the viewport.
  QRect _focus_rect();
  void _paint_focus(QPainter& painter);
  // Scrolls the least that shows the row whole (its top when taller than the view).
  void _show_row(int index);
  // A press held on the viewport: on a message's text (not a link or a name), its sheet.
  void _text_held(QObject* target, const QPoint& at);

  App& _app;
  ChatLinks& _links;
  Source _source;
  ChatLineStyle _style;
  ChatLinePainter _painter;
  int _first = 0;
  std::vector<int> _heights;  // of the rows from _first on
  mutable DaysBefore _days_before;
  std::vector<int> _tops;  // their tops below the lead
  int _width = -1;
  bool _dirty = true;
  Place _place;
  int _land = -1;                 // the row open_at put at the top, until the rows are measured
  bool _held_at_divider = false;  // opened at the divider and not read down to the end yet
  bool _adjusting = false;
  bool _bottom_on_resize = false;
  QPointer<QWidget> _above;
  Hit _pressed;
  bool _pressed_text = false;  // the press under way is on a message's text
  std::function<UnreadMarks*()> _marks;
  JumpButton* _jump = nullptr;
  QHash<QString, QPixmap> _heads;
  QSet<QString> _heads_asked;
  quint64 _rows_painted = 0;
  std::weak_ptr<PaintedLine> _focus;  // the row the keyboard's focus is on
  int _focus_part = -1;
};

}  // namespace vorn
