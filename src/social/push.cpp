#include "social/push.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>

#include "kit/bidi_text.h"
#include "platform/l.h"
#include "platform/logging.h"
#include "shell/app.h"
#include "shell/resume.h"
#include "vorn_push/native_singletons.h"
#include "vorn_push/vorn_push.h"
#include "wire/connection.h"
#include "wire/websockets_client.h"  // Connection::transport() needs the full type

namespace vorn {

namespace {
constexpr const char* SHOW_LOCAL = "showLocal(QString,QString,QString,QString)";
constexpr const char* SET_UNREAD = "setUnread(int)";
constexpr const char* OPENED_SIGNAL = "opened()";
constexpr const char* REPLYING_SIGNAL = "replying()";
constexpr const char* MARKED_READ_SIGNAL = "marked_read(QString)";
constexpr const char* REPLIED_SIGNAL = "replied(QString,QString)";

bool has_right_to_left(const QString& text) {
  for (const uint c : text.toUcs4()) {
    const QChar::Direction direction = QChar::direction(char32_t(c));
    if (direction == QChar::DirR || direction == QChar::DirAL) return true;
  }
  return false;
}

// The partner of a whisper's notification ("message\tname"); "" for anything else.
QString whisper_partner(const QString& opened) {
  const QStringList parts = opened.split('\t');
  return parts.size() == 2 && parts[0] == QLatin1String("message") ? parts[1] : QString();
}
}  // namespace

VornPush* Push::plugin() {
  // A plugin that says it is not available is treated as absent everywhere, so it neither
  // registers nor traps the back action.
  static QPointer<QObject> asked;
  static bool usable = false;
  QObject* found = NativeSingletons::get(VornPush::SINGLETON_NAME);
  auto* candidate = qobject_cast<VornPush*>(found);
  if (found != asked.data() || !asked) {
    asked = found;
    usable = candidate && candidate->available();
  }
  return usable ? candidate : nullptr;
}

Push::Push(App& app) : QObject(&app), _app(app) {
  _plugin = plugin();
  _connect_plugin();
  connect(_app.conn, &Connection::packet_received, this, &Push::_on_packet);
  connect(_app.conn, &Connection::closed, this, [this] { _in_app = false; });
  connect(_app.notify, &Notify::changed, this, &Push::_on_settings_changed);
  connect(_app.notify, &Notify::announced, this, &Push::_show_local);
  connect(&_app, &App::signing_out, this, &Push::forget);
  connect(qApp, &QGuiApplication::applicationStateChanged, this, &Push::_on_app_state);
  connect(&_app, &App::unread_changed, this, &Push::_on_unread);
  _on_unread();
}

int Push::local_utc_offset_minutes() {
  return QDateTime::currentDateTime().offsetFromUtc() / 60;
}

void Push::_connect_plugin() {
  if (!_plugin) return;
  connect(_plugin, &VornPush::token, this, &Push::_on_token);
  connect(_plugin, &VornPush::permission, this, [this](bool) {
    if (_plugin) _plugin->requestToken();
  });
  connect(_plugin, &VornPush::failed, this,
          [](const QString& reason) { log_warningf("push: %s", qUtf8Printable(reason)); });
  // Desktop plugins show the app's events themselves and say when one was clicked.
  const QMetaObject* meta = _plugin->metaObject();
  _shows_local = meta->indexOfMethod(SHOW_LOCAL) >= 0;
  if (meta->indexOfSignal(OPENED_SIGNAL) >= 0)
    connect(_plugin, SIGNAL(opened()), this, SLOT(_on_opened()));
  if (meta->indexOfSignal(REPLYING_SIGNAL) >= 0)
    connect(_plugin, SIGNAL(replying()), this, SLOT(_on_replying()));
  if (meta->indexOfSignal(MARKED_READ_SIGNAL) >= 0)
    connect(_plugin, SIGNAL(marked_read(QString)), this, SLOT(_on_marked_read(QString)));
  if (meta->indexOfSignal(REPLIED_SIGNAL) >= 0)
    connect(_plugin, SIGNAL(replied(QString, QString)), this, SLOT(_on_replied(QString, QString)));
}

// ---- Channels and the registration record ---------------------------------------------

QString Push::channel_id(const QString& event, const Notify::Setting& setting) {
  return QString("%1_%2_%3")
      .arg(event, setting.sound.isEmpty() ? QString("none") : setting.sound,
           setting.vibrate ? "1" : "0");
}

QString Push::channel_id(const QString& event) const {
  const int i = Notify::event_index(event);
  return i < 0 ? QString() : channel_id(event, _app.notify->settings[i]);
}

QString Push::channels() const {
  QJsonArray list;
  list.append(QJsonObject{
      {"id", QUIET_CHANNEL}, {"name", L::t(QUIET_NAME)}, {"sound", ""}, {"vibrate", false}});
  for (int i = 0; i < Notify::EVENT_COUNT; ++i) {
    const Notify::Event& e = Notify::DEFAULTS[i];
    const Notify::Setting& s = _app.notify->settings[i];
    list.append(QJsonObject{{"id", channel_id(e.name, s)},
                            {"name", L::t(e.title)},
                            {"sound", s.sound},
                            {"vibrate", s.vibrate}});
  }
  // Object keys come out sorted, which is the order id, name, sound, vibrate.
  return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

Value Push::settings() const {
  const Notify& n = *_app.notify;
  Value::Map events;
  for (int i = 0; i < Notify::EVENT_COUNT; ++i) {
    const char* name = Notify::DEFAULTS[i].name;
    events.set(name, Value::map({{"on", n.settings[i].on},
                                 {"channel", channel_id(name, n.settings[i]).toStdString()}}));
  }
  Value::Array mute;
  for (const QString& name : n.muted) mute.emplace_back(name.toStdString());
  return Value::map(
      {{"events", Value(std::move(events))},
       {"quiet", Value::map({{"on", n.quiet.on}, {"from", n.quiet.from}, {"to", n.quiet.to}})},
       {"tz", utc_offset_minutes()},
       {"mute", Value(std::move(mute))}});
}

// ---- Registering ------------------------------------------------------------------------

void Push::_on_packet(const std::string& action, const Value::Array&) {
  if (action == "CompanionEnter") {
    _in_app = true;
    _enter();
  } else if (action == "UserCharacters") {
    _in_app = false;
  }
}

void Push::_enter() {
  if (!_plugin) return;
  _plugin->setChannels(channels());
  _plugin->clear();
  if (!_plugin->allowed() && !_asked) {
    // The token is asked for when the answer comes, whatever it is.
    _asked = true;
    _plugin->requestPermission();
  } else {
    _plugin->requestToken();
  }
}

void Push::_on_token(const QString& token) {
  _token = token;
  _register();
}

void Push::_on_settings_changed() {
  if (_plugin) _plugin->setChannels(channels());
  _register();
}

void Push::_register() {
  if (!_in_app || _token.isEmpty() || !_app.conn->is_open()) return;
  _app.conn->send(ACTION, {Value(_token.toStdString()), settings(), Value(true)});
}

void Push::forget() {
  // What was shown for this account goes with it: nothing left to answer or open.
  if (_plugin) _plugin->clear();
  if (_token.isEmpty() || !_app.conn->is_open()) return;
  _app.conn->send(ACTION, {Value(_token.toStdString()), Value(), Value(true)});
}

void Push::_on_app_state(Qt::ApplicationState state) {
  // The same reading of the states as the app's: only a hidden app is in the background.
  if (state != Qt::ApplicationActive) {
    _away = _was_active;
    if (state == Qt::ApplicationInactive || _paused) return;
    _paused = true;
    _send_presence(false);
    return;
  }
  // Back in front, also a desktop window that takes the focus again: what the app showed
  // while away has been seen.
  if (_away && _plugin) _plugin->clear();
  _away = false;
  _was_active = true;
  if (!_paused) return;
  _paused = false;
  _send_presence(true);
}

void Push::_send_presence(bool foreground) {
  if (!_in_app || !_app.conn->is_open()) return;
  _app.conn->send(ACTION, {Value(""), Value(), Value(foreground)});
}

// ---- The desktop's system notifications ------------------------------------------------

QString Push::opened_for(const QString& event, const QString& name, const QString& where) {
  QString about = name;
  if (event.startsWith(QLatin1String("party")))
    about = "party";
  else if (event.startsWith(QLatin1String("guild")))
    about = "guild";
  else if (event == QLatin1String("world_mention"))
    about = where.isEmpty() ? QString("world") : where;
  else if (event == QLatin1String("auction_sale"))
    about = "mine";
  else if (event == QLatin1String("auction_watch"))
    about = "watch";
  return event + '\t' + about;
}

void Push::_show_local(const QString& event, const QString& name, const QString& text,
                       const QString& where) {
  if (!_plugin || !_shows_local) return;
  const int i = Notify::event_index(event);
  if (i < 0) return;
  const QString channel = _app.notify->is_quiet() ? QString(QUIET_CHANNEL) : channel_id(event);
  // A whisper is titled by its sender, everything else by its event.
  const QString summary = event == QLatin1String("message") && !name.isEmpty()
                              ? title_name(name)
                              : L::t(Notify::DEFAULTS[i].title);
  const QString body = text.isEmpty() ? title_name(name) : body_names(text, name);
  QMetaObject::invokeMethod(_plugin, "showLocal", Q_ARG(QString, channel), Q_ARG(QString, summary),
                            Q_ARG(QString, body), Q_ARG(QString, opened_for(event, name, where)));
}

QString Push::title_name(const QString& name) {
  QString cut = name;
  if (cut.size() > TITLE_NAME_MAX) {
    cut.truncate(TITLE_NAME_MAX - 1);
    if (cut.back().isHighSurrogate()) cut.chop(1);
    cut += QStringLiteral("…");
  }
  // A name of left-to-right letters cannot turn the words after it around: only its hidden
  // characters need marking. One with right-to-left letters is isolated as on every screen.
  return has_right_to_left(cut) ? visible_name(cut) : with_hidden_marked(cut);
}

QString Push::body_names(const QString& body, const QString& name) {
  if (name.isEmpty()) return body;
  // Only where the name stands as a word of its own: a short name inside a longer word of
  // the text is not the player.
  const auto bounds_word = [&](qsizetype at) {
    return at < 0 || at >= body.size() || !body[at].isLetterOrNumber();
  };
  const QString shown = title_name(name);
  QString out;
  qsizetype from = 0;
  for (qsizetype at = body.indexOf(name); at >= 0; at = body.indexOf(name, at + 1)) {
    if (at < from || !bounds_word(at - 1) || !bounds_word(at + name.size())) continue;
    out += QStringView(body).mid(from, at - from);
    out += shown;
    from = at + name.size();
  }
  out += QStringView(body).mid(from);
  return out;
}

QString Push::window_title(int count) {
  return count > 0 ? QString("(%1) %2").arg(count).arg(TITLE) : QString(TITLE);
}

void Push::_on_opened() {
  if (_app._resume) _app._resume->open_from_push();
}

void Push::_on_replying() {
  if (_app._resume) _app._resume->open_from_push(true);
}

void Push::_on_marked_read(const QString& opened) {
  const QString partner = whisper_partner(opened);
  if (partner.isEmpty() || !_app.chats) return;
  _app.chats->mark_read(partner);
  _app._render_friends();
}

void Push::_on_replied(const QString& opened, const QString& text) {
  const QString partner = whisper_partner(opened);
  if (partner.isEmpty() || text.trimmed().isEmpty()) return;
  if (!_app._entered()) {
    // The character it was written to has been left: no conversation of its own to keep it.
    log_warningf("push: an answer to a notification came with no character entered; not sent");
    _app.toast(L::t("Ответ не отправлен: персонаж не выбран"));
    return;
  }
  // Answering is reading: what it answers has been seen.
  if (_app.chats) _app.chats->mark_read(partner);
  _app.send_whisper(partner, text.trimmed());
  _app._render_friends();
}

void Push::_on_unread() {
  const int count = _app.chats ? _app.chats->unread_total() : 0;
  _app.setWindowTitle(window_title(count));
  if (_plugin && _plugin->metaObject()->indexOfMethod(SET_UNREAD) >= 0)
    QMetaObject::invokeMethod(_plugin, "setUnread", Q_ARG(int, count));
}

}  // namespace vorn
