#pragma once

// A push plugin for the app's tests: registered as the native singleton, it answers like a
// phone's plugin (permission and token later, on the interface thread) and records every
// operation the app calls, in order.

#include <QStringList>
#include <QTimer>

#include "vorn_push/native_singletons.h"
#include "vorn_push/vorn_push.h"

namespace vorn::test {

class RecordingPush : public VornPush {
  // No Q_OBJECT: it adds no signals, and the suite runs moc on sources only.
 public:
  explicit RecordingPush(bool is_available = true, bool is_allowed = true)
      : is_available(is_available), is_allowed(is_allowed) {
    NativeSingletons::add(SINGLETON_NAME, this);
  }
  ~RecordingPush() override { NativeSingletons::remove(SINGLETON_NAME); }

  bool is_available;
  bool is_allowed;
  bool permission_answer = false;
  QString token_to_give = "device-token-1";
  QString opened_text;
  QStringList calls;
  QString last_channels;

  int count(const QString& call) const { return int(calls.count(call)); }

  bool available() override {
    calls << "available";
    return is_available;
  }
  void setChannels(const QString& channels_json) override {
    calls << "setChannels";
    last_channels = channels_json;
  }
  void clear() override { calls << "clear"; }
  bool allowed() override {
    calls << "allowed";
    return is_allowed;
  }
  void requestPermission() override {
    calls << "requestPermission";
    QTimer::singleShot(0, this, [this] { emit permission(permission_answer); });
  }
  void requestToken() override {
    calls << "requestToken";
    QTimer::singleShot(0, this, [this] { emit token(token_to_give); });
  }
  QString takeOpened() override {
    calls << "takeOpened";
    QString text;
    text.swap(opened_text);
    return text;
  }
  void moveToBack() override { calls << "moveToBack"; }
};

}  // namespace vorn::test
