// The update check against the development site's version document, and the bar it shows.
#include "shell/update_check.h"

#include <QSignalSpy>

#include "app_fixture.h"
#include "support/scripted_peer.h"

namespace vorn::test {
namespace {

class UpdateCheckTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    now = 1'800'000'000;
    UpdateCheck::set_clock([this] { return now; });
  }
  void TearDown() override {
    UpdateCheck::set_clock({});
    AppTest::TearDown();
  }
  void serve(Value document) { server.server().world().set_app_document(std::move(document)); }
  // One check of the development site, waited for.
  void check_once(UpdateCheck& check, const QString& site) {
    check.check(site);
    ASSERT_TRUE(check.running());
    ASSERT_TRUE(wait_still([&] { return !check.running(); }));
  }
  QPushButton* bar() const { return ui<QPushButton>("update_bar"); }

  qint64 now = 0;
};

TEST_F(UpdateCheckTest, NewerComparesPartByPartAsNumbers) {
  struct Case {
    const char* latest;
    const char* current;
    bool newer;
  };
  const Case cases[] = {
      {"1.10", "1.9", true},
      {"1.9", "1.10", false},
      {"1.2", "1.2.0", false},
      {"1.2.0", "1.2", false},
      {"2", "1.9.9", true},
      {"1.2.1", "1.2", true},
      {"1.4.2", "1.4.2", false},
      {"1.5", "0", true},
      // Parts read their leading digits; anything after them does not count.
      {"5-beta", "4.9", true},
      {"5-beta", "5", false},
      {"1.5rc2", "1.4", true},
      {"beta", "0", false},
      {"", "0", false},
      // A part too long for a number stays at the largest one instead of failing.
      {"1.99999999999999999999999", "1.9223372036854775806", true},
      {"99999999999999999999", "99999999999999999999999", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UpdateCheck::newer(c.latest, c.current), c.newer) << c.latest << " vs " << c.current;
  EXPECT_EQ(UpdateCheck::part_value("0042x"), 42);
  EXPECT_EQ(UpdateCheck::part_value("99999999999999999999"), std::numeric_limits<qint64>::max());
}

TEST_F(UpdateCheckTest, NewerVersionShowsABarThatOpensTheDownload) {
  start_server();
  server.set_app_version("99.1");
  start_app();
  ASSERT_NE(bar(), nullptr);
  EXPECT_FALSE(bar()->isVisibleTo(app.get()));
  enter();
  ASSERT_TRUE(wait([&] { return bar()->isVisibleTo(app.get()); }));
  EXPECT_EQ(bar()->text(), "Вышла версия 99.1 — скачать");
  EXPECT_TRUE(bar()->isVisible());
  click("update_bar");
  ASSERT_EQ(opened_urls.size(), 1u);
  EXPECT_EQ(opened_urls[0], QUrl(server.site_url() + "/download"));

  // A rebuild makes a new bar that shows the same at once.
  app->_set_skin("white");
  ASSERT_NE(bar(), nullptr);
  EXPECT_TRUE(bar()->isVisible());
  EXPECT_EQ(bar()->text(), "Вышла версия 99.1 — скачать");

  // The reconnect's "AuthConfig" within six hours asks nothing.
  UpdateCheck& check = *app->_update;
  const qint64 checked = check.last_check();
  server.drop("Aria");
  ASSERT_TRUE(wait([&] { return server.companions("Aria") == 1; }, 20.0));
  EXPECT_FALSE(check.running());
  EXPECT_EQ(check.last_check(), checked);
}

TEST_F(UpdateCheckTest, DownloadAddressIsAlwaysAPathOfTheSite) {
  start_server();
  struct Case {
    Value file;
    const char* path;
  };
  const Case cases[] = {
      {Value(), "/download"},
      {Value("/files/vorn-2.0.apk"), "/files/vorn-2.0.apk"},
      {Value("//evil.example/vorn.apk"), "/download"},
      {Value("https://evil.example/vorn.apk"), "/download"},
      {Value("vorn.apk"), "/download"},
      {Value(""), "/download"},
      {Value(int64_t(5)), "/download"},
      {Value::array({"/x"}), "/download"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.debug());
    Value::Map doc;
    doc.set("version", "99.0");
    if (!c.file.is_null()) doc.set("file", c.file);
    serve(Value(std::move(doc)));
    UpdateCheck check("1.0");
    check_once(check, server.site_url() + "/");
    EXPECT_EQ(check.version, "99.0");
    EXPECT_EQ(check.url, server.site_url() + c.path);
  }
}

TEST_F(UpdateCheckTest, FailedCheckIsRetriedAtOnceAndADocumentWithoutVersionWaits) {
  start_server();
  UpdateCheck check("1.0");
  QSignalSpy finished(&check, &UpdateCheck::finished);

  // Nothing listens there: the next connection checks again at once.
  check_once(check, "http://127.0.0.1:1");
  EXPECT_EQ(check.last_check(), -UpdateCheck::CHECK_SEC);
  now += 600;
  check_once(check, server.site_url());
  EXPECT_EQ(check.last_check(), now);
  EXPECT_EQ(finished.count(), 2);

  // Same version as this build: no bar, and the six hours apply.
  serve(Value::map({{"version", "1.0"}}));
  now += UpdateCheck::CHECK_SEC;
  check_once(check, server.site_url());
  EXPECT_TRUE(check.version.isEmpty());
  now += 600;
  check.check(server.site_url());
  EXPECT_FALSE(check.running());

  // A document whose version is not text is ignored, and still waits six hours.
  serve(Value::map({{"version", int64_t(3)}}));
  now += UpdateCheck::CHECK_SEC;
  check_once(check, server.site_url());
  EXPECT_TRUE(check.version.isEmpty());
  EXPECT_EQ(check.last_check(), now);
  check.check(server.site_url());
  EXPECT_FALSE(check.running());
  check.check(QString());
  EXPECT_FALSE(check.running());
}

TEST_F(UpdateCheckTest, UnansweredRequestTimesOutAndIsRetried) {
  // A peer that accepts the connection and never answers.
  RawPeer silent;
  UpdateCheck check("1.0");
  check.check(QString("http://127.0.0.1:%1").arg(silent.port()));
  ASSERT_TRUE(check.running());
  ASSERT_TRUE(wait_still([&] { return silent.accepted(); }));
  loop->step(UpdateCheck::TIMEOUT_SEC - 0.5);
  EXPECT_TRUE(check.running());
  loop->step(1.0);
  ASSERT_TRUE(wait([&] { return !check.running(); }));
  EXPECT_EQ(check.last_check(), -UpdateCheck::CHECK_SEC);

  // A request still running when the next check is due gives way to it without counting as
  // that check's failure.
  start_server();
  server.set_app_version("99.0");
  check.check(QString("http://127.0.0.1:%1").arg(silent.port()));
  now += UpdateCheck::CHECK_SEC;
  check_once(check, server.site_url());
  EXPECT_EQ(check.last_check(), now);
  EXPECT_EQ(check.version, "99.0");
}

}  // namespace
}  // namespace vorn::test
