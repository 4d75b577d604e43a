/*
 * Holds the unsent texts in one hash and writes the whole hash as a single JSON file. set() stamps
 * a change and asks for one deferred flush, however many changes the frame brings. sent() and
 * accepted() work as a pair: the draft goes only when the line sent from that field comes back
 * unchanged. An empty _path is what turns saving off, both for a store without an owner and for a
 * damaged file that could not be moved away.
 */
#include "chat/chat_drafts.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <utility>
#include <vector>

#include "chat/chat_emoji.h"
#include "kit/bidi_text.h"
#include "platform/data_dir.h"
#include "platform/frame_loop.h"
#include "platform/l.h"
#include "wire/error_log.h"

namespace vorn {

ChatDrafts::ChatDrafts(qint64 owner) : _owner(owner) {
  if (owner <= 0) return;
  _path = DataDir::file(QString("drafts_%1.json").arg(owner));
  _load();
}

// Writes what is still owed, since the deferred flush does not run once the store is gone.
ChatDrafts::~ChatDrafts() {
  flush();
}

// The prefixes keep players and channels apart: a peer named "guild" gets "whisper:guild", not the
// channel's key.
QString ChatDrafts::whisper_key(const QString& peer) {
  return "whisper:" + peer;
}

QString ChatDrafts::channel_key(const QString& channel) {
  return "channel:" + channel;
}

QString ChatDrafts::text(const QString& key) const {
  const auto it = _drafts.constFind(key);
  return it == _drafts.cend() ? QString() : it->text;
}

QString ChatDrafts::preview(const QString& key) const {
  // Line breaks are folded and emoji codes turned into words before the cut, so the cut cannot
  // leave half a code. A result of 41 characters shows 40 and an ellipsis.
  const QString draft = ChatEmoji::in_words(text(key).simplified());
  if (draft.isEmpty()) return QString();
  QString shown = draft.left(PREVIEW_MAX);
  if (shown.size() < draft.size()) shown += "…";
  // Typed text may hold direction controls: they end with it, not with the line.
  return L::t("Черновик: %1").arg(isolate(shown));
}

void ChatDrafts::set(const QString& key, const QString& text) {
  if (text.trimmed().isEmpty()) {
    // Only a draft that was really there causes a write, so clearing an empty field costs nothing.
    if (_drafts.remove(key) > 0) _schedule_write();
    return;
  }
  // A new key gets an empty draft here, which cannot equal the text below because blank texts have
  // already returned.
  Draft& draft = _drafts[key];
  if (draft.text == text) return;
  draft.text = text;
  // Stamps always grow, even within one millisecond or after the clock was set back: after 1000, a
  // clock of 1000 or 900 gives 1001.
  _last_at = std::max(_last_at + 1, QDateTime::currentMSecsSinceEpoch());
  draft.at = _last_at;
  // The draft just set has the highest stamp, so it is never the one dropped. The draft reference
  // must not be used after this, as erasing can move entries.
  if (_drafts.size() > MAX_DRAFTS) _drop_oldest();
  _schedule_write();
}

bool ChatDrafts::accepted(const QString& key, const QString& text) {
  const auto it = _sent.find(key);
  if (it == _sent.end() || *it != text) return false;
  // Forgotten before the draft is compared, so one sent line can clear the field once at most.
  _sent.erase(it);
  if (this->text(key).trimmed() != text) return false;  // typed on since: that stays
  clear(key);
  return true;
}

// The hash must not be empty, as its first entry is taken as the starting candidate.
void ChatDrafts::_drop_oldest() {
  auto oldest = _drafts.begin();
  for (auto it = _drafts.begin(); it != _drafts.end(); ++it)
    if (it->at < oldest->at) oldest = it;
  _drafts.erase(oldest);
}

void ChatDrafts::_load() {
  QString damage;
  const std::optional<QJsonObject> doc = DataDir::read_json_object(_path, &damage);
  if (!doc) {
    // Without a damage text there is nothing to keep aside: the store starts empty and keeps its
    // path for writing.
    if (!damage.isEmpty()) _keep_aside(qPrintable(damage));
    return;
  }
  const QJsonObject drafts = doc->value(QLatin1String("drafts")).toObject();
  std::vector<std::pair<QString, Draft>> loaded;
  loaded.reserve(size_t(drafts.size()));
  int skipped = 0;
  for (auto it = drafts.begin(); it != drafts.end(); ++it) {
    const QJsonObject entry = it.value().toObject();
    const QString text = entry.value(QLatin1String("text")).toString();
    if (text.trimmed().isEmpty()) {
      ++skipped;
      continue;
    }
    // An entry without a time gets 0 and so counts as the oldest.
    loaded.emplace_back(it.key(),
                        Draft{text, qint64(entry.value(QLatin1String("at")).toDouble(0))});
  }
  if (skipped > 0)
    log_warningf("ChatDrafts: %d entries of %s hold no text and were skipped", skipped,
                 qPrintable(_path));
  const bool trimmed = _keep_newest(loaded);
  _drafts.reserve(qsizetype(loaded.size()));
  for (auto& [key, draft] : loaded) {
    // New changes then sort after the loaded ones, even if the clock now runs behind the file.
    _last_at = std::max(_last_at, draft.at);
    _drafts.insert(key, std::move(draft));
  }
  if (trimmed) {
    // Written back, so the next start does not pay for the trim again.
    log_warningf("ChatDrafts: %s held more than %d drafts; the newest are kept", qPrintable(_path),
                 MAX_DRAFTS);
    _schedule_write();
  }
}

bool ChatDrafts::_keep_newest(std::vector<std::pair<QString, Draft>>& loaded) {
  if (loaded.size() <= size_t(MAX_DRAFTS)) return false;
  // One pass: the newest MAX_DRAFTS go to the front, in no particular order.
  std::nth_element(loaded.begin(), loaded.begin() + MAX_DRAFTS - 1, loaded.end(),
                   [](const auto& a, const auto& b) { return a.second.at > b.second.at; });
  loaded.resize(size_t(MAX_DRAFTS));
  return true;
}

void ChatDrafts::_keep_aside(const char* why) {
  QString aside;
  if (DataDir::keep_aside(_path, DAMAGED_SUFFIX, &aside)) {
    log_warningf("ChatDrafts: %s could not be read (%s); kept as %s, starting empty",
                 qPrintable(_path), why, qPrintable(aside));
    // _path stays set here, so the next change writes a fresh file under the old name.
    return;
  }
  // What could not be moved away is never overwritten: the drafts stay in memory only.
  log_warningf("ChatDrafts: %s could not be read (%s) nor moved aside; drafts are not saved",
               qPrintable(_path), why);
  _path.clear();
}

void ChatDrafts::_schedule_write() {
  if (_path.isEmpty()) return;
  _dirty = true;
  if (_flush_asked) return;
  _flush_asked = true;
  // Without a frame loop nothing is deferred, and the change waits for an explicit flush() or the
  // destructor.
  if (FrameLoop* loop = FrameLoop::current()) loop->defer([this] { flush(); }, &_alive);
}

void ChatDrafts::flush() {
  // Reset before the write, so that after a failure the next change can schedule another attempt.
  _flush_asked = false;
  if (!_dirty || _path.isEmpty()) return;
  if (_write()) {
    _dirty = false;
    _write_failing = false;
  }
}

bool ChatDrafts::_write() {
  QJsonObject drafts;
  // JSON numbers are doubles, which hold unix milliseconds exactly up to 2^53.
  for (auto it = _drafts.cbegin(); it != _drafts.cend(); ++it)
    drafts.insert(it.key(), QJsonObject{{"text", it->text}, {"at", double(it->at)}});
  const QByteArray bytes =
      QJsonDocument(QJsonObject{{"drafts", drafts}}).toJson(QJsonDocument::Compact);
  // Written under a temporary name and moved into place; private text, so the owner's only.
  QString error;
  if (DataDir::write_private(_path, bytes, &error)) return true;
  // One warning for a run of failures; flush() allows the next one after a write succeeds.
  if (!_write_failing)
    log_warningf("ChatDrafts: could not write %s (%s); kept for the next attempt",
                 qPrintable(_path), qPrintable(error));
  _write_failing = true;
  return false;
}

}  // namespace vorn
