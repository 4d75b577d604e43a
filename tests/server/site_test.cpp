// The web site over real HTTP: version document, pictures, the web-site sign-in and /dev/.
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>

#include "platform/json_value.h"
#include "server_test_base.h"

namespace vorn {

namespace {

// The tests send real HTTP requests to the development server and check the status, content type
// and body that come back. One helper builds each request and waits for its reply, and the other
// helpers are short forms of it. Where a request should affect the app, a WebSocket client
// connected to the same server shows whether it did. Sign-in needs a fixed order: fetch the page,
// post its token, then let the app send its code again.
struct HttpReply {
  int status = 0;
  QByteArray type;
  QByteArray body;
  // Each call parses the body anew and returns a temporary, so a test that walks the result keeps
  // it in a named Value first.
  Value json() const { return parse_json(body); }
};

class SiteTest : public ServerTest {
 protected:
  // An empty type, host or origin means that header is not set here; Qt then fills in Host from
  // the URL.
  HttpReply request(const QByteArray& method, const QString& path, const QByteArray& body = {},
                    const QByteArray& type = "application/json", const QByteArray& host = {},
                    const QByteArray& origin = {}) {
    QNetworkRequest req(QUrl(fx.site_url() + path));
    if (!type.isEmpty()) req.setHeader(QNetworkRequest::ContentTypeHeader, type);
    if (!host.isEmpty()) req.setRawHeader("Host", host);
    if (!origin.isEmpty()) req.setRawHeader("Origin", origin);
    // A custom request lets one path serve GET, POST, PUT and DELETE alike.
    QNetworkReply* reply = nam_.sendCustomRequest(req, method, body);
    // The reply finishes only while Qt events are pumped. On a timeout the failure is recorded but
    // the helper goes on, and the status then reads as 0 if no answer came.
    EXPECT_TRUE(TestClient::wait([reply] { return reply->isFinished(); }));
    // Qt treats a 404 or 403 as a network error, yet status and body stay readable, so the error
    // code is not looked at.
    HttpReply out{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                  reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(),
                  reply->readAll()};
    reply->deleteLater();
    return out;
  }
  HttpReply get(const QString& path) { return request("GET", path, {}, {}); }
  // The token the sign-in page of a code carries in its form.
  QByteArray page_token(const QString& code) {
    // Takes what stands between the quotes: value="abc" gives abc. If the page has no such field
    // the result is empty, so a test that relies on the token should check it first. Each call
    // fetches the page again.
    static const QRegularExpression re("name=\"token\" value=\"([^\"]+)\"");
    return re.match(QString::fromUtf8(get("/app/login/" + code).body)).captured(1).toLatin1();
  }
  // What the page's button sends.
  HttpReply confirm(const QString& code, const QByteArray& token, const QByteArray& origin = {},
                    const QByteArray& host = {}) {
    // Here origin comes before host, while request() takes host first. Both are byte arrays, so
    // swapped arguments would still compile.
    return request("POST", "/app/login/" + code, "token=" + token,
                   "application/x-www-form-urlencoded", host, origin);
  }
  QByteArray own_origin() const { return fx.site_url().toLatin1(); }
  HttpReply post(const QString& path, const QByteArray& json = "{}") {
    return request("POST", path, json);
  }

  // 32 characters. Other codes are cut from it: the first 24 plus "_second_" make 32 again, and
  // the first 20 plus "_late_code_" make 31, so the length need not be exactly 32.
  static constexpr char CODE[] = "Zm9vYmFyYmF6cXV4cXV1eF9hcHBfbG9n";

 private:
  QNetworkAccessManager nam_;
};

}  // namespace

TEST_F(SiteTest, VersionDocumentAndDownloadPage) {
  const HttpReply doc = get("/api/app");
  EXPECT_EQ(doc.status, 200);
  EXPECT_TRUE(doc.type.startsWith("application/json"));
  EXPECT_TRUE(doc.json()["version"].is_str());
  EXPECT_EQ(doc.json()["file"].as_str(""), "/download");
  EXPECT_EQ(get("/download").status, 200);

  // The document must follow the new values on the very next request, so an answer kept from the
  // first one would fail here.
  fx.set_app_version(QStringLiteral("9.1.2"), QStringLiteral("/get/vorn.apk"));
  const Value newer = get("/api/app").json();
  EXPECT_EQ(newer["version"].as_str(""), "9.1.2");
  EXPECT_EQ(newer["file"].as_str(""), "/get/vorn.apk");
}

TEST_F(SiteTest, PicturesAreRealPngsOfTheirSize) {
  // The size follows the scale: a figure at scale 3 is 192 by 240, that is 64 by 80 for each step,
  // and a portrait at scale 2 is 64 by 64. Adding items must not change the size.
  const struct {
    const char* path;
    int width;
    int height;
  } cases[] = {
      {"/img/item/501.png", 48, 48},
      {"/img/item/1201.png", 48, 48},
      {"/img/char/0-1-4-2.png?portrait=1&scale=2", 64, 64},
      {"/img/char/12-1-4-2.png?scale=3", 192, 240},
      {"/img/char/12-1-4-2.png?scale=3&items=1201,2301,501", 192, 240},
  };
  for (const auto& k : cases) {
    const HttpReply reply = get(QString::fromLatin1(k.path));
    EXPECT_EQ(reply.status, 200) << k.path;
    EXPECT_EQ(reply.type, "image/png") << k.path;
    QImage image;
    ASSERT_TRUE(image.loadFromData(reply.body, "PNG")) << k.path;
    EXPECT_EQ(image.size(), QSize(k.width, k.height)) << k.path;
  }
  // Drawn from the numbers: other numbers, another picture; the same, the same bytes.
  EXPECT_NE(get("/img/item/501.png").body, get("/img/item/502.png").body);
  // Only the second number differs, 1 against 0, and that alone must change the picture.
  EXPECT_NE(get("/img/char/0-1-4-2.png?portrait=1&scale=2").body,
            get("/img/char/0-0-4-2.png?portrait=1&scale=2").body);
  EXPECT_NE(get("/img/char/12-1-4-2.png?scale=3").body,
            get("/img/char/12-1-4-2.png?scale=3&items=1201").body);
  EXPECT_EQ(get("/img/item/909.png").body, get("/img/item/909.png").body);
}

// Covers numbers out of range (0, 100000), text in place of a number, a wrong extension, three
// numbers instead of four, and a path that climbs out. A bad query also gives 404, and one bad
// entry in items spoils the whole list.
TEST_F(SiteTest, UnknownPicturesAreNotFound) {
  for (const char* path :
       {"/img/item/0.png", "/img/item/abc.png", "/img/item/100000.png", "/img/item/501.jpg",
        "/img/char/1-2-3.png", "/img/char/1-2-3-4.png?scale=99", "/img/char/1-2-3-4.png?scale=x",
        "/img/char/1-2-3-4.png?items=1,x", "/img/other/1.png", "/img/item/../../etc/passwd"})
    EXPECT_EQ(get(QString::fromLatin1(path)).status, 404) << path;
}

TEST_F(SiteTest, ConfirmingOnTheSiteSignsTheWaitingAppIn) {
  TestClient& app = connect_client();
  const QString code = QString::fromLatin1(CODE);
  app.send("AppLink", {Value(CODE), Value(LOGIN_VERSION)});
  // Makes sure the server has the packet before the silence is timed; otherwise the short window
  // could pass before the code even arrived.
  ASSERT_TRUE(fx.wait_received("AppLink"));
  EXPECT_TRUE(app.stays_without("UserCharacters"));  // not confirmed yet

  const HttpReply page = get("/app/login/" + code);
  EXPECT_EQ(page.status, 200);
  EXPECT_TRUE(page.type.startsWith("text/html"));
  EXPECT_TRUE(page.body.contains("method=\"post\""));
  EXPECT_TRUE(page.body.contains(("/app/login/" + code).toUtf8()));
  // page_token() loads the page a second time, so the token posted is the one from that later
  // copy.
  EXPECT_EQ(confirm(code, page_token(code), own_origin()).status, 200);

  // The app asks again with the same code, and this time the answer is the character list.
  app.send("AppLink", {Value(CODE), Value(LOGIN_VERSION)});
  // The reference points into the client's packet vector, so it must be used before another wait
  // lets that vector grow.
  const DecodedPacket& list = app.next("UserCharacters");
  EXPECT_EQ(list.payloads[0]["character_data"].size(), 3u);  // the demo account
  app.send("AppLogin", {});
  EXPECT_EQ(app.next("AppLogin").payloads[0].as_str("").size(), 43u);

  // Confirming from C++ does what the page does; a code signs in once.
  const QString second = code.left(24) + QStringLiteral("_second_");
  TestClient& next_app = connect_client();
  // Here the confirmation comes before any app has sent the code, so the order of the two does not
  // matter.
  ASSERT_TRUE(fx.confirm_site_sign_in(second));
  next_app.send("AppLink", {dev_value(second), Value(LOGIN_VERSION)});
  EXPECT_EQ(next_app.next("UserCharacters").action, "UserCharacters");
  TestClient& other = connect_client();
  other.send("AppLink", {Value(CODE), Value(LOGIN_VERSION)});
  EXPECT_TRUE(other.stays_without("UserCharacters"));
}

TEST_F(SiteTest, SignInCodesExpireAndBadOnesAreRefused) {
  const QString code = QString::fromLatin1(CODE);
  // No app has sent this code; opening the page is enough to start its lifetime.
  EXPECT_EQ(get("/app/login/" + code).status, 200);
  // The clock is moved rather than waited for, to one second past the limit.
  fx.advance_clock(DevAuth::CODE_TTL_SEC + 1);
  EXPECT_EQ(get("/app/login/" + code).status, 410);
  // The token is wrong too, yet the answer is 410 and not 403: expiry is decided before the token.
  EXPECT_EQ(confirm(code, "x").status, 410);

  // Confirmed but picked up too late.
  const QString late = code.left(20) + QStringLiteral("_late_code_");
  // No Origin header is sent here and the post is accepted; only an Origin that is present and
  // wrong is refused.
  EXPECT_EQ(confirm(late, page_token(late)).status, 200);
  fx.advance_clock(DevAuth::CODE_TTL_SEC + 1);
  TestClient& app = connect_client();
  app.send("AppLink", {dev_value(late), Value(LOGIN_VERSION)});
  EXPECT_TRUE(app.stays_without("UserCharacters"));

  // Codes are what the app makes; anything else never reaches the page, nor is echoed.
  for (const char* bad : {"short", "%3Cscript%3Ealert(1)%3C%2Fscript%3Exxxxxxxxxxxx",
                          "has%20spaces%20in%20it%20xxxxxxxx"}) {
    // The second code decodes to a script tag with padding behind it, so it is refused for its
    // characters and not for being short.
    const HttpReply reply = get(QStringLiteral("/app/login/") + QString::fromLatin1(bad));
    EXPECT_EQ(reply.status, 404) << bad;
    EXPECT_FALSE(reply.body.contains("<script>")) << bad;
  }
  EXPECT_EQ(get("/nothing-here").status, 404);
  // A known address with the wrong method gives 405, unlike the unknown address above.
  EXPECT_EQ(request("PUT", "/api/app").status, 405);
}

// A page of another site can post a form to the sign-in address; only the page's own form,
// from this site, confirms.
TEST_F(SiteTest, ASignInIsConfirmedOnlyByItsOwnPage) {
  const QString code = QString::fromLatin1(CODE);
  TestClient& app = connect_client();
  const QByteArray token = page_token(code);
  // With an empty token the cases below would be refused for the wrong reason and prove nothing
  // about Origin or Host.
  ASSERT_FALSE(token.isEmpty());
  struct Case {
    QByteArray token;
    QByteArray origin;
    QByteArray host;
  };
  const QByteArray port = QByteArray::number(fx.http_port());
  // The first three keep the good token and change the origin. The next three keep the origin and
  // send no token, an altered one, or one made for another code. In the last, Origin and Host
  // agree with each other but name a foreign site, so comparing just those two would let it
  // through.
  const Case refused[] = {
      {token, "https://evil.example", {}},
      {token, "null", {}},
      {token, "http://127.0.0.1:1", {}},
      {{}, own_origin(), {}},
      {"forged" + token, own_origin(), {}},
      {page_token(code.left(24) + "_another"), own_origin(), {}},
      {token, "http://evil.example:" + port, "evil.example:" + port},
  };
  for (const Case& c : refused) {
    // A refusal must not use up the code or its token: after all these attempts the same token
    // still confirms below.
    EXPECT_EQ(confirm(code, c.token, c.origin, c.host).status, 403) << c.origin.data();
    app.send("AppLink", {Value(CODE), Value(LOGIN_VERSION)});
    EXPECT_TRUE(app.stays_without("UserCharacters")) << c.origin.data();
  }
  EXPECT_EQ(request("POST", "/app/login/" + code, "{}").status, 403) << "no form at all";
  // The site also answers to localhost, and a token from a page loaded under the usual address is
  // valid there.
  EXPECT_EQ(confirm(code, token, "http://localhost:" + port, "localhost:" + port).status, 200);
  app.send("AppLink", {Value(CODE), Value(LOGIN_VERSION)});
  EXPECT_EQ(app.next("UserCharacters").action, "UserCharacters");
}

TEST_F(SiteTest, ControlEndpointsDriveTheServer) {
  TestClient& aria = entered("Aria");
  HttpReply r =
      post("/dev/send",
           R"({"character": "Aria", "action": "PartyNotice", "payloads": ["Сбор у фонтана"]})");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.json()["sent"].as_int(), 1);
  EXPECT_EQ(text0(aria.nth("PartyNotice", 0)), "Сбор у фонтана");
  // The account has no session, so nothing is sent and the count is 0. The payloads may be left
  // out.
  EXPECT_EQ(
      post("/dev/send", R"({"account": "gm", "action": "PartyNotice"})").json()["sent"].as_int(),
      0);

  r = post("/dev/silence", R"({"on": true})");
  EXPECT_TRUE(fx.server().silent());
  aria.send("CompanionPing");
  EXPECT_TRUE(aria.stays_without("CompanionPing"));
  post("/dev/silence", R"({"on": false})");
  EXPECT_FALSE(fx.server().silent());

  r = get("/dev/state");
  EXPECT_EQ(r.json()["sessions"].size(), 1u);
  EXPECT_EQ(r.json()["sessions"][0]["character"].as_int(), 1001);

  const Value log = get("/dev/log").json();
  bool saw_login = false;
  // The second payload of a Login must be masked in the log. The flag proves that such an entry
  // was met, since a loop that found none would pass unnoticed.
  for (const Value& e : log["entries"].as_array())
    if (e["action"].as_str("") == "Login") {
      saw_login = true;
      EXPECT_EQ(e["payloads"][1].as_str(""), "***");
      EXPECT_EQ(e["dir"].as_str(""), "in");
    }
  EXPECT_TRUE(saw_login);
  // The since filter excludes the number it is given: if the last entry were 57, since=57 would
  // return nothing.
  const int64_t last = log["entries"][log["entries"].size() - 1]["seq"].as_int();
  EXPECT_EQ(get(QStringLiteral("/dev/log?since=%1").arg(last)).json()["entries"].size(), 0u);

  // Marking a character as in the game closes its app session with a reason. The id works here,
  // and below the name does, in lower case.
  r = post("/dev/ingame", R"({"character": 1001, "on": true})");
  EXPECT_TRUE(r.json()["in_game"].as_bool(false));
  ASSERT_TRUE(aria.wait_closed());
  EXPECT_EQ(aria.close_reason, QStringLiteral("Персонаж вошёл в игру"));
  post("/dev/ingame", R"({"character": "aria", "on": false})");
  EXPECT_FALSE(fx.server().world().in_game(1001));

  TestClient& other = connect_client();
  // With only a reason given, the drop reaches a client that has not signed in. The count of 1
  // shows that Aria's closed session is no longer included.
  EXPECT_EQ(post("/dev/drop", R"({"reason": "Пока"})").json()["dropped"].as_int(), 1);
  ASSERT_TRUE(other.wait_closed());
  EXPECT_EQ(other.close_reason, QStringLiteral("Пока"));

  r = post("/dev/maintenance", R"({"on": true, "text": "до утра"})");
  EXPECT_EQ(r.json()["text"].as_str(""), "Сервер обновляется… до утра");
  EXPECT_TRUE(fx.server().maintenance());
  post("/dev/maintenance", R"({"on": false})");
  EXPECT_FALSE(fx.server().maintenance());

  EXPECT_EQ(post("/dev/tick").status, 200);
  // The host name is accepted in mixed case and without a port.
  EXPECT_EQ(request("POST", "/dev/tick", "{}", "application/json", "LocalHost").status, 200);
  EXPECT_EQ(post("/dev/log/clear").status, 200);
  EXPECT_EQ(fx.server().packet_log().size(), 0u);
}

TEST_F(SiteTest, ControlRefusesBadRequests) {
  // 403 is for a wrong content type or a foreign Host, even on a read. 400 is for a body that is
  // not a JSON object, an unknown action, or payloads that are no list. 404 is for a well-formed
  // request naming an unknown character or address.
  const struct {
    QByteArray method;
    const char* path;
    QByteArray body;
    QByteArray type;
    QByteArray host;
    int status;
  } cases[] = {
      {"POST", "/dev/tick", "{}", "text/plain", {}, 403},  // what a cross-site form can send
      {"POST", "/dev/tick", "{}", "application/json", "evil.example", 403},
      {"GET", "/dev/state", {}, {}, "evil.example:8082", 403},
      {"POST", "/dev/send", "{not json", "application/json", {}, 400},
      {"POST", "/dev/send", "[1, 2]", "application/json", {}, 400},
      {"POST", "/dev/send", R"({"action": "NoSuchAction"})", "application/json", {}, 400},
      {"POST", "/dev/send", R"({"action": "Chat", "payloads": 5})", "application/json", {}, 400},
      {"POST",
       "/dev/send",
       R"({"character": "Nobody", "action": "Chat"})",
       "application/json",
       {},
       404},
      {"POST", "/dev/ingame", R"({"character": 999999, "on": true})", "application/json", {}, 404},
      {"POST", "/dev/nothing", "{}", "application/json", {}, 404},
      {"GET", "/dev/nothing", {}, {}, {}, 404},
      {"DELETE", "/dev/log", {}, {}, {}, 405},
  };
  for (const auto& k : cases) {
    const HttpReply r = request(k.method, QString::fromLatin1(k.path), k.body, k.type, k.host);
    EXPECT_EQ(r.status, k.status) << k.method.constData() << " " << k.path << " "
                                  << k.body.constData();
    // Refusals must carry a JSON error text whatever the status, 405 included.
    EXPECT_TRUE(r.json()["error"].is_str()) << k.path;
  }
  // The refused request for this id must leave no mark in the world.
  EXPECT_FALSE(fx.server().world().in_game(999999));
}

}  // namespace vorn
