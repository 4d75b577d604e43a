#pragma once

// Stand-ins for the desktop's notification service and launcher on a private session bus,
// for the push tests.

#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <algorithm>
#include <map>
#include <vector>

namespace vorn::test {

// Stands in for the desktop's notification daemon (org.freedesktop.Notifications): keeps what
// it was asked to show and can play the user's click.
class NotificationService : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
 public:
  struct Shown {
    uint id;
    uint replaced;
    QString app, icon, summary, body;
    QStringList actions;
    QVariantMap hints;
    double at = 0;  // the frame time of the call
  };
  // The calls that showed or replaced the notification of id.
  std::vector<Shown> calls_of(uint id) const;
  std::vector<Shown> shown;
  std::vector<uint> closed;
  QStringList capabilities{"actions", "body", "body-markup"};

  // The notifications still on screen: the newest call for each id not closed since.
  std::map<uint, Shown> on_screen() const {
    std::map<uint, Shown> out;
    for (const Shown& s : shown) out[s.id] = s;
    for (uint id : closed) out.erase(id);
    return out;
  }

 public slots:
  uint Notify(const QString& app_name, uint replaces_id, const QString& app_icon,
              const QString& summary, const QString& body, const QStringList& actions,
              const QVariantMap& hints, int expire_ms);
  void CloseNotification(uint id) { closed.push_back(id); }
  QStringList GetCapabilities() { return capabilities; }

 signals:
  void ActionInvoked(uint id, const QString& action_key);
  void NotificationClosed(uint id, uint reason);
  // A typed answer, where the service announces "inline-reply".
  void NotificationReplied(uint id, const QString& text);

 private:
  uint next_id_ = 7;
};

// Stands in for a desktop launcher: hears the launcher-entry "Update" signals (by a match
// rule; owning a launcher's name is up to the test).
class LauncherListener : public QObject {
  Q_OBJECT
 public:
  struct Update {
    QString app;
    qint64 count = 0;
    bool visible = false;
  };
  std::vector<Update> updates;

 public slots:
  void Update(const QString& app_uri, const QVariantMap& properties) {
    updates.push_back({app_uri, properties.value("count").toLongLong(),
                       properties.value("count-visible").toBool()});
  }
};

}  // namespace vorn::test
