/*
 * Lets QTextLayout find where the first line wraps, cuts the text there and elides the remainder
 * to the same width.
 */
#include "kit/two_lines.h"

#include <QFontMetrics>
#include <QTextLayout>
#include <algorithm>

namespace vorn {

QStringList two_lines(const QString& text, const QFont& font, int width) {
  width = std::max(1, width);
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine first = layout.createLine();
  if (!first.isValid()) {
    layout.endLayout();
    return {text};
  }
  first.setLineWidth(width);
  layout.endLayout();
  // If "Alpha beta" fits from "Alpha beta gamma", the line also takes the space after it: end is
  // 11, rest is "gamma", and head loses its trailing space below.
  const int end = first.textStart() + first.textLength();
  const QString rest = text.mid(end).trimmed();
  if (rest.isEmpty()) return {text};
  QString head = text.left(end);
  while (!head.isEmpty() && head.back().isSpace()) head.chop(1);
  return {head, QFontMetrics(font).elidedText(rest, Qt::ElideRight, width)};
}

}  // namespace vorn
