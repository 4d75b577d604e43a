#include "social/person_row.h"

#include <algorithm>

#include "kit/bidi_text.h"
#include "kit/widgets.h"

namespace vorn {

CardLine PersonRow::line(const QString& name, const QString& suffix, const QString& line,
                         const QColor& dot, int unread, std::vector<CardButton> buttons,
                         bool avatar) {
  CardLine out;
  if (avatar) {
    out.avatar = name;
    out.avatar_side = Widgets::AVATAR_ROW;
    out.dot = dot;
  }
  out.title = visible_name(name) + suffix;
  out.title_px = NAME_FONT_SIZE;
  out.line = line;
  out.badge = std::max(0, unread);
  out.buttons = std::move(buttons);
  return out;
}

Card PersonRow::card(const QString& name, CardLine line) {
  Card card;
  card.key = name;
  card.lines.push_back(std::move(line));
  return card;
}

bool PersonRow::hidden_name(const QString& name) {
  return name.trimmed().isEmpty() || name == QLatin1String("???");
}

}  // namespace vorn
