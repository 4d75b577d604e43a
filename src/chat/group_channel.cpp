/*
 * Holds one channel's record with its capped queue of lines, and decides which of the two channels
 * a server answer belongs to. take_record splits an answer into the record and its messages, and
 * append adds live lines behind them. Each asked() is paired with one owner_of() or answered(),
 * because an answer without a kind is routed by the queued request numbers.
 */
#include "chat/group_channel.h"

#include "chat/world_channels.h"
#include "kit/bidi_text.h"
#include "platform/l.h"
#include "shell/app.h"
#include "wire/error_log.h"

namespace vorn {

const GroupChannel::Kind GroupChannel::PARTY{
    "party",
    "PartyChat",
    "Группа",
    "Сообщение группе",
    "party",
    "party_mention",
    "Вы не в группе. Собрать группу или вступить в неё — в игре."};
const GroupChannel::Kind GroupChannel::GUILD{
    "guild",
    "GuildChat",
    "Гильдия",
    "Сообщение гильдии",
    "guild",
    "guild_mention",
    "Вы не в гильдии. Основать гильдию или вступить в неё — в игре."};

namespace {

QString str(const Value& v) {
  return QString::fromStdString(v.as_str());
}

// One sequence for both kinds, so the oldest request of either can be told.
quint64 next_ask() {
  static quint64 counter = 0;
  // Counted up before use, so the first request is 1 and 0 stays free to mean no request in
  // oldest_ask().
  return ++counter;
}

}  // namespace

const GroupChannel::Kind& GroupChannel::kind_of(const QString& key) {
  return key == QLatin1String(GUILD.key) ? GUILD : PARTY;
}

const Value::Array& GroupChannel::members() const {
  return _record.get(std::string_view("members")).as_array();
}

QString GroupChannel::title() const {
  const QString title = L::t(_kind->title);
  if (!member()) return title;
  return App::fill("%s «%s»", {title, visible_name(str(_record.get(std::string_view("name"))))});
}

QString GroupChannel::summary() const {
  const Value::Array& list = members();
  int in_game = 0;
  int in_app = 0;
  for (const Value& m : list) {
    const std::string where = m["where"].as_str();
    if (where == "game") in_game += 1;
    if (where == "app") in_app += 1;
  }
  QStringList parts{App::fill(L::t("%d участн."), {QString::number(list.size())})};
  if (in_game > 0) parts << App::fill("%d %s", {QString::number(in_game), L::t("в игре")});
  if (in_app > 0) parts << App::fill("%d %s", {QString::number(in_app), L::t("в приложении")});
  return parts.join(" · ");
}

bool GroupChannel::names_user(const QString& text, const QString& own) const {
  if (_kind == &GUILD) return WorldChannels::tagged(text, own);
  // Every text contains the empty string, so without the check an empty own name would match every
  // message.
  return !own.isEmpty() && text.contains(own, Qt::CaseInsensitive);
}

void GroupChannel::take_record(const Value& first, const QString& own) {
  _lines.clear();
  if (!first.is_map()) {
    _record = Value::Map();
    return;
  }
  _record = first.as_map();
  // Held in its own Value before the key is erased, so the rows outlive their removal from the
  // record.
  const Value messages = _record.get(std::string_view("messages"));
  _record.erase(Value("messages"));
  size_t skipped = 0;
  for (const Value& row : messages.as_array()) {
    if (!row.is_array() || !row[0].is_str() || row[0].as_str().empty() || !row[1].is_str()) {
      ++skipped;
      continue;
    }
    GroupLine line{str(row[0]), str(row[1]), row[2].as_int(0), row[3].as_bool(false)};
    // An older server leaves "mine" out; the sender still tells.
    if (!line.mine && !own.isEmpty() && line.sender == own) line.mine = true;
    _lines.push_back(std::move(line));
  }
  if (skipped > 0)
    log_warningf("GroupChannel: %zu lines without a sender and a text were skipped", skipped);
  while (_lines.size() > size_t(MAX_MESSAGES)) _lines.pop_front();
}

bool GroupChannel::append(GroupLine line) {
  // The queue is at most one over the cap here, so one pop restores it: the 601st line drops the
  // first, and true tells the caller that every index moved down by one.
  _lines.push_back(std::move(line));
  if (_lines.size() <= size_t(MAX_MESSAGES)) return false;
  _lines.pop_front();
  return true;
}

GroupChannel& GroupChannel::owner_of(GroupChannel& party, GroupChannel& guild, const Value& first) {
  GroupChannel* owner = &party;
  // An answer that is no map carries no kind, so the lower request number wins: guild asked as 4
  // and party as 5 gives the guild. With no request under way it falls to the party.
  if (first.is_map()) {
    if (first["kind"].as_str() == GUILD.key) owner = &guild;
  } else if (guild.awaiting() && (!party.awaiting() || guild.oldest_ask() < party.oldest_ask())) {
    owner = &guild;
  }
  owner->answered();
  return *owner;
}

void GroupChannel::asked() {
  _asked.push_back(next_ask());
}

void GroupChannel::answered() {
  if (!_asked.empty()) _asked.pop_front();
}

}  // namespace vorn
