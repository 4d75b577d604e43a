/*
 * Measures, paints and hit-tests rich text inside a QLabel whose own text is unused. The layout
 * work is done by text_, which is handed the width on each call, so painting, link lookup and
 * picture updates all take that width from _text_rect() and agree on where things are. Positions
 * given to or got from text_ are relative to that rectangle's top left corner. A left press
 * remembers the link under it, and the release emits link_activated if it is over the same target.
 */
#include "kit/rich_label.h"

#include <QMouseEvent>
#include <QPainter>

#include "kit/choice_accessible.h"
#include "kit/key_focus.h"
#include "kit/rich_label_accessible.h"
#include "kit/spoken.h"

namespace vorn {

RichLabel::RichLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);  // QLabel's own text stays empty; the rich text draws
  setMouseTracking(true);
  text_color_ = palette().color(QPalette::WindowText);
  link_color_ = text_color_;
  _apply_font();
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  RichLabelAccessible::install();
  renew_accessible(this);
  KeyFocus::set_own_ring(this);  // the focused link has the ring
  // paintEvent draws the ring only in keyboard mode, so a change of mode needs a repaint. With
  // this as context the connection ends with the label.
  connect(&KeyFocus::instance(), &KeyFocus::keyboard_changed, this, [this] { update(); });
}

RichLabel::~RichLabel() = default;

void RichLabel::set_markup(const QString& markup) {
  text_.set_markup(markup);
  // The old target may be missing from the new text; with none set, the next step starts at the
  // first link, or at the last when going backwards.
  focus_link_.clear();
  // Links are the label's controls: Tab reaches it only when it has some.
  setFocusPolicy(markup.contains(QLatin1String("[url=")) ? Qt::TabFocus : Qt::NoFocus);
  updateGeometry();
  update();
}

void RichLabel::set_font_size(int pixels) {
  font_px_ = std::max(1, pixels);
  _apply_font();
}

void RichLabel::set_text_color(const QColor& color) {
  text_color_ = color;
  update();
}

void RichLabel::set_link_color(const QColor& color) {
  link_color_ = color;
  update();
}

// Only a copy of the widget's font gets the pixel size. Calling setFont() here could send another
// FontChange, which leads back to this method through changeEvent.
void RichLabel::_apply_font() {
  QFont f = font();
  f.setPixelSize(font_px_);
  text_.set_font(f);
  updateGeometry();
  update();
}

QSize RichLabel::_chrome() const {
  const QMargins m = contentsMargins();
  const int frame = 2 * frameWidth() + 2 * margin();
  return QSize(m.left() + m.right() + frame, m.top() + m.bottom() + frame);
}

QRect RichLabel::_text_rect() const {
  QRect area = contentsRect();
  return area.adjusted(margin(), margin(), -margin(), -margin());
}

int RichLabel::heightForWidth(int width) const {
  const QSize chrome = _chrome();
  return text_.height_at(width - chrome.width()) + chrome.height();
}

// The width is the smallest of 80 average characters, the room under maximumWidth() and the text's
// natural width. With 12 px characters the first limit is 960, so a text 300 px wide asks for 300.
// The floor of 1 covers a maximum width smaller than the chrome.
QSize RichLabel::sizeHint() const {
  const QSize chrome = _chrome();
  const QFontMetrics metrics(text_.font());
  int width = std::min(metrics.averageCharWidth() * 80, maximumWidth() - chrome.width());
  width = std::max(1, std::min(width, text_.natural_width()));
  return QSize(width + chrome.width(), text_.height_at(width) + chrome.height());
}

// One average character wide and one line high, so a layout may squeeze the label and let
// heightForWidth() give the height it then needs.
QSize RichLabel::minimumSizeHint() const {
  const QSize chrome = _chrome();
  const QFontMetrics metrics(text_.font());
  const int width = std::max(1, std::min(metrics.averageCharWidth(), text_.natural_width()));
  return QSize(width + chrome.width(), metrics.height() + chrome.height());
}

void RichLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawFrame(&painter);
  const QRect area = _text_rect();
  text_.draw(painter, area.topLeft(), area.width(), text_color_, link_color_,
             QRect(0, 0, std::max(1, area.width()), area.height()));
  // _set_focus_link() repaints 12 by 8 px around the link, more than the 6 by 4 px added here. A
  // ring enlarged past that would leave traces when the focus moves on.
  if (hasFocus() && KeyFocus::keyboard() && !focus_link_.isEmpty())
    KeyFocus::paint_ring(painter, QRectF(anchor_rect(focus_link_)).adjusted(-6, -4, 6, 4), 10);
}

QString RichLabel::anchor_at(const QPoint& point) const {
  const QRect area = _text_rect();
  return text_.anchor_at(point - area.topLeft(), area.width());
}

QRect RichLabel::anchor_rect(const QString& target) const {
  const QRect area = _text_rect();
  const QRect rect = text_.anchor_rect(target, area.width());
  return rect.isEmpty() ? rect : rect.translated(area.topLeft());
}

// Links to a, b, a give a, b. This order is both the Tab order and the child order in
// RichLabelAccessible.
QStringList RichLabel::link_targets() const {
  QStringList targets;
  for (const RichText::Anchor& anchor : text_.anchors(_text_rect().width()))
    if (!targets.contains(anchor.target)) targets << anchor.target;
  return targets;
}

bool RichLabel::has_link(const QString& target) const {
  return !anchor_rect(target).isEmpty();
}

// A target may have several anchors: if the first shows only a picture and the second has words,
// the words win. The owner's function is asked only when no anchor has any.
QString RichLabel::link_name(const QString& target) const {
  for (const RichText::Anchor& anchor : text_.anchors(_text_rect().width())) {
    if (anchor.target != target) continue;
    const QString shown = spoken_text(anchor.text);
    if (!shown.isEmpty()) return shown;
  }
  return link_names_ ? link_names_(target) : QString();
}

int RichLabel::animated_pictures() const {
  return int(text_.picture_rects(_text_rect().width()).size());
}

void RichLabel::update_pictures() {
  const QRect area = _text_rect();
  for (const QRect& rect : text_.picture_rects(area.width()))
    update(rect.translated(area.topLeft()));
}

void RichLabel::mousePressEvent(QMouseEvent* event) {
  pressed_anchor_ =
      event->button() == Qt::LeftButton ? anchor_at(event->position().toPoint()) : QString();
  // An ignored event goes on to the parent, so a list around the label can scroll from a press on
  // plain text. Moves and the release are ignored for the same reason.
  if (pressed_anchor_.isEmpty()) event->ignore();
}

void RichLabel::mouseMoveEvent(QMouseEvent* event) {
  const bool over = !anchor_at(event->position().toPoint()).isEmpty();
  setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
  if (pressed_anchor_.isEmpty()) event->ignore();
}

void RichLabel::mouseReleaseEvent(QMouseEvent* event) {
  const QString pressed = pressed_anchor_;
  pressed_anchor_.clear();
  if (pressed.isEmpty() || event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  // Emitted last, from a local copy, because a handler may replace the markup.
  if (anchor_at(event->position().toPoint()) == pressed) emit link_activated(pressed);
}

void RichLabel::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) _apply_font();
  QLabel::changeEvent(event);
}

}  // namespace vorn
