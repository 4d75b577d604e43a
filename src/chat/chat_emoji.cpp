/*
 * Turns :ky_…: codes in a text into image tags or words, using a set of emoji described by a JSON
 * file. The set is read on first use into one State shared by all calls, and reset() drops it so
 * that the next lookup reads again. Frames are cut from an emoji's strip only when texture() first
 * needs them and are then registered with RichImages under the same key that bbcode() writes into
 * its tag. The bytes of all built frames are added up, and an emoji that would pass the bound gets
 * a single frame.
 */
#include "chat/chat_emoji.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <vector>

#include "kit/rich_images.h"
#include "platform/l.h"
#include "wire/error_log.h"

namespace vorn {

namespace {

// ms holds one duration per frame, so its length is also the number of frames expected. animation
// stays null until texture() builds it.
struct Entry {
  QString label;
  std::vector<int> ms;
  QSize size;
  int still = 0;
  std::shared_ptr<RichAnimation> animation;
};

// order keeps the names as the file lists them, which the hash cannot do.
struct State {
  bool loaded = false;
  QString data_path = ChatEmoji::DATA_PATH;
  QString dir;
  QStringList order;
  QHash<QString, Entry> entries;
  bool playing = true;
  qint64 frame_bytes = 0;  // what the frames built so far hold
};

State& state() {
  static State s;
  return s;
}

// A folder of the data file is inside the packaged resources unless it is written as a path.
QString resolve_dir(const QString& dir) {
  if (dir.isEmpty() || dir.startsWith(":/") || QDir::isAbsolutePath(dir)) return dir;
  return ":/" + dir;
}

// An entry that cannot yield a frame (no durations, a side of 0 or less) would divide by
// zero in the sizes: it is left out of the set.
bool read_entry(const QJsonObject& object, QString* name, Entry* entry) {
  *name = object.value("name").toString();
  entry->label = object.value("label").toString();
  const QJsonValue ms = object.value("ms");
  if (ms.isArray()) {
    for (const QJsonValue& v : ms.toArray()) entry->ms.push_back(int(std::lround(v.toDouble())));
  } else {
    // Without an array the emoji is a single frame of the default duration. An empty array is
    // different: it stays empty and the entry is refused below.
    entry->ms = {ChatEmoji::DEFAULT_MS};
  }
  entry->size = QSize(ChatEmoji::BASE, ChatEmoji::BASE);
  const QJsonArray size = object.value("size").toArray();
  if (size.size() >= 2) entry->size = QSize(size[0].toInt(), size[1].toInt());
  entry->still = object.value("still").toInt(0);
  if (name->isEmpty()) return false;
  if (entry->ms.empty() || entry->size.width() <= 0 || entry->size.height() <= 0) {
    log_warningf("ChatEmoji: entry %s left out: it has no frame durations or a size of 0",
                 name->toUtf8().constData());
    return false;
  }
  return true;
}

void load() {
  State& s = state();
  if (s.loaded) return;
  // Set before the file is read, so a missing or broken file is tried and logged once and the set
  // stays empty until reset().
  s.loaded = true;
  QFile file(s.data_path);
  QJsonDocument doc;
  if (file.open(QIODevice::ReadOnly)) doc = QJsonDocument::fromJson(file.readAll());
  if (!doc.isObject()) {
    log_warningf("ChatEmoji: Chat emoji not loaded: %s", s.data_path.toUtf8().constData());
    return;
  }
  const QJsonObject root = doc.object();
  s.dir = resolve_dir(root.value("dir").toString());
  for (const QJsonValue& value : root.value("emoji").toArray()) {
    if (!value.isObject()) continue;
    QString name;
    Entry entry;
    if (!read_entry(value.toObject(), &name, &entry)) continue;
    // When a name occurs twice, the later entry replaces the earlier one but keeps its place in
    // the order.
    if (!s.entries.contains(name)) s.order.append(name);
    s.entries.insert(name, std::move(entry));
  }
}

// The pointer leads into the hash, so it must not be kept across reset().
Entry* find(const QString& name) {
  load();
  auto it = state().entries.find(name);
  return it == state().entries.end() ? nullptr : &it.value();
}

std::shared_ptr<RichAnimation> build(const QString& name, const Entry& entry) {
  const QImage strip(QString("%1/%2.png").arg(state().dir, name));
  if (strip.isNull()) {
    log_warningf("ChatEmoji: Chat emoji image not found: %s", name.toUtf8().constData());
    return nullptr;
  }
  // A strip narrower than one frame shrinks the frame to its width, so at least one frame comes
  // out.
  const int frame_w = std::min(entry.size.width(), strip.width());
  // The durations and the strip both bound the count: 6 durations with a strip of 256 and frames
  // of 64 give 4 frames.
  int count = std::min<int>(int(entry.ms.size()), strip.width() / frame_w);
  // Counted at 4 bytes a pixel, so a frame of 64 by 64 takes 16384.
  const qint64 frame_bytes = qint64(frame_w) * strip.height() * 4;
  int first = 0;
  if (state().frame_bytes + frame_bytes * count > ChatEmoji::FRAMES_BYTES_MAX) {
    // Over the bound the emoji stands still: its still frame only.
    log_warningf("ChatEmoji: frames of %s would pass %lld bytes; shown still",
                 name.toUtf8().constData(), static_cast<long long>(ChatEmoji::FRAMES_BYTES_MAX));
    // The loop below then runs once. With 4 frames and a still index of 9, first becomes 3 and
    // count 4, so only frame 3 is cut.
    first = std::clamp(entry.still, 0, std::max(0, count - 1));
    count = std::min(count, first + 1);
  }
  std::vector<QPixmap> frames;
  std::vector<double> durations;
  for (int i = first; i < count; ++i) {
    frames.push_back(QPixmap::fromImage(strip.copy(i * frame_w, 0, frame_w, strip.height())));
    durations.push_back(entry.ms[i] / 1000.0);
    state().frame_bytes += frame_bytes;
  }
  auto animation = std::make_shared<RichAnimation>(std::move(frames), std::move(durations));
  // An emoji first built while playing is off was not there when set_playing() went through the
  // entries, so it is paused here.
  if (!state().playing) animation->set_paused(true);
  return animation;
}

}  // namespace

// A whole new State also turns playing back on and sets the count of frame bytes to 0.
void ChatEmoji::reset(const QString& data_path) {
  state() = State{};
  state().data_path = data_path;
}

const QRegularExpression& ChatEmoji::code_re() {
  // The capture is the name without its colons. Only lower-case letters, digits and underscores
  // continue a name.
  static const QRegularExpression re(":(ky_[a-z0-9_]+):");
  return re;
}

QStringList ChatEmoji::names() {
  load();
  return state().order;
}

// Asks the data file's set only; the image may still fail to load in build().
bool ChatEmoji::known(const QString& name) {
  return find(name) != nullptr;
}

QString ChatEmoji::label(const QString& name) {
  const Entry* entry = find(name);
  return entry ? L::t(entry->label) : QString();
}

QString ChatEmoji::code(const QString& name) {
  return ":" + name + ":";
}

// This is the key of the registered animation, not a file to open: build() reads the .png beside
// it. The set is loaded first because the folder comes from the data file.
QString ChatEmoji::path(const QString& name) {
  load();
  return QString("%1/%2.anim").arg(state().dir, name);
}

QString ChatEmoji::still_path(const QString& name) {
  load();
  return QString("%1/%2.still").arg(state().dir, name);
}

std::shared_ptr<RichAnimation> ChatEmoji::texture(const QString& name) {
  Entry* entry = find(name);
  if (!entry) return nullptr;
  if (!entry->animation) {
    // A failed build leaves the slot null, so the next call tries again.
    entry->animation = build(name, *entry);
    if (entry->animation) RichImages::add_animation(path(name), entry->animation);
  }
  return entry->animation;
}

QPixmap ChatEmoji::still(const QString& name) {
  const std::shared_ptr<RichAnimation> animation = texture(name);
  if (!animation) return QPixmap();
  // The index is clamped to the frames really built: an emoji reduced to one frame has its still
  // picture at 0, whatever the file says.
  const int index = std::clamp(find(name)->still, 0, animation->frame_count() - 1);
  const QString key = still_path(name);
  if (!RichImages::has(key)) RichImages::add_still(key, animation->frame(index));
  return animation->frame(index);
}

void ChatEmoji::set_playing(bool on) {
  load();
  state().playing = on;
  for (Entry& entry : state().entries) {
    if (!entry.animation) continue;
    entry.animation->set_paused(!on);
    // Emoji that stop are also rewound, so they do not freeze in the middle of a movement.
    if (!on) entry.animation->rewind();
  }
}

bool ChatEmoji::playing() {
  return state().playing;
}

bool ChatEmoji::has_any(const QString& text) {
  // A plain search spares most texts the regular expression and the loading of the set.
  if (!text.contains(QLatin1String(":ky_"))) return false;
  auto it = code_re().globalMatch(text);
  while (it.hasNext())
    if (known(it.next().captured(1))) return true;
  return false;
}

int ChatEmoji::count(const QString& text) {
  if (!text.contains(QLatin1String(":ky_"))) return 0;
  int n = 0;
  auto it = code_re().globalMatch(text);
  while (it.hasNext())
    if (known(it.next().captured(1))) ++n;
  return n;
}

int ChatEmoji::size_for(int font_size) {
  return int(std::lround(font_size * SCALE));
}

QSize ChatEmoji::frame_size(const QString& name) {
  const Entry* entry = find(name);
  return entry ? entry->size : QSize(BASE, BASE);
}

// The scale that fits size is lowered until neither side passes its share of size, and a positive
// limit also bounds the longer side. With a limit of 100, a frame of 200 by 100 is shown at 100 by
// 50 or smaller. Each side is at least 1, so a thin frame does not vanish.
QSize ChatEmoji::box(const QString& name, int size, int limit) {
  const QSize frame = frame_size(name);
  const double w = frame.width();
  const double h = frame.height();
  double scale = double(size) / BASE;
  scale = std::min({scale, size * MAX_H / h, size * MAX_W / w});
  if (limit > 0) scale = std::min(scale, limit / std::max(w, h));
  return QSize(std::max(1L, std::lround(w * scale)), std::max(1L, std::lround(h * scale)));
}

// Copies the text between the codes and puts in what shown() returns. In "hi :ky_a: yo" the code
// spans 3 to 9, so "hi " is copied, then the replacement, then the rest from 9.
QString ChatEmoji::_replace_codes(const QString& text,
                                  const std::function<QString(const QString& name)>& shown) {
  if (!text.contains(QLatin1String(":ky_"))) return text;
  QString out;
  qsizetype last = 0;
  auto it = code_re().globalMatch(text);
  while (it.hasNext()) {
    const QRegularExpressionMatch match = it.next();
    const QString name = match.captured(1);
    // last does not move here or on an empty replacement, so the code is copied later just as it
    // was typed.
    if (!known(name)) continue;
    const QString replacement = shown(name);
    if (replacement.isEmpty()) continue;
    out += QStringView(text).mid(last, match.capturedStart() - last);
    out += replacement;
    last = match.capturedEnd();
  }
  out += QStringView(text).mid(last);
  return out;
}

QString ChatEmoji::bbcode(const QString& text, int size, int limit, bool still_image) {
  return _replace_codes(text, [&](const QString& name) {
    // Building comes first because it registers the image that the tag names. If it fails, the
    // empty result leaves the code in the text.
    const bool built = still_image ? !still(name).isNull() : texture(name) != nullptr;
    if (!built) return QString();
    const QSize shown = box(name, size, limit);
    return QString("[img=%1x%2]%3[/img]")
        .arg(shown.width())
        .arg(shown.height())
        .arg(still_image ? still_path(name) : path(name));
  });
}

QString ChatEmoji::in_words(const QString& text) {
  // The colons keep the result from being empty, so every known code is replaced, even one without
  // a label.
  return _replace_codes(text, [](const QString& name) { return ":" + label(name) + ":"; });
}

}  // namespace vorn
