/*
 * Fills the world with generated players and later moves some of them between game, app and
 * offline. populate must run before tick, which draws from the ids it collected and does nothing
 * while there are none. Both use the one seeded generator, so adding, removing or reordering a
 * draw changes every later result for the same seed.
 */
#include "dev_crowd.h"

#include <QSet>
#include <algorithm>
#include <array>

#include "dev_server.h"

namespace vorn {

namespace {

constexpr std::array<const char*, 24> SYLLABLES = {"ka", "ri", "to", "mi", "sa", "no", "el", "an",
                                                   "or", "is", "ul", "ve", "da", "ly", "th", "ar",
                                                   "en", "ko", "ba", "ze", "ru", "fi", "go", "wy"};
// Job classes of the packaged job table, and places of the location table.
constexpr std::array<int, 16> JOBS = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 19};
constexpr std::array<const char*, 12> PLACES = {
    "vorn_town",  "vorn_fields", "old_mine", "north_field", "sky_tower", "harbor",
    "south_gate", "pine_forest", "oasis",    "ice_cave",    "volcano",   "academy"};

// Gives 0 to bound - 1; bound must be positive.
int pick(QRandomGenerator& random, int bound) {
  return static_cast<int>(random.bounded(static_cast<quint32>(bound)));
}

}  // namespace

DevCrowd::DevCrowd(DevServer& server, int players, quint32 seed)
    : DevFeature(server), players_(players), random_(seed) {}

// Joins two or three syllables of two letters, so names have four to six letters. At most 576 +
// 13824 = 14400 combinations exist, which is why populate has to handle clashes.
QString DevCrowd::make_name(QRandomGenerator& random) {
  QString name;
  const int parts = 2 + pick(random, 2);
  for (int i = 0; i < parts; ++i)
    name += QLatin1String(SYLLABLES[size_t(pick(random, int(SYLLABLES.size())))]);
  name[0] = name[0].toUpper();
  return name;
}

void DevCrowd::populate() {
  DevWorld& world = server_.world();
  ids_.clear();
  const int players = std::max(0, players_);
  // Names of the crowd so far; a clash with the demo world is refused by the world itself.
  QSet<QString> taken;
  int64_t id = FIRST_ID;
  ids_.reserve(size_t(players));
  // Counts accepted characters, not attempts. The id advances on every attempt, so refusals leave
  // gaps in the ids and a retry never reuses one.
  while (int(ids_.size()) < players) {
    DevCharacter c;
    c.id = id++;
    c.name = make_name(random_);
    if (taken.contains(c.name.toLower())) c.name += QString::number(c.id);
    if (taken.contains(c.name.toLower())) continue;
    c.job_class = JOBS[size_t(pick(random_, int(JOBS.size())))];
    c.level = 1 + pick(random_, 99);
    c.job_level = 1 + pick(random_, 50);
    c.gender = pick(random_, 2);
    c.hairstyle = 1 + pick(random_, 12);
    c.haircolor = pick(random_, 9);
    c.location = QLatin1String(PLACES[size_t(pick(random_, int(PLACES.size())))]);
    c.invisible = pick(random_, 100) < INVISIBLE_PERCENT;
    c.incognito = pick(random_, 100) < INCOGNITO_PERCENT;
    c.generated = true;
    // Key and id are copied first because c is moved from in the call below.
    const QString key = c.name.toLower();
    const int64_t cid = c.id;
    if (!world.add_character(std::move(c))) continue;
    taken.insert(key);
    ids_.push_back(cid);
    // One draw is split into adjoining ranges, so a character starts in the game, in the app or,
    // for the remainder, offline, never in two at once.
    const int where = pick(random_, 100);
    if (where < IN_GAME_PERCENT)
      world.set_in_game(cid, true);
    else if (where < IN_GAME_PERCENT + IN_APP_PERCENT)
      world.set_simulated_app(cid, true);
  }
  if (world.character(DEMO_FRIEND_OF))
    for (size_t i = 0; i < ids_.size() && i < size_t(DEMO_FRIENDS); ++i)
      world.add_friendship(DEMO_FRIEND_OF, ids_[i]);
}

void DevCrowd::tick() {
  if (ids_.empty()) return;
  DevWorld& world = server_.world();
  // Integer division gives 0 for a small crowd; the minimum of 1 keeps it moving.
  const int moves = std::max(1, int(ids_.size()) / MOVE_SHARE);
  std::vector<int64_t> moving;
  QSet<int64_t> chosen;
  for (int i = 0; i < moves; ++i) {
    const int64_t id = ids_[size_t(pick(random_, int(ids_.size())))];
    // An id drawn twice is kept once, so fewer than moves characters may change. Moving one twice
    // could bring it back to where it started.
    if (!chosen.contains(id)) moving.push_back(id);
    chosen.insert(id);
  }
  server_.change_presence(moving, [&] {
    for (int64_t id : moving) {
      // Each one goes to one of the two places it is not: in the game, in the app, offline.
      const Presence now = world.presence(id);
      const bool first = pick(random_, 2) == 0;
      world.set_in_game(id, false);
      world.set_simulated_app(id, false);
      if (now == Presence::Offline) {
        first ? world.set_in_game(id, true) : world.set_simulated_app(id, true);
      } else if (now == Presence::Game) {
        // When first is false nothing is set and the cleared flags leave the character offline;
        // the same holds for one that was in the app.
        if (first) world.set_simulated_app(id, true);
      } else if (first) {
        world.set_in_game(id, true);
      }
    }
  });
}

}  // namespace vorn
