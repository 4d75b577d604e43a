#pragma once

// Every conversation of the whisper store as the conversations list shows it, newest first:
// the partner, whether they are a friend and where they are when that is known, the last line
// ("Вы: " before an own one, the draft in its place while there is one), its time and the
// unread count. Reading the store costs one pass over its partners; what a row shows beyond
// that (the last line, the partner's status) is worked out when the row is first drawn, so a
// list of hundreds costs only the rows on screen. The list and its name filter outlive every
// rebuild of the screens; a sign-out empties them.
//
// Runs on the interface thread.

#include <QString>
#include <functional>
#include <vector>

#include "chat/chat_store.h"

namespace vorn {

class ChatDrafts;
class IgnoreList;

struct Conversation {
  QString peer;
  ChatRecord last;  // the newest message
  qint64 at = 0;    // its time
  int unread = 0;
  bool ignored = false;
};

// What the row of a conversation shows beyond the store's counts.
struct ConversationRow {
  bool is_friend = false;
  QString presence;  // the status dot's role: "game", "app", "off"; empty: not known
  QString status;  // "в игре", "в приложении", "не в сети" (translated); empty: not known
  QString last;  // the line under the name, translated and on one line
  bool draft = false;
};

class Conversations {
 public:
  // Characters of the last message a row shows: with its time, one line of a phone's row.
  static constexpr int PREVIEW_MAX = 36;

  // Where a partner is, from the friend list or the online list.
  struct Presence {
    bool is_friend = false;
    QString dot;  // "game", "app", "off"; empty: neither list knows them
  };
  using PresenceOf = std::function<Presence(const QString& peer)>;

  // Reads every conversation of the store again, newest first (by name when equal).
  void rebuild(const ChatStore& store, const IgnoreList& ignored);
  // The conversations whose partner's name holds the filter, ignoring case.
  int count() const { return int(_shown.size()); }
  // Index in [0, count()).
  const Conversation& at(int index) const { return _all[_shown[size_t(index)]]; }
  int total() const { return int(_all.size()); }
  const QString& filter() const { return _filter; }
  // True when the filter changed.
  bool set_filter(const QString& filter);
  // A sign-out: nothing of the account stays.
  void clear();

  // The row of a conversation: its draft or last message and where the partner is.
  static ConversationRow row(const Conversation& c, const ChatDrafts& drafts,
                             const Presence& presence);
  // hh:mm today, "вчера", else "3 янв" (with the year when not this year); now 0: the clock.
  static QString when(qint64 at, qint64 now = 0);

 private:
  void _apply_filter();

  std::vector<Conversation> _all;
  std::vector<size_t> _shown;  // into _all
  QString _filter;
};

}  // namespace vorn
