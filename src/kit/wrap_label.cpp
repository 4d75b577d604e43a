/*
 * Wraps and paints plain text with QTextLayout and answers size questions from the same line
 * breaking, so the height a layout reserves agrees with what is painted. Size hints and
 * heightForWidth go through _measure, which tries the single-line result of _natural, then a few
 * kept answers, before laying out again; paintEvent and shown_text share the layout kept by
 * _painted. All of them end in _lay_out, where the line limit is applied. The caches compare text
 * and font on each use, so changing either needs no reset, but the limit is not part of their keys
 * and set_max_lines must clear them.
 */
#include "kit/wrap_label.h"

#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>

namespace vorn {

namespace {

// Wider than any screen: a line this wide never wraps.
constexpr qreal UNBOUNDED_WIDTH = 1e6;

// QTextLayout starts a new line at LineSeparator, not at '\n'. One character replaces one, so
// positions stay the same as in text().
QString layout_text(const QString& text) {
  QString out = text;
  return out.replace(QLatin1Char('\n'), QChar::LineSeparator);
}

}  // namespace

WrapLabel::WrapLabel(const QString& text, QWidget* parent) : QLabel(parent) {
  // Set before the text, so QLabel never guesses a format from it. Word wrap stays at QLabel's
  // default, off; until it is turned on, sizing and painting are left to QLabel.
  setTextFormat(Qt::PlainText);
  setText(text);
}

// Defined here, where QTextLayout is complete: the header only declares it, and the unique_ptr in
// Painted needs the full type to delete it.
WrapLabel::~WrapLabel() = default;

void WrapLabel::set_max_lines(int lines) {
  lines = std::max(0, lines);
  if (lines == max_lines_) return;
  max_lines_ = lines;
  // Answers cut to the old limit would still match by text, font and width. A width of -1 matches
  // no measurement, since those are asked for with at least 1.
  natural_.valid = false;
  for (Measure& m : measured_) m.width = -1;
  painted_.width = -1;
  updateGeometry();
  update();
}

QString WrapLabel::shown_text() {
  QRect area = contentsRect();
  area.adjust(margin(), margin(), -margin(), -margin());
  return _painted(area.width()).layout->text().replace(QChar::LineSeparator, QLatin1Char('\n'));
}

qreal WrapLabel::_lay_out(QTextLayout& layout, qreal width) const {
  const QString whole = layout_text(text());
  const qreal height = _lay_out_text(layout, whole, width);
  if (max_lines_ <= 0 || layout.lineCount() <= max_lines_) return height;
  // The last line allowed takes what is left, on one line, cut to its width with "…".
  const int start = layout.lineAt(max_lines_ - 1).textStart();
  // A line break of the text's own ends what is shown, "…" saying that more follows.
  QString rest = whole.mid(start);
  // With two lines allowed, "one\ntwo\nthree" has start 4 and rest "two\nthree", which becomes
  // "two…". Without this the separator would reach the layout again and open a third line.
  const qsizetype own_break = rest.indexOf(QChar::LineSeparator);
  if (own_break >= 0) rest = rest.left(own_break) + QStringLiteral("…");
  const QFontMetricsF metrics(font());
  qreal room = std::max<qreal>(1.0, width);
  qreal cut_height = 0;
  // The cut line is measured as one run; should its shaping in the layout come out wider,
  // it is cut once more, a character narrower.
  for (int attempt = 0; attempt < 2; ++attempt) {
    cut_height = _lay_out_text(
        layout, whole.left(start) + metrics.elidedText(rest, Qt::ElideRight, room), width);
    if (layout.lineCount() <= max_lines_) break;
    room = std::max<qreal>(1.0, room - metrics.averageCharWidth());
  }
  return cut_height;
}

qreal WrapLabel::_lay_out_text(QTextLayout& layout, const QString& text, qreal width) const {
  QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setText(text);
  layout.setFont(font());
  layout.setTextOption(option);
  layout.setCacheEnabled(true);
  const qreal leading = QFontMetricsF(font()).leading();
  qreal height = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(std::max<qreal>(1.0, width));
    // Leading goes between lines, not above the first: three lines of 20 with leading 3 sit at 0,
    // 23 and 46 and give a height of 66.
    if (height > 0) height += leading;
    line.setPosition(QPointF(0, height));
    height += line.height();
  }
  layout.endLayout();
  return height;
}

QSize WrapLabel::_chrome() const {
  const QMargins m = contentsMargins();
  const int frame = 2 * frameWidth() + 2 * margin();
  return QSize(m.left() + m.right() + frame, m.top() + m.bottom() + frame);
}

const WrapLabel::Natural& WrapLabel::_natural() const {
  if (natural_.valid && natural_.text == text() && natural_.font == font()) return natural_;
  QTextLayout layout;
  const qreal height = _lay_out(layout, UNBOUNDED_WIDTH);
  natural_.text = text();
  natural_.font = font();
  natural_.valid = true;
  natural_.one_line = layout.lineCount() <= 1;
  natural_.width =
      layout.lineCount() == 1 ? int(std::ceil(layout.lineAt(0).naturalTextWidth())) : 0;
  natural_.height = int(std::ceil(height));
  return natural_;
}

WrapLabel::Measure WrapLabel::_measure(int content_width) const {
  const Natural& natural = _natural();
  // Takes no slot, so short texts do not push out the answers kept for wrapped ones.
  if (natural.one_line && content_width >= natural.width)
    return Measure{text(), font(), content_width, natural.height, natural.width};
  for (const Measure& m : measured_) {
    if (m.width == content_width && m.text == text() && m.font == font()) return m;
  }
  QTextLayout layout;
  const qreal height = _lay_out(layout, content_width);
  qreal used = 0;
  for (int i = 0; i < layout.lineCount(); ++i)
    used = std::max(used, layout.lineAt(i).naturalTextWidth());
  // The slots are filled in a ring: after widths 400, 200 and 100, a question about 300 overwrites
  // the 400. The result is returned by value, so a later overwrite cannot change it.
  Measure& m = measured_[next_slot_];
  next_slot_ = (next_slot_ + 1) % CACHE_SLOTS;
  m = Measure{text(), font(), content_width, int(std::ceil(height)), int(std::ceil(used))};
  return m;
}

bool WrapLabel::hasHeightForWidth() const {
  return wordWrap() ? true : QLabel::hasHeightForWidth();
}

int WrapLabel::heightForWidth(int width) const {
  if (!wordWrap()) return QLabel::heightForWidth(width);
  const QSize chrome = _chrome();
  return _measure(std::max(1, width - chrome.width())).height + chrome.height();
}

QSize WrapLabel::sizeHint() const {
  if (!wordWrap()) return QLabel::sizeHint();
  // As QLabel does for wrapped text: at most 80 average characters wide, and narrower for
  // short texts so that they prefer a few lines to one very long one.
  const QFontMetrics metrics(font());
  const QSize chrome = _chrome();
  int width = std::min(metrics.averageCharWidth() * 80, maximumWidth() - chrome.width());
  width = std::max(1, width);
  Measure m = _measure(width);
  if (m.height < 4 * metrics.lineSpacing() && m.used_width > width / 2) {
    width = std::max(1, width / 2);
    m = _measure(width);
  }
  if (m.height < 2 * metrics.lineSpacing() && m.used_width > width / 4) {
    width = std::max(1, width / 4);
    m = _measure(width);
  }
  return QSize(m.used_width + chrome.width(), m.height + chrome.height());
}

QSize WrapLabel::minimumSizeHint() const {
  if (!wordWrap()) return QLabel::minimumSizeHint();
  // Any width will do, since even a single word breaks; one line high at the least.
  const QFontMetrics metrics(font());
  const QSize chrome = _chrome();
  return QSize(metrics.averageCharWidth() + chrome.width(), metrics.height() + chrome.height());
}

void WrapLabel::paintEvent(QPaintEvent* event) {
  if (!wordWrap()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  drawFrame(&painter);
  QRect area = contentsRect();
  area.adjust(margin(), margin(), -margin(), -margin());
  const Painted& laid = _painted(area.width());
  const qreal height = laid.height;
  qreal top = area.top();
  if (alignment() & Qt::AlignBottom) {
    // QRect::bottom() is the last row inside, hence the 1: an area of rows 0 to 99 and a text 40
    // high give a top of 60.
    top = area.bottom() + 1 - height;
  } else if (alignment() & Qt::AlignVCenter) {
    top = area.top() + (area.height() - height) / 2.0;
  }
  const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
  painter.setPen(palette().color(group, foregroundRole()));
  // A text taller than the area starts above it when centred or bottom-aligned; the clip keeps it
  // off the frame.
  painter.setClipRect(contentsRect());
  laid.layout->draw(&painter, QPointF(area.left(), top));
}

const WrapLabel::Painted& WrapLabel::_painted(int width) {
  Painted& p = painted_;
  // Alignment is part of the key here, unlike in Measure: it moves lines sideways without changing
  // their height or natural width.
  if (p.layout && p.width == width && p.align == alignment() && p.text == text() &&
      p.font == font())
    return p;
  if (!p.layout) p.layout = std::make_unique<QTextLayout>();
  p.height = _lay_out(*p.layout, width);
  p.text = text();
  p.font = font();
  p.align = alignment();
  p.width = width;
  return p;
}

}  // namespace vorn
