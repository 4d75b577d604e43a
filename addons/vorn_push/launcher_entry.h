#pragma once

// The unread count on the desktop's launcher icon, as desktop messengers show it: the
// "Update" signal of com.canonical.Unity.LauncherEntry with the count and whether it shows.
//
// The signal goes only where a launcher listens. A launcher that reads it owns its well-known
// name on the session bus (LAUNCHERS); while none of them has an owner nothing is sent, and
// a launcher that starts later gets the count at once. A count back at zero is sent once, to
// take the badge away.
//
// Interface thread only; the bus's answers arrive there too.

#include <QDBusConnection>
#include <QObject>
#include <QSet>
#include <QString>
#include <array>

class QDBusServiceWatcher;

namespace vorn {

class LauncherEntry : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* INTERFACE = "com.canonical.Unity.LauncherEntry";
  static constexpr const char* PATH = "/com/canonical/unity/launcherentry/vorn";
  // The app's desktop file, as the launchers know the app by it.
  static constexpr const char* APP_URI = "application://vorn.desktop";
  // Unity, Plasma's task manager and Plank.
  static constexpr std::array<const char*, 3> LAUNCHERS = {
      "com.canonical.Unity", "org.kde.plasmashell", "net.launchpad.plank"};

  explicit LauncherEntry(const QDBusConnection& bus, QObject* parent = nullptr);

  void set_count(int count);
  int count() const { return _count; }
  // A launcher owns its name (as far as the bus has said).
  bool listened() const { return !_owned.isEmpty(); }

 private:
  void _owner_known(const QString& name, bool owned);
  void _send();

  QDBusConnection _bus;
  QDBusServiceWatcher* _watcher = nullptr;
  QSet<QString> _owned;
  int _count = 0;
  int _shown = 0;  // the count the launchers were last told
};

}  // namespace vorn
