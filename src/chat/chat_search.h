#pragma once

// Search in one whisper conversation, on the device only: the messages whose shown text (item
// tags as their names, as `plain` gives it) holds the query, ignoring letter case, compared on
// the original text. Matches are kept by record, so messages that arrive or are trimmed while
// the search is open do not move them; the current match starts at the newest, "up" steps to
// older ones and "down" to newer ones, and the count reads "3 из 12" with 1 the newest.
//
// Pure state, no widgets; runs on the interface thread.

#include <QString>
#include <vector>

#include "chat/chat_store.h"

namespace vorn {

class ChatSearch {
 public:
  // Looks for the query in the records; the current match becomes the newest. A query of
  // only white space finds nothing.
  void find(const ChatList& records, const QString& query);
  // The same query over the records as they are now; the current match stays when it is
  // still there, else the newest.
  void update(const ChatList& records);
  void close();

  bool open() const { return _open; }
  void set_open(bool open) { _open = open; }
  const QString& query() const { return _query; }
  int count() const { return int(_matches.size()); }
  bool has_match() const { return !_matches.empty(); }
  // The current match's record; null when none.
  ChatRecord current() const;
  // 1 for the newest match; 0 when none.
  int number() const;
  bool is_match(const ChatRecord& record) const;
  bool has_older() const { return _current > 0; }
  bool has_newer() const { return _current >= 0 && _current + 1 < int(_matches.size()); }
  // One match older (up) or newer (down); false at the end, where nothing changes.
  bool step_older();
  bool step_newer();
  // "3 из 12", or "0 из 0" while nothing matches (translated).
  QString label() const;

  static bool matches(const ChatMessage& message, const QString& query);

 private:
  bool _open = false;
  QString _query;
  std::vector<ChatRecord> _matches;  // oldest first
  int _current = -1;                 // into _matches
};

}  // namespace vorn
