// The replay burst after an entry and the version document's control endpoint.
#include "dev_catchup.h"

#include "dev_control.h"
#include "dev_life.h"
#include "dev_server.h"
#include "dev_whispers.h"
#include "platform/json_value.h"
#include "server_test_base.h"

namespace vorn {
namespace {

using CatchUpServerTest = ServerTest;

DevControlReply post(DevServer& server, const char* path, const char* body) {
  return dev_control(server, true, QString::fromLatin1(path), QByteArray(body), {});
}

TEST_F(CatchUpServerTest, QueuedWhispersFollowTheEntryOnceAndBeforeLaterAnswers) {
  DevCatchUp& replay = *fx.server().feature<DevCatchUp>();
  const DevControlReply queued =
      post(fx.server(), "/dev/catchup",
           R"({"character": "Aria", "from": "Borin", "texts": ["a", "b"]})");
  EXPECT_EQ(queued.status, 200);
  EXPECT_EQ(parse_json(queued.json)["queued"].as_int(), 2);
  replay.queue(1001, 2001, "c");

  TestClient& c = signed_in();
  c.send("CompanionEnter", {Value(int64_t(1001))});
  c.send("CompanionPing");
  ASSERT_TRUE(c.wait_count("CompanionPing", 1));
  // Other features may answer the entry too; the burst comes between it and the ping.
  std::vector<std::string> order;
  for (const DecodedPacket& p : c.got)
    if (p.action == "CompanionEnter" || p.action == "Whisper" || p.action == "CompanionPing")
      order.push_back(p.action);
  EXPECT_EQ(order, (std::vector<std::string>{"CompanionEnter", "Whisper", "Whisper", "Whisper",
                                             "CompanionPing"}));
  EXPECT_EQ(c.nth("Whisper", 0).payloads, (Value::Array{Value("Borin"), Value("a")}));
  EXPECT_EQ(c.nth("Whisper", 2).payloads, (Value::Array{Value("Alice"), Value("c")}));
  EXPECT_EQ(replay.queued(1001), 0u);
  // The replayed whispers are part of the history from now on.
  const auto& stored = fx.server().feature<DevWhispers>()->messages();
  EXPECT_TRUE(std::any_of(stored.begin(), stored.end(), [](const DevWhispers::Message& m) {
    return m.from == 1002 && m.to == 1001 && m.text == "a";
  }));

  // Replayed once: the next entry has nothing waiting.
  c.send("Logout");
  c.send("CompanionEnter", {Value(int64_t(1001))});
  ASSERT_TRUE(c.wait_count("CompanionEnter", 2));
  EXPECT_TRUE(c.stays_without("Whisper"));

  EXPECT_EQ(
      post(fx.server(), "/dev/catchup", R"({"character": "Nobody", "from": "Borin", "texts": []})")
          .status,
      404);
  EXPECT_EQ(
      post(fx.server(), "/dev/catchup", R"({"character": "Aria", "from": "Nobody", "texts": []})")
          .status,
      404);
  EXPECT_EQ(post(fx.server(), "/dev/catchup", R"({"character": "Aria", "from": "Borin"})").status,
            400);
}

TEST_F(CatchUpServerTest, SimulatedFriendsLeaveWhispersOnlyWhileLifeRuns) {
  DevCatchUp& replay = *fx.server().feature<DevCatchUp>();
  // Alice (in the game) is Aria's friend; a test's tick leaves nothing.
  for (int i = 0; i < 8; ++i) fx.tick();
  EXPECT_EQ(replay.queued(1001), 0u);
  fx.server().life().set_running(true, 3600.0);
  for (int i = 0; i < 40; ++i) fx.tick();
  fx.server().life().set_running(false, 0);
  EXPECT_GT(replay.queued(1001), 0u);
  EXPECT_LE(replay.queued(1001), DevCatchUp::LIFE_MAX);
}

TEST_F(CatchUpServerTest, VersionDocumentIsSetUnderDev) {
  const DevControlReply set =
      post(fx.server(), "/dev/app", R"({"version": "2.4.1", "file": "/get/vorn.apk"})");
  EXPECT_EQ(set.status, 200);
  EXPECT_EQ(parse_json(set.json)["version"].as_str(), "2.4.1");
  EXPECT_EQ(fx.server().world().app_document()["file"].as_str(), "/get/vorn.apk");
  // Without "file" the download is the default page; a "file" of any kind is served as given.
  post(fx.server(), "/dev/app", R"({"version": "2.5"})");
  EXPECT_EQ(fx.server().world().app_document()["file"].as_str(), "/download");
  post(fx.server(), "/dev/app", R"({"version": "2.6", "file": 7})");
  EXPECT_EQ(fx.server().world().app_document()["file"].as_int(), 7);
  EXPECT_EQ(post(fx.server(), "/dev/app", R"({"version": 3})").status, 400);
  EXPECT_EQ(fx.server().world().app_document()["version"].as_str(), "2.6");
}

}  // namespace
}  // namespace vorn
