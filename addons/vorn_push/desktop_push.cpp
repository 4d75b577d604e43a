#include "desktop_push.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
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

DesktopPush::DesktopPush(QObject* parent) : DesktopPush(QDBusConnection::sessionBus(), parent) {}

DesktopPush::DesktopPush(const QDBusConnection& bus, QObject* parent)
    : VornPush(parent), _bus(bus) {}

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
  for (auto it = _shown.cbegin(); it != _shown.cend(); ++it)
    _bus.asyncCall(QDBusMessage::createMethodCall(SERVICE, PATH, INTERFACE, "CloseNotification")
                   << it.key());
  _shown.clear();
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
  const QString title = summary.isEmpty() ? _channels.value(channel, APP_NAME) : summary;
  // The app plays its own sound for the event; the service must not add another.
  QVariantMap hints{
      {"suppress-sound", true}, {"desktop-entry", "vorn"}, {"x-vorn-channel", channel}};
  QDBusMessage call = QDBusMessage::createMethodCall(SERVICE, PATH, INTERFACE, "Notify");
  call << QString(APP_NAME) << uint(0) << QString("vorn") << title << body
       << QStringList{"default", L::t("Открыть")} << hints << int(EXPIRE_MS);
  auto* watcher = new QDBusPendingCallWatcher(_bus.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, watcher, opened](QDBusPendingCallWatcher*) {
            watcher->deleteLater();
            const QDBusPendingReply<uint> reply = *watcher;
            if (reply.isError()) {
              emit failed("notification service: " + reply.error().message());
              return;
            }
            _shown.insert(reply.value(), opened);
          });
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
  _shown.erase(it);
  _raise_window();
  emit opened();
}

void DesktopPush::_on_closed(uint id, uint) {
  _shown.remove(id);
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
