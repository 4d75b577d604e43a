/*
 * Turns app events into D-Bus Notify calls, with one group of state per target string. showLocal
 * records an event in _groups and _send_owed decides whether _notify may call now; the service's
 * answer reaches _on_notified, which stores the id in _shown and sends what came in meanwhile.
 * Signals from the service name a notification by that id, so _shown leads back to the target and
 * its group. Entries can leave both tables at any moment between calls, so the callbacks of a
 * Notify call or a gap timer look the group up again instead of keeping a reference.
 */
#include "desktop_push.h"

#include <QBuffer>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>
#include <QWindow>

#include "native_singletons.h"
#include "platform/data_dir.h"
#include "platform/frame_loop.h"
#include "platform/l.h"
#include "platform/logging.h"
#include "platform/secret_store.h"

namespace vorn {

// The "image-data" hint: the picture's RGBA rows as the notification service reads them
// (signature "(iiibiiay)": width, height, row stride, alpha, bits per sample, channels, bytes).
struct NotificationImage {
  QImage image;
};

// Writes the buffer as it is, so the image must already be in Format_RGBA8888. A 128 by 128
// picture gives a stride of 512 and 65536 bytes.
QDBusArgument& operator<<(QDBusArgument& arg, const NotificationImage& picture) {
  const QImage& i = picture.image;
  arg.beginStructure();
  arg << i.width() << i.height() << int(i.bytesPerLine()) << true << 8 << 4
      << QByteArray(reinterpret_cast<const char*>(i.constBits()), int(i.sizeInBytes()));
  arg.endStructure();
  return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, NotificationImage& picture) {
  int width = 0, height = 0, stride = 0, bits = 0, channels = 0;
  bool alpha = false;
  QByteArray bytes;
  arg.beginStructure();
  arg >> width >> height >> stride >> alpha >> bits >> channels >> bytes;
  arg.endStructure();
  // Sizes that do not fit together leave picture unchanged: at width 128 the stride must be at
  // least 512, and the array must hold stride times height bytes. The QImage built here only
  // points into the local array, so copy() is needed before that array goes away.
  if (width > 0 && height > 0 && stride >= width * 4 && bytes.size() >= qsizetype(stride) * height)
    picture.image = QImage(reinterpret_cast<const uchar*>(bytes.constData()), width, height, stride,
                           QImage::Format_RGBA8888)
                        .copy();
  return arg;
}

}  // namespace vorn

Q_DECLARE_METATYPE(vorn::NotificationImage)

namespace vorn {

namespace {

const QImage& icon_picture() {
  static const QImage picture = QImage(QString::fromLatin1(DesktopPush::ICON))
                                    .scaled(DesktopPush::ICON_SIDE, DesktopPush::ICON_SIDE,
                                            Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                    .convertToFormat(QImage::Format_RGBA8888);
  return picture;
}

// The picture's bytes in the call, where no file could be written for the service to read.
const QVariant& icon_hint() {
  static const QVariant hint = [] {
    // QtDBus can marshal the struct inside a variant only once its type is registered, so this
    // comes before the hint is built.
    qDBusRegisterMetaType<NotificationImage>();
    if (icon_picture().isNull()) return QVariant();
    return QVariant::fromValue(NotificationImage{icon_picture()});
  }();
  return hint;
}

// Frame time: the gap between updates follows the app's clock (and step() in tests). Without
// a frame loop nothing waits.
double now_sec() {
  const FrameLoop* loop = FrameLoop::current();
  return loop ? loop->elapsed() : 0.0;
}

// "3 новых сообщения", by the number's Russian form; English has one form above 1.
QString new_messages(int count) {
  // The last two digits rule out 11 to 14 before the last one picks the form: 21 takes "новое
  // сообщение", 22 "новых сообщения", while 12 and 112 keep "новых сообщений".
  const int tens = count % 100;
  const int ones = count % 10;
  QString form = L::t("%d новых сообщений");
  if (L::current() == QLatin1String("ru") && (tens < 11 || tens > 14)) {
    if (ones == 1)
      form = L::t("%d новое сообщение");
    else if (ones >= 2 && ones <= 4)
      form = L::t("%d новых сообщения");
  }
  return form.replace(QStringLiteral("%d"), QString::number(count));
}

}  // namespace

DesktopPush::DesktopPush(QObject* parent) : DesktopPush(QDBusConnection::sessionBus(), parent) {}

DesktopPush::DesktopPush(const QDBusConnection& bus, QObject* parent)
    : VornPush(parent), _bus(bus), _launcher(new LauncherEntry(bus, this)) {
  // The notifications stand for the window while it is away; once one of the app's windows
  // has the focus again they have been seen (not every platform reports that as a change of
  // the application's state).
  connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
    if (window && !_shown.isEmpty()) clear();
  });
}

DesktopPush* DesktopPush::install(const QString& opened, QObject* parent) {
  auto* plugin = new DesktopPush(parent);
  plugin->set_opened(opened);
  NativeSingletons::add(SINGLETON_NAME, plugin);
  return plugin;
}

bool DesktopPush::available() {
  // Taps, the token and the background work everywhere; only the system notifications need
  // the session bus, and without one they are skipped.
  return true;
}

void DesktopPush::_listen() {
  if (_listening) return;
  _listening = true;
  _bus.connect(SERVICE, PATH, INTERFACE, "ActionInvoked", this, SLOT(_on_action(uint, QString)));
  _bus.connect(SERVICE, PATH, INTERFACE, "NotificationClosed", this, SLOT(_on_closed(uint, uint)));
  _bus.connect(SERVICE, PATH, INTERFACE, "NotificationReplied", this,
               SLOT(_on_replied(uint, QString)));
  _ask_capabilities();
}

// The first notification may go out before this answer, and then uses the defaults: an escaped
// body and the plain reply action. An error keeps those defaults.
void DesktopPush::_ask_capabilities() {
  auto* watcher = new QDBusPendingCallWatcher(
      _bus.asyncCall(QDBusMessage::createMethodCall(SERVICE, PATH, INTERFACE, "GetCapabilities")),
      this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
    watcher->deleteLater();
    const QDBusPendingReply<QStringList> reply = *watcher;
    if (reply.isError()) return;
    _body_markup = reply.value().contains("body-markup");
    _inline_reply = reply.value().contains("inline-reply");
  });
}

void DesktopPush::setChannels(const QString& channels_json) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(channels_json.toUtf8(), &error);
  if (!doc.isArray()) {
    emit failed("channel list is not a JSON array");
    return;
  }
  _channels.clear();
  for (const QJsonValue& channel : doc.array()) {
    const QJsonObject o = channel.toObject();
    if (!o.value("id").toString().isEmpty())
      _channels.insert(o.value("id").toString(), o.value("name").toString());
  }
  _listen();
}

// The tables are emptied without waiting for the service. Its NotificationClosed signals then find
// no id in _shown and do nothing, and _on_notified closes a notification whose group is gone by
// the time its id arrives.
void DesktopPush::clear() {
  for (auto it = _shown.cbegin(); it != _shown.cend(); ++it) _close(it.key());
  _shown.clear();
  _groups.clear();
}

void DesktopPush::_close(uint id) {
  _bus.asyncCall(QDBusMessage::createMethodCall(SERVICE, PATH, INTERFACE, "CloseNotification")
                 << id);
}

void DesktopPush::requestPermission() {
  // Desktops do not ask; the answer still comes later, as on a phone.
  QTimer::singleShot(0, this, [this] { emit permission(true); });
}

void DesktopPush::requestToken() {
  SecretStore::instance().read(TOKEN_NAME, this, [this](bool ok, QString value) {
    // A failed read stops here, since writing a new token could replace one that is stored but
    // could not be read.
    if (!ok) {
      emit failed("the secret store did not give the push token");
      return;
    }
    if (!value.isEmpty()) {
      emit token(value);
      return;
    }
    // 24 bytes are filled as 6 random 32-bit words and give 32 base64 characters.
    QByteArray bytes(TOKEN_BYTES, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()),
                                          TOKEN_BYTES / sizeof(quint32));
    const QString fresh = QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    // The token is announced only once it is saved; otherwise the next start would make a
    // different one and the announced one would be lost.
    SecretStore::instance().write(TOKEN_NAME, fresh, this, [this, fresh](bool saved) {
      if (saved)
        emit token(fresh);
      else
        emit failed("the push token could not be saved");
    });
  });
}

QString DesktopPush::takeOpened() {
  QString text;
  text.swap(_opened);
  return text;
}

void DesktopPush::moveToBack() {
  for (QWindow* window : QGuiApplication::topLevelWindows())
    if (window->isVisible()) window->showMinimized();
}

void DesktopPush::showLocal(const QString& channel, const QString& summary, const QString& body,
                            const QString& opened) {
  if (window_active()) return;
  if (!_bus.isConnected()) {
    if (!_no_bus_said) emit failed("no session bus: events are not shown as system notifications");
    _no_bus_said = true;
    return;
  }
  _listen();
  Group& group = _groups[opened];
  group.count += 1;
  group.channel = channel;
  group.summary = summary.isEmpty() ? _channels.value(channel, APP_NAME) : summary;
  group.body = body;
  group.owed = true;
  _send_owed(opened);
}

// Called after a new event, after the service's answer and when the gap ends. With a call sent at
// 10.0 and answered quickly, an event at 10.3 starts a timer of 0.7 s, one at 10.6 only changes
// the group, and at 11.0 a single call shows count 3. While asking is set nothing goes out: before
// the first answer the id is still 0, and a second call with 0 would open a second notification.
void DesktopPush::_send_owed(const QString& opened) {
  const auto it = _groups.find(opened);
  if (it == _groups.end() || !it->owed || it->asking || it->waiting) return;
  const double wait = it->sent_at + UPDATE_GAP_SEC - now_sec();
  if (wait <= 0 || !FrameLoop::current()) {
    _notify(opened);
    return;
  }
  it->waiting = true;
  FrameTimer::single_shot(wait, this, [this, opened] {
    const auto group = _groups.find(opened);
    if (group == _groups.end()) return;  // cleared meanwhile
    group->waiting = false;
    _send_owed(opened);
  });
}

void DesktopPush::setUnread(int count) {
  _launcher->set_count(count);
}

QString DesktopPush::body_text(const QString& body, bool markup) {
  QString text = body;
  // Counted in UTF-16 units: 200 stay whole, 201 become the first 199 plus the ellipsis. If the
  // cut leaves half of a surrogate pair, that half goes too. Escaping comes last, so no entity is
  // cut in two, and the escaped text may be longer than BODY_MAX.
  if (text.size() > BODY_MAX) {
    text.truncate(BODY_MAX - 1);
    if (text.back().isHighSurrogate()) text.chop(1);
    text += QStringLiteral("…");
  }
  return markup ? text.toHtmlEscaped() : text;
}

QString DesktopPush::summary_text(const QString& summary, int count, bool messages) {
  return count > 1 && messages ? summary + QStringLiteral(": ") + new_messages(count) : summary;
}

// Looks at the part before the first tab, or at the whole string without one. A bare "message"
// therefore counts here, while is_whisper, which needs the tab, refuses it.
bool DesktopPush::counts_messages(const QString& opened) {
  const QString kind = opened.section('\t', 0, 0);
  return kind == QLatin1String("message") || kind.startsWith(QLatin1String("party")) ||
         kind.startsWith(QLatin1String("guild")) || kind == QLatin1String("world_mention");
}

bool DesktopPush::is_whisper(const QString& opened) {
  return opened.startsWith(QLatin1String("message\t"));
}

QStringList DesktopPush::actions_for(const QString& opened) const {
  QStringList actions{OPEN_ACTION, L::t("Открыть")};
  if (is_whisper(opened))
    actions << (_inline_reply ? INLINE_REPLY_ACTION : REPLY_ACTION) << L::t("Ответить")
            << READ_ACTION << L::t("Прочитано");
  return actions;
}

QVariantMap DesktopPush::_hints(const Group& group) {
  // The app plays its own sound for the event; the service must not add another.
  QVariantMap hints{
      {"suppress-sound", true}, {"desktop-entry", "vorn"}, {"x-vorn-channel", group.channel}};
  // The flag is set before the attempt, so a failed write is not tried again.
  if (!_icon_tried) {
    // Written once: every call names the file instead of carrying the picture.
    _icon_tried = true;
    QByteArray png;
    QBuffer buffer(&png);
    const QString path = DataDir::file(ICON_FILE);
    if (buffer.open(QIODevice::WriteOnly) && icon_picture().save(&buffer, "PNG") &&
        DataDir::write_private(path, png))
      _icon_path = path;
    else
      log_warningf("push: the notification picture could not be written; it goes with each call");
  }
  if (!_icon_path.isEmpty())
    hints.insert("image-path", QUrl::fromLocalFile(_icon_path).toString());
  else if (const QVariant& icon = icon_hint(); icon.isValid())
    hints.insert("image-data", icon);
  return hints;
}

// Clears owed before the call, so an event that arrives while it is on its way sets owed again and
// _on_notified sends it. group.id names the notification to replace, 0 for a new one, and sent_at
// starts the gap at the call, not at its answer.
void DesktopPush::_notify(const QString& opened) {
  Group& group = _groups[opened];
  group.asking = true;
  group.owed = false;
  group.sent_at = now_sec();
  QDBusMessage call = QDBusMessage::createMethodCall(SERVICE, PATH, INTERFACE, "Notify");
  call << QString(APP_NAME) << group.id << QString()
       << summary_text(group.summary, group.count, counts_messages(opened))
       << body_text(group.body, _body_markup) << actions_for(opened) << _hints(group)
       << int(EXPIRE_MS);
  auto* watcher = new QDBusPendingCallWatcher(_bus.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, opened] {
    watcher->deleteLater();
    const QDBusPendingReply<uint> reply = *watcher;
    if (reply.isError()) {
      // Without this the group would stay in asking and hold back its later events; the next one
      // starts a new group at count 1.
      _groups.remove(opened);
      emit failed("notification service: " + reply.error().message());
      return;
    }
    _on_notified(opened, reply.value());
  });
}

void DesktopPush::_on_notified(const QString& opened, uint id) {
  const auto it = _groups.find(opened);
  if (it == _groups.end()) {
    // Cleared while the call was on its way: it goes too.
    _close(id);
    return;
  }
  // The service may answer with another id than the one to be replaced; the old one must then stop
  // leading to this group. asking is cleared before _send_owed, which would otherwise return
  // without sending.
  if (it->id != id) _shown.remove(it->id);
  it->id = id;
  it->asking = false;
  _shown.insert(id, opened);
  _send_owed(opened);
}

// Dropping the group as well makes the next event count from 1. The id comparison keeps a group
// that has since moved to another notification.
void DesktopPush::_forget(uint id) {
  const auto it = _shown.constFind(id);
  if (it == _shown.cend()) return;
  const auto group = _groups.constFind(it.value());
  // A group waiting for its next id keeps counting; the replacement shows anew.
  if (group != _groups.cend() && group->id == id && !group->asking) _groups.erase(group);
  _shown.erase(it);
}

bool DesktopPush::window_active() {
  for (const QWindow* window : QGuiApplication::topLevelWindows())
    if (window->isVisible() && window->isActive()) return true;
  return false;
}

QString DesktopPush::_take(uint id) {
  const QString opened = _shown.value(id);
  // Some services keep a notification up after an action: it has done its work.
  _close(id);
  _forget(id);
  return opened;
}

void DesktopPush::_on_action(uint id, const QString& action) {
  if (!_shown.contains(id)) return;  // another app's notification
  if (action == QLatin1String(OPEN_ACTION)) {
    // Taken before the window is raised, because the focus change can run clear(), which empties
    // _shown. _opened is set before the signal so that its receiver can call takeOpened at once.
    _opened = _take(id);
    _raise_window();
    emit opened();
  } else if (is_whisper(_shown.value(id)) && (action == QLatin1String(REPLY_ACTION) ||
                                              action == QLatin1String(INLINE_REPLY_ACTION))) {
    // Also a service that offers the typed answer but was pressed without one.
    _opened = _take(id);
    _raise_window();
    emit replying();
  } else if (is_whisper(_shown.value(id)) && action == QLatin1String(READ_ACTION)) {
    emit marked_read(_take(id));
  }
}

void DesktopPush::_on_replied(uint id, const QString& text) {
  if (!_shown.contains(id) || !is_whisper(_shown.value(id))) return;
  emit replied(_take(id), text);
}

// Also comes after the app's own _close, when the id is already out of _shown and nothing happens.
void DesktopPush::_on_closed(uint id, uint) {
  _forget(id);
}

void DesktopPush::_raise_window() {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    // A minimised QWindow still reports itself visible, so showNormal brings it back, while hidden
    // windows stay hidden.
    if (!window->isVisible()) continue;
    window->showNormal();
    window->raise();
    window->requestActivate();
  }
}

}  // namespace vorn
