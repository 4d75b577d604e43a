// The path a tester walks across the demo accounts: each one's channels, counts and resume
// snapshot are its own, through skin and language switches, a server restart and sign-outs.
#include <QFile>
#include <QTemporaryDir>

#include "shell/resume.h"
#include "trial_fixture.h"

namespace vorn::test {
namespace {

class AccountTrialTest : public TrialTest {
 protected:
  // From the login screen into the character, with the second factor where it is asked.
  void enter_account(const QString& login, qint64 character, const QString& code = {}) {
    ASSERT_TRUE(wait_screen("login"));
    type("login_edit", login);
    type("password_edit", login);
    click("login_button");
    if (!code.isEmpty()) {
      ASSERT_TRUE(wait([&] { return app->_awaiting_code; }));
      type("code_edit", code);
      click("login_button");
    }
    ASSERT_TRUE(wait_screen("chars")) << qPrintable(message());
    click_widget(app->findChild<QWidget*>(QString("char_%1").arg(character)));
    ASSERT_TRUE(wait([&] {
      return app->_entered() && app->screen == "home" && !app->party_channel->awaiting() &&
             !app->guild_channel->awaiting();
    }));
    frames();
  }
  void sign_out() {
    app->_show("settings");
    tap("settings_sign_out");
    ASSERT_TRUE(wait_screen("login"));
    frames();
  }
  // Whatever the account before left, none of it is held or shown now.
  void expect_nothing_left() {
    EXPECT_FALSE(QFile::exists(Resume::path()));
    EXPECT_EQ(lines("world"), 0u);
    EXPECT_EQ(lines("market"), 0u);
    EXPECT_EQ(channels().total_unread(), 0);
    EXPECT_EQ(channels().seen_character(), 0);
    EXPECT_FALSE(app->party_channel->member());
    EXPECT_TRUE(app->party_channel->lines().empty());
    EXPECT_EQ(app->party_channel->unread + app->guild_channel->unread, 0);
    EXPECT_TRUE(app->online.empty());
    EXPECT_EQ(app->chats->owner(), 0);
    EXPECT_EQ(world().rows->shown(), 0);
  }
};

TEST_F(AccountTrialTest, EachAccountSeesOnlyItsOwnChannelsAndCounts) {
  // The world is saved when the server stops, so the app's sign-in outlives the restart.
  QTemporaryDir world_dir;
  const DevServerFixture::Options saved{.data_file = world_dir.filePath("world.json"),
                                        .save_on_exit = true};
  start_server(saved);
  start_app();
  enter_account("demo", 1001);
  for (int i = 0; i < 30; ++i) dev().say("world", "Alice", QString("всем %1").arg(i));
  dev().group_say("party", "Alice", "Aria, идём?");
  ASSERT_TRUE(wait([&] { return channels().unread("world") == 30; }));
  ASSERT_TRUE(wait([&] { return app->party_channel->unread == 1; }));

  switch_skin("dark");
  switch_language("en");
  go_home();
  open_world();
  expect_rows_match("world");
  EXPECT_EQ(channels().unread("world"), 0);
  dev().say("world", "Mirek", "пока ты тут");
  ASSERT_TRUE(wait([&] { return channel("world").lines.back().text == "пока ты тут"; }));
  world().close();
  dev().say("world", "Mirek", "а теперь нет");
  ASSERT_TRUE(wait([&] { return channels().unread("world") == 1; }));
  switch_language("ru");
  go_home();
  EXPECT_EQ(channels().unread("world"), 1) << "a rebuild keeps the counts";

  // The server goes away and comes back; the app enters the same character again.
  server.stop();
  ASSERT_TRUE(wait([&] { return !app->conn->is_open(); }));
  start_server(saved);
  ASSERT_TRUE(wait([&] { return server.received_count("CompanionEnter") > 0; }, 60));
  ASSERT_TRUE(wait([&] { return app->_entered() && server.sent_count("WorldChatHistory") >= 2; }));
  frames();
  open_world();
  expect_rows_match("world");
  world().close();

  sign_out();
  expect_nothing_left();

  enter_account("twofa", 1101, "123456");
  ASSERT_TRUE(wait([&] { return server.sent_count("WorldChatHistory") >= 2; }));
  frames();
  EXPECT_EQ(channels().total_unread(), 0) << "a first history counts nothing";
  EXPECT_EQ(channels().seen_character(), 1101);
  EXPECT_EQ(ui<QPushButton>("nav_online")->text(), app->nav_text("online", 0));
  EXPECT_EQ(app->party_channel->unread, 0);
  open_world();
  expect_rows_match("world");
  world().close();
  sign_out();
  expect_nothing_left();

  enter_account("gm", 1201);
  open_world();
  expect_rows_match("world");
  world().close();
  sign_out();
  expect_nothing_left();
}

}  // namespace
}  // namespace vorn::test
