#pragma once

// Whisper history of one character, kept per conversation partner in chats_%d.json: the
// records, the unread counts per peer and the highest server message id seen. It reconciles
// the messages typed on the phone (which may still be on their way) with the history rows the
// server sends. A store without an owner (id 0 or less) never touches a file.
//
// Records are shared: the conversation screen keeps the record of each row and finds rows
// again by the record's identity, so every operation changes records in place.
//
// Runs on the interface thread.

#include <QMap>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "wire/value.h"

namespace vorn {

struct PaintedLine;

// One whisper. state of an own message: "" (delivered, or nothing to show), "sending",
// "queued" (the peer is offline; the server keeps it for them), "failed". Incoming: "".
struct ChatMessage {
  QString from;
  QString text;
  bool mine = false;
  qint64 at = 0;  // unix seconds: the phone's clock for own records, the server's for history
  QString state;
  std::optional<qint64> id;  // set once a server history row numbered the record
  // How the chat lists laid the line out; shared by its copies.
  mutable std::shared_ptr<PaintedLine> painted{};
};
using ChatRecord = std::shared_ptr<ChatMessage>;
using ChatList = std::vector<ChatRecord>;

// An own message still to be sent, as "Whisper" [peer, text].
struct PendingWhisper {
  QString peer;
  QString text;
  ChatRecord record;
  // Nothing has settled or numbered it since it was found waiting.
  bool still_waiting() const { return record->state == QLatin1String("sending") && !record->id; }
};

class ChatStore {
 public:
  static constexpr int MAX_MESSAGES = 200;
  static constexpr qint64 PENDING_MAX_SEC = 3600;
  // How far the phone's clock may run ahead of the server's.
  static constexpr qint64 CLOCK_SKEW_SEC = 300;
  static constexpr const char* DAMAGED_SUFFIX = ".damaged";

  explicit ChatStore(qint64 owner = 0);
  ~ChatStore();
  ChatStore(const ChatStore&) = delete;
  ChatStore& operator=(const ChatStore&) = delete;

  qint64 owner() const { return _owner; }
  QString path() const { return _path; }

  // The peer's records, oldest first; empty when none. Callers only read it.
  const ChatList& messages(const QString& peer) const;
  const QMap<QString, ChatList>& history() const { return _history; }
  const QMap<QString, int>& unread() const { return _unread; }
  qint64 last_id() const { return _last_id; }

  // Appends a new record stamped now; an incoming one counts as unread.
  ChatRecord add(const QString& peer, const QString& from, const QString& text, bool mine,
                 const QString& state = QString());
  // A full history (peer -> rows [mine, text, at, id?]): each listed peer's list becomes the
  // server's rows followed by the local messages still sending or failed. A sending message
  // that the server already holds (an own row of its text, stamped after it was written) is
  // that row now, numbered and no longer sending.
  void merge(const Value::Map& server, const QString& own_name);
  // Rows newer than last_id: each claims the matching local record that has no id yet, or is
  // appended. Returns the claimed records whose state changed (their rows show it anew).
  ChatList append(const Value::Map& server, const QString& own_name);
  // The oldest own "sending" record with exactly this text takes the state; its index or -1.
  int settle(const QString& peer, const QString& text, const QString& state);
  // Own "sending" messages to send again, in store order; those older than PENDING_MAX_SEC
  // become "failed" instead.
  std::vector<PendingWhisper> pending();
  // The peer is in the game or the app, where the server has handed over what it kept: the
  // queued messages count as delivered. Returns the records it changed.
  ChatList deliver_queued(const QString& peer);
  // A "failed" record back to "sending", stamped now. False when the index holds none.
  bool retry(const QString& peer, int index);
  void mark_read(const QString& peer);
  // The user deleted the conversation from this device: its records and unread count go, and
  // history rows the server sends again for it are left out unless they are newer than what
  // was deleted (a new message brings the conversation back).
  void forget(const QString& peer);
  // When the server's row for peer is part of a deleted conversation.
  bool forgotten(const QString& peer, const ChatMessage& row) const;
  int unread_of(const QString& peer) const;
  // Unread whispers of every conversation together.
  int unread_total() const;
  // Called after an incoming whisper or a conversation read changed the unread counts.
  std::function<void()> on_unread;
  // at of the newest incoming record; 0 when none.
  qint64 last_incoming(const QString& peer) const;
  // The friend records (name, online, app) sorted for the friends page: unread in the game,
  // unread elsewhere (both newest incoming first), then in the game, in the app, the rest; by
  // lower-case name within a group.
  Value::Array order(const Value::Array& friends) const;

  // Writes a scheduled change now. A write that fails stays owed: the next change or flush
  // tries again.
  void flush();
  bool write_pending() const { return _dirty; }

 private:
  void _load();
  // Keeps a file that cannot be read next to it, so the next write does not destroy it.
  void _keep_aside(const char* why);
  // Any number of changes in one frame cost one write, at the end of the frame.
  void _schedule_write();
  bool _write();
  void _note_id(qint64 id);
  // Takes out of kept the sending record that the server's own row is the stored copy of.
  static ChatRecord _take_sent_copy(ChatList& kept, const ChatMessage& row);
  static void _trim(ChatList& list);
  int _group_of(const Value& friend_record, const QString& name) const;

  // What a deleted conversation held last: rows up to it are not shown again.
  struct Forgotten {
    qint64 at = 0;  // the newest record's time
    qint64 id = 0;  // the highest server id seen when it was deleted
  };

  qint64 _owner = 0;
  QString _path;
  QMap<QString, ChatList> _history;
  QMap<QString, int> _unread;
  QMap<QString, Forgotten> _forgotten;
  qint64 _last_id = 0;
  bool _dirty = false;          // a change is not on disk yet
  bool _flush_asked = false;    // an end-of-frame flush is on its way
  bool _write_failing = false;  // the last write failed (logged once until one succeeds)
  // Lifetime of the store for its end-of-frame write: a flush asked for by a store that is
  // gone by then is skipped.
  QObject _alive;
};

}  // namespace vorn
