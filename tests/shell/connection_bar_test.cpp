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

TEST_F(ConnectionBarTest, InMaintenanceTheBarSaysTheServersWordsBelowTheUpdateBar) {
  start_server();
  server.set_app_version("99.1");
  start_app();
  enter();
  auto* update_bar = ui<QPushButton>("update_bar");
  ASSERT_TRUE(wait([&] { return update_bar->isVisible(); }));

  // The server closes every connection and refuses the attempts that follow, with its text.
  server.set_maintenance(true, "<b>Новый мир</b> через 10 минут");
  const QString words = "Сервер обновляется… <b>Новый мир</b> через 10 минут";
  ASSERT_TRUE(wait([&] { return bar_says(words); }));
  EXPECT_EQ(bar()->textFormat(), Qt::PlainText) << "the server's text is no markup";
  const int update_bottom =
      update_bar->mapTo(bar()->parentWidget(), QPoint(0, 0)).y() + update_bar->height();
  EXPECT_EQ(bar()->y(), update_bottom) << "below the update bar, not over it";
  const int attempts = server.received_count("AppLogin") + server.received_count("Login");
  ASSERT_TRUE(wait(
      [&] { return server.received_count("AppLogin") + server.received_count("Login") > attempts; },
      120));
  ASSERT_TRUE(wait([&] { return !app->conn->is_open(); }));
  EXPECT_TRUE(bar_says(words)) << "an attempt refused again still says why";

  // Once the server is back, so is the session, and the bar goes.
  server.set_maintenance(false);
  ASSERT_TRUE(
      wait([&] { return app->conn->is_open() && app->_entered() && !bar()->isVisible(); }, 120));
  server.drop("Aria");
  ASSERT_TRUE(wait([&] { return bar()->isVisible(); }));
  EXPECT_EQ(bar()->text(), "Нет связи — переподключаюсь…") << "a later outage is no maintenance";
  EXPECT_EQ(bar()->y(), update_bottom);
}

TEST_F(ConnectionBarTest, NoBarBeforeSigningIn) {
  start_app();
  ASSERT_TRUE(wait_screen("login"));
  EXPECT_FALSE(bar()->isVisible());
  EXPECT_EQ(ConnectionBar::text_of(ConnectionBar::State::Online), "");
}

}  // namespace
}  // namespace vorn::test
