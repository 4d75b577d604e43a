#include "chat/chat_store.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>

#include "platform/data_dir.h"
#include "platform/frame_loop.h"
#include "platform/json_value.h"
#include "wire/error_log.h"

namespace vorn {

namespace {
std::string s(const QString& text) {
  return text.toStdString();
}
qint64 now_sec() {
  return QDateTime::currentSecsSinceEpoch();
}
// Numbers in the file may carry a fraction; they are whole numbers where used.
qint64 whole(const Value& v, qint64 def = 0) {
  return v.is_real() ? qint64(v.as_real()) : v.as_int(def);
}
}  // namespace

ChatStore::ChatStore(qint64 owner) : _owner(owner) {
  if (owner > 0) {
    _path = DataDir::file(QString("chats_%1.json").arg(owner));
    _load();
  }
}

ChatStore::~ChatStore() {
  flush();
}

void ChatStore::_schedule_write() {
  if (_path.isEmpty() || _write_pending) return;
  _write_pending = true;
  if (FrameLoop* loop = FrameLoop::current()) loop->defer([this] { flush(); }, &_alive);
}

const Value::Array& ChatStore::messages(const QString& peer) const {
  return _history.get(std::string_view(s(peer))).as_array();
}

void ChatStore::add(const QString& peer, const QString& from, const QString& text, bool mine,
                    const QString& state) {
  Value::Map record;
  record.set("from", s(from));
  record.set("text", s(text));
  record.set("mine", mine);
  record.set("at", now_sec());
  record.set("state", s(state));
  Value list = _history.get(std::string_view(s(peer)));
  Value::Array& rows = list.mut_array();
  rows.push_back(Value(std::move(record)));
  if (rows.size() > size_t(MAX_MESSAGES)) rows.erase(rows.begin(), rows.end() - MAX_MESSAGES);
  _history.set(s(peer), std::move(list));
  if (!mine) _unread[peer] += 1;
  _schedule_write();
}

void ChatStore::mark_read(const QString& peer) {
  if (_unread.remove(peer) > 0) _schedule_write();
}

int ChatStore::unread_of(const QString& peer) const {
  return _unread.value(peer, 0);
}

Value::Array ChatStore::pending() {
  Value::Array out;
  const qint64 now = now_sec();
  Value::Map updated;
  for (const auto& [peer, list] : _history) {
    Value rows = list;
    for (Value& row : rows.mut_array()) {
      if (!row["mine"].as_bool() || row["state"].as_str() != "sending") continue;
      if (now - whole(row["at"]) > PENDING_MAX_SEC) {
        row.mut_map().set("state", "failed");
        _schedule_write();
      } else {
        out.push_back(Value::array({peer, row["text"]}));
      }
    }
    updated.set(peer, std::move(rows));
  }
  _history = std::move(updated);
  return out;
}

void ChatStore::_load() {
  QFile file(_path);
  if (!file.open(QIODevice::ReadOnly)) return;
  bool ok = false;
  const Value doc = parse_json(file.readAll(), &ok);
  // A damaged file reads as an empty store; the next write replaces it.
  if (!ok || !doc.is_map()) {
    log_warningf("ChatStore: %s is damaged, starting empty", qPrintable(_path));
    return;
  }
  for (const auto& [peer, rows] : doc["history"].as_map())
    if (peer.is_str() && rows.is_array()) _history.set(peer, rows);
  for (const auto& [peer, count] : doc["unread"].as_map())
    if (peer.is_str() && whole(count) > 0)
      _unread[QString::fromStdString(peer.as_str())] = int(whole(count));
  _last_id = whole(doc["last_id"]);
}

void ChatStore::flush() {
  if (!_write_pending || _path.isEmpty()) return;
  _write_pending = false;
  Value::Map unread;
  for (auto it = _unread.cbegin(); it != _unread.cend(); ++it) unread.set(s(it.key()), it.value());
  Value::Map doc;
  doc.set("history", _history);
  doc.set("unread", std::move(unread));
  doc.set("last_id", _last_id);
  QSaveFile file(_path);
  const QByteArray text = to_json(Value(std::move(doc)));
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
    log_warningf("ChatStore: could not write %s", qPrintable(_path));
}

}  // namespace vorn
