// ChatStore's file: chats_%d.json read leniently at creation and written whole, atomically.

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <charconv>
#include <cmath>
#include <vector>

#include "chat/chat_store.h"
#include "platform/data_dir.h"
#include "wire/error_log.h"

namespace vorn {

namespace {

// Numbers in the file are whole, with or without a fractional part.
std::optional<qint64> whole_of(const QJsonValue& v) {
  // Text, booleans and a missing key give nullopt here, and each caller decides what stands in for
  // it.
  if (!v.isDouble()) return std::nullopt;
  const double d = v.toDouble();
  // The bound lies below the qint64 limit of about 9.22e18, because casting a double outside that
  // range is undefined. A fraction is cut toward zero, so 12.7 reads as 12.
  if (!std::isfinite(d) || std::fabs(d) > 9.0e18) return std::nullopt;
  // Integers keep every digit; a double would round ids above 2^53.
  return d == std::trunc(d) ? v.toInteger(qint64(d)) : qint64(d);
}

// Missing or wrongly typed fields fall back to an empty string, false or no id, so a damaged field
// does not cost the whole record.
ChatRecord record_of_json(const QJsonObject& o, qint64 load_time) {
  auto record = std::make_shared<ChatMessage>();
  record->from = o.value(QLatin1String("from")).toString();
  record->text = o.value(QLatin1String("text")).toString();
  record->mine = o.value(QLatin1String("mine")).toBool();
  record->state = o.value(QLatin1String("state")).toString();
  record->id = whole_of(o.value(QLatin1String("id")));
  const std::optional<qint64> at = whole_of(o.value(QLatin1String("at")));
  // A message on its way needs a time, or it would neither expire nor stop being re-sent.
  record->at = at ? *at : (record->state == QLatin1String("sending") ? load_time : 0);
  return record;
}

// The file is written by hand: a generic JSON tree costs several times more for a full store.
void put_string(QByteArray& out, const QString& text) {
  static const char HEX[] = "0123456789abcdef";
  const QByteArray utf8 = text.toUtf8();
  out += '"';
  qsizetype plain_from = 0;  // runs without anything to escape are copied whole
  for (qsizetype i = 0; i < utf8.size(); ++i) {
    // Bytes of 0x80 and above are parts of UTF-8 sequences and pass through unescaped. As a signed
    // char they would be negative and count as control characters.
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
    // For a"b the quote at i = 1 first flushes the run a, then goes out escaped; b is copied by
    // the append after the loop.
    out.append(utf8.constData() + plain_from, i - plain_from);
    plain_from = i + 1;
    if (byte < 0x20) {
      const char escaped[] = {'\\', 'u', '0', '0', HEX[byte >> 4], HEX[byte & 15]};
      out.append(escaped, sizeof(escaped));
    } else {
      const char escaped[] = {'\\', char(byte)};
      out.append(escaped, sizeof(escaped));
    }
  }
  out.append(utf8.constData() + plain_from, utf8.size() - plain_from);
  out += '"';
}

// Senders and states repeat from record to record: each is converted once per write.
class Quoted {
 public:
  // The reference points into _seen and holds only until the next call, which may shift or
  // reallocate the entries; put_record() copies the bytes at once. When the slots are full the
  // entry added first goes, however recently it was used.
  const QByteArray& of(const QString& text) {
    for (const auto& [key, value] : _seen)
      if (key == text) return value;
    if (_seen.size() >= SLOTS) _seen.erase(_seen.begin());
    QByteArray value;
    put_string(value, text);
    return _seen.emplace_back(text, std::move(value)).second;
  }

 private:
  static constexpr size_t SLOTS = 8;
  std::vector<std::pair<QString, QByteArray>> _seen;
};

void put_number(QByteArray& out, qint64 n) {
  // The longest qint64 takes 20 characters with its sign, so to_chars cannot run out of room. It
  // writes no terminator, hence the length taken from end.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof(digits), n).ptr;
  out.append(digits, end - digits);
}

// The keys must stay those that record_of_json() reads. The message text bypasses the cache, where
// it would push out the names and states that do repeat.
void put_record(QByteArray& out, const ChatMessage& m, Quoted& quoted) {
  out += "{\"from\":";
  out += quoted.of(m.from);
  out += ",\"text\":";
  put_string(out, m.text);
  out += m.mine ? ",\"mine\":true,\"at\":" : ",\"mine\":false,\"at\":";
  put_number(out, m.at);
  out += ",\"state\":";
  out += quoted.of(m.state);
  // A record without an id gets no key at all. Written as 0 it would load as numbered, and
  // append() would no longer match it with a server row.
  if (m.id) {
    out += ",\"id\":";
    put_number(out, *m.id);
  }
  out += '}';
}

}  // namespace

ChatStore::ChatStore(qint64 owner) : _owner(owner) {
  if (owner > 0) {
    _path = DataDir::file(QString("chats_%1.json").arg(owner));
    _load();
  }
}

void ChatStore::_load() {
  QString damage;
  const std::optional<QJsonObject> doc = DataDir::read_json_object(_path, &damage);
  if (!doc) {
    // Without a damage text the path stays set, so the next change writes the file there.
    if (!damage.isEmpty()) _keep_aside(qPrintable(damage));
    return;
  }
  const QJsonObject& root = *doc;
  const qint64 load_time = QDateTime::currentSecsSinceEpoch();
  int skipped = 0;
  const QJsonObject history = root.value(QLatin1String("history")).toObject();
  for (auto peer = history.begin(); peer != history.end(); ++peer) {
    ChatList list;
    for (const QJsonValue& item : peer.value().toArray()) {
      if (item.isObject())
        list.push_back(record_of_json(item.toObject(), load_time));
      else
        ++skipped;
    }
    // Only the newest MAX_MESSAGES stay: of 250 stored records the first 50 are dropped. A peer
    // left with none gets no entry, as in merge() and append().
    _trim(list);
    if (!list.empty()) _history.insert(peer.key(), std::move(list));
  }
  if (skipped > 0)
    log_warningf("ChatStore: %d records in %s are not objects and were skipped", skipped,
                 qPrintable(_path));
  const QJsonObject unread = root.value(QLatin1String("unread")).toObject();
  for (auto it = unread.begin(); it != unread.end(); ++it) {
    // The cap of 1 << 30 fits an int and leaves add() ample room to count on. Zero and negative
    // counts are dropped, since a peer's mere presence in _unread means something to forget() and
    // mark_read().
    const qint64 count = whole_of(it.value()).value_or(0);
    if (count > 0) _unread.insert(it.key(), int(std::min<qint64>(count, 1 << 30)));
  }
  // _note_id() only ever raises this value, so a missing or negative one starts from 0.
  _last_id = std::max<qint64>(0, whole_of(root.value(QLatin1String("last_id"))).value_or(0));
  const QJsonObject forgotten = root.value(QLatin1String("forgotten")).toObject();
  for (auto it = forgotten.begin(); it != forgotten.end(); ++it) {
    const QJsonArray mark = it.value().toArray();
    // A mark counts only as a pair of numbers, in the order _write() puts them. For a peer whose
    // mark is dropped, forgotten() answers false and its old rows are accepted again.
    const std::optional<qint64> at = mark.size() == 2 ? whole_of(mark[0]) : std::nullopt;
    const std::optional<qint64> id = mark.size() == 2 ? whole_of(mark[1]) : std::nullopt;
    if (at && id)
      _forgotten.insert(it.key(), {*at, *id});
    else
      log_warningf("ChatStore: a deleted conversation's mark in %s is not [time, id]; dropped",
                   qPrintable(_path));
  }
}

void ChatStore::_keep_aside(const char* why) {
  QString aside;
  if (DataDir::keep_aside(_path, DAMAGED_SUFFIX, &aside)) {
    log_warningf("ChatStore: %s could not be read (%s); kept as %s, starting empty",
                 qPrintable(_path), why, qPrintable(aside));
    return;
  }
  // Nothing may overwrite what could not be moved away: this store stays in memory only.
  log_warningf("ChatStore: %s could not be read (%s) nor moved aside; history is not saved",
               qPrintable(_path), why);
  // With an empty path _schedule_write() and flush() return at once, for the rest of this store's
  // life.
  _path.clear();
}

// Builds the whole document in memory and leaves _dirty alone: flush() clears it only when this
// returns true, so a failed write stays owed.
bool ChatStore::_write() {
  QByteArray text;
  // One megabyte up front spares the buffer repeated growth while records are appended.
  text.reserve(1 << 20);
  Quoted quoted;
  text += "{\"history\":{";
  for (auto it = _history.cbegin(); it != _history.cend(); ++it) {
    if (it != _history.cbegin()) text += ',';
    put_string(text, it.key());
    text += ":[";
    bool first = true;
    for (const ChatRecord& record : it.value()) {
      if (!first) text += ',';
      first = false;
      put_record(text, *record, quoted);
    }
    text += ']';
  }
  text += "},\"unread\":{";
  for (auto it = _unread.cbegin(); it != _unread.cend(); ++it) {
    if (it != _unread.cbegin()) text += ',';
    put_string(text, it.key());
    text += ':';
    put_number(text, it.value());
  }
  text += "},\"last_id\":";
  put_number(text, _last_id);
  text += ",\"forgotten\":{";
  for (auto it = _forgotten.cbegin(); it != _forgotten.cend(); ++it) {
    if (it != _forgotten.cbegin()) text += ',';
    put_string(text, it.key());
    text += ":[";
    put_number(text, it->at);
    text += ',';
    put_number(text, it->id);
    text += ']';
  }
  text += "}}";

  // Written under a temporary name and moved into place: a crash mid-write keeps the last file.
  QString error;
  if (DataDir::write_private(_path, text, &error)) return true;
  // Only the first of a run of failures is logged; flush() resets the flag after a write that
  // succeeds.
  if (!_write_failing)
    log_warningf("ChatStore: could not write %s (%s); kept for the next attempt", qPrintable(_path),
                 qPrintable(error));
  _write_failing = true;
  return false;
}

}  // namespace vorn
