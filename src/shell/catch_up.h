#pragma once

// The catch-up hold: right after entering a character (and while the app is in the
// background) the server replays what the app missed: histories, queued whispers. Meanwhile
// notifications are held back, so the backlog makes no sound, vibration or toast. The hold
// ends GRACE_SEC after the server answers the ping sent behind the entry's requests, or at
// the latest HOLD_MAX_SEC after it began.
//
// Runs on the interface thread.

#include <QObject>
#include <string>

#include "wire/value.h"

namespace vorn {

class App;
class FrameTimer;

class CatchUp : public QObject {
  Q_OBJECT
 public:
  static constexpr double HOLD_MAX_SEC = 15.0;
  static constexpr double GRACE_SEC = 1.0;

  // Holds at once. Subscribes to the connection's packets, so it must come after App's own
  // subscription: its ping then leaves after the requests App sends on entering.
  explicit CatchUp(App& app);

  void hold();
  void release();
  // The app went to the background (App has already closed the connection) and came back.
  void on_pause();
  void on_resume();

  // Whether the ping sent on entering is still unanswered.
  bool awaiting_answer() const { return _awaiting; }

 private:
  void _on_packet(const std::string& action, const Value::Array& payloads);
  void _on_ping_answer();

  App& _app;
  FrameTimer* _timer;
  bool _awaiting = false;
  // Answers to pings sent before the catch-up ping, still due before its own.
  int _earlier_answers = 0;
};

}  // namespace vorn
