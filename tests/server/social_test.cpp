// The home pages' data: online list, friends and requests, friend notices, simulated life and
// the character sheet.
#include "server_test_base.h"

namespace vorn {

namespace {

// These tests check what app clients see of each other: who is present, friend requests, notices
// and the character sheet. A client sends a packet and waits for the answer, while other clients
// on the same server receive the lists and notices that follow. Names, counts and ids come from
// the fixture's starting world, so a change there shifts the expected values. Steps within a test
// build on each other, and notice texts are checked in the language each client entered with.
std::vector<std::string> names_of(const Value& rows) {
  std::vector<std::string> out;
  for (const Value& row : rows.as_array()) out.push_back(row["name"].as_str(""));
  return out;
}

// Returns a reference into rows, so rows must outlive it; the tests therefore keep the payload in
// a named Value. The first match wins, and a missing name gives the null value, which lets a test
// check for absence with is_null().
const Value& row_named(const Value& rows, const std::string& name) {
  for (const Value& row : rows.as_array())
    if (row["name"].as_str("") == name) return row;
  return Value::null_value();
}

// Keeps the order of arrival, so a test can check sequence as well as text.
std::vector<std::string> notices(const TestClient& c) {
  std::vector<std::string> out;
  for (const DecodedPacket& p : c.got)
    if (p.action == "FriendNotice") out.push_back(p.payloads[0].as_str(""));
  return out;
}

}  // namespace

TEST_F(ServerTest, OnlineListShowsWhoIsPresentAndHidesTheInvisible) {
  TestClient& c = entered("Aria");
  c.send("OnlineList");
  const Value online = c.next("OnlineList").payloads[0];
  // The counts include invisible players but the list does not: 4 in the game and 3 in the app
  // make 7, while 6 names follow because Eska is left out.
  EXPECT_EQ(online["online"].as_int(), 4);  // Alice, Cinder, Nox, Tarn in the game
  EXPECT_EQ(online["app"].as_int(), 3);     // Aria, Eska, Sova in the app
  // Order matters here: those in the game come first, then those in the app, each group by name.
  EXPECT_EQ(names_of(online["players"]),
            (std::vector<std::string>{"Alice", "Cinder", "Nox", "Tarn", "Aria", "Sova"}));
  const Value& nox = row_named(online["players"], "Nox");
  // The default is the opposite of what is expected, so a missing field fails the check instead of
  // passing by accident. The other flags are read the same way.
  EXPECT_FALSE(nox["app"].as_bool(true));
  EXPECT_TRUE(nox["incognito"].as_bool(false));
  EXPECT_EQ(nox["job_class"].as_int(), 6);
  EXPECT_EQ(nox["level"].as_int(), 44);
  EXPECT_EQ(nox["look"].size(), 3u);
  EXPECT_TRUE(row_named(online["players"], "Aria")["app"].as_bool(false));

  // Staff see invisible players, marked.
  TestClient& gm = entered("Warden", "gm", "gm");
  // The same request from a staff account must bring Eska's row, which the player's list lacked.
  gm.send("OnlineList");
  const Value staff_view = gm.next("OnlineList").payloads[0];
  const Value& eska = row_named(staff_view["players"], "Eska");
  EXPECT_TRUE(eska["invisible"].as_bool(false));
  EXPECT_TRUE(eska["incognito"].as_bool(false));
  EXPECT_TRUE(eska["app"].as_bool(false));
}

TEST_F(ServerTest, FriendListCarriesStatusRequestsAndSentRequests) {
  TestClient& c = entered("Aria");
  c.send("FriendList");
  const Value list = c.next("FriendList").payloads[0];
  const Value& friends = list["friends"];
  EXPECT_EQ(friends.size(), 5u);
  const Value& alice = row_named(friends, "Alice");
  EXPECT_EQ(alice["id"].as_int(), 2001);
  EXPECT_TRUE(alice["online"].as_bool(false));
  EXPECT_FALSE(alice["app"].as_bool(true));
  EXPECT_EQ(alice["map"].as_str(""), "harbor");
  const Value& sova = row_named(friends, "Sova");
  // In a friend's row, online means in the game. Sova is only in the app, so online is false and
  // app is true.
  EXPECT_FALSE(sova["online"].as_bool(true));
  EXPECT_TRUE(sova["app"].as_bool(false));
  // The default "x" tells an empty map from a missing one: a friend outside the game must still
  // have the field.
  EXPECT_EQ(sova["map"].as_str("x"), "");
  const Value& mirek = row_named(friends, "Mirek");
  EXPECT_FALSE(mirek["online"].as_bool(true));
  EXPECT_FALSE(mirek["app"].as_bool(true));
  EXPECT_TRUE(mirek["map"].is_str());

  ASSERT_EQ(list["requests"].size(), 1u);
  EXPECT_EQ(list["requests"][0]["name"].as_str(""), "Tarn");
  EXPECT_EQ(list["requests"][0]["id"].as_int(), 1);
  EXPECT_EQ(list["requests"][0]["level"].as_int(), 39);
  ASSERT_EQ(list["sent"].size(), 1u);
  EXPECT_EQ(list["sent"][0]["name"].as_str(""), "Lumi");
  EXPECT_EQ(list["sent"][0]["look"].size(), 3u);
}

TEST_F(ServerTest, FriendAddAnswersWithANoticeForEveryOutcome) {
  TestClient& c = entered("Aria");
  // The cases share one connection and run in order. The first five change nothing; Nox then adds
  // a sent request, and Tarn's waiting request becomes a friendship. Names match without regard to
  // case or outer spaces, and the notice uses the proper spelling: "alice" is answered with
  // "Alice".
  const struct {
    const char* name;
    const char* notice;
  } cases[] = {
      {"Nobody", "Персонаж Nobody не найден"},
      {"aria", "Нельзя добавить в друзья самого себя"},
      {"alice", "Alice уже у вас в друзьях"},
      {"Lumi", "Запрос для Lumi уже отправлен"},
      {"Rhea", "Rhea не в сети — добавить можно того, кто в игре или в приложении"},
      {"  Nox ", "Запрос в друзья отправлен: Nox"},
      {"Tarn", "Tarn теперь у вас в друзьях"},  // Tarn had asked already
  };
  for (const auto& k : cases) {
    c.send("FriendAdd", {Value(k.name)});
    // Each notice is awaited before the next name goes out, so a text cannot be matched to the
    // wrong case.
    EXPECT_EQ(text0(c.next("FriendNotice")), k.notice) << k.name;
  }
  c.send("FriendList");
  const Value list = c.next("FriendList").payloads[0];
  EXPECT_FALSE(row_named(list["friends"], "Tarn").is_null());
  // Adding Tarn answered his request, so it must be gone from the list and not just joined by a
  // friendship.
  EXPECT_EQ(list["requests"].size(), 0u);
  EXPECT_EQ(names_of(list["sent"]), (std::vector<std::string>{"Lumi", "Nox"}));
}

TEST_F(ServerTest, FriendRequestsBetweenTwoCompanions) {
  TestClient& aria = entered("Aria");
  TestClient& kestrel = entered("Kestrel", "twofa", "twofa", "en");
  const int64_t kestrel_id = fx.character_id("Kestrel");

  aria.send("FriendAdd", {Value("Kestrel")});
  const Value request = kestrel.next("FriendRequest").payloads[0];
  EXPECT_EQ(request["name"].as_str(""), "Aria");
  EXPECT_EQ(request["job_class"].as_int(), 12);
  EXPECT_EQ(request["level"].as_int(), 55);
  EXPECT_EQ(request["look"], Value::array({1, 4, 2}));
  // The request and the refreshed list are separate packets, so the test waits for the content of
  // the newest list instead of counting packets.
  ASSERT_TRUE(kestrel.wait([&] {
    return !row_named(kestrel.last("FriendList").payloads[0]["requests"], "Aria").is_null();
  }));

  // Only the addressee can answer.
  aria.send("FriendReply", {request["id"], Value(true)});
  kestrel.send("FriendReply", {request["id"], Value(true)});
  EXPECT_EQ(text0(aria.next("FriendNotice")), "Kestrel теперь у вас в друзьях");
  // Both notices leave together, so Kestrel's may be in already.
  ASSERT_TRUE(kestrel.wait_count("FriendNotice", 1));
  EXPECT_EQ(text0(kestrel.last("FriendNotice")), "Aria is now your friend");
  ASSERT_TRUE(aria.wait([&] {
    return row_named(aria.last("FriendList").payloads[0]["friends"], "Kestrel")["app"].as_bool();
  }));

  // Removal takes the character's id, while adding takes a name.
  aria.send("FriendRemove", {Value(kestrel_id)});
  // The removal works on both sides: Kestrel's own list shrinks without any action from her
  // client.
  ASSERT_TRUE(kestrel.wait([&] {
    return kestrel.last("FriendList").payloads[0]["friends"].size() == 1u;  // Alice stays
  }));

  // Declined, then asked again and withdrawn.
  aria.send("FriendAdd", {Value("Kestrel")});
  // The inner next() runs before the reply is sent and supplies the new request's id. It can't
  // miss the request, because sending from Aria's client pumps no events.
  kestrel.send("FriendReply", {kestrel.next("FriendRequest").payloads[0]["id"], Value(false)});
  // Aria's list starts with a request to Lumi, so a size of 1 means the declined one is gone.
  ASSERT_TRUE(aria.wait([&] { return aria.last("FriendList").payloads[0]["sent"].size() == 1u; }));
  aria.send("FriendAdd", {Value("Kestrel")});
  const int64_t again = kestrel.next("FriendRequest").payloads[0]["id"].as_int();
  // The sender withdraws with the same id that the addressee received.
  aria.send("FriendCancel", {Value(again)});
  ASSERT_TRUE(kestrel.wait([&] {
    return kestrel.last("FriendList").payloads[0]["requests"].size() == 1u;  // Nox's remains
  }));
  // Neither the declined nor the withdrawn request may leave a friendship behind.
  EXPECT_TRUE(row_named(aria.last("FriendList").payloads[0]["friends"], "Kestrel").is_null());
}

TEST_F(ServerTest, FriendsHearWhenACompanionComesAndGoes) {
  TestClient& aria = entered("Aria");
  TestClient& borin = entered("Borin", "demo", "demo", "en");
  // nth() is used because the notice may already have arrived while Borin was entering; next()
  // would then wait for another one.
  EXPECT_EQ(text0(aria.nth("FriendNotice", 0)), "Друг Borin зашёл в приложение");
  EXPECT_TRUE(row_named(aria.last("FriendList").payloads[0]["friends"], "Borin")["app"].as_bool());

  fx.set_in_game("Borin", true);
  EXPECT_EQ(text0(aria.next("FriendNotice")), "Друг Borin вошёл в игру");
  // Entering the game ends the app session, which is why Borin needs a new client further down.
  ASSERT_TRUE(borin.wait_closed());
  fx.set_in_game("Borin", false);
  EXPECT_EQ(text0(aria.next("FriendNotice")), "Друг Borin вышел из игры");

  TestClient& borin_again = entered("Borin", "demo", "demo", "en");
  borin_again.send("Logout");
  EXPECT_EQ(text0(aria.next("FriendNotice")), "Друг Borin вышел из приложения");
  // Aria's own presence reaches Borin's language.
  borin_again.send("CompanionEnter", {Value(fx.character_id("Borin"))});
  ASSERT_TRUE(borin_again.wait_count("CompanionEnter", 2));
  // Closing the socket without logging out must also count as leaving.
  aria.socket.close();
  EXPECT_EQ(text0(borin_again.next("FriendNotice")), "Friend Aria left the app");
}

TEST_F(ServerTest, SimulatedPlayersMoveOnEachTickAndAcceptRequests) {
  TestClient& aria = entered("Aria");
  TestClient& english = entered("Kestrel", "twofa", "twofa", "en");

  fx.tick();  // Lumi accepts; Alice goes from the game to the app
  // One tick yields both notices, so the test waits for two before comparing their order.
  ASSERT_TRUE(aria.wait_count("FriendNotice", 2));
  EXPECT_EQ(notices(aria),
            (std::vector<std::string>{"Lumi теперь у вас в друзьях", "Друг Alice вышел из игры"}));
  // Kestrel hears about Alice, a shared friend, in English. Her first notice is not about Lumi,
  // whose acceptance concerns Aria.
  EXPECT_EQ(text0(english.nth("FriendNotice", 0)), "Friend Alice left the game");
  const Value friends = aria.last("FriendList").payloads[0]["friends"];
  EXPECT_FALSE(row_named(friends, "Lumi").is_null());
  EXPECT_TRUE(row_named(friends, "Alice")["app"].as_bool(false));

  fx.tick();  // Mirek: offline -> game
  EXPECT_EQ(text0(aria.next("FriendNotice")), "Друг Mirek вошёл в игру");
  fx.tick();  // Sova: app -> offline
  EXPECT_EQ(text0(aria.next("FriendNotice")), "Друг Sova вышел из приложения");

  aria.send("OnlineList");
  const Value online = aria.next("OnlineList").payloads[0];
  // Still 4: Alice left the game on the first tick and Mirek entered it on the second.
  EXPECT_EQ(online["online"].as_int(), 4);  // Cinder, Mirek, Nox, Tarn
  EXPECT_TRUE(row_named(online["players"], "Sova").is_null());
}

TEST_F(ServerTest, CharacterSheetIsWhole) {
  TestClient& c = entered("Aria");
  c.send("CompanionCharacter");
  const Value sheet = c.next("CompanionCharacter").payloads[0];
  EXPECT_EQ(sheet["name"].as_str(""), "Aria");
  EXPECT_EQ(sheet["job_class"].as_int(), 12);
  EXPECT_EQ(sheet["job_level"].as_int(), 40);
  EXPECT_EQ(sheet["location"].as_str(""), "vorn_town");
  EXPECT_EQ(sheet["zeny"].as_int(), 1234567);
  EXPECT_EQ(sheet["exp_bar"], Value::array({1234, 5000}));
  EXPECT_EQ(sheet["stats"]["agi"].as_int(), 80);
  EXPECT_EQ(sheet["equipment"].size(), 4u);
  EXPECT_EQ(sheet["equipment"][0]["slot_name"].as_str(""), "Правая рука");
  EXPECT_EQ(sheet["items"][0]["quantity"].as_int(), 25);
  // Only presence is checked for these fields, so their values may change in the fixture without
  // breaking the test.
  for (const char* key : {"gender", "hairstyle", "haircolor", "hp", "max_hp", "sp", "max_sp",
                          "job_exp_bar", "free_stats", "skill_points", "weight", "max_weight"})
    EXPECT_FALSE(sheet[key].is_null()) << key;

  c.send("Logout");
  // Another character is entered on the same connection, and the next sheet must be that
  // character's.
  c.send("CompanionEnter", {Value(fx.character_id("Borin"))});
  ASSERT_TRUE(c.wait_count("CompanionEnter", 2));
  c.send("CompanionCharacter");
  const Value borin = c.next("CompanionCharacter").payloads[0];
  // A negative amount must arrive with its sign, neither clamped to zero nor wrapped.
  EXPECT_EQ(borin["zeny"].as_int(), -5000);
  EXPECT_EQ(borin["equipment"].size(), 0u);
}

}  // namespace vorn
