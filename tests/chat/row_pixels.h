#pragma once

// A chat row as its list draws it, from the layout and texts it keeps with the line, against
// the same line laid out and drawn from nothing: the two are the same pixels unless something
// kept is stale. Compared within the bubble (the avatar's picture comes when it comes).

#include <QImage>
#include <QPainter>
#include <memory>

#include "chat/chat_line.h"
#include "chat/chat_lines.h"
#include "chat/chat_screen.h"
#include "shell/app.h"

namespace vorn::test {

// The row of a model index, wholly on screen, is drawn as a fresh layout of its line draws it.
inline bool drawn_as_laid_afresh(App& app, ChatLines* rows, int index) {
  const QRect row = rows->row_rect(index);
  if (row.isEmpty() || !rows->viewport()->rect().contains(row)) return false;
  ChatLine line = rows->line(index);
  std::shared_ptr<PaintedLine> nothing_kept;
  line.painted = &nothing_kept;
  const ChatLineStyle style = ChatLineStyle::of(*app.skin, rows->font());
  const ChatLinePainter painter(*app._chat->links, style);
  const PaintedLine& laid = painter.lay_out(line, rows->viewport()->width());
  QImage afresh(row.size(), QImage::Format_ARGB32_Premultiplied);
  afresh.fill(style.background);
  QPainter on_image(&afresh);
  on_image.setLayoutDirection(rows->layoutDirection());
  painter.paint(on_image, line, laid, QPoint(), nullptr, afresh.rect());
  on_image.end();
  const QImage shown =
      rows->viewport()->grab(row).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  return laid.height == row.height() && shown.copy(laid.bubble) == afresh.copy(laid.bubble);
}

}  // namespace vorn::test
