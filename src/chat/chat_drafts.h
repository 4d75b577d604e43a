#pragma once

// What was typed into a conversation's or a channel's message field and not sent, per
// character in drafts_%d.json: it stays with that conversation or channel across leaving the
// screen, another conversation, a rebuild of the screens, a pause and a restart. At most
// MAX_DRAFTS are kept; a new one beyond that pushes out the one left alone longest. A store
// without an owner (id 0 or less) never touches a file, so a signed-out app keeps nothing.
//
// Runs on the interface thread; writes are coalesced to one at the end of the frame.

#include <QHash>
#include <QObject>
#include <QString>
#include <utility>
#include <vector>

namespace vorn {

class ChatDrafts {
 public:
  static constexpr int MAX_DRAFTS = 200;
  static constexpr const char* DAMAGED_SUFFIX = ".damaged";
  // Characters of a draft a list line shows.
  static constexpr int PREVIEW_MAX = 40;

  explicit ChatDrafts(qint64 owner = 0);
  ~ChatDrafts();
  ChatDrafts(const ChatDrafts&) = delete;
  ChatDrafts& operator=(const ChatDrafts&) = delete;

  // The keys of the two kinds of fields.
  static QString whisper_key(const QString& peer);
  // channel: "world", "market", "party" or "guild".
  static QString channel_key(const QString& channel);

  qint64 owner() const { return _owner; }
  QString path() const { return _path; }
  // The draft of a field; empty when none.
  QString text(const QString& key) const;
  // A text of nothing but white space is no draft: the key's draft goes.
  void set(const QString& key, const QString& text);
  void clear(const QString& key) { set(key, QString()); }
  int count() const { return int(_drafts.size()); }
  // A line went out from the field of key: its text stays there until the server shows the
  // line back, so a refusal (too often, too long, level too low) leaves it to send again.
  void sent(const QString& key, const QString& text) { _sent[key] = text; }
  // The own line came back on key's channel: when it is the one sent from there and the draft
  // still holds it, the draft goes. True when it went.
  bool accepted(const QString& key, const QString& text);
  // "Черновик: …" for a list line (translated): the draft on one line, cut to PREVIEW_MAX
  // characters; empty when there is no draft.
  QString preview(const QString& key) const;

  // Writes a scheduled change now; a write that fails stays owed.
  void flush();
  bool write_pending() const { return _dirty; }

 private:
  struct Draft {
    QString text;
    qint64 at = 0;  // unix milliseconds of the last change: the oldest goes first
  };

  void _load();
  // Keeps the MAX_DRAFTS most recently changed of a loaded file; true when any went.
  static bool _keep_newest(std::vector<std::pair<QString, Draft>>& loaded);
  void _keep_aside(const char* why);
  void _drop_oldest();
  void _schedule_write();
  bool _write();

  qint64 _owner = 0;
  QString _path;
  QHash<QString, Draft> _drafts;
  QHash<QString, QString> _sent;  // key -> the line on its way, until the server shows it
  qint64 _last_at = 0;            // changes in one millisecond still keep their order
  bool _dirty = false;
  bool _flush_asked = false;
  bool _write_failing = false;
  // The end-of-frame write of a store that is gone by then is skipped.
  QObject _alive;
};

}  // namespace vorn
