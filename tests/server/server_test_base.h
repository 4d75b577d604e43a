#pragma once

// Shared set-up of the server tests: a fresh development server per test and helpers that
// walk a test client through the usual steps.

#include <gtest/gtest.h>

#include <memory>

#include "support/devserver_fixture.h"
#include "test_client.h"

namespace vorn {

inline constexpr char LOGIN_VERSION[] = "app/0.1.0/0.616";

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fx.start()); }
  void TearDown() override {
    clients_.clear();
    fx.stop();
  }

  // A connected client that announced its language, as the app does first.
  TestClient& connect_client(const char* language = "ru") {
    clients_.push_back(std::make_unique<TestClient>());
    TestClient& c = *clients_.back();
    EXPECT_TRUE(c.open(fx.ws_url()));
    c.send("SetLanguage", {Value(language)});
    EXPECT_TRUE(c.wait_count("AuthConfig", 1));
    return c;
  }

  // Signs in with a password (and the demo second factor when asked); the character list has
  // arrived.
  TestClient& signed_in(const char* login = "demo", const char* password = "demo",
                        const char* language = "ru") {
    TestClient& c = connect_client(language);
    c.send("Login", {Value(login), Value(password), Value(LOGIN_VERSION)});
    EXPECT_TRUE(c.wait([&] { return c.count("UserCharacters") + c.count("TwoFactor") > 0; }));
    if (c.count("TwoFactor") > 0) c.send("TwoFactorCode", {Value("123456")});
    EXPECT_TRUE(c.wait_count("UserCharacters", 1));
    return c;
  }

  // Signed in and entered as the character; returns once its record has arrived.
  TestClient& entered(const QString& name, const char* login = "demo",
                      const char* password = "demo", const char* language = "ru") {
    TestClient& c = signed_in(login, password, language);
    c.send("CompanionEnter", {Value(fx.character_id(name))});
    EXPECT_EQ(c.next("CompanionEnter").action, "CompanionEnter");
    EXPECT_TRUE(c.wait_count("FriendList", 1));
    // The world and trade histories follow the entry; once they are in, nothing is left over.
    EXPECT_TRUE(c.wait_count("WorldChatHistory", 2));
    return c;
  }

  static std::string text0(const DecodedPacket& p) {
    return p.payloads.empty() ? std::string() : p.payloads[0].as_str("");
  }

  DevServerFixture fx;

 private:
  std::vector<std::unique_ptr<TestClient>> clients_;
};

}  // namespace vorn
