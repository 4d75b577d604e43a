#pragma once

// Every conversation of the whisper store as the conversations list shows it, newest first:
// the partner, whether they are a friend and where they are when that is known, the last line
// ("Вы: " before an own one, the draft in its place while there is one), its time and the
// unread count. The list and its name filter outlive every rebuild of the screens; a sign-out
// empties them.
//
// Runs on the interface thread.

#include <QHash>
#include <QString>
#include <functional>
#include <vector>

namespace vorn {

class ChatDrafts;
class ChatStore;
class IgnoreList;

struct Conversation {
  QString peer;
  bool is_friend = false;
  QString status;  // "в игре", "в приложении", "не в сети" (translated); empty: not known
  QString presence;  // the status dot's role: "game", "app", "off"; empty: none
  QString last;      // the line under the name, translated and on one line
  bool draft = false;
  qint64 at = 0;  // the newest message's time
  int unread = 0;
  bool ignored = false;
};

class Conversations {
 public:
  // Characters of the last message a row shows; the row cuts it further to its width.
  static constexpr int PREVIEW_MAX = 80;

  // Where a partner is: presence key and status text, from the friend list or the online list;
  // both empty when neither knows them.
  struct Presence {
    bool is_friend = false;
    QString dot;
    QString status;
  };
  using PresenceOf = std::function<Presence(const QString& peer)>;

  // Reads every conversation of the store again, newest first (by name when equal).
  void rebuild(const ChatStore& store, const ChatDrafts& drafts, const IgnoreList& ignored,
               const PresenceOf& presence_of);
  // The conversations whose partner's name holds the filter, ignoring case.
  const std::vector<Conversation>& shown() const { return _shown; }
  int total() const { return int(_all.size()); }
  const QString& filter() const { return _filter; }
  // True when the filter changed.
  bool set_filter(const QString& filter);
  // The conversation shown for peer; null when it is not shown.
  const Conversation* find(const QString& peer) const;
  // A sign-out: nothing of the account stays.
  void clear();

  // hh:mm today, "вчера", else "3 янв" (with the year when not this year); now 0: the clock.
  static QString when(qint64 at, qint64 now = 0);

 private:
  void _apply_filter();

  std::vector<Conversation> _all;
  std::vector<Conversation> _shown;
  QString _filter;
};

}  // namespace vorn
