/*
 * Moves simulated players and accepts friend requests sent to them, one step per tick; the timer
 * goes through DevServer::tick_life instead of calling tick itself.
 */
#include "dev_life.h"

#include "dev_server.h"

namespace vorn {

DevLife::DevLife(DevServer& server) : server_(server) {
  // Runs on the main thread.
  QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { server_.tick_life(); });
}

void DevLife::set_running(bool on, double interval_sec) {
  if (!on) {
    timer_.stop();
    return;
  }
  timer_.start(static_cast<int>(interval_sec * 1000));
}

void DevLife::tick() {
  _answer_requests();
  _move_next();
}

void DevLife::_answer_requests() {
  DevWorld& world = server_.world();
  for (int64_t id : world.simulated_ids())
    for (const DevFriendRequest& r : world.requests_to(id))
      server_.deliver(server_.social().reply(id, r.id, true));
}

void DevLife::_move_next() {
  DevWorld& world = server_.world();
  const std::vector<int64_t> ids = world.simulated_ids();
  if (ids.empty()) return;
  // next_ counts on across ticks and the remainder wraps it, so a list that grew or shrank still
  // gives a valid index.
  const int64_t id = ids[next_++ % ids.size()];
  server_.change_presence({id}, [&] {
    switch (world.presence(id)) {
      case Presence::Offline:
        world.set_in_game(id, true);
        break;
      case Presence::Game:
        // Leaves the game before the app state is set, so the two do not overlap.
        world.set_in_game(id, false);
        world.set_simulated_app(id, true);
        break;
      case Presence::App:
        world.set_simulated_app(id, false);
        break;
    }
  });
}

}  // namespace vorn
