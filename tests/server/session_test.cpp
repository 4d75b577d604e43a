// Sign-in, tokens, characters, maintenance, the in-game refusal, silence and bad input.
#include <QLoggingCategory>
#include <algorithm>
#include <functional>

#include "platform/logging.h"
#include "server_test_base.h"

// Exercises a connection's life on the development server, from the announced language through
// sign-in and entering a character to logout, replacement or closing. Tests build on the steps of
// ServerTest: connect_client, then signed_in, then entered, each of which waits for the server's
// answer before it returns. Refused sign-ins and entries come back as Deny packets, while a
// connection the server ends is judged by its close reason. The fixture acts as the control side,
// switching maintenance, silence and in-game state and reading the packet log. The logging
// category is declared so that the verbose test can ask whether its info level is on.
Q_DECLARE_LOGGING_CATEGORY(lc_devserver)

namespace vorn {

namespace {

// Expects a character list packet, whose first payload keeps positional rows under
// "character_data" with the name at index 1. The order of the rows is kept, so comparisons also
// check the server's ordering.
std::vector<std::string> row_names(const DecodedPacket& characters) {
  std::vector<std::string> names;
  for (const Value& row : characters.payloads[0]["character_data"].as_array())
    names.push_back(row[1].as_str(""));
  return names;
}

}  // namespace

TEST_F(ServerTest, AnnouncesItsSiteAndAnswersPings) {
  TestClient& c = connect_client();
  const DecodedPacket& config = c.last("AuthConfig");
  ASSERT_EQ(config.payloads.size(), 6u);
  EXPECT_EQ(config.payloads[5].as_str(""), fx.site_url().toStdString());
  // The announced address has to contain the port this fixture serves HTTP on, so it is built from
  // http_port() and not from a fixed number.
  EXPECT_EQ(fx.site_url(), QStringLiteral("http://127.0.0.1:%1").arg(fx.http_port()));

  c.send("CompanionPing");
  EXPECT_TRUE(c.next("CompanionPing").payloads.empty());
}

TEST_F(ServerTest, PasswordLoginListsTheAccountsCharacters) {
  TestClient& c = signed_in();
  const DecodedPacket& list = c.last("UserCharacters");
  EXPECT_EQ(row_names(list), (std::vector<std::string>{"Aria", "Borin", "Cinder"}));
  // Rows have no keys; the fields are known by position: 0 is the id, 1 the name, 2 the level and
  // 4 the job class.
  const Value& aria = list.payloads[0]["character_data"][0];
  EXPECT_EQ(aria[0].as_int(), 1001);
  EXPECT_EQ(aria[2].as_int(), 55);  // level
  EXPECT_EQ(aria[4].as_int(), 12);  // job class

  // The e-mail signs in too, letter case aside.
  TestClient& by_mail = signed_in("Demo@Vorn.local", "demo");
  EXPECT_EQ(row_names(by_mail.last("UserCharacters")).size(), 3u);
}

TEST_F(ServerTest, WrongCredentialsAreDeniedInTheConnectionsLanguage) {
  struct Case {
    const char* language;
    const char* login;
    const char* password;
    const char* text;
  };
  // An unknown login gets the same text as a wrong password, so the answer does not tell which of
  // the two was wrong. The "DEMO" case shows that letter case counts in a password.
  const Case cases[] = {
      {"ru", "demo", "wrong", "Неверный логин или пароль"},
      {"en", "demo", "wrong", "Wrong login or password"},
      {"en", "nobody", "demo", "Wrong login or password"},
      {"ru", "demo", "", "Неверный логин или пароль"},
      {"de", "demo", "DEMO", "Неверный логин или пароль"},  // unknown language: Russian
  };
  for (const Case& k : cases) {
    // The language belongs to the connection, so every case opens its own.
    TestClient& c = connect_client(k.language);
    c.send("Login", {Value(k.login), Value(k.password), Value(LOGIN_VERSION)});
    EXPECT_EQ(text0(c.next("Deny")), k.text) << k.language << " " << k.login;
    EXPECT_EQ(c.count("UserCharacters"), 0);
  }
}

TEST_F(ServerTest, SecondFactorAsksAgainUntilTheCodeIsRight) {
  TestClient& c = connect_client("en");
  c.send("TwoFactorCode", {Value("123456")});  // nothing pending: ignored
  c.send("Login", {Value("twofa"), Value("twofa"), Value(LOGIN_VERSION)});
  // The first request for a code has an empty text; after a wrong code the same action carries the
  // error.
  EXPECT_EQ(text0(c.next("TwoFactor")), "");
  // One TwoFactor so far means that the code sent before the login drew no answer.
  EXPECT_EQ(c.count("TwoFactor"), 1);

  c.send("TwoFactorCode", {Value("000000")});
  EXPECT_EQ(text0(c.next("TwoFactor")), "Wrong 2FA code");
  EXPECT_EQ(c.count("UserCharacters"), 0);

  // A failed login in between ends the half-finished one: its code signs nothing in.
  c.send("Login", {Value("demo"), Value("wrong"), Value(LOGIN_VERSION)});
  EXPECT_EQ(text0(c.next("Deny")), "Wrong login or password");
  c.send("TwoFactorCode", {Value("123456")});
  EXPECT_TRUE(c.stays_without("UserCharacters"));
  // Still the two from before, one for the login and one for the wrong code: the late code did not
  // make the server ask again.
  EXPECT_EQ(c.count("TwoFactor"), 2);

  c.send("Login", {Value("twofa"), Value("twofa"), Value(LOGIN_VERSION)});
  EXPECT_EQ(text0(c.next("TwoFactor")), "");
  // Spaces around the code are ignored.
  c.send("TwoFactorCode", {Value(" 123456 ")});
  EXPECT_EQ(row_names(c.next("UserCharacters")), (std::vector<std::string>{"Kestrel"}));
}

// AppLogin has three forms, told apart by their payloads: none asks for a new token, a token with
// the version signs in, and a token alone revokes it.
TEST_F(ServerTest, TokensAreIssuedUsedAndRevoked) {
  TestClient& stranger = connect_client();
  stranger.send("AppLogin", {});  // no account yet: no token
  EXPECT_TRUE(stranger.stays_without("AppLogin"));

  TestClient& first = signed_in();
  first.send("AppLogin", {});
  const std::string token = text0(first.next("AppLogin"));
  // 32 bytes are 256 bits, and at 6 bits a character that takes 42.67, rounded up to 43.
  EXPECT_EQ(token.size(), 43u);  // 32 random bytes, URL-safe Base64 without padding
  EXPECT_EQ(
      token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
      std::string::npos);
  // A second request gives a different token and leaves the first one valid, as the sign-in below
  // uses the first.
  first.send("AppLogin", {});
  EXPECT_NE(text0(first.next("AppLogin")), token);

  TestClient& again = connect_client();
  again.send("AppLogin", {Value(token), Value(LOGIN_VERSION)});
  EXPECT_EQ(row_names(again.next("UserCharacters")).size(), 3u);

  again.send("AppLogin", {Value(token)});  // sign-out form: revokes, no answer
  TestClient& later = connect_client("en");
  later.send("AppLogin", {Value(token), Value(LOGIN_VERSION)});
  // A revoked token is refused with the text for an expired sign-in.
  EXPECT_EQ(text0(later.next("Deny")), "Your sign-in has expired — please sign in again");
  EXPECT_EQ(again.count("Deny"), 0);
}

TEST_F(ServerTest, CredentialsNeverReachThePacketLog) {
  TestClient& c = signed_in();
  c.send("AppLogin", {});
  const std::string token = text0(c.next("AppLogin"));
  c.send("AppLogin", {Value(token), Value(LOGIN_VERSION)});
  c.send("TwoFactorCode", {Value("123456")});
  c.send("AppLink", {Value("abcdefghijklmnopqrstuvwx12345678"), Value(LOGIN_VERSION)});
  // AppLink is the last packet sent and a connection's requests are handled in order, so once it
  // has been received the earlier ones are in the log as well.
  ASSERT_TRUE(fx.wait_received("AppLink"));
  std::vector<std::string> texts;
  // Gathers strings from nested arrays at any depth. It is a named std::function because the
  // lambda has to call itself.
  std::function<void(const Value&)> collect = [&](const Value& v) {
    if (v.is_str()) texts.push_back(v.as_str());
    for (const Value& item : v.as_array()) collect(item);
  };
  for (const DevLogEntry& e : fx.server().packet_log()) collect(Value(e.payloads));
  // The count compares whole strings, so a secret is found when it stands as a value of its own.
  for (const std::string& secret :
       {token, std::string("123456"), std::string("abcdefghijklmnopqrstuvwx12345678")})
    EXPECT_EQ(std::count(texts.begin(), texts.end(), secret), 0) << secret;
  // Masking works on single fields: the password becomes "***" while the login and the version
  // stay readable.
  EXPECT_EQ(fx.last_received("Login")->payloads[1].as_str(""), "***");
  EXPECT_EQ(fx.last_received("Login")->payloads[0].as_str(""), "demo");
  EXPECT_EQ(fx.last_received("Login")->payloads[2].as_str(""), LOGIN_VERSION);
}

TEST_F(ServerTest, VerboseLogNamesActionsButNoCredentials) {
  DevServerFixture::Options options;
  options.verbose = true;
  // SetUp has already started the server with default options; this starts it again with verbose
  // logging, before any client connects.
  ASSERT_TRUE(fx.start(options));
  std::string token;
  std::vector<std::string> captured;
  {
    // The capture lives just for this block, so its lines are copied out before it ends and are
    // checked afterwards.
    AppLogCapture capture;
    TestClient& c = signed_in("demo", "demo");
    c.send("AppLogin", {});
    token = text0(c.next("AppLogin"));
    c.send("AppLogin", {Value(token), Value(LOGIN_VERSION)});
    // The second list answers the token sign-in, so the server has handled the packet with the
    // token before the lines are taken.
    ASSERT_TRUE(c.wait_count("UserCharacters", 2));
    signed_in("twofa", "twofa");  // with the code 123456
    captured = capture.lines();
  }

  // Without this check an empty capture would pass, since the loop would find no credentials in
  // it.
  bool named_login = false;
  for (const std::string& text : captured) {
    const QString line = QString::fromStdString(text);
    named_login = named_login || line.contains(QStringLiteral("<- Login"));
    EXPECT_FALSE(line.contains(QString::fromStdString(token))) << line.toStdString();
    EXPECT_FALSE(line.contains(QStringLiteral("123456"))) << line.toStdString();
  }
  EXPECT_TRUE(named_login);
  // Logging categories are shared by the whole process, so verbose output left on would carry over
  // into later tests.
  fx.start();  // and quiet again
  EXPECT_FALSE(lc_devserver().isInfoEnabled());
}

TEST_F(ServerTest, EnteringSendsTheCompanionRecordAndFriends) {
  TestClient& c = entered("Aria");
  const Value& me = c.last("CompanionEnter").payloads[0];
  EXPECT_EQ(me["id"].as_int(), 1001);
  EXPECT_EQ(me["name"].as_str(""), "Aria");
  EXPECT_EQ(me["job_class"].as_int(), 12);
  EXPECT_EQ(me["level"].as_int(), 55);
  EXPECT_EQ(me["look"], Value::array({1, 4, 2}));
  // The fallback "x" differs from the expected empty text, so a missing field fails instead of
  // passing as empty; -1 does the same for the count below.
  EXPECT_EQ(me["staff"].as_str("x"), "");
  EXPECT_EQ(me["market_pending"].as_int(-1), 0);
  EXPECT_GT(c.last("FriendList").payloads[0]["friends"].size(), 0u);
  EXPECT_EQ(fx.companions("Aria"), 1);

  TestClient& gm = entered("Warden", "gm", "gm");
  EXPECT_EQ(gm.last("CompanionEnter").payloads[0]["staff"].as_str(""), "gm");
  EXPECT_EQ(gm.last("CompanionEnter").payloads[0]["market_pending"].as_int(), 2);

  // Someone else's character, or none at all.
  gm.send("CompanionEnter", {Value(1001)});
  EXPECT_EQ(text0(gm.next("Deny")), "Такого персонажа нет на аккаунте");
  gm.send("CompanionEnter", {Value("Aria")});
  EXPECT_EQ(text0(gm.next("Deny")), "Такого персонажа нет на аккаунте");
}

TEST_F(ServerTest, LogoutReturnsToTheCharacterList) {
  TestClient& c = entered("Borin");
  c.send("Logout");
  // Logout leaves the character but not the account: the list comes back without a new sign-in.
  EXPECT_EQ(row_names(c.next("UserCharacters")).size(), 3u);
  EXPECT_EQ(fx.companions("Borin"), 0);
  c.send("OnlineList");  // no character entered any more
  EXPECT_TRUE(c.stays_without("OnlineList"));
}

TEST_F(ServerTest, NothingButSignInIsServedBeforeSignIn) {
  TestClient& c = connect_client();
  for (const char* action : {"OnlineList", "FriendList", "CompanionCharacter", "Logout"})
    c.send(action);
  c.send("CompanionEnter", {Value(1001)});
  c.send("FriendAdd", {Value("Alice")});
  // The ping is sent last and requests are answered in order, so its answer shows that those
  // before it have been dealt with.
  c.send("CompanionPing");
  ASSERT_TRUE(c.wait_count("CompanionPing", 1));
  // Counts packets of any action, so an unexpected answer to one of the requests above would show
  // up here.
  EXPECT_EQ(c.got.size(), 2u);  // AuthConfig and the ping's answer
  EXPECT_EQ(fx.companions("Aria"), 0);
}

TEST_F(ServerTest, AnotherConnectionOfTheSameCharacterReplacesTheFirst) {
  TestClient& first = entered("Aria");
  TestClient& second = entered("Aria");
  ASSERT_TRUE(first.wait_closed());
  EXPECT_EQ(first.close_reason, QStringLiteral("Вход с другого устройства"));
  EXPECT_FALSE(second.closed);
  // The replacement leaves one companion, not two, although both connections entered the same
  // character.
  EXPECT_EQ(fx.companions("Aria"), 1);
}

TEST_F(ServerTest, MaintenanceClosesConnectionsAndRefusesLogins) {
  TestClient& c = entered("Aria");
  // The token is fetched while logins still work, to be tried during maintenance and again after
  // it.
  c.send("AppLogin", {});
  const std::string token = text0(c.next("AppLogin"));

  fx.set_maintenance(true);
  ASSERT_TRUE(c.wait_closed());
  EXPECT_TRUE(c.close_reason.startsWith(QStringLiteral("Сервер обновляется")))
      << c.close_reason.toStdString();
  EXPECT_EQ(fx.companions("Aria"), 0);

  // Every way in is refused with the same maintenance text, in any language.
  TestClient& by_password = connect_client("en");
  by_password.send("Login", {Value("demo"), Value("demo"), Value(LOGIN_VERSION)});
  // This connection chose English, yet its refusal equals the Russian close reason: the
  // maintenance text is not translated.
  EXPECT_EQ(QString::fromStdString(text0(by_password.next("Deny"))), c.close_reason);
  TestClient& by_token = connect_client();
  by_token.send("AppLogin", {Value(token), Value(LOGIN_VERSION)});
  EXPECT_EQ(QString::fromStdString(text0(by_token.next("Deny"))), c.close_reason);
  // The token survives maintenance.
  fx.set_maintenance(false);
  // Sent on the connection that was just refused, which shows that a refusal leaves it open and
  // able to sign in later.
  by_token.send("AppLogin", {Value(token), Value(LOGIN_VERSION)});
  EXPECT_EQ(by_token.next("UserCharacters").action, "UserCharacters");
}

TEST_F(ServerTest, MaintenanceTextsAlwaysCarryThePrefix) {
  // An empty text gives the default sentence, a text that already begins with the prefix is kept
  // as it is, and another one is put after the prefix, as "до 05:00" becomes "Сервер обновляется…
  // до 05:00".
  const struct {
    const char* given;
    const char* reason;
  } cases[] = {
      {"", "Сервер обновляется… Зайдите через несколько минут"},
      {"Сервер обновляется до 0.617", "Сервер обновляется до 0.617"},
      {"до 05:00", "Сервер обновляется… до 05:00"},
  };
  for (const auto& k : cases) {
    // The client connects before maintenance is switched on, because the text under test reaches
    // it as the reason for closing.
    TestClient& c = connect_client();
    fx.set_maintenance(true, QString::fromUtf8(k.given));
    ASSERT_TRUE(c.wait_closed());
    EXPECT_EQ(c.close_reason, QString::fromUtf8(k.reason));
    fx.set_maintenance(false);
  }
}

TEST_F(ServerTest, CharacterInTheGameIsRefusedUntilItLeaves) {
  TestClient& c = entered("Aria");
  // Taking a character out of the game that is not in it leaves its companion as it is.
  ASSERT_TRUE(fx.set_in_game("Aria", false));
  EXPECT_EQ(fx.companions("Aria"), 1);
  c.send("OnlineList");
  EXPECT_EQ(c.next("OnlineList").action, "OnlineList");

  // Entering the game takes the character away from the app: its companion connection is closed
  // with a reason, and later entries are denied until it leaves.
  ASSERT_TRUE(fx.set_in_game("Aria", true));
  ASSERT_TRUE(c.wait_closed());
  EXPECT_EQ(c.close_reason, QStringLiteral("Персонаж вошёл в игру"));

  TestClient& again = signed_in("demo", "demo", "en");
  again.send("CompanionEnter", {Value(1001)});
  EXPECT_EQ(text0(again.next("Deny")), "The character is in the game right now");
  again.send("CompanionEnter", {Value(fx.character_id("Cinder"))});  // playing from the start
  EXPECT_EQ(text0(again.next("Deny")), "The character is in the game right now");
  // Other characters of the account are not affected.
  again.send("CompanionEnter", {Value(1002)});
  EXPECT_EQ(again.next("CompanionEnter").payloads[0]["name"].as_str(""), "Borin");

  // Leaving the game is enough to lift the refusal; the same connection can then enter the
  // character without signing in again.
  ASSERT_TRUE(fx.set_in_game("Aria", false));
  again.send("CompanionEnter", {Value(1001)});
  EXPECT_EQ(again.next("CompanionEnter").payloads[0]["name"].as_str(""), "Aria");
  EXPECT_FALSE(fx.set_in_game("Nobody", true));
}

TEST_F(ServerTest, SilenceAnswersNothingButKeepsTheSocket) {
  TestClient& c = entered("Aria");
  fx.set_silence(true);
  c.send("CompanionPing");
  c.send("OnlineList");
  // Waiting for receipt proves that the request reached the server, so the missing answer is due
  // to silence and not to a slow delivery.
  EXPECT_TRUE(fx.wait_received("OnlineList"));
  EXPECT_TRUE(c.stays_without("CompanionPing", 300));
  EXPECT_EQ(c.count("OnlineList"), 0);
  EXPECT_FALSE(c.closed);
  // Silence holds back answers to requests but not packets sent from the control side; the result
  // 1 is the number of connections reached.
  EXPECT_EQ(fx.send("Aria", "PartyNotice", {Value("control still reaches")}), 1);
  EXPECT_EQ(text0(c.next("PartyNotice")), "control still reaches");

  fx.set_silence(false);
  c.send("CompanionPing");
  EXPECT_EQ(c.next("CompanionPing").action, "CompanionPing");
}

TEST_F(ServerTest, DropCutsOrClosesWithAReason) {
  TestClient& cut = entered("Aria");
  TestClient& told = entered("Kestrel", "twofa", "twofa");
  // Without a reason the connection is cut and the client sees an empty one; the return value
  // counts the connections dropped.
  EXPECT_EQ(fx.drop("Aria"), 1);
  ASSERT_TRUE(cut.wait_closed());
  EXPECT_TRUE(cut.close_reason.isEmpty());
  // Dropping by character name leaves the other character's connection alone.
  EXPECT_FALSE(told.closed);
  EXPECT_EQ(fx.drop("Kestrel", QStringLiteral("Проверка связи")), 1);
  ASSERT_TRUE(told.wait_closed());
  EXPECT_EQ(told.close_reason, QStringLiteral("Проверка связи"));
  EXPECT_TRUE(fx.wait_connections(0));
}

TEST_F(ServerTest, PagesOfOtherSitesCannotConnect) {
  // The port plays no part: local origins are accepted with another port or with none, and the
  // foreign host is refused.
  for (const char* origin : {"http://127.0.0.1:8082", "http://localhost", "http://evil.example"}) {
    // The constructor's argument is the origin that QWebSocket sends in its handshake, which lets
    // the test pose as a page of that site.
    QWebSocket socket(QString::fromLatin1(origin));
    socket.open(fx.ws_url());
    const bool local = std::string(origin).find("evil") == std::string::npos;
    // Waits for either final state, as a refused handshake ends unconnected and waiting for a
    // connection alone would run until the time limit.
    TestClient::wait([&] {
      return socket.state() == QAbstractSocket::ConnectedState ||
             socket.state() == QAbstractSocket::UnconnectedState;
    });
    EXPECT_EQ(socket.state() == QAbstractSocket::ConnectedState, local) << origin;
  }
}

TEST_F(ServerTest, GarbageFromAClientIsDroppedAndTheServerGoesOn) {
  TestClient& c = connect_client();
  const std::vector<Bytes> garbage = {
      {},                                                // empty message
      {0x01, 0xA7, 0x00},                                // cut-off header
      {0x01, 0xA7, 0x00, 0x09, 0x00, 0x90},              // payload shorter than announced
      {0x02, 0xA7, 0x00, 0x01, 0x00, 0x90},              // unknown protocol version
      {0x01, 0x11, 0x00, 0x01, 0x00, 0x90},              // id 17 is not assigned
      {0x01, 0x06, 0x00, 0x03, 0x00, 0xC1, 0xFF, 0xFE},  // "Login" with undecodable payload
      {0x01, 0x06, 0x00, 0x01, 0x00, 0x07},              // "Login" whose payload is not an array
      {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
  };
  for (const Bytes& bytes : garbage) c.send_raw(bytes);
  // A text frame, while the packets themselves travel as binary messages.
  c.socket.sendTextMessage(QStringLiteral("hello"));
  c.send("Login", {Value(7), Value::map({{"x", 1}}), Value()});  // wrong kinds
  // Sent after the bad input on the same connection, so its answer shows that the server got past
  // all of it and kept the socket.
  c.send("CompanionPing");
  ASSERT_TRUE(c.wait_count("CompanionPing", 1));
  EXPECT_FALSE(c.closed);
  EXPECT_EQ(c.count("UserCharacters"), 0);

  // A bad packet in the middle of a message leaves its neighbours alone.
  Bytes mixed = Packet("CompanionPing").to_bytes();
  mixed.insert(mixed.end(), {0x01, 0x11, 0x00, 0x01, 0x00, 0x90});
  const Bytes ping = Packet("CompanionPing").to_bytes();
  mixed.insert(mixed.end(), ping.begin(), ping.end());
  c.send_raw(mixed);
  // One answer came from the ping above and two come from this message: 1 + 2 = 3.
  EXPECT_TRUE(c.wait_count("CompanionPing", 3));

  signed_in();  // and new connections are served
}

}  // namespace vorn
