#include "chat/chat_store.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <limits>

#include "platform/frame_loop.h"
#include "platform/heap_trim.h"
#include "platform/local_time.h"
#include "wire/checked_math.h"
#include "wire/error_log.h"

namespace vorn {

namespace {

const QString SENDING = QStringLiteral("sending");
const QString FAILED = QStringLiteral("failed");
const QString QUEUED = QStringLiteral("queued");

qint64 now_sec() {
  return wall_now();
}

QString qstr(const Value& v) {
  return QString::fromStdString(v.as_str());
}

bool waiting(const ChatMessage& m) {
  return m.state == SENDING || m.state == FAILED;
}

// A history row [mine, text, at, id?] as a record of the conversation with peer; null for a
// row of another shape.
ChatRecord record_of_row(const Value& row, const QString& peer, const QString& own_name) {
  if (!row.is_array() || row.size() < 3 || !row[1].is_str()) return nullptr;
  auto record = std::make_shared<ChatMessage>();
  record->mine = row[0].as_bool();
  record->text = qstr(row[1]);
  record->from = record->mine ? own_name : peer;
  record->at = row[2].as_whole(0);
  record->id = row[3].whole();
  return record;
}

// A local copy may carry a prefix in parentheses: "(to Aria) hi" is the row "hi".
bool claims(const ChatMessage& local, const QString& row_text) {
  if (local.text == row_text) return true;
  return local.text.size() > row_text.size() + 2 && local.text.startsWith('(') &&
         local.text.endsWith(QStringLiteral(") ") + row_text);
}

void log_skipped_rows(int skipped, const QString& peer) {
  if (skipped > 0)
    log_warningf("ChatStore: %d history rows for %s are not [mine, text, time] and were skipped",
                 skipped, qPrintable(peer));
}

}  // namespace

ChatStore::~ChatStore() {
  flush();
}

const ChatList& ChatStore::messages(const QString& peer) const {
  static const ChatList none;
  const auto it = _history.constFind(peer);
  return it == _history.cend() ? none : *it;
}

void ChatStore::_trim(ChatList& list) {
  if (list.size() > size_t(MAX_MESSAGES)) list.erase(list.begin(), list.end() - MAX_MESSAGES);
}

void ChatStore::_note_id(qint64 id) {
  _last_id = std::max(_last_id, id);
}

ChatRecord ChatStore::add(const QString& peer, const QString& from, const QString& text, bool mine,
                          const QString& state) {
  auto record = std::make_shared<ChatMessage>();
  record->from = from;
  record->text = text;
  record->mine = mine;
  record->at = now_sec();
  record->state = state;
  ChatList& list = _history[peer];
  list.push_back(record);
  _trim(list);
  _schedule_write();
  if (!mine) {
    _unread[peer] += 1;
    if (on_unread) on_unread();
  }
  return record;
}

void ChatStore::merge(const Value::Map& server, const QString& own_name) {
  for (const auto& [key, rows] : server) {
    const QString peer = qstr(key);
    if (peer.isEmpty()) continue;
    // Rows that are no list say nothing about the peer: its history stays.
    if (!rows.is_array()) {
      log_warningf("ChatStore: the history for %s is not a list; kept what was stored",
                   qPrintable(peer));
      continue;
    }
    ChatList kept;
    QHash<QString, int> queued_texts;
    for (const ChatRecord& record : messages(peer)) {
      if (waiting(*record))
        kept.push_back(record);
      else if (record->state == QUEUED)
        queued_texts[record->text] += 1;
    }
    ChatList list;
    int skipped = 0;
    for (const Value& row : rows.as_array()) {
      ChatRecord record = record_of_row(row, peer, own_name);
      if (!record) {
        ++skipped;
        continue;
      }
      if (forgotten(peer, *record)) {
        if (record->id) _note_id(*record->id);
        continue;
      }
      if (ChatRecord local = _take_sent_copy(kept, *record)) {
        record = std::move(local);
      } else if (record->mine) {
        auto queued = queued_texts.find(record->text);
        if (queued != queued_texts.end() && *queued > 0) {
          *queued -= 1;
          record->state = QUEUED;
        }
      }
      if (record->id) _note_id(*record->id);
      list.push_back(std::move(record));
    }
    log_skipped_rows(skipped, peer);
    list.insert(list.end(), kept.begin(), kept.end());
    _trim(list);
    if (list.empty())
      _history.remove(peer);
    else
      _history[peer] = std::move(list);
  }
  _schedule_write();
}

ChatRecord ChatStore::_take_sent_copy(ChatList& kept, const ChatMessage& row) {
  if (!row.mine) return nullptr;
  // The server stamps a message when it takes it, never before the phone wrote it (give or
  // take the two clocks): an older row of the same text is an earlier message.
  const auto sent = std::find_if(kept.begin(), kept.end(), [&](const ChatRecord& local) {
    return local->state == SENDING && claims(*local, row.text) &&
           saturating_add(row.at, CLOCK_SKEW_SEC) >= local->at;
  });
  if (sent == kept.end()) return nullptr;
  ChatRecord local = *sent;
  kept.erase(sent);
  // The same object stays, so whatever holds it to send it again sees it has arrived.
  local->state.clear();
  local->id = row.id;
  return local;
}

ChatList ChatStore::append(const Value::Map& server, const QString& own_name) {
  ChatList changed;
  for (const auto& [key, rows] : server) {
    const QString peer = qstr(key);
    if (peer.isEmpty()) continue;
    ChatList& list = _history[peer];
    // Rows are numbered in the server's order, local records in the phone's: a message
    // written offline sits before rows that the server numbered ahead of it. Only a refused
    // message ("failed") that a numbered record has followed since is surely not the
    // server's: another message of the same text must not take its place.
    size_t numbered_after = list.size();
    while (numbered_after > 0 && !list[numbered_after - 1]->id) --numbered_after;
    QSet<const ChatMessage*> claimed;
    int skipped = 0;
    for (const Value& row : rows.as_array()) {
      ChatRecord incoming = record_of_row(row, peer, own_name);
      if (!incoming) {
        ++skipped;
        continue;
      }
      if (forgotten(peer, *incoming)) {
        if (incoming->id) _note_id(*incoming->id);
        continue;
      }
      ChatRecord record;
      for (size_t i = list.size(); i-- > 0;) {
        const ChatRecord& local = list[i];
        if (local->id || claimed.contains(local.get()) || local->mine != incoming->mine) continue;
        if (i < numbered_after && local->state == FAILED) continue;
        if (claims(*local, incoming->text)) {
          record = local;
          break;
        }
      }
      if (record) {
        // The server holds it, so it is no longer on its way: pending() must not send it again.
        if (waiting(*record)) {
          record->state.clear();
          changed.push_back(record);
        }
      } else {
        record = incoming;
        list.push_back(record);
      }
      claimed.insert(record.get());
      if (incoming->id) {
        record->id = incoming->id;
        _note_id(*incoming->id);
      }
    }
    log_skipped_rows(skipped, peer);
    _trim(list);
    if (list.empty()) _history.remove(peer);
  }
  _schedule_write();
  return changed;
}

ChatList ChatStore::deliver_queued(const QString& peer) {
  ChatList changed;
  for (const ChatRecord& record : messages(peer)) {
    if (record->state != QUEUED) continue;
    record->state.clear();
    changed.push_back(record);
  }
  if (!changed.empty()) _schedule_write();
  return changed;
}

int ChatStore::settle(const QString& peer, const QString& text, const QString& state) {
  const ChatList& list = messages(peer);
  for (size_t i = 0; i < list.size(); ++i) {
    ChatMessage& record = *list[i];
    if (record.mine && record.state == SENDING && record.text == text) {
      record.state = state;
      _schedule_write();
      return int(i);
    }
  }
  return -1;
}

std::vector<PendingWhisper> ChatStore::pending() {
  std::vector<PendingWhisper> out;
  const qint64 now = now_sec();
  for (auto it = _history.cbegin(); it != _history.cend(); ++it) {
    for (const ChatRecord& record : it.value()) {
      if (!record->mine || record->state != SENDING) continue;
      if (record->id) {
        // A numbered record is the server's own copy: it arrived.
        record->state.clear();
      } else if (now - record->at > PENDING_MAX_SEC) {
        record->state = FAILED;
      } else {
        out.push_back({it.key(), record->text, record});
      }
    }
  }
  _schedule_write();
  return out;
}

bool ChatStore::retry(const QString& peer, int index) {
  const ChatList& list = messages(peer);
  if (index < 0 || size_t(index) >= list.size() || list[size_t(index)]->state != FAILED)
    return false;
  ChatMessage& record = *list[size_t(index)];
  record.state = SENDING;
  record.at = now_sec();
  _schedule_write();
  return true;
}

void ChatStore::mark_read(const QString& peer) {
  if (_unread.remove(peer) == 0) return;
  _schedule_write();
  if (on_unread) on_unread();
}

void ChatStore::forget(const QString& peer) {
  const auto it = _history.constFind(peer);
  if (it == _history.cend() && !_unread.contains(peer)) return;
  Forgotten mark = _forgotten.value(peer);
  mark.id = std::max(mark.id, _last_id);
  if (it != _history.cend())
    for (const ChatRecord& record : *it) {
      mark.at = std::max(mark.at, record->at);
      if (record->id) mark.id = std::max(mark.id, *record->id);
    }
  _forgotten.insert(peer, mark);
  _history.remove(peer);
  _unread.remove(peer);
  _schedule_write();
}

bool ChatStore::forgotten(const QString& peer, const ChatMessage& row) const {
  const auto it = _forgotten.constFind(peer);
  if (it == _forgotten.cend()) return false;
  // A numbered row says by its id whether it came before the deletion; a row without one
  // only by its time.
  return row.id ? *row.id <= it->id : row.at <= it->at;
}

int ChatStore::unread_of(const QString& peer) const {
  return _unread.value(peer, 0);
}

int ChatStore::unread_total() const {
  qint64 total = 0;
  for (const int count : _unread) total += count;
  return int(std::min<qint64>(total, std::numeric_limits<int>::max()));
}

qint64 ChatStore::last_incoming(const QString& peer) const {
  const ChatList& list = messages(peer);
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (!(*it)->mine) return (*it)->at;
  return 0;
}

int ChatStore::_group_of(const Value& friend_record, const QString& name) const {
  const bool unread = unread_of(name) > 0;
  const bool in_game = friend_record["online"].as_bool();
  if (unread) return in_game ? 0 : 1;
  if (in_game) return 2;
  return friend_record["app"].as_bool() ? 3 : 4;
}

Value::Array ChatStore::order(const Value::Array& friends) const {
  struct Key {
    int group;
    qint64 last;
    QString lower;
    size_t index;
  };
  std::vector<Key> keys;
  keys.reserve(friends.size());
  for (size_t i = 0; i < friends.size(); ++i) {
    const Value& f = friends[i];
    const QString name = qstr(f["name"]);
    const int group = _group_of(f, name);
    keys.push_back({group, group <= 1 ? last_incoming(name) : 0, name.toLower(), i});
  }
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    if (a.group != b.group) return a.group < b.group;
    if (a.last != b.last) return a.last > b.last;
    return a.lower < b.lower;
  });
  Value::Array out;
  out.reserve(friends.size());
  for (const Key& key : keys) out.push_back(friends[key.index]);
  return out;
}

void ChatStore::_schedule_write() {
  if (_path.isEmpty()) return;
  _dirty = true;
  if (_flush_asked) return;
  _flush_asked = true;
  if (FrameLoop* loop = FrameLoop::current()) loop->defer([this] { flush(); }, &_alive);
}

void ChatStore::flush() {
  _flush_asked = false;
  if (!_dirty || _path.isEmpty()) return;
  if (_write()) {
    _dirty = false;
    _write_failing = false;
  }
  // The whole store was made into one document and freed again.
  HeapTrim::soon();
}

}  // namespace vorn
