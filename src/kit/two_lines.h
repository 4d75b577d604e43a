#pragma once

// A short text (a name, a status line) that may take a second line but no more: the first line
// breaks where the text would wrap in that width, and the rest goes on the second, cut with
// "…" when it needs more. A text that fits stays one line. Plain text, never markup.
//
//   const QStringList lines = two_lines(status, font, room);  // one or two lines
//
// Interface thread (it measures with the font).

#include <QFont>
#include <QString>
#include <QStringList>

namespace vorn {

QStringList two_lines(const QString& text, const QFont& font, int width);

}  // namespace vorn
