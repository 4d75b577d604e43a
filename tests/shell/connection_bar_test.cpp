// The connection a user can see: a bar under the header of the signed-in screens while the
// session is down or coming back, and no presence claimed as current meanwhile.
#include "shell/connection_bar.h"

#include "app_fixture.h"
#include "chat/chat_screen.h"
#include "kit/widgets.h"

namespace vorn::test {
namespace {

class ConnectionBarTest : public AppTest {
 protected:
  ConnectionBar* bar() const { return app->findChild<ConnectionBar*>("connection_bar"); }
  bool bar_says(const QString& text) const {
    return bar() && bar()->isVisible() && bar()->text() == text;
  }
  QString home_subtitle() const {
    auto* header = qobject_cast<Header*>(app->_ui.value("home_header").data());
    return header && header->subtitle ? header->subtitle->text() : QString();
  }
};

TEST_F(ConnectionBarTest, ABarUnderTheHeaderWhileTheSessionIsDownOrComingBack) {
  start_server();
  start_app();
  enter();
  ASSERT_NE(bar(), nullptr);
  EXPECT_FALSE(bar()->isVisible());
  EXPECT_TRUE(home_subtitle().endsWith(" · в приложении"));

  // The server stops answering and the line is cut: first the wait for the next attempt,
  // then the attempt that gets no answer.
  server.set_silence(true);
  server.drop("Aria");
  ASSERT_TRUE(wait([&] { return bar_says("Нет связи — переподключаюсь…"); }));
  EXPECT_FALSE(home_subtitle().contains("в приложении")) << qPrintable(home_subtitle());
  auto* header = qobject_cast<Header*>(app->_ui.value("home_header").data());
  EXPECT_EQ(bar()->y(), header->mapTo(bar()->parentWidget(), QPoint(0, header->height())).y());
  EXPECT_EQ(bar()->width(), app->width());
  ASSERT_TRUE(wait([&] { return bar_says("Подключение…"); }));

  // In a conversation the friend's presence is not claimed either.
  app->_open_chat("Alice", false);
  ASSERT_TRUE(wait([&] { return bar_says("Подключение…"); }));
  EXPECT_EQ(app->_chat->header->subtitle->text(), "");

  server.set_silence(false);
  ASSERT_TRUE(
      wait([&] { return app->conn->is_open() && app->_entered() && !bar()->isVisible(); }, 120));
  EXPECT_FALSE(app->_chat->header->subtitle->text().isEmpty());
  EXPECT_TRUE(home_subtitle().endsWith(" · в приложении")) << qPrintable(home_subtitle());
}

TEST_F(ConnectionBarTest, NoBarBeforeSigningIn) {
  start_app();
  ASSERT_TRUE(wait_screen("login"));
  EXPECT_FALSE(bar()->isVisible());
  EXPECT_EQ(ConnectionBar::text_of(ConnectionBar::State::Online), "");
}

}  // namespace
}  // namespace vorn::test
