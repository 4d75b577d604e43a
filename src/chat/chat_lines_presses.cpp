// ChatLines: what a press on its rows does. A tap on a name, a link, "↻" or "Показать
// полностью" acts on release, where it began and without having moved; a long press on a name
// or on a message's text is told by the press detectors, the only presses that run their
// timer (and so the only ones that vibrate); a pressed part shows the flat button's pressed
// tint until the finger lifts or moves away.
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "chat/chat_lines.h"
#include "chat/chat_links.h"
#include "chat/press_detector.h"
#include "kit/skins.h"

namespace vorn {

ChatLines::Hit ChatLines::_hit(const QPoint& point) {
  _measure();
  Hit hit;
  if (_heights.empty()) return hit;
  const int content_y = point.y() - _pad() + verticalScrollBar()->value();
  const int index = _row_at(content_y);
  if (index >= _first + shown()) return hit;
  const ChatLine row = _line(index);
  const PaintedLine& laid = _painter.lay_out(row, _width);
  const QPoint inside(point.x(), content_y - _top_of(index));
  hit.part = ChatLinePainter::part_at(row, laid, inside, &hit.target);
  if (hit.part != LinePart::None) hit.index = index;
  return hit;
}

void ChatLines::_activate(const Hit& hit) {
  const ChatLine row = _source.line(hit.index);
  switch (hit.part) {
    case LinePart::Nick:
      _links.nick(row.sender);
      break;
    case LinePart::Link:
      _links.on_link(hit.target);
      break;
    case LinePart::Whole:
      _links.show_whole(row.text);
      break;
    case LinePart::Retry:
      if (on_retry) on_retry(hit.index);
      break;
    case LinePart::None:
      break;
  }
}

PressDetector* ChatLines::_tracker() const {
  return _pressed_text ? _links.text_presses() : _links.presses();
}

bool ChatLines::_press(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return false;
  const QPoint at = event->position().toPoint();
  const Hit hit = _hit(at);
  _pressed_text = hit.part == LinePart::None && _text_row(at) >= 0;
  _links.presses()->end();
  _links.text_presses()->end();
  _tracker()->begin(viewport(), event->globalPosition().toPoint(), at,
                    _pressed_text || hit.part == LinePart::Nick);
  _set_pressed(hit);
  // Taken even on empty space: the scaled window sends the release and the moves of a press
  // only to the item that took it.
  return true;
}

void ChatLines::_drag(QMouseEvent* event) {
  PressDetector* tracker = _tracker();
  tracker->move(event->globalPosition().toPoint());
  if (tracker->moved()) _set_pressed(Hit{});
}

bool ChatLines::_release(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return false;
  const Hit pressed = _pressed;
  _set_pressed(Hit{});
  PressDetector* tracker = _tracker();
  tracker->end();
  _pressed_text = false;
  if (pressed.part == LinePart::None) {
    tracker->take();
    return true;
  }
  const Hit now = _hit(event->position().toPoint());
  const bool same = now.index == pressed.index && now.part == pressed.part &&
                    now.target == pressed.target && pressed.index < _source.count();
  // A name asks the detector itself whether the press was long or a scroll.
  if (pressed.part == LinePart::Nick) {
    if (same) _activate(pressed);
    return true;
  }
  if (!tracker->take().moved && same) _activate(pressed);
  return true;
}

void ChatLines::_set_pressed(const Hit& hit) {
  if (hit.index == _pressed.index && hit.part == _pressed.part && hit.target == _pressed.target)
    return;
  viewport()->update(_tint_rect(_pressed));
  _pressed = hit;
  viewport()->update(_tint_rect(_pressed));
}

QRect ChatLines::_tint_rect(const Hit& hit) {
  if (hit.part == LinePart::None || hit.index < _first || hit.index >= _first + shown())
    return QRect();
  return part_rect(hit.index, hit.part, hit.target)
      .adjusted(-TINT_PAD, -TINT_PAD, TINT_PAD, TINT_PAD);
}

void ChatLines::_paint_pressed(QPainter& painter) {
  const QRect rect = _tint_rect(_pressed);
  if (rect.isEmpty()) return;
  // The flat button's pressed tint.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Skins::with_alpha(_style.accent, Skins::PRESSED_TINT));
  const double radius = std::min(double(TINT_RADIUS), rect.height() / 2.0);
  painter.drawRoundedRect(rect, radius, radius);
  painter.restore();
}

void ChatLines::_hover(QMouseEvent* event) {
  const bool over = _hit(event->position().toPoint()).part != LinePart::None;
  viewport()->setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

int ChatLines::_text_row(const QPoint& at) {
  _measure();
  if (_heights.empty()) return -1;
  const int content_y = at.y() - _pad() + verticalScrollBar()->value();
  const int index = _row_at(content_y);
  if (index >= _first + shown()) return -1;
  const ChatLine row = _line(index);
  if (row.look == ChatLine::Look::Notice) return -1;
  const PaintedLine& laid = _painter.lay_out(row, _width);
  const QPoint inside(at.x(), content_y - _top_of(index));
  // A link or a name in the text keeps its own press.
  if (!laid.bubble.contains(inside) ||
      ChatLinePainter::part_at(row, laid, inside, nullptr) != LinePart::None)
    return -1;
  return index;
}

void ChatLines::_text_held(QObject* target, const QPoint& at) {
  if (target != viewport() || !isVisible()) return;
  const int index = _text_row(at);
  if (index < 0) return;
  _set_pressed(Hit{});  // the release that follows activates nothing
  _links.open_message_sheet(_line(index).text,
                            sheet_extras ? sheet_extras(index) : std::vector<SheetButton>{});
}

bool ChatLines::viewportEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      if (_press(static_cast<QMouseEvent*>(event))) return true;
      break;
    case QEvent::MouseButtonRelease:
      if (_release(static_cast<QMouseEvent*>(event))) return true;
      break;
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->buttons() & Qt::LeftButton)
        _drag(mouse);
      else
        _hover(mouse);
      break;
    }
    default:
      break;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

}  // namespace vorn
