#pragma once

// Whisper history of one character, kept per conversation partner in chats_%d.json.
// A store without an owner (id 0 or less) never touches a file.
//
// Runs on the interface thread.

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include "wire/value.h"

namespace vorn {

class ChatStore {
 public:
  static constexpr int MAX_MESSAGES = 200;
  static constexpr qint64 PENDING_MAX_SEC = 3600;

  explicit ChatStore(qint64 owner = 0);
  ~ChatStore();

  qint64 owner() const { return _owner; }
  QString path() const { return _path; }

  // The peer's records, oldest first; empty when none.
  const Value::Array& messages(const QString& peer) const;
  void add(const QString& peer, const QString& from, const QString& text, bool mine,
           const QString& state = QString());
  void mark_read(const QString& peer);
  int unread_of(const QString& peer) const;
  qint64 last_id() const { return _last_id; }
  // Own "sending" messages to send again as [peer, text]; old ones become "failed".
  Value::Array pending();
  // Writes a scheduled change now.
  void flush();

 private:
  void _load();
  // Any number of changes in one frame cost one write, at the end of the frame.
  void _schedule_write();

  qint64 _owner = 0;
  QString _path;
  Value::Map _history;  // peer -> array of message records
  QHash<QString, int> _unread;
  qint64 _last_id = 0;
  bool _write_pending = false;
  // Lifetime of the store for its end-of-frame write: a write asked for by a store that is
  // gone by then is skipped.
  QObject _alive;
};

}  // namespace vorn
