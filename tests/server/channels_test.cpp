// Channels on the development server: the histories sent on entering and the older pages,
// the public channels' refusals, rare drops, simulated talk, and the party and guild with
// their records and chat between real connections.
#include "dev_channels.h"
#include "server_test_base.h"

namespace vorn {

namespace {

// Checks the chat channels through real client connections and compares the packets that arrive
// with the lines DevChannels holds on the server. A test enters characters, sends an action from
// one of them and reads the answer or refusal from that client or another one. A history packet
// carries the channel name, its entries and a flag that says whether older ones remain; ids_of
// takes the entry ids out of it, giving an empty list when the entries are absent. Those ids drive
// the paging and tie live lines to the stored ones.
std::vector<int64_t> ids_of(const DecodedPacket& history) {
  std::vector<int64_t> out;
  if (history.payloads.size() < 2) return out;
  for (const Value& entry : history.payloads[1].as_array()) out.push_back(entry["id"].as_int());
  return out;
}

}  // namespace

class ChannelsServerTest : public ServerTest {
 protected:
  // Looked up on the running server at each call, so a test sees the channel state behind the
  // packets its clients receive.
  DevChannels& channels() { return *fx.server().feature<DevChannels>(); }
};

TEST_F(ChannelsServerTest, EnteringBringsBothHistoriesAndOlderPagesFollowUntilTheFirst) {
  TestClient& aria = entered("Aria");
  const DecodedPacket& world = aria.nth("WorldChatHistory", 0);
  EXPECT_EQ(world.payloads[0].as_str(), "world");
  EXPECT_EQ(aria.nth("WorldChatHistory", 1).payloads[0].as_str(), "market");
  std::vector<int64_t> page = ids_of(world);
  ASSERT_EQ(page.size(), size_t(DevChannels::PAGE));
  EXPECT_TRUE(world.payloads[2].as_bool());
  // Entries run from oldest to newest, so front() gives the id to ask older pages with.
  EXPECT_TRUE(std::is_sorted(page.begin(), page.end()));
  const Value& first = world.payloads[1].as_array().front();
  EXPECT_GT(first["t"].as_int(), 0);
  // An entry is either talk, with the speaker's look, or a rare drop, with its item.
  EXPECT_TRUE(first["look"].is_array() || first.as_map().contains("item"));

  int pages = 0;
  int64_t oldest = page.front();
  bool more = true;
  while (more) {
    // Stops after nine requests, so a flag that stayed true would fail the test instead of looping
    // for ever.
    ASSERT_LT(++pages, 10);
    aria.send("WorldChatHistory", {"world", oldest});
    const DecodedPacket& older = aria.next("WorldChatHistory");
    const std::vector<int64_t> ids = ids_of(older);
    ASSERT_FALSE(ids.empty());
    // The id in the request is exclusive: even the newest entry of the older page lies before it.
    EXPECT_LT(ids.back(), oldest);
    oldest = ids.front();
    more = older.payloads[2].as_bool();
  }
  EXPECT_EQ(oldest, channels().lines("world").front().id);
  aria.send("WorldChatHistory", {"world", oldest});
  const DecodedPacket& none = aria.next("WorldChatHistory");
  EXPECT_TRUE(ids_of(none).empty());
  EXPECT_FALSE(none.payloads[2].as_bool(true));
}

TEST_F(ChannelsServerTest, ThePublicChannelsRefuseLowLevelsAndLinesTooSoon) {
  // Character 1002 is Borin; level 9 is one short of the 10 that the notice names.
  fx.server().world().character(1002)->level = 9;
  TestClient& aria = entered("Aria");
  TestClient& borin = entered("Borin");
  borin.send("WorldChat", {"world", "привет"});
  EXPECT_EQ(text0(borin.next("PartyNotice")), "Писать в «Мир» и «Торговлю» можно с 10 уровня");

  aria.send("WorldChat", {"world", "  первая  "});
  // Borin may not write here but still receives the line, since the level limit covers writing
  // alone.
  const DecodedPacket& line = borin.next("WorldChat");
  ASSERT_EQ(line.payloads.size(), 6u);
  EXPECT_EQ(line.payloads[1].as_str(), "Aria");
  EXPECT_EQ(line.payloads[2].as_str(), "первая");
  // The live line carries the id it was stored under, the same kind of id that histories are paged
  // by.
  EXPECT_EQ(line.payloads[5].as_int(), channels().lines("world").back().id);
  aria.send("WorldChat", {"world", "вторая"});
  EXPECT_EQ(text0(aria.next("PartyNotice")),
            "Не так часто: «Мир» — раз в 10 с, «Торговля» — раз в 30 с");
  aria.send("WorldChat", {"market", "S> лук"});
  EXPECT_EQ(aria.next("WorldChat").payloads[0].as_str(), "market") << "each channel its own";
  fx.advance_clock(DevChannels::WORLD_GAP_SEC);
  aria.send("WorldChat", {"world", "вторая"});
  EXPECT_EQ(aria.next("WorldChat").payloads[2].as_str(), "вторая");
  // This follows an accepted line at once, yet the notice is about length: the length is checked
  // before the gap between lines.
  aria.send("WorldChat", {"world", QString(201, 'x').toStdString()});
  EXPECT_EQ(text0(aria.next("PartyNotice")), "Слишком длинное сообщение");
}

TEST_F(ChannelsServerTest, RareDropsAndSimulatedTalkReachEveryEnteredConnection) {
  TestClient& aria = entered("Aria");
  channels().rare_drop("Alice", "Карта Поринга", "Поринга", 1);
  const DecodedPacket& drop = aria.next("RareDrop");
  EXPECT_EQ(drop.payloads, (Value::Array{"Alice", "Карта Поринга", "Поринга", 1}));
  EXPECT_EQ(channels().lines("world").back().item, "Карта Поринга");

  const size_t world = channels().lines("world").size();
  for (int i = 0; i < 12; ++i) fx.tick();
  // Twelve steps add 12 lines of talk and 12 / 5 = 2 drops, so the world history grows by 14.
  EXPECT_EQ(channels().lines("world").size(), world + 12 + 2) << "a line a step, a drop a fifth";
  // WorldChat carries the market's lines too, so more than the world's 12 arrive.
  EXPECT_TRUE(aria.wait_count("WorldChat", 18));
  EXPECT_TRUE(aria.wait_count("PartyChat", 4));
  EXPECT_TRUE(aria.wait_count("GuildChat", 3));
}

TEST_F(ChannelsServerTest, RecordsSayWhereMembersAreAndChatGoesBetweenConnections) {
  TestClient& aria = entered("Aria");
  TestClient& kestrel = entered("Kestrel", "twofa", "twofa");
  TestClient& borin = entered("Borin");

  aria.send("ChannelHistory", {"party"});
  const Value record = aria.next("ChannelHistory").payloads[0];
  EXPECT_EQ(record["kind"].as_str(), "party");
  EXPECT_EQ(record["name"].as_str(), "Искатели");
  std::map<std::string, std::string> where;
  for (const Value& m : record["members"].as_array())
    where[m["name"].as_str()] = m["where"].as_str();
  EXPECT_EQ(where["Aria"], "app");
  EXPECT_EQ(where["Kestrel"], "app");
  EXPECT_EQ(where["Alice"], "game");
  EXPECT_EQ(where["Mirek"], "offline");
  ASSERT_FALSE(record["messages"].as_array().empty());
  // The last field marks the asking character's own lines, so it is true just where the author is
  // Aria.
  for (const Value& row : record["messages"].as_array())
    EXPECT_EQ(row[3].as_bool(), row[0].as_str() == "Aria");

  borin.send("ChannelHistory", {"party"});
  const Value none = borin.next("ChannelHistory").payloads[0];
  // Outside a party the record holds its kind and nothing else.
  EXPECT_EQ(none, Value::map({{"kind", "party"}}));
  borin.send("ChannelHistory", {"guild"});
  EXPECT_EQ(borin.next("ChannelHistory").payloads[0]["name"].as_str(), "Северный ветер");

  kestrel.send("PartyChat", {" идём? "});
  EXPECT_EQ(aria.nth("PartyChat", 0).payloads, (Value::Array{"Kestrel", "идём?"}));
  EXPECT_EQ(kestrel.nth("PartyChat", 0).payloads[0].as_str(), "Kestrel") << "the echo";
  borin.send("PartyChat", {"можно с вами?"});
  EXPECT_EQ(text0(borin.next("PartyNotice")), "Вы не в группе");
  borin.send("GuildChat", {"всем привет"});
  EXPECT_EQ(aria.nth("GuildChat", 0).payloads, (Value::Array{"Borin", "всем привет"}));
  aria.send("ChannelHistory", {"guild"});
  const Value guild = aria.next("ChannelHistory").payloads[0];
  // The third field is copied from the row itself, so the comparison fixes the name, the text and
  // the flag, which is false because Aria asks about Borin's line.
  EXPECT_EQ(guild["messages"].as_array().back(),
            Value::array({"Borin", "всем привет", guild["messages"].as_array().back()[2], false}));
}

}  // namespace vorn
