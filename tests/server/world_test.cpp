// The demo world as a data file: loading, damage, and saving the state back on exit.
#include <QFile>
#include <QTemporaryDir>

#include "server_test_base.h"
#include "support/file_probe.h"

namespace vorn {

namespace {

// True when the file opened and the whole array was accepted; a partial write counts as a failure.
// The write is not tried after a failed open, and the QFile closes the file when it goes out of
// scope.
bool write_file(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A small world: one account with one character whose sheet is mostly missing, one friend,
// and entries that are broken in different ways.
constexpr char SMALL_WORLD[] = R"({
  "site_account": "solo",
  "app": {"version": "2.5.0", "file": "/get/vorn.apk"},
  "accounts": [{"login": "solo", "password": "pw"}, {"password": "no login"}],
  "characters": [
    {"id": 7, "name": "Aria", "account": "solo", "level": 3, "sheet": {"zeny": 5}},
    {"id": 8, "name": "Pal", "level": 9},
    {"id": 9, "name": "Ghost", "account": "nobody"},
    {"name": "No id"},
    {"id": 7, "name": "Twice"}
  ],
  "friends": [[7, 8], [7, 999], [7, 7]],
  "requests": [{"id": 1, "from": 8, "to": 7}, {"id": 2, "from": 7, "to": 7}],
  "presence": {"game": [8], "app": []}
})";

// SetUp() replaces the one of ServerTest without calling it, so a test here has to call fx.start()
// with its own data file before it uses fx.server().
class WorldTest : public ServerTest {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  QTemporaryDir dir;
};

}  // namespace

TEST_F(WorldTest, ServesTheWorldOfTheDataFileAndSkipsBrokenEntries) {
  ASSERT_TRUE(write_file(path("world.json"), SMALL_WORLD));
  ASSERT_TRUE(fx.start({.data_file = path("world.json")}));
  const DevWorld& world = fx.server().world();
  // The file lists two accounts, but the second has no login and is dropped.
  EXPECT_EQ(world.accounts().size(), 1u);
  EXPECT_EQ(world.character(9), nullptr);  // names an unknown account
  // Id 7 appears twice in the file; the first entry wins, so the name is not "Twice".
  EXPECT_EQ(world.character(7)->name, QStringLiteral("Aria"));
  // Of the three pairs, [7, 999] names an unknown character and [7, 7] pairs Aria with herself,
  // which leaves Pal.
  EXPECT_EQ(world.friends_of(7), (std::vector<int64_t>{8}));
  // Request 2 goes from 7 to 7 and is skipped, like the friendship with oneself.
  EXPECT_EQ(world.requests_to(7).size(), 1u);
  EXPECT_EQ(world.app_document()["version"].as_str(""), "2.5.0");
  EXPECT_EQ(world.app_document()["file"].as_str(""), "/get/vorn.apk");

  TestClient& c = entered("Aria", "solo", "pw");
  const Value friends = c.last("FriendList").payloads[0]["friends"];
  ASSERT_EQ(friends.size(), 1u);
  // Pal has no connection here; he is online because "presence" lists id 8 under "game".
  EXPECT_TRUE(friends[0]["online"].as_bool(false));
  c.send("CompanionCharacter");
  const Value sheet = c.next("CompanionCharacter").payloads[0];
  EXPECT_EQ(sheet["zeny"].as_int(), 5);
  // The sheet in the file holds zeny alone, so this level is taken from the character's own entry.
  EXPECT_EQ(sheet["level"].as_int(), 3);
  EXPECT_EQ(sheet["stats"]["str"].as_int(), 1);  // left out by the file: a default
  EXPECT_EQ(sheet["equipment"].size(), 0u);
}

TEST_F(WorldTest, ADamagedDataFileStopsTheStartAndStaysAsItWas) {
  // Three kinds of damage: JSON cut off in the middle, valid JSON whose root is an array, and an
  // object with an empty account list.
  for (const QByteArray& damaged : {QByteArray("{\"accounts\": [ {\"login\": "),
                                    QByteArray("[1, 2]"), QByteArray(R"({"accounts": []})")}) {
    ASSERT_TRUE(write_file(path("bad.json"), damaged));
    DevServerOptions options;
    options.port = options.http_port = 0;
    options.data_file = path("bad.json");
    // Saving is switched on so that stop() has a reason to write. After a failed start it must
    // leave the file alone, or the damaged data, which may still be repaired by hand, would be
    // lost.
    options.save_on_exit = true;
    DevServer server(options);
    QString error;
    EXPECT_FALSE(server.start(&error)) << damaged.constData();
    EXPECT_TRUE(error.contains(path("bad.json"))) << error.toStdString();
    server.stop();
    EXPECT_EQ(test::file_bytes(path("bad.json")), damaged);  // never overwritten
  }
}

TEST_F(WorldTest, SavesFriendshipsAndTokenDigestsOnExit) {
  const QString file = path("saved.json");  // absent: starts from the built-in world
  ASSERT_TRUE(fx.start({.data_file = file, .save_on_exit = true}));
  std::string token;
  {
    TestClient& c = entered("Aria");
    c.send("FriendAdd", {Value("Nox")});
    // The notice shows that the server has handled the request; stopping earlier could save a
    // world without it.
    ASSERT_TRUE(c.wait_count("FriendNotice", 1));
    // Sent without payloads by a client that has already entered, "AppLogin" is answered with a
    // token. The later call passes that token to sign in.
    c.send("AppLogin", {});
    token = text0(c.next("AppLogin"));
  }
  fx.stop();
  const QByteArray saved = test::file_bytes(file);
  ASSERT_FALSE(saved.isEmpty());
  // The token itself must not be in the file, yet the sign-in after the restart has to accept it,
  // so what is saved must be enough to check it.
  EXPECT_FALSE(saved.contains(QByteArray::fromStdString(token)));

  ASSERT_TRUE(fx.start({.data_file = file}));
  // Nox has not accepted, so what survives the restart is a pending request between the two.
  EXPECT_NE(fx.server().world().request_between(1001, fx.character_id("Nox")), nullptr);
  EXPECT_EQ(fx.server().world().presence(1001), Presence::Offline);  // no connection now
  TestClient& again = connect_client();
  again.send("AppLogin", {Value(token), Value(LOGIN_VERSION)});
  EXPECT_EQ(again.next("UserCharacters").action, "UserCharacters");
}

}  // namespace vorn
