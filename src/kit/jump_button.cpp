/*
 * Pins a painted child button to the lower right corner of a scroll area. Event filters on the
 * area and its vertical bar lead size and visibility changes back to _place(), which works out the
 * geometry afresh. set_count() stores the number and asks for a repaint, and paintEvent() draws
 * disc, arrow and badge from that state.
 */
#include "kit/jump_button.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QScrollBar>

#include "kit/skins.h"
#include "platform/l.h"

namespace vorn {

JumpButton::JumpButton(const Skins& skin, QAbstractScrollArea* area)
    : QAbstractButton(area),
      _disc(skin.color("card")),
      _line(skin.color("line")),
      _accent(skin.color("accent")),
      _on_accent(skin.color("on_accent")) {
  setObjectName("jump_button");
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(L::t("К новым сообщениям"));
  area->installEventFilter(this);
  // The bar comes and goes with the list's length, without the list changing its size.
  if (QScrollBar* bar = area->verticalScrollBar()) bar->installEventFilter(this);
  // An explicit hide keeps the button from appearing together with the area; it stays away until
  // show() is called.
  hide();
  _place();
}

QSize JumpButton::sizeHint() const {
  // Room above the disc for half the badge.
  return {SIDE, SIDE + BADGE_HEIGHT / 2};
}

void JumpButton::set_count(int count) {
  if (count == _count) return;
  _count = count;
  setAccessibleDescription(count > 0 ? QString::number(count) : QString());
  update();
}

// The bar also counts when shown or hidden, since that moves the free right edge. Events are
// passed on, not consumed.
bool JumpButton::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == parent() ? type == QEvent::Resize
                          : type == QEvent::Show || type == QEvent::Hide || type == QEvent::Resize)
    _place();
  return QAbstractButton::eventFilter(watched, event);
}

void JumpButton::_place() {
  auto* area = static_cast<QAbstractScrollArea*>(parentWidget());
  const QSize size = sizeHint();
  // Clear of the vertical scroll bar while it shows.
  const QScrollBar* bar = area->verticalScrollBar();
  // With the bar's left edge at 590 in an area 600 wide, the button starts at 590 - 24 - 104 =
  // 462; without the bar at 472.
  const int right =
      bar && bar->isVisibleTo(area) ? bar->mapTo(area, QPoint(0, 0)).x() : area->width();
  setGeometry(right - MARGIN - size.width(), area->height() - MARGIN - size.height(), size.width(),
              size.height());
  raise();
}

void JumpButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF disc(0.5, BADGE_HEIGHT / 2 + 0.5, SIDE - 1, SIDE - 1);
  painter.setPen(QPen(_line, 2));
  painter.setBrush(isDown() ? _line : _disc);
  painter.drawEllipse(disc);

  QFont font = this->font();
  font.setPixelSize(ARROW_FONT_SIZE);
  painter.setFont(font);
  painter.setPen(_accent);
  painter.drawText(disc, Qt::AlignCenter, QStringLiteral("↓"));

  if (_count <= 0) return;
  font.setPixelSize(BADGE_FONT_SIZE);
  font.setBold(true);
  painter.setFont(font);
  const QString text = _count > 999 ? QStringLiteral("999+") : QString::number(_count);
  // Never narrower than high, so a short number sits in a circle; a text 60 wide gives a badge of
  // 84, starting at (104 - 84) / 2 = 10.
  const int width = std::max(BADGE_HEIGHT, QFontMetrics(font).horizontalAdvance(text) + 24);
  const QRectF badge((SIDE - width) / 2.0, 0, width, BADGE_HEIGHT);
  painter.setPen(Qt::NoPen);
  painter.setBrush(_accent);
  painter.drawRoundedRect(badge, BADGE_HEIGHT / 2.0, BADGE_HEIGHT / 2.0);
  painter.setPen(_on_accent);
  painter.drawText(badge, Qt::AlignCenter, text);
}

}  // namespace vorn
