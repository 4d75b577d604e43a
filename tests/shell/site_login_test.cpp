// The web-site sign-in object on its own: codes, the confirmation address, opening the browser.
#include "shell/site_login.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <set>

#include "platform/frame_loop.h"
#include "wire/error_log.h"

namespace vorn {
namespace {

// Draws 50 codes and puts them in a set, which drops repeats, so a size of 50 proves that no two
// were equal.
TEST(SiteLogin, CodesAreUrlSafeAndFresh) {
  static const QRegularExpression alphabet("^[A-Za-z0-9_-]{32}$");
  std::set<QString> seen;
  for (int i = 0; i < 50; ++i) {
    const QString code = SiteLogin::make_code();
    EXPECT_TRUE(alphabet.match(code).hasMatch()) << qPrintable(code);
    seen.insert(code);
  }
  EXPECT_EQ(seen.size(), 50u);
}

TEST(SiteLogin, OpensOnlyWebAddressesOncePerCode) {
  FrameLoop loop(FrameLoop::Mode::Manual);
  std::vector<QUrl> opened;
  // The hook is static and outlives this test, while the lambda holds a reference to the local
  // vector; the empty function set at the end detaches it.
  SiteLogin::set_open_url([&](const QUrl& url) { opened.push_back(url); });
  struct Case {
    const char* site;
    const char* want;  // nullptr: not opened
  };
  const Case cases[] = {
      {"https://vorn.example/", "https://vorn.example/app/login/"},
      {"https://vorn.example", "https://vorn.example/app/login/"},
      {"http://127.0.0.1:8082//", "http://127.0.0.1:8082/app/login/"},
      {"file:///etc/passwd", nullptr},
      {"javascript:alert(1)", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    LogCapture log;
    SiteLogin site;
    site.on_auth_config(c.site);  // no sign-in under way: nothing happens
    site.start();
    // Cleared after start(), so the count below covers only the two "AuthConfig" calls that
    // follow.
    opened.clear();
    site.on_auth_config(c.site);
    site.on_auth_config(c.site);  // a second "AuthConfig" after a reconnect opens nothing
    if (c.want) {
      ASSERT_EQ(opened.size(), 1u) << c.site;
      EXPECT_EQ(opened[0].toString(), QString(c.want) + site.code);
    } else {
      EXPECT_TRUE(opened.empty()) << c.site;
      EXPECT_TRUE(log.contains("SiteLogin: the site address is not a web address")) << c.site;
    }
    // Also true for a refused address: the code's one attempt is spent even though no browser
    // opened.
    EXPECT_TRUE(site.browser_opened());
  }
  SiteLogin::set_open_url({});
}

TEST(SiteLogin, PollsEveryTwoSecondsAndExpiresAfterTenMinutes) {
  FrameLoop loop(FrameLoop::Mode::Manual);
  SiteLogin::set_open_url([](const QUrl&) {});
  SiteLogin site;
  int polls = 0, expired = 0;
  QObject::connect(&site, &SiteLogin::poll, [&] { ++polls; });
  QObject::connect(&site, &SiteLogin::expired, [&] { ++expired; });
  site.start();
  // Three seconds is longer than one poll interval, so zero polls means polling is off, not merely
  // not yet due.
  loop.advance(3.0, 0.5);
  EXPECT_EQ(polls, 0);  // the poll starts with the server's "AuthConfig"
  site.on_auth_config("https://vorn.example");
  loop.advance(4.0, 0.5);
  EXPECT_EQ(polls, 2);
  // Comes on top of the 7 seconds already advanced, so the limit is passed whether it runs from
  // start() or from "AuthConfig".
  loop.advance(SiteLogin::WAIT_SEC, 1.0);
  EXPECT_EQ(expired, 1);
  EXPECT_FALSE(site.active());
  // Ten more seconds would bring about five polls if expiry had left the timer running.
  const int at_expiry = polls;
  loop.advance(10.0, 1.0);
  EXPECT_EQ(polls, at_expiry);
  SiteLogin::set_open_url({});
}

}  // namespace
}  // namespace vorn
