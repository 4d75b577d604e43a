#pragma once

// The push plugin of desktop builds. A desktop has no push service, so instead the app's own
// events reach the desktop's notification service (org.freedesktop.Notifications on the
// session bus) while the app's window is not active, and a click on one brings the window back
// and opens what it is about (takeOpened). The push token is a random one made once per
// install and kept in the secret store, so the server can tell installs apart.
//
// Beyond the plugin interface it offers what the app finds by name: showLocal, setUnread (the
// launcher's count), and the signals opened() after a click, replying(), marked_read() and
// replied() for the actions of a whisper's notification: «Ответить» opens the conversation to
// write, or, where the service takes a typed answer ("inline-reply"), hands the text over;
// «Прочитано» marks the conversation read without opening the window.
//
// One notification is updated at most once in UPDATE_GAP_SEC: a burst of events shows its
// newest text and count when the gap is over. The app's picture goes to the service once, as a
// file it then reads by name.
//
// Runs on the interface thread; D-Bus answers arrive there too.

#include <QDBusConnection>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "launcher_entry.h"
#include "vorn_push.h"

namespace vorn {

class DesktopPush : public VornPush {
  Q_OBJECT
 public:
  static constexpr const char* SERVICE = "org.freedesktop.Notifications";
  static constexpr const char* PATH = "/org/freedesktop/Notifications";
  static constexpr const char* INTERFACE = "org.freedesktop.Notifications";
  static constexpr const char* APP_NAME = "Vorn";
  // The secret-store entry of this install's push token.
  static constexpr const char* TOKEN_NAME = "push_token";
  static constexpr int TOKEN_BYTES = 24;
  // How long a notification stays up, in milliseconds (the service's own default: -1).
  static constexpr int EXPIRE_MS = -1;
  // A longer body is cut there and ends in "…".
  static constexpr int BODY_MAX = 200;
  // The app's picture, sent with every notification (no desktop has an icon named "vorn").
  static constexpr const char* ICON = ":/art/icon_foreground.png";
  static constexpr int ICON_SIDE = 128;
  // The picture as the service reads it, in the app's data directory.
  static constexpr const char* ICON_FILE = "notification_icon.png";
  static constexpr double UPDATE_GAP_SEC = 1.0;
  // The action keys: a click, «Ответить» (a typed answer where the service takes one), and
  // «Прочитано».
  static constexpr const char* OPEN_ACTION = "default";
  static constexpr const char* REPLY_ACTION = "reply";
  static constexpr const char* INLINE_REPLY_ACTION = "inline-reply";
  static constexpr const char* READ_ACTION = "read";

  // On the session bus.
  explicit DesktopPush(QObject* parent = nullptr);
  // On the given bus (tests use a private one).
  DesktopPush(const QDBusConnection& bus, QObject* parent = nullptr);

  // Makes one and registers it as the native singleton; opened is what --opened asked for.
  static DesktopPush* install(const QString& opened, QObject* parent);

  bool available() override;
  void setChannels(const QString& channels_json) override;
  void clear() override;
  bool allowed() override { return true; }
  void requestPermission() override;
  void requestToken() override;
  QString takeOpened() override;
  void moveToBack() override;

  // Shows one of the app's events unless the app's window is active. channel: its channel id
  // (its name titles the notification when summary is empty); opened: what a click opens, as
  // takeOpened gives it. Events that open the same thing (one conversation, one channel) share
  // one notification, replaced in place with the newest text and their count.
  Q_INVOKABLE void showLocal(const QString& channel, const QString& summary, const QString& body,
                             const QString& opened);
  // The launcher's unread count (where a launcher listens).
  Q_INVOKABLE void setUnread(int count);
  // The texts as the service gets them: the body escaped where the service reads markup in it
  // (player text is never markup), cut to BODY_MAX; the summary of messages gets their count
  // ("Alice: 2 новых сообщения"), other events only their own words.
  static QString body_text(const QString& body, bool markup);
  static QString summary_text(const QString& summary, int count, bool messages = true);
  // What a click opens ("kind\tabout") is about messages: a whisper or a channel's lines.
  static bool counts_messages(const QString& opened);
  static bool is_whisper(const QString& opened);
  // The actions offered: a whisper's notification also «Ответить» and «Прочитано».
  QStringList actions_for(const QString& opened) const;
  // True while a visible window of the app has the focus.
  static bool window_active();
  // As if the app had been started from a notification.
  void set_opened(const QString& opened) { _opened = opened; }
  int shown() const { return int(_shown.size()); }
  // Whether the service said it reads markup in bodies (until it answers: yes, as most do).
  bool body_markup() const { return _body_markup; }
  // Whether the service said it takes a typed answer in the notification.
  bool inline_reply() const { return _inline_reply; }
  const LauncherEntry& launcher() const { return *_launcher; }

 signals:
  // A notification was clicked; takeOpened() has what it is about.
  void opened();
  // «Ответить» without a typed answer: takeOpened() has the conversation to write in.
  void replying();
  // «Прочитано» on the notification of opened.
  void marked_read(const QString& opened);
  // A typed answer to the notification of opened.
  void replied(const QString& opened, const QString& text);

 private slots:
  void _on_action(uint id, const QString& action);
  void _on_replied(uint id, const QString& text);
  void _on_closed(uint id, uint reason);

 private:
  // One notification on screen for everything that opens the same thing.
  struct Group {
    uint id = 0;  // the service's id; 0 until it answers the first call
    int count = 0;
    QString channel, summary, body;
    bool asking = false;   // a call is on its way: later events wait for its id
    bool owed = false;     // an event is not shown yet
    bool waiting = false;  // the gap after the last update is running
    double sent_at = -1e9;
  };

  void _listen();
  void _ask_capabilities();
  // Shows what a group owes now, or once the gap after its last update is over.
  void _send_owed(const QString& opened);
  void _notify(const QString& opened);
  QVariantMap _hints(const Group& group);
  // The notification of id has done its work (an action on it): closed and forgotten.
  QString _take(uint id);
  void _on_notified(const QString& opened, uint id);
  void _forget(uint id);
  void _close(uint id);
  void _raise_window();

  QDBusConnection _bus;
  bool _listening = false;
  bool _no_bus_said = false;
  bool _body_markup = true;
  bool _inline_reply = false;
  LauncherEntry* _launcher = nullptr;
  QString _icon_path;  // the picture's file once written; empty: not yet, or it failed
  bool _icon_tried = false;
  QString _opened;
  // Channel id -> display name.
  QHash<QString, QString> _channels;
  // Notification id -> what a click on it opens.
  QHash<uint, QString> _shown;
  // What a click opens -> its notification.
  QHash<QString, Group> _groups;
};

}  // namespace vorn
