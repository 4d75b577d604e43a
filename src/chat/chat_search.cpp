/*
 * Holds the matches of one query and a cursor into them. find() collects the matching records in
 * list order and puts the cursor on the last, the newest; update() repeats it and restores the
 * cursor by record. A cursor of -1 means no match, which the other methods rely on.
 */
#include "chat/chat_search.h"

#include <algorithm>

#include "chat/chat_markup.h"
#include "platform/l.h"

namespace vorn {

bool ChatSearch::matches(const ChatMessage& message, const QString& query) {
  const QStringView wanted = QStringView(query).trimmed();
  if (wanted.isEmpty()) return false;
  // Item tags show as their names: the query is about what the message shows.
  if (!message.text.contains(QLatin1String("<item=")))
    return message.text.contains(wanted, Qt::CaseInsensitive);
  return ChatMarkup::plain(message.text).contains(wanted, Qt::CaseInsensitive);
}

void ChatSearch::find(const ChatList& records, const QString& query) {
  _query = query;
  _matches.clear();
  _current = -1;
  for (const ChatRecord& record : records)
    if (matches(*record, query)) _matches.push_back(record);
  // Without matches this is -1.
  _current = int(_matches.size()) - 1;
}

void ChatSearch::update(const ChatList& records) {
  // Taken before find(), which clears the matches and resets the cursor.
  const ChatRecord kept = current();
  find(records, _query);
  const auto it = std::find(_matches.begin(), _matches.end(), kept);
  if (kept && it != _matches.end()) _current = int(it - _matches.begin());
}

void ChatSearch::close() {
  _open = false;
  _query.clear();
  _matches.clear();
  _current = -1;
}

ChatRecord ChatSearch::current() const {
  return _current < 0 ? nullptr : _matches[size_t(_current)];
}

int ChatSearch::number() const {
  // Counts from the newest: with 12 matches, index 11 reads 1 and index 9 reads 3.
  return _current < 0 ? 0 : int(_matches.size()) - _current;
}

bool ChatSearch::is_match(const ChatRecord& record) const {
  return std::find(_matches.begin(), _matches.end(), record) != _matches.end();
}

bool ChatSearch::step_older() {
  if (!has_older()) return false;
  _current -= 1;
  return true;
}

bool ChatSearch::step_newer() {
  if (!has_newer()) return false;
  _current += 1;
  return true;
}

QString ChatSearch::label() const {
  return QString(L::t("%1 из %2")).arg(number()).arg(count());
}

}  // namespace vorn
