/*
 * Lays out and paints one chat row without a widget. lay_out compares the line with the
 * PaintedLine cached in its record and redoes just the stale stages: the text body, the footer,
 * the day marker's words, then the geometry. paint and part_at read those rectangles in the row's
 * own coordinates, taking an empty rectangle as a part the row does not have. A row therefore goes
 * through lay_out at the current width before it is painted or hit-tested. Some choices, such as
 * the bands and the delivery icon, are still read from the line itself while painting.
 */
#include "chat/chat_line.h"

#include <QPainter>
#include <cmath>

#include "chat/chat_links.h"
#include "chat/chat_markup.h"
#include "chat/chat_screen.h"
#include "chat/laid_line_budget.h"
#include "kit/bidi_text.h"
#include "kit/skins.h"
#include "kit/status_mark.h"
#include "kit/two_lines.h"
#include "kit/widgets.h"
#include "platform/l.h"

namespace vorn {

namespace {

constexpr int NOTICE_FONT_SIZE = 24;
constexpr double INITIAL_SHARE = 0.45;

QFont sized(const QFont& base, int pixels) {
  QFont font = base;
  font.setPixelSize(pixels);
  return font;
}

int line_height(const QFont& font) {
  return QFontMetrics(font).height();
}

// Takes two UTF-16 units when the name starts with a surrogate pair, since half of a pair is not a
// drawable character. An empty name gives an empty string.
QString first_letter(const QString& name) {
  if (name.isEmpty()) return QString();
  const int length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
  return name.left(length).toUpper();
}

// Returns the cut flag that _make_body got from ChatText::shown_part. When it is true, _place adds
// the caption under the text that offers the full message.
bool whole_text_shown(const PaintedLine& laid) {
  return laid.cut;
}

}  // namespace

// The key gathers what makes a cached body stale: the base font, the accent colour and the
// language. The other colours are left out because they are read from the style at each paint, so
// changing them needs no new layout.
ChatLineStyle ChatLineStyle::of(const Skins& skin, const QFont& base) {
  ChatLineStyle s;
  s.body = sized(base, ChatLinks::FONT_SIZE);
  s.nick = sized(base, ChatLinks::NICK_FONT_SIZE);
  s.stamp = sized(base, ChatLinks::STAMP_FONT_SIZE);
  s.status = sized(base, ChatLinePainter::STATUS_FONT_SIZE);
  s.notice = sized(base, NOTICE_FONT_SIZE);
  // 0.45 of the 60 pixel avatar gives a 27 pixel letter.
  s.initial = sized(base, int(INITIAL_SHARE * ChatLinePainter::AVATAR));
  s.icon = sized(base, Widgets::ICON_FONT_SIZE);
  s.day = sized(base, ChatLinePainter::DAY_FONT_SIZE);
  s.text = skin.color("text");
  s.muted = skin.color("muted");
  s.accent = skin.color("accent");
  s.mine = skin.color("mine");
  s.theirs = skin.color("theirs");
  s.disc = skin.color("card_alt");
  s.background = skin.color("bg");
  // The language too: stamps and captions are in it.
  s.key = base.key() + s.accent.name() + L::current();
  return s;
}

bool ChatLinePainter::nick_pressable(const QString& name) {
  return !unknown_name(name);
}

// Empty parts are skipped before joining, so a missing status or stamp leaves no stray separator.
// Only an own whisper gets the status; every other line gets the bare stamp.
QString ChatLinePainter::footer_of(const ChatLine& line) {
  const QString stamp = ChatLinks::stamp(line.time);
  if (line.look != ChatLine::Look::Whisper || !line.mine) return stamp;
  QStringList parts;
  for (const QString& part : {ChatScreen::status_text(line.state), stamp})
    if (!part.isEmpty()) parts << part;
  return parts.join(QStringLiteral(" · "));
}

// Builds the text body and records what it was made from, so that lay_out can tell later whether
// it is stale. It also invalidates what depends on the body or the style: width -1 forces _place
// to run, and the zeroed clocks force the footer and day texts to be made again in the same
// lay_out.
void ChatLinePainter::_make_body(const ChatLine& line, PaintedLine& laid) const {
  laid.text = line.text;
  laid.mine = line.mine;
  laid.style_key = _style.key;
  laid.width = -1;
  laid.footer_clock = 0;  // the footer of an own whisper reads otherwise
  laid.day_clock = 0;
  if (line.look == ChatLine::Look::Notice) {
    const QString stamp = ChatLinks::stamp(line.time);
    const QString shown = ChatText::shown_part(line.text, &laid.cut);
    laid.body =
        std::make_unique<ChatText>((stamp.isEmpty() ? QString() : stamp + " · ") + "★ " + shown,
                                   QString(), _style.notice, false);
    laid.cut = false;  // a notice is the app's own sentence
    return;
  }
  const QString shown = ChatText::shown_part(line.text, &laid.cut);
  QString markup;
  // The markup stays empty for text without links. The right alignment of an own message is
  // written into the markup here, and for plain text it is left to the flag passed to ChatText.
  if (_links.has_links(shown)) {
    markup = _links.to_bbcode(shown);
    if (line.mine) markup = QString("[right]%1[/right]").arg(markup);
  }
  // Only text with an "@" can depend on the known names. Zero means it does not, so a new names
  // revision leaves such a body alone.
  laid.names = shown.contains(QLatin1Char('@')) ? _links.names_revision() : 0;
  laid.body = std::make_unique<ChatText>(shown, markup, _style.body, line.mine);
}

// Rectangles, height and captions stay, so the row keeps its measured size while the body is gone.
// The missing body makes lay_out build a new one, and width -1 makes it place the row again.
void PaintedLine::release_body() {
  body.reset();
  text.clear();
  width = -1;
}

// Counts the struct and the body's own estimate; heap data of the strings and captions is not
// included.
qint64 PaintedLine::estimated_bytes() const {
  return qint64(sizeof(PaintedLine)) + (body ? body->estimated_bytes() : 0);
}

// line.painted must point at the record's slot, as it is dereferenced unchecked; an empty slot is
// filled here. The returned reference is to the object that slot owns.
PaintedLine& ChatLinePainter::lay_out(const ChatLine& line, int width) const {
  std::shared_ptr<PaintedLine>& slot = *line.painted;
  if (!slot) slot = std::make_shared<PaintedLine>();
  PaintedLine& laid = *slot;
  // Handled before the text is looked at, so a hidden line never costs a body. The width is
  // compared so that repeated calls do nothing.
  if (line.hidden) {
    if (!laid.hidden || laid.width != width) _hide(laid, width);
    return laid;
  }
  // Cheapest test first: the lengths, then the data pointers, which match while both strings share
  // one buffer, and only then the characters.
  const bool same_text = laid.body && laid.text.size() == line.text.size() &&
                         (laid.text.constData() == line.text.constData() || laid.text == line.text);
  if (!same_text || laid.mine != line.mine || laid.style_key != _style.key ||
      (laid.names != 0 && laid.names != _links.names_revision()))
    _make_body(line, laid);
  // Both updates come after _make_body, which resets their clocks, and before _place, which
  // measures the footer's words. The day text has no say in placing because its band has a fixed
  // height.
  const bool footer_moved = _update_footer(line, laid);
  _update_day(line, laid);
  if (footer_moved || laid.width != width || laid.sender != line.sender ||
      laid.divider != line.divider || laid.day_start != line.day_start || laid.hidden) {
    laid.hidden = false;
    laid.sender = line.sender;
    laid.divider = line.divider;
    laid.day_start = line.day_start;
    _place(line, laid, width);
  }
  // Reported last, when the body exists and has been laid out, so that the estimate covers it.
  LaidLineBudget::note(slot, laid.estimated_bytes());
  return laid;
}

void ChatLinePainter::_update_day(const ChatLine& line, PaintedLine& laid) const {
  if (!line.day_start) {
    // A zero clock already makes the text be built if the row gets a marker later, so only a
    // nonzero one needs clearing.
    if (laid.day_clock == 0) return;
    laid.day.clear();
    laid.day_shown = LineText();
    laid.day_clock = 0;
    return;
  }
  // The band's height stays; only its words follow the clock (and the style, which clears
  // day_clock with the body).
  const qint64 clock = ChatMarkup::stamp_clock();
  if (laid.day_clock == clock && laid.day_time == line.time) return;
  laid.day_clock = clock;
  laid.day_time = line.time;
  laid.day = ChatMarkup::day_label(line.time);
  laid.day_shown = LineText(laid.day, _style.day);
}

// Emptying every rectangle leaves part_at nothing to hit. The hidden flag makes lay_out place the
// row afresh once the line is shown again, even at the same width.
void ChatLinePainter::_hide(PaintedLine& laid, int width) {
  laid.hidden = true;
  laid.width = width;
  laid.height = 0;
  laid.bubble = laid.avatar = laid.nick = laid.text_rect = laid.whole = laid.footer_rect =
      laid.mark = laid.retry = QRect();
}

bool ChatLinePainter::_update_footer(const ChatLine& line, PaintedLine& laid) const {
  const qint64 clock = ChatMarkup::stamp_clock();
  if (laid.footer_clock == clock && laid.footer_time == line.time && laid.state == line.state)
    return false;
  const bool state_moved = laid.state != line.state;
  laid.footer_clock = clock;
  laid.footer_time = line.time;
  laid.state = line.state;
  QString footer = line.look == ChatLine::Look::Notice ? QString() : footer_of(line);
  // A changed state needs a new placing even if the words are equal, because "failed" adds the
  // retry button and removes the mark. When only the clock moved, equal words leave the geometry
  // as it is.
  if (!state_moved && footer == laid.footer) return false;
  laid.footer = std::move(footer);
  return true;
}

// Works from the top down with y as the running offset, as if the row had no bands; _below_bands
// shifts the result at the end. The body and footer must be up to date before this runs.
void ChatLinePainter::_place(const ChatLine& line, PaintedLine& laid, int width) const {
  laid.width = width;
  // Only the branches that apply fill these in, so parts left over from an earlier layout have to
  // be cleared first.
  laid.bubble = laid.avatar = laid.nick = laid.whole = laid.footer_rect = laid.mark = laid.retry =
      QRect();
  laid.nick_shown = laid.footer_shown = laid.footer_more = laid.whole_caption = laid.initial =
      LineText();
  if (line.look == ChatLine::Look::Notice) {
    const int height = laid.body->lay_out(width);
    laid.text_rect = QRect(0, 0, width, height);
    laid.height = height;
    _below_bands(line, laid);
    return;
  }
  const bool channel = line.look == ChatLine::Look::Channel;
  int left = 0;
  int right = width;
  // Reserves room on the side away from the sender. At width 600 another player's channel bubble
  // runs from 75 (63 + 12) to 558 (600 - 12 - 30), and a failed own whisper's starts at 198: the
  // button at 102, then 84 + 12 more.
  if (channel && !line.mine) {
    laid.avatar = QRect(0, 0, AVATAR, AVATAR);
    laid.initial = LineText(first_letter(line.sender), _style.initial);
    left = AVATAR_BOX + SPACING;
    right = width - SPACING - CHANNEL_THEIRS_ROOM;
  } else if (channel) {
    left = CHANNEL_MINE_ROOM + SPACING;
  } else if (line.mine) {
    left = WHISPER_ROOM + SPACING;
    if (line.state == QLatin1String("failed")) {
      laid.retry = QRect(left, 0, RETRY_SIDE, RETRY_SIDE);
      left += RETRY_SIDE + SPACING;
    }
  } else {
    right = width - SPACING - WHISPER_ROOM;
  }
  const int inner_left = left + MARGIN;
  // At least one pixel, so the text gets a positive width in a very narrow row. At width 200 a
  // failed own whisper would otherwise have 200 - 198 - 32 = -30.
  const int inner = std::max(1, right - left - 2 * MARGIN);
  const int gap = channel ? CHANNEL_SPACING : 0;
  int y = MARGIN;
  if (channel && !line.mine) {
    const QString name = visible_name(line.sender);
    const int nick_width = int(std::ceil(QFontMetricsF(_style.nick).horizontalAdvance(name))) + 1;
    laid.nick = QRect(inner_left, y, std::min(inner, nick_width), line_height(_style.nick));
    // Cut only when the name is wider than the bubble: the tap area is the name's own width.
    laid.nick_shown =
        LineText(QFontMetrics(_style.nick).elidedText(name, Qt::ElideRight, inner), _style.nick);
    y += laid.nick.height() + gap;
  }
  const int text_height = laid.body->lay_out(inner);
  laid.text_rect = QRect(inner_left, y, inner, text_height);
  y += text_height;
  if (whole_text_shown(laid)) {
    const QString caption = L::t("Показать полностью");
    const int caption_width =
        int(std::ceil(QFontMetricsF(_style.status).horizontalAdvance(caption))) + 1;
    const int x = line.mine ? inner_left + inner - caption_width : inner_left;
    y += gap;
    laid.whole = QRect(x, y, std::min(inner, caption_width), line_height(_style.status));
    laid.whole_caption = LineText(caption, _style.status);
    y += laid.whole.height();
  }
  const bool own_whisper = !channel && line.mine;
  const QFont& footer_font = own_whisper ? _style.status : _style.stamp;
  // An own whisper enters this block even with an empty footer, because its delivery mark still
  // needs a place. A failed one has no mark, so its words get the full inner width.
  if (!laid.footer.isEmpty() || own_whisper) {
    y += gap;
    const bool marked = own_whisper && line.state != QLatin1String("failed");
    const int footer_right = inner_left + inner - (marked ? StatusMark::WIDTH + STATUS_SPACING : 0);
    const int room = std::max(0, footer_right - inner_left);
    // An own whisper's status wraps rather than lose its words; a stamp alone is cut.
    const QStringList footer =
        own_whisper
            ? two_lines(laid.footer, footer_font, room)
            : QStringList{QFontMetrics(footer_font).elidedText(laid.footer, Qt::ElideLeft, room)};
    // The taller of the words and the mark decides, so neither sticks out; the mark is then
    // centred in that height.
    const int height =
        std::max(int(footer.size()) * line_height(footer_font), marked ? StatusMark::HEIGHT : 0);
    if (marked)
      laid.mark =
          QRect(inner_left + inner - StatusMark::WIDTH, y + (height - StatusMark::HEIGHT) / 2,
                StatusMark::WIDTH, StatusMark::HEIGHT);
    laid.footer_rect = QRect(inner_left, y, room, height);
    laid.footer_shown = LineText(footer.front(), footer_font);
    if (footer.size() > 1) laid.footer_more = LineText(footer.back(), footer_font);
    y += height;
  }
  laid.bubble = QRect(left, 0, right - left, y + MARGIN);
  // A short bubble beside an avatar still gets a row of 63 pixels, the avatar's whole box.
  laid.height = std::max(laid.bubble.height(), laid.avatar.isEmpty() ? 0 : AVATAR_BOX);
  // The bubble's height is known only now, so the button is centred late: beside a bubble 100 high
  // its top is at 8. It has to happen before the bands shift all the parts together.
  if (!laid.retry.isEmpty())
    laid.retry.moveTop(std::max(0, (laid.bubble.height() - RETRY_SIDE) / 2));
  _below_bands(line, laid);
}

// With both bands everything moves down by 60 + 64 = 124 pixels and the row grows by as much. It
// must run exactly once per _place, which starts again from zero, or the shift would add up.
void ChatLinePainter::_below_bands(const ChatLine& line, PaintedLine& laid) {
  // The day marker, then the divider, take bands above everything else of the row.
  const int bands = (line.day_start ? DAY_HEIGHT : 0) + (line.divider ? DIVIDER_HEIGHT : 0);
  if (bands == 0) return;
  for (QRect* rect : {&laid.bubble, &laid.avatar, &laid.nick, &laid.text_rect, &laid.whole,
                      &laid.footer_rect, &laid.mark, &laid.retry})
    if (!rect->isEmpty()) rect->translate(0, bands);
  laid.height += bands;
}

void ChatLinePainter::_paint_bands(QPainter& painter, const ChatLine& line, const PaintedLine& laid,
                                   const QRect& clip) const {
  const int day = line.day_start ? DAY_HEIGHT : 0;
  if (day > 0 && clip.intersects(QRect(0, 0, laid.width, DAY_HEIGHT))) _paint_day(painter, laid);
  if (line.divider && clip.intersects(QRect(0, day, laid.width, DIVIDER_HEIGHT)))
    _paint_divider(painter, day, laid.width);
}

void ChatLinePainter::_paint_day(QPainter& painter, const PaintedLine& laid) const {
  painter.setPen(_style.muted);
  laid.day_shown.draw(painter, QRect(0, 0, laid.width, DAY_HEIGHT - MARGIN), Qt::AlignCenter);
}

// The rule is broken around the words with a margin on each side. At width 600 and words 200 wide
// the gap is 232, so the strokes run from 0 to 184 and from 416 to 600.
void ChatLinePainter::_paint_divider(QPainter& painter, int top, int width) const {
  const QString text = L::t("Новые сообщения");
  QFont font = _style.stamp;
  font.setPixelSize(DIVIDER_FONT_SIZE);
  painter.setFont(font);
  const QRect band(0, top, width, DIVIDER_HEIGHT - MARGIN);
  const int text_width = QFontMetrics(font).horizontalAdvance(text) + 2 * MARGIN;
  const int middle = band.center().y();
  painter.setPen(QPen(_style.muted, 2));
  painter.drawLine(0, middle, (width - text_width) / 2, middle);
  painter.drawLine((width + text_width) / 2, middle, width, middle);
  painter.drawText(band, Qt::AlignCenter, text);
}

void ChatLinePainter::_paint_ring(QPainter& painter, const QRect& bubble,
                                  ChatLine::Mark mark) const {
  if (mark == ChatLine::Mark::None) return;
  const int ring = mark == ChatLine::Mark::Current ? CURRENT_RING : MATCH_RING;
  painter.setPen(QPen(_style.accent, ring));
  painter.setBrush(Qt::NoBrush);
  // A pen is centred on its path, so moving in by half its width keeps the ring inside the bubble.
  // The 6 pixel ring moves in by 3, and its radius drops from 22 to 19 to stay parallel to the
  // edge.
  const double inset = ring / 2.0;
  painter.drawRoundedRect(QRectF(bubble).adjusted(inset, inset, -inset, -inset), RADIUS - inset,
                          RADIUS - inset);
}

// The disc is drawn first in both cases. A picture is centred on it and lowered by 2% of the
// height, 1 pixel for 60; with a null or empty picture the letter is drawn instead.
void ChatLinePainter::_paint_avatar(QPainter& painter, const QRect& rect, const LineText& initial,
                                    const QPixmap* head) const {
  _tiles.disc(painter, rect, _style.disc, _style.background);
  if (head && !head->isNull()) {
    const QPoint at(
        rect.left() + (rect.width() - head->width()) / 2,
        rect.top() + (rect.height() - head->height()) / 2 + qRound(0.02 * rect.height()));
    painter.drawPixmap(at, *head);
    return;
  }
  painter.setPen(_style.muted);
  initial.draw(painter, rect, Qt::AlignCenter);
}

void ChatLinePainter::_paint_bubble(QPainter& painter, const ChatLine& line,
                                    const PaintedLine& laid, const QRect& clip) const {
  _tiles.rounded_rect(painter, laid.bubble, RADIUS, line.mine ? _style.mine : _style.theirs,
                      _style.background);
  _paint_ring(painter, laid.bubble, line.mark);
  if (!laid.nick.isEmpty()) {
    painter.setPen(_style.accent);
    // laid.nick is only as wide as the name, for tapping. The name was cut to the inner width,
    // which is the text's width, so it is drawn in that room.
    const QRect room(laid.nick.left(), laid.nick.top(), laid.text_rect.width(), laid.nick.height());
    laid.nick_shown.draw(painter, room, Qt::AlignLeft | Qt::AlignVCenter);
  }
  // The body has its own coordinates starting at the text's top left, so the clip is moved into
  // them.
  if (laid.text_rect.intersects(clip))
    laid.body->draw(painter, laid.text_rect.topLeft(), _style.text, _style.accent,
                    clip.translated(-laid.text_rect.topLeft()));
  if (!laid.whole.isEmpty()) {
    painter.setPen(_style.accent);
    laid.whole_caption.draw(painter, laid.whole, Qt::AlignLeft | Qt::AlignVCenter);
  }
  if (!laid.footer_rect.isEmpty()) {
    painter.setPen(_style.muted);
    if (laid.footer_more.empty()) {
      laid.footer_shown.draw(painter, laid.footer_rect, Qt::AlignRight | Qt::AlignVCenter);
    } else {
      // A wrapped footer has two lines, each given half of the rectangle's height.
      QRect first = laid.footer_rect;
      first.setHeight(laid.footer_rect.height() / 2);
      laid.footer_shown.draw(painter, first, Qt::AlignRight | Qt::AlignVCenter);
      laid.footer_more.draw(painter, first.translated(0, first.height()),
                            Qt::AlignRight | Qt::AlignVCenter);
    }
  }
  if (!laid.mark.isEmpty())
    StatusMark::paint(painter, laid.mark.topLeft(), line.state == "sending" ? "clock" : "check",
                      _style.muted);
}

// Dereferences laid.body without a check, so a body given back by release_body must be made again
// by lay_out first. The painter is moved to origin so that the stored rectangles apply unchanged,
// and its state is restored on both ways out.
void ChatLinePainter::paint(QPainter& painter, const ChatLine& line, const PaintedLine& laid,
                            const QPoint& origin, const QPixmap* head, const QRect& clip) const {
  painter.save();
  painter.translate(origin);
  painter.setRenderHint(QPainter::Antialiasing);
  // Only the parts the clip reaches: the rest of the row is drawn already.
  _paint_bands(painter, line, laid, clip);
  if (line.look == ChatLine::Look::Notice) {
    laid.body->draw(painter, laid.text_rect.topLeft(), _style.muted, _style.accent,
                    clip.translated(-laid.text_rect.topLeft()));
    painter.restore();
    return;
  }
  if (laid.bubble.intersects(clip)) _paint_bubble(painter, line, laid, clip);
  if (laid.avatar.intersects(clip)) _paint_avatar(painter, laid.avatar, laid.initial, head);
  if (laid.retry.intersects(clip)) {
    painter.setPen(_style.text);
    painter.setFont(_style.icon);
    painter.drawText(laid.retry, Qt::AlignCenter, QString::fromUtf8(RETRY));
  }
  painter.restore();
}

// The point is in the row's coordinates, bands included. Absent parts have empty rectangles, which
// contain no point. target is written only when the result is Link, and may be null. While the
// body is released no link is found, and a notice never reports one.
LinePart ChatLinePainter::part_at(const ChatLine& line, const PaintedLine& laid,
                                  const QPoint& point, QString* target) {
  if (laid.retry.contains(point)) return LinePart::Retry;
  if (laid.whole.contains(point)) return LinePart::Whole;
  if (laid.nick.contains(point) && nick_pressable(line.sender)) return LinePart::Nick;
  if (laid.body && laid.text_rect.contains(point) && line.look != ChatLine::Look::Notice) {
    const QString anchor = laid.body->anchor_at(point - laid.text_rect.topLeft());
    if (!anchor.isEmpty()) {
      if (target) *target = anchor;
      return LinePart::Link;
    }
  }
  return LinePart::None;
}

}  // namespace vorn
