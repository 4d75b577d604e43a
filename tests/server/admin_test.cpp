// Administration: staff only, market decisions, the maintenance countdown, announcements,
// the message of the day, the account search in pages, and bans that keep an account out.
#include <QFile>
#include <QTemporaryDir>

#include "dev_admin.h"
#include "platform/json_value.h"
#include "server_test_base.h"

namespace vorn {

namespace {

// Helpers for driving the server as a client would: an operation name and its arguments go out in
// one "AppAdmin" packet, and the answer of the same name holds "error" on a refusal or the
// requested data beside "view". fx, from ServerTest, owns the server and its clock, so tests move
// time with advance_clock() and let the server act on it with tick().
class AdminServerTest : public ServerTest {
 protected:
  TestClient& gm() { return entered("Warden", "gm", "gm"); }

  // Sends one operation and returns the answer map.
  static Value ask(TestClient& c, Value::Array payload) {
    c.send("AppAdmin", std::move(payload));
    const DecodedPacket& answer = c.next("AppAdmin");
    // An answer without payloads becomes a null Value, so payloads[0] is not read from an empty
    // list.
    return answer.payloads.empty() ? Value() : answer.payloads[0];
  }

  // The pointer is dereferenced unchecked: the running server must have the DevAdmin feature.
  DevAdmin& admin() { return *fx.server().feature<DevAdmin>(); }

  // The login answer of a fresh connection: "UserCharacters" or the "Deny" text.
  std::string try_login(const char* login, const char* password) {
    TestClient& c = connect_client();
    c.send("Login", {Value(login), Value(password), Value(LOGIN_VERSION)});
    // Either packet ends the wait, since the caller may expect a refusal or a success. ASSERT_TRUE
    // cannot stand here, because it needs a function that returns void; after a timeout the
    // failure is recorded and the helper still returns.
    EXPECT_TRUE(c.wait([&] { return c.count("UserCharacters") + c.count("Deny") > 0; }));
    return c.count("Deny") > 0 ? text0(c.last("Deny")) : std::string("signed in");
  }
};

TEST_F(AdminServerTest, OnlyStaffAreServed) {
  TestClient& player = entered("Aria");
  for (const char* operation : {"market", "server", "accounts", "ban"}) {
    // The same extra argument goes with each operation, and the answer is the same access error
    // each time: the role decides, not the operation or what it was given.
    const Value answer = ask(player, {Value(operation), Value(1)});
    EXPECT_EQ(answer["error"].as_str(""), "Нет доступа: раздел только для ГМ и администраторов");
    EXPECT_TRUE(answer["view"].is_null()) << operation;
  }
  TestClient& staff = gm();
  EXPECT_EQ(ask(staff, {Value("nonsense")})["error"].as_str(""), "Неизвестная операция");
  EXPECT_EQ(ask(staff, {Value("market")})["view"].as_str(""), "market");
}

// The steps build on each other and on the default world, which starts with two pending requests.
// Approving one moves it to "listed", rejecting the other moves it to "done", so the pending count
// goes 2, 1, 0.
TEST_F(AdminServerTest, MarketDecisionsCheckTheirValuesAndMoveTheRequests) {
  TestClient& c = gm();
  // The count already comes with the packet that enters the character, before any market request
  // is sent.
  EXPECT_EQ(c.last("CompanionEnter").payloads[0]["market_pending"].as_int(), 2);
  const Value market = ask(c, {Value("market")});
  ASSERT_EQ(market["pending"].size(), 2u);
  // Ids are kept because positions shift: once the first request is approved, the second one moves
  // up to index 0.
  const int64_t cards = market["pending"][0]["id"].as_int();
  const int64_t jelly = market["pending"][1]["id"].as_int();
  EXPECT_EQ(market["pending"][0]["qty"].as_int(), 3);
  EXPECT_EQ(market["reason_max"].as_int(), 200);

  struct Refusal {
    int64_t price;
    int64_t pieces;
    const char* error;
  };
  // Each row breaks one bound and keeps the other value valid, so the error can come from that
  // bound alone. The last row asks for 4 pieces where the request has 3. A refusal must leave the
  // request pending, as the approval below uses the same id.
  for (const Refusal& r : {Refusal{0, 3, "Цена за штуку должна быть больше нуля"},
                           Refusal{-5, 3, "Цена за штуку должна быть больше нуля"},
                           Refusal{100, 0, "Количество должно быть больше нуля"},
                           Refusal{100, 4, "Заявка просит только 3 шт."}}) {
    const Value answer =
        ask(c, {Value("market_approve"), Value(cards), Value(r.price), Value(r.pieces)});
    EXPECT_EQ(answer["error"].as_str(""), r.error);
    EXPECT_TRUE(answer["view"].is_null());
  }

  // Approving 2 of the 3 pieces settles the whole request: it leaves "pending", and the third
  // piece does not stay behind there.
  const Value approved = ask(c, {Value("market_approve"), Value(cards), Value(1500), Value(2)});
  EXPECT_EQ(approved["notice"].as_str(""), "Одобрено: Карта Поринга ×2 по 1500 z");
  EXPECT_EQ(approved["pending"].size(), 1u);
  // The new listing is looked for at the end, since the default world already has one in "listed".
  // Decided requests below are read from the front of "done".
  const Value& listed = approved["listed"][approved["listed"].size() - 1];
  EXPECT_EQ(listed["qty_approved"].as_int(), 2);
  EXPECT_EQ(listed["qty_left"].as_int(), 2);
  EXPECT_GT(listed["listed_until"].as_int(), admin().unix_now());

  const Value repriced = ask(c, {Value("market_price"), Value(cards), Value(1200)});
  EXPECT_EQ(repriced["notice"].as_str(""), "Новая цена Карта Поринга: 1200 z за шт.");
  EXPECT_EQ(ask(c, {Value("market_price"), Value(cards), Value(0)})["error"].as_str(""),
            "Цена за штуку должна быть больше нуля");

  // 201 characters is one more than reason_max. The refusal must not decide the request, because
  // the next call rejects it with a valid reason.
  EXPECT_FALSE(ask(c, {Value("market_reject"), Value(jelly), Value(std::string(201, 'x'))})["error"]
                   .is_null());
  const Value rejected = ask(c, {Value("market_reject"), Value(jelly), Value("  дубль  ")});
  EXPECT_EQ(rejected["pending"].size(), 0u);
  EXPECT_EQ(rejected["done"][0]["status"].as_str(""), "rejected");
  EXPECT_EQ(rejected["done"][0]["reason"].as_str(""), "дубль");
  // A request can be decided once; the second attempt finds it no longer pending, and the text
  // names it by its id.
  EXPECT_EQ(ask(c, {Value("market_reject"), Value(jelly), Value("")})["error"].as_str(""),
            "Заявки #2 нет или она уже решена");
  // The staff character's record follows the count.
  EXPECT_EQ(fx.server().world().character(1201)->market_pending, 0);
}

TEST_F(AdminServerTest, ListingsSellAndExpireAsTheMarketMovesOn) {
  TestClient& c = gm();
  const Value before = ask(c, {Value("market")});
  ASSERT_EQ(before["listed"].size(), 1u);
  const int64_t left = before["listed"][0]["qty_left"].as_int();
  // One tick sells one piece of the listing.
  fx.tick();
  const Value after = ask(c, {Value("market")});
  EXPECT_EQ(after["listed"][0]["qty_left"].as_int(), left - 1);
  // The piece went to a buyer: a new sale entry, or one more on the last buyer's.
  auto sold = [](const Value& request) {
    int64_t pieces = 0;
    for (const Value& sale : request["sales"].as_array()) pieces += sale["qty"].as_int();
    return pieces;
  };
  EXPECT_EQ(sold(after["listed"][0]), sold(before["listed"][0]) + 1);
  // Eight days, 691200 seconds, take the clock past the end of the listing. The status "expired"
  // then tells this ending apart from one where the pieces ran out.
  fx.advance_clock(8 * 86400.0);
  fx.tick();
  const Value expired = ask(c, {Value("market")});
  EXPECT_EQ(expired["listed"].size(), 0u);
  EXPECT_EQ(expired["done"][0]["status"].as_str(""), "expired");
}

TEST_F(AdminServerTest, MaintenanceCountdownEndsWithEveryoneOutAndCanBeCancelled) {
  TestClient& c = gm();
  TestClient& player = entered("Aria");
  // The values sit just outside the range at both ends, 0 and 24 * 60 + 1 = 1441, with a negative
  // one between them.
  for (int64_t minutes : {int64_t(0), int64_t(-3), int64_t(24 * 60 + 1)})
    EXPECT_EQ(ask(c, {Value("maint"), Value(minutes), Value("")})["error"].as_str(""),
              "Минуты — от 1 до 1440");

  Value answer = ask(c, {Value("maint"), Value(10), Value("Новая карта")});
  EXPECT_EQ(answer["notice"].as_str(""), "Обновление объявлено: все выйдут через 10 мин");
  EXPECT_EQ(answer["maintenance"]["author"].as_str(""), "Warden");
  // Ten minutes are reported as 600 seconds, with nothing lost yet because the test has not moved
  // the clock.
  EXPECT_EQ(answer["maintenance"]["left"].as_int(), 600);
  EXPECT_EQ(answer["maintenance"]["message"].as_str(""), "Новая карта");
  EXPECT_EQ(text0(player.nth("Broadcast", 0)),
            "Через 10 мин сервер уходит на обновление, все выйдут с сохранением. Новая карта");
  // A second countdown is refused while one is running; it does not replace the first.
  EXPECT_FALSE(ask(c, {Value("maint"), Value(5), Value("")})["error"].is_null());

  answer = ask(c, {Value("maint_clear")});
  EXPECT_EQ(answer["notice"].as_str(""), "Обновление отменено");
  EXPECT_TRUE(answer["maintenance"].is_null());
  // 700 seconds is beyond the 600 of the cancelled countdown, so maintenance would have begun by
  // now had the cancellation not held.
  fx.advance_clock(700);
  fx.tick();
  EXPECT_FALSE(fx.server().maintenance());

  // One minute ends within the 61 seconds added next. The staff connection is closed along with
  // the player's, so c can send nothing after this and the last check needs a fresh connection.
  ask(c, {Value("maint"), Value(1), Value("")});
  fx.advance_clock(61);
  fx.tick();
  EXPECT_TRUE(fx.server().maintenance());
  EXPECT_TRUE(player.wait_closed());
  EXPECT_TRUE(c.wait_closed());
  // rfind with position 0 matches at the start of the text only, so this checks the prefix and
  // leaves the rest open.
  EXPECT_EQ(try_login("demo", "demo").rfind("Сервер обновляется", 0), 0u);
}

TEST_F(AdminServerTest, BroadcastAndMessageOfTheDay) {
  TestClient& c = gm();
  TestClient& player = entered("Aria");
  EXPECT_EQ(ask(c, {Value("broadcast"), Value("   ")})["error"].as_str(""),
            "Пустое оповещение не отправить");
  const Value sent = ask(c, {Value("broadcast"), Value("Ивент в 20:00")});
  // The two connections are this test's own clients. The status below counts 4 online, because it
  // includes Eska and Sova, who have no client here.
  EXPECT_EQ(sent["notice"].as_str(""), "Оповещение отправлено: подключений 2");
  EXPECT_EQ(sent["broadcasts"][0]["message"].as_str(""), "Ивент в 20:00");
  EXPECT_EQ(sent["broadcasts"][0]["author"].as_str(""), "Warden");
  EXPECT_EQ(text0(player.nth("Broadcast", 0)), "Ивент в 20:00");

  // Eleven lines with ten line breaks, one line over the limit.
  const std::string eleven = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11";
  EXPECT_EQ(ask(c, {Value("motd"), Value(eleven)})["error"].as_str(""),
            "Сообщение дня — не больше 10 строк");
  // The saved text has plain \n breaks and loses its trailing empty lines.
  const Value saved = ask(c, {Value("motd"), Value("Привет\r\nВторая\n\n")});
  EXPECT_EQ(saved["motd"].as_str(""), "Привет\nВторая");

  const Value status = ask(c, {Value("server")});
  EXPECT_EQ(status["version"].as_str(""), "0.616");
  EXPECT_EQ(status["online_game"].as_int(), 4);
  EXPECT_EQ(status["online_app"].as_int(), 4);  // Eska, Sova, Aria, Warden
  EXPECT_LE(status["started_at"].as_int(), status["now"].as_int());
  EXPECT_TRUE(status["min_app"].is_null());
}

TEST_F(AdminServerTest, AccountSearchPagesThroughMatches) {
  // A world with many more accounts.
  bool ok = false;
  Value world = parse_json(default_world_json(), &ok);
  ASSERT_TRUE(ok);
  Value::Array accounts = world["accounts"].as_array();
  // Two-digit padding gives player00 to player44, so order by text equals order by number and the
  // first row is predictable.
  for (int i = 0; i < 45; ++i)
    accounts.push_back(
        Value::map({{"login", QString("player%1").arg(i, 2, 10, QChar('0')).toStdString()},
                    {"email", "p@vorn.local"},
                    {"password", "x"}}));
  world.mut_map().set("accounts", Value(std::move(accounts)));
  QTemporaryDir dir;
  const QString path = dir.filePath("world.json");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(to_json(world));
  // Closing writes out buffered data before the server reads the file. The restart is what loads
  // the new world, so clients are created after it.
  file.close();
  fx.stop();
  ASSERT_TRUE(fx.start({.data_file = path}));

  TestClient& c = gm();
  Value page = ask(c, {Value("accounts"), Value("player"), Value(0)});
  EXPECT_EQ(page["total"].as_int(), 45);
  // Pages hold 20 rows and count from 0: 45 matches make 3 pages, and page 2 has the remaining 45
  // - 40 = 5. A page past the end, such as 99, is answered with the last one.
  EXPECT_EQ(page["pages"].as_int(), 3);
  EXPECT_EQ(page["rows"].size(), 20u);
  EXPECT_EQ(page["rows"][0]["username"].as_str(""), "player00");
  page = ask(c, {Value("accounts"), Value("player"), Value(2)});
  EXPECT_EQ(page["page"].as_int(), 2);
  EXPECT_EQ(page["rows"].size(), 5u);
  EXPECT_EQ(ask(c, {Value("accounts"), Value("player"), Value(99)})["page"].as_int(), 2);

  // By character name, letter case aside; a row names the characters.
  page = ask(c, {Value("accounts"), Value("KESTREL"), Value(0)});
  ASSERT_EQ(page["rows"].size(), 1u);
  EXPECT_EQ(page["rows"][0]["username"].as_str(""), "twofa");
  EXPECT_EQ(page["rows"][0]["chars"][0].as_str(""), "Kestrel");
  // An empty search matches every account: the 45 added here and 3 from the default world.
  EXPECT_EQ(ask(c, {Value("accounts"), Value(""), Value(0)})["total"].as_int(), 48);
}

TEST_F(AdminServerTest, BanKeepsTheAccountOutUntilLiftedOrOver) {
  TestClient& c = gm();
  TestClient& player = entered("Aria");
  const Value found = ask(c, {Value("accounts"), Value("demo"), Value(0)});
  // Account operations take the id, which the search supplies. This is the account Aria's client
  // is signed in to, so the ban below must close that connection.
  const int64_t demo = found["rows"][0]["id"].as_int();
  Value view = ask(c, {Value("account"), Value(demo)});
  EXPECT_TRUE(view["account"]["manage"].as_bool(false));
  EXPECT_EQ(view["durations"], Value::array({"1h", "1d", "7d", "30d"}));
  EXPECT_EQ(view["account"]["logins"][0]["method"].as_str(""), "password");
  EXPECT_EQ(view["account"]["chars"][0]["where"].as_str(""), "app");

  // The period must be one of the listed durations, and a reason of spaces counts as missing.
  // Neither refusal may leave a ban behind, since the later one expects to succeed.
  EXPECT_EQ(ask(c, {Value("ban"), Value(demo), Value("forever"), Value("x")})["error"].as_str(""),
            "Такого срока бана нет");
  EXPECT_EQ(ask(c, {Value("ban"), Value(demo), Value("1d"), Value("  ")})["error"].as_str(""),
            "Укажите причину — её увидит игрок");
  const int64_t gm_id =
      ask(c, {Value("accounts"), Value("gm"), Value(0)})["rows"][0]["id"].as_int();
  EXPECT_EQ(ask(c, {Value("ban"), Value(gm_id), Value("1d"), Value("x")})["error"].as_str(""),
            "Этот аккаунт вам банить нельзя");

  view = ask(c, {Value("ban"), Value(demo), Value("1d"), Value(" Спам ")});
  EXPECT_EQ(view["notice"].as_str(""), "demo забанен");
  EXPECT_EQ(view["account"]["ban"]["reason"].as_str(""), "Спам");
  EXPECT_TRUE(player.wait_closed());
  EXPECT_EQ(player.close_reason, "Аккаунт заблокирован");
  const std::string refusal = try_login("demo", "demo");
  // The end of the ban follows this prefix and depends on the clock, so it is not compared.
  EXPECT_EQ(refusal.rfind("Аккаунт заблокирован до ", 0), 0u) << refusal;
  EXPECT_NE(refusal.find("Причина: Спам"), std::string::npos);
  EXPECT_TRUE(ask(c, {Value("accounts"), Value("demo"), Value(0)})["rows"][0]["ban"].is_map());

  view = ask(c, {Value("unban"), Value(demo)});
  EXPECT_EQ(view["notice"].as_str(""), "Бан с demo снят");
  EXPECT_TRUE(view["account"]["ban"].is_null());
  EXPECT_EQ(try_login("demo", "demo"), "signed in");
  EXPECT_EQ(ask(c, {Value("unban"), Value(demo)})["error"].as_str(""), "demo не забанен");

  // A ban ends by itself.
  ask(c, {Value("ban"), Value(demo), Value("1h"), Value("Флуд")});
  EXPECT_NE(try_login("demo", "demo"), "signed in");
  // One second past the hour. No tick runs in between, so the login itself must notice that the
  // ban is over.
  fx.advance_clock(3601);
  EXPECT_EQ(try_login("demo", "demo"), "signed in");
}

// The token is issued before the ban, so this shows that holding one does not get round it.
TEST_F(AdminServerTest, BannedTokenSignInIsRefusedToo) {
  TestClient& c = gm();
  TestClient& player = signed_in();
  // Without arguments "AppLogin" asks for a token; with a token and a version it signs in, as the
  // second client does below.
  player.send("AppLogin");
  const std::string token = text0(player.next("AppLogin"));
  ask(c, {Value("ban"), Value(1), Value("7d"), Value("Читы")});
  // The client connects with "en", so the refusal comes in English, unlike the Russian texts
  // expected above.
  TestClient& again = connect_client("en");
  again.send("AppLogin", {Value(token), Value(LOGIN_VERSION)});
  EXPECT_NE(text0(again.next("Deny")).find("The account is banned until"), std::string::npos);
}

}  // namespace
}  // namespace vorn
