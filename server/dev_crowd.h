#pragma once

// A crowd of simulated players for trying the app against a busy server (--players N): N
// characters with names, classes, levels, looks and places, some invisible or incognito,
// spread over the game, the app and offline. Every tick some of them come and go, so the
// online counters, the list and the friends' notices move; friend requests to them are
// accepted like those to every simulated player. The crowd is made anew at each start and
// never written to the world file. Runs on the main thread.

#include <QRandomGenerator>
#include <QString>
#include <cstdint>
#include <vector>

#include "dev_feature.h"

namespace vorn {

class DevCrowd : public DevFeature {
 public:
  // Ids of the crowd start here, above every id of the demo world.
  static constexpr int64_t FIRST_ID = 500000;
  // Shares of the crowd, in percent.
  static constexpr int IN_GAME_PERCENT = 45;
  static constexpr int IN_APP_PERCENT = 25;
  static constexpr int INVISIBLE_PERCENT = 4;
  static constexpr int INCOGNITO_PERCENT = 6;
  // One in this many moves on every tick (at least one).
  static constexpr int MOVE_SHARE = 40;
  // The demo character that starts as a friend of the first crowd members, so their coming
  // and going shows as notices.
  static constexpr int64_t DEMO_FRIEND_OF = 1001;
  static constexpr int DEMO_FRIENDS = 3;

  DevCrowd(DevServer& server, int players, quint32 seed = 1);

  // Adds the crowd to the world as it is now (the server calls it once the world is loaded).
  void populate();
  const std::vector<int64_t>& ids() const { return ids_; }
  void tick() override;

  // A pronounceable name from the generator, unique among those given.
  static QString make_name(QRandomGenerator& random);

 private:
  int players_;
  std::vector<int64_t> ids_;
  QRandomGenerator random_;
};

}  // namespace vorn
