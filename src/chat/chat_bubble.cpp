/*
 * Lays out one conversation row from its message record and paints the bubble's panel by hand. The
 * constructor reads the record once to choose the side, the retry button and the status line, so
 * the built widgets do not follow a later change of state. Afterwards only the divider and the
 * search mark change: the divider moves the layout down, while the mark needs just a repaint.
 * paintEvent() takes the rectangle from the bubble's layout, so the panel stays under the text
 * wherever the layout puts it.
 */
#include "chat/chat_bubble.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "chat/chat_links.h"
#include "chat/chat_screen.h"
#include "chat/new_divider.h"
#include "kit/status_mark.h"
#include "kit/widgets.h"
#include "platform/l.h"
#include "shell/app.h"

namespace vorn {

// record_ is declared before box_ and so is initialised first; box_ must read record_ because the
// parameter has been moved from by then.
ChatRow::ChatRow(App& app, ChatLinks& links, ChatRecord record, const Retry& retry, QWidget* parent)
    : HBox(HBox::SPACING, parent),
      record_(std::move(record)),
      box_(app.skin->box(record_->mine ? "mine" : "theirs", RADIUS, MARGIN)),
      muted_(app.skin->color("muted")),
      accent_(app.skin->color("accent")) {
  setObjectName("chat_row");
  const bool mine = record_->mine;
  if (mine) {
    box()->addSpacing(SIDE_SPACE);
    if (record_->state == QLatin1String("failed")) {
      const ChatRecord target = record_;
      // The lambda holds its own copies of retry and the record, since the constructor's
      // references may be gone when the button is pressed.
      QPushButton* again = app.w->button(
          "↻", [retry, target] { retry(target); }, "FlatButton");
      again->setObjectName("chat_retry");
      add(again, 0, Qt::AlignVCenter);
    }
  }
  bubble_ = _bubble(app, links, retry);
  box()->addLayout(bubble_, 1);
  if (!mine) box()->addSpacing(SIDE_SPACE);
}

// The layout's geometry is already in the row's coordinates, as it belongs to the row and not to a
// child widget.
QRect ChatRow::bubble_rect() const {
  return bubble_->geometry();
}

void ChatRow::set_divider(bool shown) {
  if (shown == divider_) return;
  divider_ = shown;
  // The top margin makes the room that _paint_divider() paints in: 64 pixels, of which the divider
  // takes 64 - 16 = 48 and the rest stays as a gap above the bubble.
  box()->setContentsMargins(0, shown ? DIVIDER_HEIGHT : 0, 0, 0);
  update();
}

void ChatRow::set_mark(Mark mark) {
  if (mark == mark_) return;
  mark_ = mark;
  update();
}

void ChatRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (divider_) _paint_divider(painter);
  const QRectF bubble(bubble_rect());
  painter.setPen(Qt::NoPen);
  painter.setBrush(box_.fill);
  painter.drawRoundedRect(bubble, box_.radius, box_.radius);
  if (mark_ == Mark::None) return;
  const int ring = mark_ == Mark::Current ? CURRENT_RING : MATCH_RING;
  painter.setPen(QPen(accent_, ring));
  painter.setBrush(Qt::NoBrush);
  // A pen is centred on its path, so the outline moves in by half its width to keep the ring
  // inside the panel. A ring of 6 gives an inset of 3 and a corner radius smaller by 3.
  const double inset = ring / 2.0;
  painter.drawRoundedRect(bubble.adjusted(inset, inset, -inset, -inset), box_.radius - inset,
                          box_.radius - inset);
}

void ChatRow::_paint_divider(QPainter& painter) {
  NewDivider::paint(painter, QRect(0, 0, width(), DIVIDER_HEIGHT - MARGIN), muted_, font());
}

QLayout* ChatRow::_bubble(App& app, ChatLinks& links, const Retry& retry) {
  const bool mine = record_->mine;
  auto* column = new QVBoxLayout;
  column->setContentsMargins(MARGIN, MARGIN, MARGIN, MARGIN);
  column->setSpacing(0);
  QWidget* content = links.message(record_->text, mine);
  content->setObjectName("chat_text");
  const ChatRecord target = record_;
  // The extra button is made when this function is called, so the failed state is tested then and
  // not while the row is built.
  links.offer_copy(content, record_->text, [target, retry] {
    std::vector<SheetButton> extra;
    if (target->mine && target->state == QLatin1String("failed"))
      extra.push_back(
          {L::t("Повторить"), [target, retry] { retry(target); }, "AccentButton", "sheet_retry"});
    return extra;
  });
  column->addWidget(content);
  if (!mine) {
    QLabel* stamp = ChatLinks::stamp_label(record_->at);
    stamp->setObjectName("chat_stamp");
    column->addWidget(stamp);
  } else {
    column->addLayout(_status_line(app));
  }
  return column;
}

QLayout* ChatRow::_status_line(App& app) {
  // A layout, not a widget: one widget less to style in every own row.
  auto* line = new QHBoxLayout;
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(STATUS_SPACING);
  QStringList parts;
  // Empty parts are skipped, so a message without a status text shows its stamp alone, with no
  // stray separator.
  for (const QString& part :
       {ChatScreen::status_text(record_->state), ChatLinks::stamp(record_->at)})
    if (!part.isEmpty()) parts << part;
  if (!parts.isEmpty()) {
    QLabel* label = app.w->label(parts.join(QStringLiteral(" · ")), {}, STATUS_FONT_SIZE, "muted");
    // Without this QLabel would guess the format and could read the text as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setObjectName("chat_status");
    line->addWidget(label, 1);
  } else {
    // With no label to fill the line, the stretch keeps the mark at the right edge.
    line->addStretch(1);
  }
  // A failed message gets no mark. "sending" gets the clock, and any other state the check.
  if (record_->state != QLatin1String("failed")) {
    const QString kind = record_->state == QLatin1String("sending") ? "clock" : "check";
    auto* mark = new StatusMark(kind, app.skin->color("muted"));
    mark->setObjectName("chat_mark");
    line->addWidget(mark, 0, Qt::AlignVCenter);
  }
  return line;
}

}  // namespace vorn
