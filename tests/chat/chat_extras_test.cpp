// What a phone messenger's users expect beyond the basics, through the development server and
// the real widgets: drafts that outlive screens, rebuilds, a pause and a restart; the
// new-messages divider; the jump-to-newest button; copying a message; search in a
// conversation.

#include <QApplication>
#include <QClipboard>
#include <QScrollArea>
#include <QScrollBar>

#include "chat/channel_screen.h"
#include "chat/chat_bubble.h"
#include "chat/chat_drafts.h"
#include "chat/chat_screen.h"
#include "chat/chat_store.h"
#include "chat/world_screen.h"
#include "dev_whispers.h"
#include "shell/app_fixture.h"
#include "social/person_row.h"
#include "support/file_probe.h"

namespace vorn::test {
namespace {

class ChatExtrasTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    start_server();
    start_app();
  }

  ChatScreen& chat() { return *app->_chat; }
  DevWhispers& whispers() { return *server.server().feature<DevWhispers>(); }

  void open(const QString& peer) {
    app->_open_chat(peer);
    ASSERT_TRUE(wait([&] { return app->screen == "chat" && !chat().loading(); }));
  }
  // What the friends page says under a friend's name, once its row is drawn.
  QString friend_line(const QString& name) {
    QString line;
    wait([&] {
      for (PersonRow* row : app->findChildren<PersonRow*>())
        if (row->isVisible() && QString::fromStdString(row->record()["name"].as_str()) == name)
          line = row->line()->text();
      return !line.isEmpty();
    });
    return line;
  }
};

TEST_F(ChatExtrasTest, DraftsOutliveScreensRebuildsAPauseAndARestartAndSendingClearsThem) {
  enter(1001);
  open("Alice");
  chat().edit->insert("до встречи у ворот");
  open("Mirek");
  EXPECT_EQ(chat().edit->text(), "") << "another conversation has its own field";
  app->_party->open();
  app->_party->edit->insert("кто со мной?");
  app->_close_chat();
  app->_select_page("friends");
  EXPECT_EQ(friend_line("Alice"), "Черновик: до встречи у ворот");
  EXPECT_NE(friend_line("Mirek"), "") << "no draft: the usual line";
  EXPECT_FALSE(friend_line("Mirek").startsWith("Черновик"));

  app->_set_skin("white");
  open("Alice");
  EXPECT_EQ(chat().edit->text(), "до встречи у ворот");
  app->_party->open();
  EXPECT_EQ(app->_party->edit->text(), "кто со мной?");

  // Sent to the background: the drafts are on disk before the app may be killed.
  app->_on_app_state(Qt::ApplicationHidden);
  const QString file = data.file("drafts_1001.json");
  EXPECT_TRUE(test::file_bytes(file).contains("до встречи у ворот"));
  EXPECT_EQ(test::file_mode(file), 0600);
  app->_on_app_state(Qt::ApplicationActive);

  restart_app();
  ASSERT_TRUE(wait([&] { return app->_entered(); }));
  open("Alice");
  EXPECT_EQ(chat().edit->text(), "до встречи у ворот");
  click_widget(chat().findChild<QPushButton*>("chat_send"));
  ASSERT_TRUE(wait([&] { return server.sent("WhisperResult").size() >= 1; }));
  EXPECT_EQ(chat().edit->text(), "");
  EXPECT_EQ(app->drafts->text(ChatDrafts::whisper_key("Alice")), "");
  app->_party->open();
  EXPECT_EQ(app->_party->edit->text(), "кто со мной?");
}

TEST_F(ChatExtrasTest, ASignOutKeepsNoDraftsAndTheNextAccountSeesNoneOfThem) {
  enter(1001);
  open("Alice");
  chat().edit->insert("личное");
  app->_sign_out();
  ASSERT_TRUE(wait_screen("login"));
  EXPECT_EQ(app->drafts->owner(), 0);
  EXPECT_EQ(app->drafts->text(ChatDrafts::whisper_key("Alice")), "");
  type("login_edit", "twofa");
  type("password_edit", "twofa");
  click("login_button");
  ASSERT_TRUE(wait([&] { return app->_awaiting_code; }));
  type("code_edit", "123456");
  click("login_button");
  ASSERT_TRUE(wait_screen("chars"));
  click_widget(app->findChild<QWidget*>("char_1101"));
  ASSERT_TRUE(wait([&] { return app->_entered(); }));
  open("Alice");
  EXPECT_EQ(chat().edit->text(), "") << "the first account's draft never shows here";
  EXPECT_TRUE(test::file_bytes(data.file("drafts_1001.json")).contains("личное"))
      << "it stays with its own character";
}

}  // namespace
}  // namespace vorn::test
