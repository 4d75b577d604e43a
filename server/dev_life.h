#pragma once

// Simulated players: on every tick the next of them moves on (offline -> in the game -> in
// the app -> offline), so the online list and the friends' notices change while the app is
// open, and friend requests sent to them are accepted. A timer ticks when running; tests call
// tick() themselves. Runs on the main thread.

#include <QTimer>
#include <cstddef>

namespace vorn {

class DevServer;

class DevLife {
 public:
  explicit DevLife(DevServer& server);

  void set_running(bool on, double interval_sec);
  bool running() const { return timer_.isActive(); }
  void tick();

 private:
  void _answer_requests();
  void _move_next();

  DevServer& server_;
  QTimer timer_;
  size_t next_ = 0;
};

}  // namespace vorn
