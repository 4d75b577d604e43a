// The crowd of simulated players (--players N): who they are, how they show in the online
// list, how they come and go with notices to their friends, and how they answer requests.
#include "dev_crowd.h"

#include <QSet>

#include "server_test_base.h"

namespace vorn {

namespace {

class CrowdTest : public ServerTest {
 protected:
  static constexpr int PLAYERS = 300;
  void SetUp() override {
    DevServerFixture::Options options;
    options.players = PLAYERS;
    ASSERT_TRUE(fx.start(options));
  }
  DevCrowd& crowd() { return *fx.server().feature<DevCrowd>(); }
};

TEST_F(CrowdTest, TheCrowdIsWholePlayersSpreadOverTheGameTheAppAndOffline) {
  ASSERT_EQ(crowd().ids().size(), size_t(PLAYERS));
  DevWorld& world = fx.server().world();
  QSet<QString> names;
  int present = 0, invisible = 0, incognito = 0;
  for (int64_t id : crowd().ids()) {
    const DevCharacter& c = *world.character(id);
    names.insert(c.name.toLower());
    EXPECT_TRUE(c.simulated());
    EXPECT_GE(c.level, 1);
    EXPECT_LE(c.level, 99);
    EXPECT_FALSE(c.location.isEmpty());
    present += world.presence(id) != Presence::Offline;
    invisible += c.invisible;
    incognito += c.incognito;
  }
  EXPECT_EQ(names.size(), PLAYERS);
  EXPECT_GT(present, PLAYERS / 2);
  EXPECT_LT(present, PLAYERS);
  EXPECT_GT(invisible, 0);
  EXPECT_GT(incognito, 0);

  // The online list counts the invisible but does not list them to a player.
  TestClient& c = entered("Aria");
  c.send("OnlineList");
  const Value online = c.next("OnlineList").payloads[0];
  int hidden = 0;
  for (int64_t id : world.present()) hidden += world.character(id)->invisible;
  EXPECT_EQ(online["online"].as_int() + online["app"].as_int(), int64_t(world.present().size()));
  EXPECT_EQ(online["players"].size(), world.present().size() - size_t(hidden));
  const Value& row = online["players"][0];
  EXPECT_EQ(row["look"].size(), 3u);
  EXPECT_TRUE(row["level"].is_int());

  // Generated players are not written into the world file.
  const QByteArray json = world.to_json();
  EXPECT_FALSE(json.contains(world.character(crowd().ids()[10])->name.toUtf8()));
}

TEST_F(CrowdTest, TicksMoveSomeAndTheirFriendsHearIt) {
  TestClient& c = entered("Aria");
  const Value before = fx.server().social().online_list(1001);
  // Aria starts as a friend of the first members; the crowd moves on every tick.
  DevWorld& world = fx.server().world();
  auto friends_presence = [&] {
    std::vector<Presence> out;
    for (size_t i = 0; i < size_t(DevCrowd::DEMO_FRIENDS); ++i)
      out.push_back(world.presence(crowd().ids()[i]));
    return out;
  };
  const std::vector<Presence> at_start = friends_presence();
  for (int ticks = 0; ticks < 500 && friends_presence() == at_start; ++ticks) fx.tick();
  ASSERT_NE(friends_presence(), at_start);
  ASSERT_TRUE(c.wait_count("FriendNotice", 1));
  EXPECT_NE(fx.server().social().online_list(1001)["players"], before["players"]);
  EXPECT_GE(c.count("FriendList"), 2);  // the first one, then one per friend that moved
}

TEST_F(CrowdTest, ARequestToACrowdPlayerIsAccepted) {
  TestClient& c = entered("Aria");
  DevWorld& world = fx.server().world();
  int64_t target = 0;
  for (int64_t id : crowd().ids())
    if (world.presence(id) != Presence::Offline && !world.are_friends(1001, id)) {
      target = id;
      break;
    }
  ASSERT_NE(target, 0);
  const QString name = world.character(target)->name;
  c.send("FriendAdd", {Value(name.toStdString())});
  ASSERT_TRUE(c.wait_count("FriendList", 2));
  bool sent = false;
  for (const Value& r : c.last("FriendList").payloads[0]["sent"].as_array())
    sent = sent || r["name"].as_str("") == name.toStdString();
  EXPECT_TRUE(sent);
  fx.tick();
  ASSERT_TRUE(c.wait([&] { return world.are_friends(1001, target); }));
  ASSERT_TRUE(c.wait([&] {
    for (const Value& f : c.last("FriendList").payloads[0]["friends"].as_array())
      if (f["name"].as_str("") == name.toStdString()) return true;
    return false;
  }));
}

TEST(CrowdNames, AreCapitalisedSyllables) {
  QRandomGenerator random(7);
  for (int i = 0; i < 50; ++i) {
    const QString name = DevCrowd::make_name(random);
    EXPECT_GE(name.size(), 4);
    EXPECT_TRUE(name[0].isUpper()) << name.toStdString();
    EXPECT_EQ(name.mid(1), name.mid(1).toLower());
  }
}

}  // namespace
}  // namespace vorn
