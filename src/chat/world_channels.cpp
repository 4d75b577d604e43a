/*
 * Holds the lines of two channels and keeps the line limit, the unread counts, the seen ids and
 * the older-page request in step with them. A history answer passes through history_lines and then
 * take_history, which puts it in front of the held lines or lets it replace them. The seen ids
 * belong to one character at a time, so load_seen has to run before ids are compared or raised for
 * another character.
 */
#include "chat/world_channels.h"

#include <algorithm>

#include "kit/bidi_text.h"
#include "platform/config_file.h"
#include "platform/l.h"
#include "shell/app.h"
#include "social/ignore_list.h"
#include "wire/error_log.h"

namespace vorn {

const QStringList WorldChannels::KEYS{WORLD, MARKET};

namespace {

QString str(const Value& v) {
  return QString::fromStdString(v.as_str());
}

bool word_char(QChar c) {
  return c.isLetter() || c.isNumber() || c == QLatin1Char('_');
}

bool filled_text(const Value& v) {
  return v.is_str() && !v.as_str().empty();
}

// A history entry that can be drawn: a rare drop names its player and item, a chat line its
// sender and carries a text.
bool readable_line(const Value& entry) {
  if (entry.as_map().contains("item"))
    return filled_text(entry["name"]) && filled_text(entry["item"]);
  return filled_text(entry["name"]) && entry["text"].is_str();
}

// Looks at every line, because the last one may be a line without an id, such as a live rare drop.
qint64 newest_id(const std::deque<WorldLine>& lines) {
  qint64 out = 0;
  for (const WorldLine& line : lines) out = std::max(out, line.id);
  return out;
}

}  // namespace

const char* WorldChannels::caption(const QString& key) {
  return key == MARKET ? "Торговля" : "Мир";
}

const char* WorldChannels::hint(const QString& key) {
  return key == MARKET ? "Объявление: S> продам, B> куплю" : "Сообщение всем на сервере";
}

// Any key other than MARKET lands in the world channel, so a key that comes from outside has to
// pass known() first.
WorldChannels::Channel& WorldChannels::channel(const QString& key) {
  return key == MARKET ? _market : _world;
}

const WorldChannels::Channel& WorldChannels::channel(const QString& key) const {
  return key == MARKET ? _market : _world;
}

int WorldChannels::total_unread() const {
  return _world.unread + _market.unread;
}

// Removes from the front, where the oldest lines are; the result tells the caller that indexes
// into the channel have shifted.
bool WorldChannels::_trim(Channel& channel) {
  bool cut = false;
  while (channel.lines.size() > size_t(MAX_MESSAGES)) {
    channel.lines.pop_front();
    cut = true;
  }
  return cut;
}

bool WorldChannels::append(const QString& key, WorldLine line) {
  Channel& c = channel(key);
  c.lines.push_back(std::move(line));
  return _trim(c);
}

std::vector<WorldLine> WorldChannels::history_lines(const Value::Array& entries,
                                                    const QString& own) {
  std::vector<WorldLine> out;
  out.reserve(entries.size());
  size_t skipped = 0;
  for (const Value& entry : entries) {
    const qint64 id = entry["id"].as_int(0);
    // An entry without a positive id is passed over silently; only entries with an id but
    // unreadable contents reach the count in the log.
    if (id <= 0) continue;
    if (!readable_line(entry)) {
      ++skipped;
      continue;
    }
    WorldLine line;
    line.id = id;
    line.time = entry["t"].as_int(0);
    if (entry.as_map().contains("item")) {
      line.rare = true;
      line.text = rare_text(str(entry["name"]), str(entry["item"]), str(entry["mob"]),
                            entry["rate"].as_int(0));
    } else {
      line.sender = str(entry["name"]);
      line.text = str(entry["text"]);
      line.mine = line.sender == own;
    }
    out.push_back(std::move(line));
  }
  if (skipped > 0)
    log_warningf("WorldChannels: %zu history lines without a sender and a text were skipped",
                 skipped);
  return out;
}

int WorldChannels::_count_missed(Channel& c, const std::vector<WorldLine>& lines, bool watched,
                                 const IgnoreList* ignored) const {
  const qint64 last = c.seen;
  qint64 largest = 0;
  int missed = 0;
  for (const WorldLine& line : lines) {
    largest = std::max(largest, line.id);
    if (last > 0 && line.id > last && !line.mine && !line.rare &&
        !(ignored && ignored->contains(line.sender)))
      missed += 1;
  }
  // After a live message without an id, seen may lag behind what was shown, and lines already read
  // would be counted again. The seen id below still moves on in either case.
  if (!live_ids || watched) missed = 0;
  c.unread += missed;
  c.seen = std::max(c.seen, largest);
  return missed;
}

WorldChannels::HistoryOutcome WorldChannels::take_history(const QString& key,
                                                          std::vector<WorldLine> lines, bool more,
                                                          bool watched, const IgnoreList* ignored) {
  Channel& c = channel(key);
  HistoryOutcome out;
  const bool asked = c.older_asked > 0;
  // The answer is told apart by its ids alone. With held ids 50 to 80, a page ending at 49 is the
  // older one, while lines ending at 85 are a full history and leave the request waiting. An empty
  // answer to a request also counts as the older page and ends the paging.
  const bool older_answer =
      asked && (lines.empty() || (newest_id(c.lines) > 0 && lines.back().id < newest_id(c.lines)));
  if (older_answer) {
    out.older_page = true;
    c.older_asked = 0;
    if (lines.empty()) {
      c.more = false;
      return out;
    }
    // Lines at or after the oldest held id are already here.
    const qint64 oldest = oldest_id(key);
    std::vector<WorldLine> front;
    for (WorldLine& line : lines)
      if (line.id < oldest) front.push_back(std::move(line));
    c.lines.insert(c.lines.begin(), std::make_move_iterator(front.begin()),
                   std::make_move_iterator(front.end()));
    out.added = int(front.size());
    // The limit cuts at the front, where the page was just inserted: 580 held lines and 50 new
    // ones lose the 30 oldest of the page. added still says 50 then, so a caller has to look at
    // cut before using it.
    out.cut = _trim(c);
    c.more = more;
    return out;
  }
  out.missed = _count_missed(c, lines, watched, ignored);
  save_seen();
  // Everything held is replaced, including live lines that had no id.
  c.lines.assign(std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
  out.cut = _trim(c);
  c.more = more;
  return out;
}

// Lines without an id may stand at the front, so the search goes on to the first line that has
// one.
qint64 WorldChannels::oldest_id(const QString& key) const {
  for (const WorldLine& line : channel(key).lines)
    if (line.id > 0) return line.id;
  return 0;
}

bool WorldChannels::may_ask_older(const QString& key) const {
  const Channel& c = channel(key);
  return oldest_id(key) > 0 && c.lines.size() < size_t(MAX_MESSAGES) && c.older_asked == 0;
}

bool WorldChannels::shows_older_button(const QString& key) const {
  const Channel& c = channel(key);
  return c.more && c.lines.size() < size_t(MAX_MESSAGES);
}

void WorldChannels::mark_older_asked(const QString& key, qint64 oldest) {
  channel(key).older_asked = oldest;
}

void WorldChannels::forget_older_requests() {
  _world.older_asked = 0;
  _market.older_asked = 0;
}

QString WorldChannels::_seen_key(qint64 character, const QString& key) {
  return QString("%1_%2").arg(character).arg(key);
}

void WorldChannels::load_seen(qint64 character) {
  if (character <= 0 || character == _seen_character) return;
  // Has to run before _seen_character changes, because save_seen builds its keys from that field.
  save_seen();  // what the previous character saw live is not lost
  _seen_character = character;
  const ConfigFile cfg = ConfigFile::read();
  // A character with nothing stored gets 0, with which _count_missed counts no line.
  for (const QString& key : KEYS)
    channel(key).seen = cfg.get_int(SEEN_SECTION, _seen_key(character, key), 0);
}

void WorldChannels::save_seen() const {
  if (_seen_character <= 0) return;
  for (const QString& key : KEYS)
    config_set(SEEN_SECTION, _seen_key(_seen_character, key), Value(channel(key).seen));
}

QString WorldChannels::rare_text(const QString& player, const QString& item, const QString& monster,
                                 qint64 rate) {
  // A chance is a share: whatever number arrives, it reads between 0 and 100 %.
  const qint64 hundredths = std::clamp<qint64>(rate, 0, 100 * 100);
  const QString number = L::decimal(QString::number(double(hundredths) / 100.0, 'f', 2));
  // "%%" is a single "%" in the pattern; it becomes one before the names go in.
  const QString pattern =
      L::t("%s получает %s с %s (шанс %s %%)").replace(QLatin1String("%%"), QLatin1String("%"));
  return App::fill(pattern, {visible_name(player), isolate(item), isolate(monster), number});
}

// A match that runs on into a longer name does not end the search. For the name Ann in "@Anna
// @ann!", the first match is followed by a letter and is passed over; the second is followed by
// "!" and counts.
bool WorldChannels::tagged(const QString& text, const QString& name) {
  if (name.isEmpty()) return false;
  const QString needle = "@" + name;
  for (qsizetype at = text.indexOf(needle, 0, Qt::CaseInsensitive); at >= 0;
       at = text.indexOf(needle, at + 1, Qt::CaseInsensitive)) {
    const qsizetype end = at + needle.size();
    if (end >= text.size() || !word_char(text[end])) return true;
  }
  return false;
}

}  // namespace vorn
