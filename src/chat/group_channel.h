#pragma once

// The party or guild channel of the entered character: the channel record the server sends
// with "ChannelHistory" (the group, its members) and its messages, capped at MAX_MESSAGES,
// the unread count, and the record requests under way. App owns one per kind, so a rebuild
// of the screens (skin or language change) keeps them.
//
// Cards drawn by the friends page read member(), title(), summary() and unread.
//
// Runs on the interface thread.

#include <QString>
#include <deque>
#include <memory>

#include "chat/unread_marks.h"
#include "wire/value.h"

namespace vorn {

struct PaintedLine;

struct GroupLine {
  QString sender;
  QString text;
  qint64 time = 0;  // unix seconds
  bool mine = false;
  // How the chat lists laid the line out; shared by its copies.
  mutable std::shared_ptr<PaintedLine> painted{};
};

class GroupChannel {
 public:
  // Lines kept; a record or live lines beyond it drop the oldest.
  static constexpr int MAX_MESSAGES = 600;
  static constexpr int TEXT_MAX = 255;

  // What differs between the two kinds; texts before translation.
  struct Kind {
    const char* key;
    const char* chat_action;
    const char* title;
    const char* hint;
    const char* event;
    const char* mention_event;
    const char* not_member;
  };
  static const Kind PARTY;
  static const Kind GUILD;
  // "guild" gives GUILD, anything else PARTY.
  static const Kind& kind_of(const QString& key);

  explicit GroupChannel(const QString& kind) : _kind(&kind_of(kind)) {}

  const Kind& kind() const { return *_kind; }
  // The record has an "id": the character is in the party or guild.
  bool member() const { return _record.find(std::string_view("id")) != nullptr; }
  // The record without its messages (kind, id, name, members).
  const Value::Map& record() const { return _record; }
  const Value::Array& members() const;
  const std::deque<GroupLine>& lines() const { return _lines; }
  int unread = 0;
  // The divider and the jump button's count of the open channel.
  UnreadMarks marks;

  // "Группа «Name»" when a member, else the kind's title alone (translated).
  QString title() const;
  // "5 участн. · 2 в игре · 1 в приложении" (translated).
  QString summary() const;
  // Whether the text names the user: a party anywhere in the text ignoring case, a guild
  // only as "@" + name.
  bool names_user(const QString& text, const QString& own) const;

  // A record (a map) replaces everything; anything else means not a member.
  void take_record(const Value& first, const QString& own);
  // Appends a live line; true when the oldest was dropped for it.
  bool append(GroupLine line);

  // Record requests under way, oldest first, so an answer that does not say its kind is
  // given to the kind asked first.
  void asked();
  void answered();
  // A new connection answers nothing the old one was asked.
  void forget_requests() { _asked.clear(); }
  bool awaiting() const { return !_asked.empty(); }
  // The sequence number of the oldest request under way; 0 when none.
  quint64 oldest_ask() const { return _asked.empty() ? 0 : _asked.front(); }
  // Which of the two a "ChannelHistory" answer belongs to, taking it off that one's requests:
  // the guild for a record of kind "guild"; for an answer that is no record, the kind asked
  // first (a guild request answered with nothing must not wipe the party); else the party.
  static GroupChannel& owner_of(GroupChannel& party, GroupChannel& guild, const Value& first);

 private:
  const Kind* _kind;
  Value::Map _record;
  std::deque<GroupLine> _lines;
  std::deque<quint64> _asked;
};

}  // namespace vorn
