/*
 * Tracks which launchers own their bus name and broadcasts the unread count while at least one
 * does. Later owner changes and the first NameHasOwner answers both end in _owner_known. set_count
 * stores the count even when nobody listens, so it can be sent later; without a bus connection
 * nothing is watched and storing is all that happens.
 */
#include "launcher_entry.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QVariantMap>

namespace vorn {

LauncherEntry::LauncherEntry(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), _bus(bus) {
  if (!_bus.isConnected()) return;
  _watcher = new QDBusServiceWatcher(this);
  _watcher->setConnection(_bus);
  _watcher->setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
  for (const char* name : LAUNCHERS) {
    const QString service = QString::fromLatin1(name);
    // Watched before asking, so a launcher that starts between the two steps is not missed.
    _watcher->addWatchedService(service);
    // Asked without waiting: the answer says whether a launcher was there before us.
    const QDBusMessage ask =
        QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus", "NameHasOwner")
        << service;
    auto* pending = new QDBusPendingCallWatcher(_bus.asyncCall(ask), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, pending, service] {
      pending->deleteLater();
      const QDBusPendingReply<bool> reply = *pending;
      if (!reply.isError()) _owner_known(service, reply.value());
    });
  }
  connect(_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
          [this](const QString& service, const QString&, const QString& owner) {
            _owner_known(service, !owner.isEmpty());
          });
}

void LauncherEntry::_owner_known(const QString& name, bool owned) {
  // Read before the set changes: the bus's answer and the watcher may both report the same
  // launcher, and only the step from none to one sends the count.
  const bool was = listened();
  if (owned)
    _owned.insert(name);
  else
    _owned.remove(name);
  // A launcher that came learns the count; one that went forgets what it showed.
  if (!was && listened() && _count > 0) _send();
  if (!listened()) _shown = 0;
}

void LauncherEntry::set_count(int count) {
  count = std::max(0, count);
  if (count == _count) return;
  _count = count;
  // Zero goes out only to take away a count already sent: 3 then 0 sends twice, the second time
  // with count-visible false.
  if (listened() && (_count > 0 || _shown > 0)) _send();
}

void LauncherEntry::_send() {
  QDBusMessage update = QDBusMessage::createSignal(PATH, INTERFACE, "Update");
  const QVariantMap properties{{"count", qint64(_count)}, {"count-visible", _count > 0}};
  update << QString::fromLatin1(APP_URI) << properties;
  if (_bus.send(update)) _shown = _count;
}

}  // namespace vorn
