#include "desktop_push.h"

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
#include <QVariantMap>
#include <QWindow>

#include "native_singletons.h"
#include "platform/l.h"
#include "platform/logging.h"
#include "platform/secret_store.h"

namespace vorn {

// The "image-data" hint: the picture's RGBA rows as the notification service reads them
// (signature "(iiibiiay)": width, height, row stride, alpha, bits per sample, channels, bytes).
struct NotificationImage {
  QImage image;
};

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

const QVariant& icon_hint() {
  static const QVariant hint = [] {
    qDBusRegisterMetaType<NotificationImage>();
    const QImage picture = QImage(QString::fromLatin1(DesktopPush::ICON))
                               .scaled(DesktopPush::ICON_SIDE, DesktopPush::ICON_SIDE,
                                       Qt::KeepAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_RGBA8888);
    if (picture.isNull()) return QVariant();
    return QVariant::fromValue(NotificationImage{picture});
  }();
  return hint;
}

// "3 новых сообщения", by the number's Russian form; English has one form above 1.
QString new_messages(int count) {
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
    : VornPush(parent), _bus(bus) {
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
  _ask_capabilities();
}

void DesktopPush::_ask_capabilities() {
  auto* watcher = new QDBusPendingCallWatcher(
      _bus.asyncCall(QDBusMessage::createMethodCall(SERVICE, PATH, INTERFACE, "GetCapabilities")),
      this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
    watcher->deleteLater();
    const QDBusPendingReply<QStringList> reply = *watcher;
    if (!reply.isError()) _body_markup = reply.value().contains("body-markup");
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
    if (!ok) {
      emit failed("the secret store did not give the push token");
      return;
    }
    if (!value.isEmpty()) {
      emit token(value);
      return;
    }
    QByteArray bytes(TOKEN_BYTES, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()),
                                          TOKEN_BYTES / sizeof(quint32));
    const QString fresh = QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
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
  if (group.asking) {
    group.owed = true;
    return;
  }
  _notify(opened);
}

QString DesktopPush::body_text(const QString& body, bool markup) {
  QString text = body;
  if (text.size() > BODY_MAX) {
    text.truncate(BODY_MAX - 1);
    if (text.back().isHighSurrogate()) text.chop(1);
    text += QStringLiteral("…");
  }
  return markup ? text.toHtmlEscaped() : text;
}

QString DesktopPush::summary_text(const QString& summary, int count) {
  return count > 1 ? summary + QStringLiteral(": ") + new_messages(count) : summary;
}

void DesktopPush::_notify(const QString& opened) {
  Group& group = _groups[opened];
  group.asking = true;
  group.owed = false;
  // The app plays its own sound for the event; the service must not add another.
  QVariantMap hints{
      {"suppress-sound", true}, {"desktop-entry", "vorn"}, {"x-vorn-channel", group.channel}};
  if (const QVariant& icon = icon_hint(); icon.isValid()) hints.insert("image-data", icon);
  QDBusMessage call = QDBusMessage::createMethodCall(SERVICE, PATH, INTERFACE, "Notify");
  call << QString(APP_NAME) << group.id << QString() << summary_text(group.summary, group.count)
       << body_text(group.body, _body_markup) << QStringList{"default", L::t("Открыть")} << hints
       << int(EXPIRE_MS);
  auto* watcher = new QDBusPendingCallWatcher(_bus.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, opened] {
    watcher->deleteLater();
    const QDBusPendingReply<uint> reply = *watcher;
    if (reply.isError()) {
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
  if (it->id != id) _shown.remove(it->id);
  it->id = id;
  it->asking = false;
  _shown.insert(id, opened);
  if (it->owed) _notify(opened);
}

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

void DesktopPush::_on_action(uint id, const QString& action) {
  const auto it = _shown.constFind(id);
  if (it == _shown.cend()) return;  // another app's notification
  if (action != QLatin1String("default")) return;
  _opened = it.value();
  // Some services keep a clicked notification up: it has done its work.
  _close(id);
  _forget(id);
  _raise_window();
  emit opened();
}

void DesktopPush::_on_closed(uint id, uint) {
  _forget(id);
}

void DesktopPush::_raise_window() {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (!window->isVisible()) continue;
    window->showNormal();
    window->raise();
    window->requestActivate();
  }
}

}  // namespace vorn
