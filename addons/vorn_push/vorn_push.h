#pragma once

// The native push-notification plugin as the app sees it: every operation the app calls and
// every signal it listens to, with these names and argument types. A platform provides one
// object of this interface and registers it among the native singletons under SINGLETON_NAME
// (NativeSingletons::add); the app looks it up there and uses nothing else of it.
//
// Android: a Java plugin behind JNI (Firebase token, notification channels, the task moved to
// the back). Desktops: DesktopPush, which shows the app's own events through the desktop's
// notification service.
//
// Every operation is called on the interface thread, and every signal arrives there.

#include <QObject>
#include <QString>

namespace vorn {

class VornPush : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* SINGLETON_NAME = "VornPush";

  using QObject::QObject;

  // False: the plugin cannot work here and is not used at all.
  Q_INVOKABLE virtual bool available() = 0;
  // The phone's notification channels, as a JSON array of {id, name, sound, vibrate}.
  Q_INVOKABLE virtual void setChannels(const QString& channels_json) = 0;
  // Removes the notifications the app has shown.
  Q_INVOKABLE virtual void clear() = 0;
  // Whether notifications are permitted.
  Q_INVOKABLE virtual bool allowed() = 0;
  // Asks the user; the answer comes as permission().
  Q_INVOKABLE virtual void requestPermission() = 0;
  // The push token comes as token(), or the reason as failed().
  Q_INVOKABLE virtual void requestToken() = 0;
  // The notification the user opened since the last call: "kind\tname" (for "message" the
  // name is the sender); anything else means none. Taking it clears it.
  Q_INVOKABLE virtual QString takeOpened() = 0;
  // Sends the app to the background instead of ending it.
  Q_INVOKABLE virtual void moveToBack() = 0;

 signals:
  void token(const QString& token);
  void failed(const QString& reason);
  void permission(bool allowed);
};

}  // namespace vorn
