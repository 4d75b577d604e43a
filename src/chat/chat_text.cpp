/*
 * Lays out the text of a chat line and paints it within a given width. Text that comes with markup
 * is handed to a RichText, other text to a plain text layout, and nearly every method branches on
 * which of the two exists. lay_out() has to run before drawing or asking for anchors and pictures,
 * because these use the width it stored. shown_part() stands apart and shortens a long text.
 */
#include "chat/chat_text.h"

#include <QPainter>
#include <QTextOption>
#include <cmath>

#include "kit/bidi_text.h"
#include "kit/rich_text.h"

namespace vorn {

namespace {

// The end of the first limit characters, not inside a surrogate pair.
int cut_at(const QString& text, int limit) {
  // If an emoji fills units 99 and 100, a limit of 100 would keep only its first half, so 99 is
  // returned.
  if (limit > 0 && limit < text.size() && text.at(limit - 1).isHighSurrogate()) return limit - 1;
  return limit;
}

}  // namespace

QString ChatText::shown_part(const QString& text, bool* cut) {
  int end = std::min<int>(text.size(), SHOWN_MAX);
  int lines = 0;
  for (int i = 0; i < end; ++i) {
    // The cut falls before the newline that reaches the limit. With a limit of 3, a\nb\nc\nd ends
    // at index 5 and shows three lines, the last followed by the ellipsis.
    if (text.at(i) == QLatin1Char('\n') && ++lines >= SHOWN_LINES_MAX) {
      end = i;
      break;
    }
  }
  *cut = end < text.size();
  if (!*cut) return text;
  return text.left(cut_at(text, end)) + QStringLiteral("…");
}

ChatText::ChatText(const QString& shown, const QString& markup, const QFont& font, bool right)
    : shown_(shown), font_(font), right_(right) {
  if (!markup.isEmpty()) {
    rich_ = std::make_unique<RichText>();
    rich_->set_font(font);
    rich_->set_markup(markup);
    return;
  }
  // Isolated line by line, so what a player types cannot turn the row around.
  QString text = isolate(shown);
  // QTextLayout breaks lines at the line separator character, not at a newline.
  plain_.setText(text.replace(QLatin1Char('\n'), QChar::LineSeparator));
  plain_.setFont(font);
  QTextOption option(right ? Qt::AlignRight : Qt::AlignLeft);
  // A long word or address without spaces is broken anywhere rather than running past the width.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  plain_.setTextOption(option);
  plain_.setCacheEnabled(true);
}

ChatText::~ChatText() = default;

int ChatText::lay_out(int width) {
  width = std::max(1, width);
  // The text and font are fixed at construction, so the same width gives the same height.
  if (width == width_) return height_;
  width_ = width;
  if (rich_) {
    height_ = rich_->height_at(width);
    return height_;
  }
  const qreal leading = QFontMetricsF(font_).leading();
  qreal height = 0;
  plain_.beginLayout();
  for (QTextLine line = plain_.createLine(); line.isValid(); line = plain_.createLine()) {
    line.setLineWidth(width);
    // Leading goes between lines only: three lines of 20 with a leading of 2 make 64.
    if (height > 0) height += leading;
    line.setPosition(QPointF(0, height));
    height += line.height();
  }
  plain_.endLayout();
  // Rounded up, so a height of 40.2 reserves 41 pixels and the last line is not clipped.
  height_ = int(std::ceil(height));
  return height_;
}

void ChatText::draw(QPainter& painter, const QPoint& origin, const QColor& text, const QColor& link,
                    const QRect& clip) const {
  if (rich_) {
    rich_->draw(painter, origin, width_, text, link, clip);
    return;
  }
  painter.setPen(text);
  painter.setFont(font_);
  // QTextLayout reads the clip in the painter's coordinates, not the text's.
  plain_.draw(&painter, origin, {}, QRectF(clip.translated(origin)));
}

QString ChatText::anchor_at(const QPoint& point) const {
  return rich_ ? rich_->anchor_at(point, width_) : QString();
}

QRect ChatText::anchor_rect(const QString& target) const {
  return rich_ ? rich_->anchor_rect(target, width_) : QRect();
}

std::vector<RichText::Anchor> ChatText::anchors() const {
  return rich_ ? rich_->anchors(width_) : std::vector<RichText::Anchor>{};
}

std::vector<QRect> ChatText::picture_rects() const {
  return rich_ ? rich_->picture_rects(width_) : std::vector<QRect>{};
}

QString ChatText::shown_text() const {
  return rich_ ? rich_->shown_text() : shown_;
}

qint64 ChatText::estimated_bytes() const {
  constexpr qint64 PLAIN_PER_CHAR = 48;
  constexpr qint64 RICH_BASE = 4096;
  constexpr qint64 RICH_PER_CHAR = 160;
  // A rough figure from the length alone: 100 characters count as 5000 bytes plain and 20296 with
  // markup.
  const qint64 chars = shown_.size();
  return chars * 2 + (rich_ ? RICH_BASE + chars * RICH_PER_CHAR : chars * PLAIN_PER_CHAR);
}

}  // namespace vorn
