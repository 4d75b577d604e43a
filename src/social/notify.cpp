/*
 * Decides whether an event is announced and whether it makes a sound or vibrates. Settings are
 * read from app.cfg at construction; each accepted change by a setter updates them in memory, and
 * save() then writes them all and emits changed. fire() and the arrivals found by notice() meet in
 * _fire(), which applies the hold, the event's switch, the quiet hours and the gap between sounds.
 * The last two silence only sound and vibration: the announced signal still goes out.
 */
#include "social/notify.h"

#include <QAudioDevice>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTime>
#include <QUrl>
#include <limits>

#include "platform/config_file.h"
#include "platform/frame_loop.h"
#include "platform/logging.h"

namespace vorn {

namespace {

// Settings are read strictly: a value of the wrong kind keeps its default, so a hand-edited or
// damaged file cannot switch an event on by accident or give an hour outside the day.
bool read_bool(const Value& v, bool def) {
  // Whole numbers count as switches too: 0 is off and any other number is on, while a string such
  // as "true" keeps the default.
  if (v.is_bool()) return v.as_bool();
  if (v.is_int()) return v.as_int() != 0;
  return def;
}

int read_hour(const Value& v, int def) {
  if (!v.is_int()) return def;
  const int64_t h = v.as_int();
  // The day runs from 0 to 23, so 24 gives the default. set_quiet() passes -1 as the default to
  // use this as a range test.
  return h >= 0 && h <= 23 ? int(h) : def;
}

// A stored sound that is not one of ours keeps the default.
QString read_sound(const Value& v, const char* def) {
  if (!v.is_str()) return QString::fromUtf8(def);
  const QString key = QString::fromStdString(v.as_str());
  return Notify::is_sound(key) ? key : QString::fromUtf8(def);
}

Notify::Setting default_setting(const Notify::Event& e) {
  return {e.on, QString::fromUtf8(e.sound), e.vibrate};
}

}  // namespace

const std::array<Notify::Fragment, 8>& Notify::NOTICE_FRAGMENTS() {
  // Built once, on the first call. The events named here have to stay in DEFAULTS: an unknown name
  // would give index -1, and notice() uses the index of a departure directly in settings.
  static const std::array<Fragment, 8> fragments{{
      {QStringLiteral("вошёл в игру"), event_index(u"friend_game"), true},
      {QStringLiteral("зашёл в приложение"), event_index(u"friend_app"), true},
      {QStringLiteral("entered the game"), event_index(u"friend_game"), true},
      {QStringLiteral("opened the app"), event_index(u"friend_app"), true},
      {QStringLiteral("вышел из игры"), event_index(u"friend_game"), false},
      {QStringLiteral("вышел из приложения"), event_index(u"friend_app"), false},
      {QStringLiteral("left the game"), event_index(u"friend_game"), false},
      {QStringLiteral("left the app"), event_index(u"friend_app"), false},
  }};
  return fragments;
}

Notify::Notify(QObject* parent) : QObject(parent) {
  // Minus infinity makes the first sound of each event pass the gap test at any clock reading.
  // Starting from 0 would mute events during the first SOUND_GAP_SEC seconds of the clock.
  _last_sound.fill(-std::numeric_limits<double>::infinity());
  load_settings();
}

Notify::~Notify() = default;

int Notify::event_index(QStringView name) {
  for (int i = 0; i < EVENT_COUNT; ++i)
    if (name == QLatin1String(DEFAULTS[i].name)) return i;
  return -1;
}

bool Notify::is_sound(QStringView key) {
  for (const Sound& s : SOUNDS)
    if (key == QLatin1String(s.key)) return true;
  return false;
}

int Notify::local_hour() {
  return QTime::currentTime().hour();
}

double Notify::_now() const {
  // Seconds from the running frame loop, or else from a timer started at the first call, where
  // 1500 ms read as 1.5. _fire() uses only the difference between two readings, so the starting
  // point does not matter.
  if (FrameLoop* loop = FrameLoop::current()) return loop->elapsed();
  static QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return clock.elapsed() / 1000.0;
}

// ---- Settings -----------------------------------------------------------------------------

void Notify::load_settings() {
  const ConfigFile cfg = ConfigFile::read();
  for (int i = 0; i < EVENT_COUNT; ++i) {
    // Each event starts from its default and stored values are laid over it, so a reload also
    // resets an event whose entry is missing or is not a map.
    Setting s = default_setting(DEFAULTS[i]);
    const Value& stored = cfg.get(SECTION, DEFAULTS[i].name);
    if (stored.is_map()) {
      s.on = read_bool(stored["on"], s.on);
      s.sound = read_sound(stored["sound"], DEFAULTS[i].sound);
      s.vibrate = read_bool(stored["vibrate"], s.vibrate);
    }
    settings[i] = s;
  }
  quiet = Quiet();
  const Value& q = cfg.get(SECTION, QUIET_KEY);
  if (q.is_map()) {
    quiet.on = read_bool(q["on"], quiet.on);
    quiet.from = read_hour(q["from"], quiet.from);
    quiet.to = read_hour(q["to"], quiet.to);
  }
  muted.clear();
  for (const Value& name : cfg.get(SECTION, MUTE_KEY).as_array()) {
    if (!name.is_str()) continue;
    // Names are kept in lower case and once each: "Bob", "bob" and an empty string load as just
    // "bob".
    const QString lower = QString::fromStdString(name.as_str()).toLower();
    if (!lower.isEmpty() && !muted.contains(lower)) muted << lower;
  }
}

void Notify::save() {
  // All events are written, not only the changed one, so the defaults in use become stored values
  // with the first change. Listeners hear of it after the write.
  config_update([this](ConfigFile& cfg) {
    for (int i = 0; i < EVENT_COUNT; ++i) {
      const Setting& s = settings[i];
      cfg.set(SECTION, DEFAULTS[i].name,
              Value::map({{"on", s.on}, {"sound", s.sound.toStdString()}, {"vibrate", s.vibrate}}));
    }
    cfg.set(SECTION, QUIET_KEY,
            Value::map({{"on", quiet.on}, {"from", quiet.from}, {"to", quiet.to}}));
    Value::Array names;
    for (const QString& name : muted) names.emplace_back(name.toStdString());
    cfg.set(SECTION, MUTE_KEY, Value(std::move(names)));
    return true;
  });
  emit changed();
}

void Notify::set_value(const QString& event, const QString& key, const Value& value) {
  const int i = event_index(event);
  if (i < 0) {
    log_warningf("Notify: no event %s", qUtf8Printable(event));
    return;
  }
  Setting& s = settings[i];
  if ((key == "on" || key == "vibrate") && value.is_bool()) {
    (key == "on" ? s.on : s.vibrate) = value.as_bool();
  } else if (key == "sound" && value.is_str() && is_sound(QString::fromStdString(value.as_str()))) {
    s.sound = QString::fromStdString(value.as_str());
  } else {
    log_warningf("Notify: %s of %s refused", qUtf8Printable(key), qUtf8Printable(event));
    return;
  }
  save();
  // A newly chosen sound is played as a sample. This goes straight to play(), so quiet hours, the
  // hold and the gap do not silence it.
  if (key == "sound" && !s.sound.isEmpty()) play(s.sound);
}

void Notify::set_quiet(const QString& key, const Value& value) {
  if (key == "on" && value.is_bool()) {
    quiet.on = value.as_bool();
  } else if ((key == "from" || key == "to") && read_hour(value, -1) >= 0) {
    (key == "from" ? quiet.from : quiet.to) = int(value.as_int());
  } else {
    log_warningf("Notify: quiet hours %s refused", qUtf8Printable(key));
    return;
  }
  save();
}

bool Notify::_muted(const QString& name) const {
  // An empty name is never muted, so a notice whose name could not be found is still let through.
  if (name.isEmpty()) return false;
  for (const QString& m : muted)
    if (m.compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

bool Notify::friend_on(const QString& name) const {
  return !_muted(name);
}

void Notify::set_friend(const QString& name, bool on) {
  const QString lower = name.toLower();
  // On means the friend is announced, so it takes the name out of the muted list; off puts it in,
  // once.
  if (on)
    muted.removeAll(lower);
  else if (!lower.isEmpty() && !muted.contains(lower))
    muted << lower;
  save();
}

bool Notify::is_quiet(int hour) const {
  if (!quiet.on) return false;
  const int h = hour < 0 ? hour_now() : hour;
  // The start hour is quiet and the end hour is not. A range that crosses midnight, such as 23 to
  // 8, has from above to and uses the second test: 23 and 2 are quiet, 8 is not. Equal hours make
  // an empty range, so no hour is quiet.
  if (quiet.from <= quiet.to) return quiet.from <= h && h < quiet.to;
  return h >= quiet.from || h < quiet.to;
}

// ---- Announcing ---------------------------------------------------------------------------

bool Notify::fire(const QString& event, const QString& name, const QString& text,
                  const QString& where) {
  return _fire(event_index(event), name, text, where);
}

bool Notify::_fire(int index, const QString& name, const QString& text, const QString& where) {
  // Muted friends are not checked here: notice() does that before it calls, and fire() does not do
  // it at all.
  if (index < 0 || held || !settings[index].on) return false;
  const Setting& s = settings[index];
  const double now = _now();
  // The time is kept per event, so a burst of one event does not silence another. It moves only
  // when the gap has passed outside quiet hours; events inside the gap are announced silently and
  // do not prolong it.
  if (!is_quiet() && now - _last_sound[index] >= SOUND_GAP_SEC) {
    _last_sound[index] = now;
    play(s.sound);
    if (s.vibrate) _vibrate();
  }
  emit announced(QLatin1String(DEFAULTS[index].name), name, text, where);
  return true;
}

// The result says whether the text may be shown. An arrival is also announced through _fire(). A
// departure makes no sound and no signal, and only follows the event's switch and the friend's
// mute. Text that matches no fragment gives true, and while notifications are held everything
// gives false.
bool Notify::notice(const QString& text) {
  if (held) return false;
  const auto& fragments = NOTICE_FRAGMENTS();
  // Arrivals first: every fragment that says someone came, then those that say they left.
  for (const Fragment& f : fragments) {
    if (!f.arrival || !text.contains(f.text)) continue;
    const QString name = notice_name(text, f.text);
    if (_muted(name)) return false;
    return _fire(f.event, name, text);
  }
  for (const Fragment& f : fragments) {
    if (f.arrival || !text.contains(f.text)) continue;
    return !_muted(notice_name(text, f.text)) && settings[f.event].on;
  }
  return true;
}

QString Notify::notice_name(const QString& text, const QString& fragment) {
  static const std::array<QString, 2> prefixes{QString::fromUtf8(NOTICE_PREFIXES[0]),
                                               QString::fromUtf8(NOTICE_PREFIXES[1])};
  // The last place where a space comes right before the fragment.
  qsizetype end = -1;
  // Searching from the end keeps a name that itself contains the fragment whole. In "Anna left the
  // game" the fragment starts at 5 and the space is at 4, so end is 4 and the name is "Anna".
  // Stopping at 0 also keeps at - 1 from going negative, which Qt would count from the end.
  for (qsizetype at = text.lastIndexOf(fragment); at > 0; at = text.lastIndexOf(fragment, at - 1)) {
    if (text[at - 1] == QLatin1Char(' ')) {
      end = at - 1;
      break;
    }
  }
  qsizetype start = 0;
  for (const QString& prefix : prefixes) {
    if (text.startsWith(prefix)) {
      start = prefix.size();
      break;
    }
  }
  // Empty when no space precedes the fragment or when nothing is left between the prefix and that
  // space.
  return end > start ? text.mid(start, end - start) : QString();
}

void Notify::play(const QString& key) {
  if (key.isEmpty()) return;
  const QString path = QString::fromLatin1(SOUND_PATH).arg(key);
  if (!QFile::exists(path)) {
    log_warningf("Notify: no sound %s", qUtf8Printable(key));
    return;
  }
  log_info(lc_social, "Notify: play " + key);
  // The output is looked for only until a player exists. While there is none, each sound looks
  // again, so a device connected later starts to work.
  if (!_player) {
    // Without an audio output the sounds are skipped, said once.
    if (QMediaDevices::defaultAudioOutput().isNull()) {
      if (!_no_output_logged) log_info(lc_social, "Notify: no audio output, sounds are not played");
      _no_output_logged = true;
      return;
    }
    _player = new QSoundEffect(this);
  }
  // One player: a new sound cuts off the one still playing.
  _player->stop();
  // QFile takes the bare resource path, while a URL needs the qrc scheme in front of it.
  _player->setSource(QUrl("qrc" + path));
  _player->play();
}

void Notify::_vibrate() {
  // A desktop has no vibration motor; the log says what a phone would have done.
  log_info(lc_social, QString("Notify: vibrate %1 ms").arg(VIBRATE_MS));
}

}  // namespace vorn
