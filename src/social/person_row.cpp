/*
 * Builds the painted line of one player and finds that player's record again once the row is used.
 * The name is passed on unchanged as card key, avatar and button subject; only text that is shown
 * or spoken goes through visible_name.
 */
#include "social/person_row.h"

#include <algorithm>

#include "kit/bidi_text.h"
#include "kit/widgets.h"
#include "platform/l.h"
#include "shell/app.h"

namespace vorn {

CardLine PersonRow::line(const QString& name, const QString& suffix, const QString& line,
                         const QColor& dot, int unread, std::vector<CardButton> buttons,
                         bool avatar) {
  CardLine out;
  // The dot belongs to the avatar, so without an avatar the given dot colour is dropped.
  if (avatar) {
    out.avatar = name;
    out.avatar_side = Widgets::AVATAR_ROW;
    out.dot = dot;
  }
  out.title = visible_name(name) + suffix;
  out.title_px = NAME_FONT_SIZE;
  out.line = line;
  // A negative count becomes 0, which shows no badge.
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
  return unknown_name(name);
}

const Value* PersonRow::find(const Value::Array& records, int hint, std::string_view name,
                             qint64 id) {
  auto same = [&](const Value& r) { return r["name"].as_str() == name && r["id"].as_int() == id; };
  // The hint only saves a search: an index that is negative, past the end or now on another record
  // falls through to the full scan.
  if (hint >= 0 && size_t(hint) < records.size() && same(records[size_t(hint)]))
    return &records[size_t(hint)];
  const auto it = std::find_if(records.begin(), records.end(), same);
  // The result points into records, so it must not be kept once that array changes.
  return it == records.end() ? nullptr : &*it;
}

CardButton PersonRow::button(const QString& text, int id, bool accent, const QString& object_name,
                             const char* pattern, const QString& name) {
  CardButton out{text, id, accent, object_name};
  out.spoken_pattern = pattern;
  out.subject = name;
  return out;
}

QString PersonRow::spoken(const char* pattern, const QString& name) {
  return App::fill(L::t(pattern), {visible_name(name)});
}

}  // namespace vorn
