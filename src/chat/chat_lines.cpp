#include "chat/chat_lines.h"

#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "chat/chat_lines_accessible.h"
#include "chat/chat_links.h"
#include "chat/chat_markup.h"
#include "chat/chat_screen.h"
#include "chat/emoji_ticker.h"
#include "chat/press_detector.h"
#include "chat/unread_marks.h"
#include "kit/avatar.h"
#include "kit/bidi_text.h"
#include "kit/image_cache.h"
#include "kit/jump_button.h"
#include "kit/key_focus.h"
#include "kit/pull_scroll.h"
#include "kit/skins.h"
#include "kit/spoken.h"
#include "kit/stick_scroll.h"
#include "platform/l.h"
#include "shell/app.h"

namespace vorn {

ChatLines::ChatLines(App& app, ChatLinks& links, Source source, QWidget* parent)
    : QAbstractScrollArea(parent),
      _app(app),
      _links(links),
      _source(std::move(source)),
      _style(ChatLineStyle::of(*app.skin, font())),
      _painter(links, _style) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  // The list paints all of itself: Qt may move the drawn pixels on a scroll.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAutoFillBackground(false);
  viewport()->setMouseTracking(true);
  // The keyboard reaches the list by Tab; a tap on a row leaves the focus in the message field.
  setFocusPolicy(Qt::TabFocus);
  KeyFocus::set_own_ring(this);  // the focused row has the ring, not the whole list
  connect(&KeyFocus::instance(), &KeyFocus::keyboard_changed, this,
          [this] { viewport()->update(_focus_rect()); });
  verticalScrollBar()->setSingleStep(WHEEL_STEP);
  // The list feeds the press detectors itself: only a press on what a long press acts on (a
  // name, a message's text) runs a long-press timer, so nothing else vibrates.
  connect(_links.text_presses(), &PressDetector::held, this, &ChatLines::_text_held);
  _links.emoji()->watch(this, true);
  PullScroll::pass_touch(viewport());
  ChatLinesAccessible::install();
  _jump = new JumpButton(*app.skin, this);
  connect(_jump, &QAbstractButton::clicked, this, &ChatLines::to_bottom);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ChatLines::_update_jump);
  connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &ChatLines::_update_jump);
}

void ChatLines::set_marks(std::function<UnreadMarks*()> marks) {
  _marks = std::move(marks);
}

UnreadMarks* ChatLines::_marks_now() const {
  return _marks ? _marks() : nullptr;
}

ChatLine ChatLines::_line(int index) const {
  ChatLine row = _source.line(index);
  // A hidden row carries no band: the next row shown takes its day's marker.
  if (row.hidden) return row;
  if (const UnreadMarks* marks = _marks_now())
    row.divider = marks->divider(_source.count()) == index;
  const qint64 day = ChatMarkup::local_day(row.time);
  row.day_start = day >= 0 && _days_before.at(index, _source.line) != day;
  return row;
}

void ChatLines::_update_jump() {
  const bool bottom = at_bottom();
  if (bottom) _held_at_divider = false;
  UnreadMarks* marks = _marks_now();
  if (!marks) return;
  if (bottom) marks->reached_bottom();
  // Far up, the way back is offered even when nothing new came.
  const QScrollBar* bar = verticalScrollBar();
  const bool far = bar->maximum() - bar->value() > viewport()->height();
  _jump->set_count(marks->arrived());
  _jump->setVisible(!bottom && (marks->arrived() > 0 || far));
}

ChatLines::~ChatLines() = default;

int ChatLines::shown() const {
  return std::max(0, std::min(int(_heights.size()), _source.count() - _first));
}

ChatLine ChatLines::line(int index) const {
  return _line(index);
}

bool ChatLines::at_bottom() const {
  // Until the rows are measured the scroll bar says nothing yet: the place does.
  if (_dirty || !isVisible()) return _place.at_bottom;
  const QScrollBar* bar = verticalScrollBar();
  return bar->value() >= bar->maximum() - StickScroll::SLACK;
}

// ---- The window of rows -------------------------------------------------------------------

void ChatLines::show_newest() {
  show_from(_source.count() - PAGE);
}

void ChatLines::show_from(int first) {
  _first = std::clamp(first, 0, std::max(0, _source.count()));
  _heights.clear();
  _days_before.forget();
  _place = Place{};
  _land = -1;
  _held_at_divider = false;
  _dirty = true;
  _measure();
}

void ChatLines::open_at(int index) {
  const int count = _source.count();
  show_from(std::min(std::max(index, count - LAND_MAX), count - PAGE));
  // Decided once the rows are measured (a hidden list measures when it is shown).
  index = std::max(index, _first);
  _place = Place{false, index, 0};
  _land = index;
  _held_at_divider = true;
  _dirty = true;
  _measure();
}

void ChatLines::reveal(int index) {
  _measure();
  if (index < _first) show_older(_first - std::max(0, std::min(index, _first - PAGE)));
  if (index < _first || index >= _first + shown()) return;
  const int middle = _top_of(index) + _heights[size_t(index - _first)] / 2;
  _adjusting = true;
  verticalScrollBar()->setValue(middle - viewport()->height() / 2);
  _adjusting = false;
  _remember();
}

void ChatLines::show_at(int index, int offset) {
  const int count = _source.count();
  index = std::clamp(index, 0, std::max(0, count - 1));
  _first = std::min(index, std::max(0, count - PAGE));
  _heights.clear();
  _place = Place{false, index, std::max(0, offset)};
  _dirty = true;
  _measure();
}

void ChatLines::set_above(QWidget* widget) {
  if (_above == widget) return;
  if (_above) {
    // Deleted once the current event is over: it may be the click on the widget itself.
    _above->hide();
    _above->setParent(nullptr);
    _above->deleteLater();
  }
  _above = widget;
  if (widget) {
    widget->setParent(viewport());
    PullScroll::pass_touch(widget);
    widget->show();
  }
  _dirty = true;
  _measure();
}

void ChatLines::append(int dropped, bool to_bottom) {
  const bool was_at_bottom = at_bottom();
  const bool follow = to_bottom || was_at_bottom;
  const int shown_before = _first + int(_heights.size()) - dropped;
  if (UnreadMarks* marks = _marks_now())
    marks->appended(std::max(0, _source.count() - shown_before), follow);
  _days_before.dropped(dropped);
  if (dropped > 0) {
    if (_first >= dropped) {
      _first -= dropped;
    } else {
      const int gone = std::min<int>(dropped - _first, int(_heights.size()));
      _heights.erase(_heights.begin(), _heights.begin() + gone);
      _first = 0;
      _dirty = true;
    }
    _place.top = std::max(0, _place.top - dropped);
  }
  if (follow) _place = Place{};
  _measure();
}

void ChatLines::prepended(int count) {
  if (count <= 0) return;
  _days_before.forget();
  _first += count;
  _place.top += count;
  _measure();
}

void ChatLines::show_older(int count) {
  _measure();
  if (_first <= 0 || count <= 0) return;
  const int from = std::max(0, _first - count);
  std::vector<int> heights;
  _measure_rows(from, _first, &heights);
  _heights.insert(_heights.begin(), heights.begin(), heights.end());
  _first = from;
  _update_tops();
  _update_range();
  _restore();
  viewport()->update();
}

void ChatLines::refresh(int index) {
  _days_before.changed(index);
  if (index < _first || index >= _first + shown()) return;
  std::vector<int> height;
  _measure_rows(index, index + 1, &height);
  _heights[size_t(index - _first)] = height.front();
  _update_tops();
  _update_range();
  _restore();
  viewport()->update();
}

void ChatLines::to_bottom() {
  if (UnreadMarks* marks = _marks_now()) marks->reached_bottom();
  _held_at_divider = false;
  _place = Place{};
  _measure();
  _restore();
  _update_jump();
}

// ---- Layout -------------------------------------------------------------------------------

void ChatLines::_measure_rows(int from, int to, std::vector<int>* heights) {
  for (int i = from; i < to; ++i) {
    const ChatLine row = _line(i);
    heights->push_back(_painter.lay_out(row, _width).height);
  }
}

void ChatLines::_measure() {
  // A hidden list lays nothing out: it is measured when shown, at the width it gets then.
  if (!isVisible()) {
    _dirty = true;
    return;
  }
  const int count = _source.count();
  if (_first > count || _first + int(_heights.size()) > count) {
    // The model lost lines the list was not told of: start again from its newest.
    _first = std::max(0, count - PAGE);
    _heights.clear();
    _days_before.forget();
    _place = Place{};
    _dirty = true;
  }
  const int width = viewport()->width();
  if (width != _width) {
    _width = width;
    _heights.clear();
    _dirty = true;
  }
  // Rows that only came in at the end leave what is drawn as it is: the scroll moves it and
  // only the new rows are painted.
  const bool appended_only = !_dirty;
  const int old_end = _first + int(_heights.size());
  const int old_pad = _pad();
  const int missing = count - old_end;
  if (missing > 0) {
    _measure_rows(old_end, count, &_heights);
    _dirty = true;
  }
  if (!_dirty) return;
  _dirty = false;
  _update_tops();
  if (_land >= 0) {
    const bool inside = _land >= _first && _land < _first + int(_heights.size());
    if (!inside || _content_height() - _top_of(_land) <= viewport()->height()) _place = Place{};
    _land = -1;
  }
  _place_above();
  _update_range();
  _restore();
  if (appended_only && old_pad == 0 && old_end > _first)
    viewport()->update(0, _top_of(old_end) + _pad() - verticalScrollBar()->value(), _width,
                       viewport()->height());
  else
    viewport()->update();
  // A list shorter than the view cannot be scrolled up: it takes older rows until it fills.
  while (!_adjusting && _first > 0 && verticalScrollBar()->maximum() == 0) show_older(PAGE);
}

void ChatLines::_update_tops() {
  _tops.resize(_heights.size());
  int y = 0;
  for (size_t i = 0; i < _heights.size(); ++i) {
    _tops[i] = y;
    // A hidden row takes no spacing either.
    if (_heights[i] > 0) y += _heights[i] + ROW_SPACING;
  }
}

int ChatLines::_lead() const {
  if (!_above) return 0;
  const int width = std::max(1, viewport()->width());
  const int wanted =
      _above->hasHeightForWidth() ? _above->heightForWidth(width) : _above->sizeHint().height();
  // As tall as the widget can be made: a button's minimum height is more than its hint, and
  // rows counted from a shorter lead would lie under it.
  const int height =
      std::clamp(std::max(wanted, _above->minimumSizeHint().height()), _above->minimumHeight(),
                 std::max(_above->minimumHeight(), _above->maximumHeight()));
  return height + ROW_SPACING;
}

int ChatLines::_content_height() const {
  const int rows = _heights.empty() ? 0 : _tops.back() + _heights.back();
  return _lead() + rows;
}

int ChatLines::_pad() const {
  return std::max(0, viewport()->height() - _content_height());
}

int ChatLines::_top_of(int index) const {
  const int i = std::clamp(index - _first, 0, std::max(0, int(_tops.size()) - 1));
  return _lead() + (_tops.empty() ? 0 : _tops[size_t(i)]);
}

int ChatLines::_row_at(int content_y) const {
  const int y = content_y - _lead();
  const auto it = std::upper_bound(_tops.begin(), _tops.end(), y);
  return _first + std::max(0, int(it - _tops.begin()) - 1);
}

void ChatLines::_place_above() {
  if (!_above) return;
  const int lead = _lead();
  _above->setGeometry(0, _pad() - verticalScrollBar()->value(), viewport()->width(),
                      std::max(0, lead - ROW_SPACING));
}

void ChatLines::_update_range() {
  QScrollBar* bar = verticalScrollBar();
  _adjusting = true;
  bar->setPageStep(std::max(1, viewport()->height()));
  bar->setRange(0, std::max(0, _content_height() - viewport()->height()));
  _adjusting = false;
}

void ChatLines::_restore() {
  QScrollBar* bar = verticalScrollBar();
  _adjusting = true;
  if (_place.at_bottom || _heights.empty())
    bar->setValue(bar->maximum());
  else
    bar->setValue(std::min(bar->maximum(), _top_of(_place.top) + _place.offset));
  _adjusting = false;
  _place_above();
  ChatLinesAccessible::changed(this);
}

void ChatLines::_remember() {
  if (at_bottom() || _heights.empty()) {
    _place = Place{};
    return;
  }
  const int value = verticalScrollBar()->value();
  const int top = std::min(_row_at(value), _first + int(_heights.size()) - 1);
  _place = Place{false, top, value - _top_of(top)};
}

// ---- Scrolling ----------------------------------------------------------------------------

void ChatLines::scrollContentsBy(int, int dy) {
  // Opaque: Qt moves what is drawn and asks only for the strip that came in.
  viewport()->scroll(0, dy);
  if (_adjusting) return;
  _remember();
  _check_older();
}

void ChatLines::_check_older() {
  while (_first > 0 && isVisible() && verticalScrollBar()->value() <= OLDER_AT) show_older(PAGE);
}

void ChatLines::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  if (_bottom_on_resize && !_held_at_divider) _place = Place{};
  _dirty = true;
  _measure();
}

void ChatLines::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  // Lines may have come and gone unannounced while the list was hidden.
  _days_before.forget();
  _measure();
}

// ---- Painting -----------------------------------------------------------------------------

const QPixmap* ChatLines::_head(const QString& name) {
  const auto found = _heads.constFind(name);
  if (found != _heads.constEnd()) return &found.value();
  if (_heads_asked.contains(name)) return nullptr;
  const Value look = Avatar::look_of(name);
  if (look.is_null()) return nullptr;
  _heads_asked.insert(name);
  ImageCache::fetch(ImageCache::head_path(look), this, [this, name](const QImage& picture) {
    const int fill = int(Avatar::FILL * ChatLinePainter::AVATAR);
    _heads.insert(name, QPixmap::fromImage(picture).scaled(fill, fill, Qt::KeepAspectRatio,
                                                           Qt::FastTransformation));
    _update_heads(name);
  });
  const auto now = _heads.constFind(name);
  return now == _heads.constEnd() ? nullptr : &now.value();
}

void ChatLines::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  // The parts asked for, not the box around them: a few avatars whose picture came repaint
  // only themselves.
  const QRegion& region = event->region();
  for (const QRect& part : region) painter.fillRect(part, _style.background);
  if (_heights.empty()) return;
  const QRect clip = event->rect();
  const int shift = _pad() - verticalScrollBar()->value();
  const int last = _first + shown();
  for (int i = _row_at(clip.top() - shift); i < last; ++i) {
    const int y = _top_of(i) + shift;
    if (y > clip.bottom()) break;
    const ChatLine row = _line(i);
    const PaintedLine& laid = _painter.lay_out(row, _width);
    const QRect rect(0, y, _width, laid.height);
    const QRect asked = region.intersected(rect).boundingRect();
    if (asked.isEmpty()) continue;
    const QPixmap* head = laid.avatar.isEmpty() ? nullptr : _head(row.sender);
    _painter.paint(painter, row, laid, rect.topLeft(), head, asked.translated(-rect.topLeft()));
    ++_rows_painted;
  }
  _paint_pressed(painter);
  _paint_focus(painter);
}

void ChatLines::_each_on_screen(const std::function<void(int index, int y)>& call) const {
  if (_heights.empty()) return;
  const int shift = _pad() - verticalScrollBar()->value();
  const int height = viewport()->height();
  for (int i = _row_at(-shift); i < _first + shown(); ++i) {
    const int y = _top_of(i) + shift;
    if (y > height) break;
    call(i, y);
  }
}

void ChatLines::_update_heads(const QString& name) {
  // Only the avatars of that name: the rest of what is drawn stays as it is.
  _each_on_screen([&](int i, int y) {
    const ChatLine row = _source.line(i);
    const PaintedLine* laid = row.painted->get();
    if (laid && !laid->avatar.isEmpty() && row.sender == name)
      viewport()->update(laid->avatar.translated(0, y));
  });
}

bool ChatLines::update_pictures() {
  if (!isVisible()) return false;
  bool any = false;
  _each_on_screen([&](int i, int y) {
    const PaintedLine* laid = _source.line(i).painted->get();
    if (!laid || !laid->body || !laid->body->rich()) return;
    for (const QRect& rect : laid->body->picture_rects()) {
      viewport()->update(rect.translated(laid->text_rect.topLeft() + QPoint(0, y)));
      any = true;
    }
  });
  return any;
}

// ---- Geometry -----------------------------------------------------------------------------

const PaintedLine* ChatLines::laid(int index) {
  _measure();
  if (index < _first || index >= _first + shown()) return nullptr;
  return &_painter.lay_out(_line(index), _width);
}

QRect ChatLines::row_rect(int index) {
  const PaintedLine* row = laid(index);
  if (!row) return QRect();
  return QRect(0, _top_of(index) + _pad() - verticalScrollBar()->value(), _width, row->height);
}

QRect ChatLines::part_rect(int index, LinePart part, const QString& target) {
  const PaintedLine* row = laid(index);
  if (!row) return QRect();
  QRect rect;
  switch (part) {
    case LinePart::Nick:
      rect = row->nick;
      break;
    case LinePart::Retry:
      rect = row->retry;
      break;
    case LinePart::Whole:
      rect = row->whole;
      break;
    case LinePart::Link:
      rect = row->body->anchor_rect(target).translated(row->text_rect.topLeft());
      break;
    case LinePart::None:
      rect = QRect(0, 0, row->width, row->height);
      break;
  }
  return rect.isEmpty() ? rect : rect.translated(row_rect(index).topLeft());
}

// ---- Screen readers -----------------------------------------------------------------------

std::vector<ChatLines::Pressable> ChatLines::pressables() {
  std::vector<Pressable> out;
  for (int index : on_screen())
    for (Pressable& part : pressables_of(index)) out.push_back(std::move(part));
  return out;
}

std::vector<ChatLines::Pressable> ChatLines::pressables_of(int index) {
  std::vector<Pressable> out;
  const QRect row = row_rect(index);
  if (row.isEmpty()) return out;
  const ChatLine line = _line(index);
  if (line.hidden) return out;
  const PaintedLine& laid = _painter.lay_out(line, _width);
  const QPoint at = row.topLeft();
  if (!laid.nick.isEmpty() && ChatLinePainter::nick_pressable(line.sender))
    out.push_back({index,
                   LinePart::Nick,
                   {},
                   spoken_text(App::fill(L::t("Упомянуть %s"), {visible_name(line.sender)})),
                   laid.nick.translated(at)});
  if (laid.body && line.look != ChatLine::Look::Notice)
    for (const RichText::Anchor& anchor : laid.body->anchors())
      out.push_back({index, LinePart::Link, anchor.target, spoken_text(anchor.text),
                     anchor.rect.translated(laid.text_rect.topLeft() + at)});
  if (!laid.whole.isEmpty())
    out.push_back(
        {index, LinePart::Whole, {}, L::t("Показать полностью"), laid.whole.translated(at)});
  if (!laid.retry.isEmpty())
    out.push_back(
        {index, LinePart::Retry, {}, L::t("Отправить ещё раз"), laid.retry.translated(at)});
  return out;
}

QString ChatLines::spoken(int index) {
  const PaintedLine* row = laid(index);
  if (!row || !row->body || row->hidden) return {};
  const ChatLine line = _line(index);
  QStringList parts;
  if (line.day_start) parts << row->day;
  if (line.mine)
    parts << L::t("Вы");
  else if (line.look != ChatLine::Look::Notice)
    parts << visible_name(line.sender);
  // A notice is drawn as "stamp · ★ text": a reader hears the text, then the time.
  bool cut = false;
  parts << (line.look == ChatLine::Look::Notice ? ChatText::shown_part(line.text, &cut)
                                                : row->body->shown_text())
        << ChatLinks::stamp(line.time);
  // An own whisper says how it went; a sent one has no mark on screen but is said so.
  if (line.look == ChatLine::Look::Whisper && line.mine) {
    const QString state = ChatScreen::status_text(line.state);
    parts << (state.isEmpty() ? L::t("отправлено") : state);
  }
  return spoken_join(parts);
}

void ChatLines::press(const Pressable& part) {
  if (part.index < _first || part.index >= _first + shown()) return;
  _activate({part.index, part.part, part.target});
}

}  // namespace vorn
