#pragma once

// The server-wide channels "world" and "market": their recent lines (rare-drop announcements
// mixed into "world"), unread counts, the newest message id seen per character (kept in
// app.cfg so messages missed while the app was closed are counted), the "server has older"
// flags and the older-page requests under way. App owns it, so a rebuild of the screens
// (skin or language change) loses nothing.
//
// Cards drawn by other pages read total_unread(), unread(key), CARD_TITLE and CARD_TEXT
// (both before translation).
//
// Runs on the interface thread.

#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <vector>

#include "chat/unread_marks.h"
#include "wire/value.h"

namespace vorn {

class IgnoreList;
struct PaintedLine;

// One shown entry of a channel.
struct WorldLine {
  QString sender;  // "" for a rare drop
  QString text;
  qint64 time = 0;  // unix seconds
  bool mine = false;
  bool rare = false;
  qint64 id = 0;  // 0 when the server gave none
  // How the chat lists laid the line out; shared by its copies.
  mutable std::shared_ptr<PaintedLine> painted{};
};

class WorldChannels {
 public:
  static constexpr const char* WORLD = "world";
  static constexpr const char* MARKET = "market";
  static const QStringList KEYS;
  static constexpr int MAX_MESSAGES = 600;
  static constexpr const char* SEEN_SECTION = "world_seen";
  static constexpr const char* CARD_TITLE = "Общий чат";
  static constexpr const char* CARD_TEXT = "«Мир» и «Торговля» — со всеми на сервере";

  struct Channel {
    std::deque<WorldLine> lines;  // oldest first
    int unread = 0;
    qint64 seen = 0;  // newest message id counted as seen
    bool more = false;
    qint64 older_asked = 0;  // the oldest id an older-page request went out with; 0: none
    UnreadMarks marks;       // the divider and the jump button's count while shown
  };

  // What a history answer did to its channel.
  struct HistoryOutcome {
    bool older_page = false;
    int added = 0;     // lines put in front of the held ones (older page)
    bool cut = false;  // the line limit removed lines
    int missed = 0;    // counted as unread (full history)
  };

  static bool known(const QString& key) { return KEYS.contains(key); }
  // The tab caption and the field's placeholder, before translation.
  static const char* caption(const QString& key);
  static const char* hint(const QString& key);

  Channel& channel(const QString& key);
  const Channel& channel(const QString& key) const;
  int unread(const QString& key) const { return channel(key).unread; }
  int total_unread() const;

  // The current channel survives closing and opening the screen.
  QString current = WORLD;
  // Stays true while every live message carried an id; missed messages are counted only then.
  bool live_ids = true;

  // Appends a line; true when the oldest line was dropped for it.
  bool append(const QString& key, WorldLine line);
  // Takes a history answer (entries already turned into lines, oldest first). An answer to
  // an older-page request under way is merged in front of the held lines by id; any other
  // answer is the channel's full recent history and counts missed messages, into unread
  // unless watched.
  // Lines of players on the ignore list are never counted.
  HistoryOutcome take_history(const QString& key, std::vector<WorldLine> lines, bool more,
                              bool watched, const IgnoreList* ignored = nullptr);
  // History entries (maps) as lines; entries without a positive id are skipped.
  static std::vector<WorldLine> history_lines(const Value::Array& entries, const QString& own);

  // The id of the oldest line that has one; 0 when none.
  qint64 oldest_id(const QString& key) const;
  // An older page may be asked for: a line with an id is held, the channel is not full and
  // no older request is under way.
  bool may_ask_older(const QString& key) const;
  // The server reports older lines and there is room for them.
  bool shows_older_button(const QString& key) const;
  void mark_older_asked(const QString& key, qint64 oldest);
  // A lost connection leaves no answer to wait for.
  void forget_older_requests();

  // Reads the character's seen ids when it differs from the loaded one (ids above 0 only),
  // saving the loaded character's ids first.
  void load_seen(qint64 character);
  // Writes both seen ids of the loaded character; nothing when none is loaded.
  void save_seen() const;
  qint64 seen_character() const { return _seen_character; }

  static QString rare_text(const QString& player, const QString& item, const QString& monster,
                           qint64 rate);
  // The text tags the name: "@" + name, ignoring case, followed by the end of the text or a
  // character that is not a letter, digit or "_".
  static bool tagged(const QString& text, const QString& name);

 private:
  static QString _seen_key(qint64 character, const QString& key);
  int _count_missed(Channel& channel, const std::vector<WorldLine>& lines, bool watched,
                    const IgnoreList* ignored) const;
  static bool _trim(Channel& channel);

  Channel _world;
  Channel _market;
  qint64 _seen_character = 0;
};

}  // namespace vorn
