// The login form's fields: submitting one is the same as pressing "Войти", the button's state
// included.
#include "app_fixture.h"

namespace vorn::test {
namespace {

using LoginFormTest = AppTest;

TEST_F(LoginFormTest, SubmittingThePasswordActsOnlyWhileTheButtonIsEnabled) {
  start_server();
  start_app();
  type("login_edit", "demo");
  type("password_edit", "demo");

  // A web-site sign-in disables "Войти": Enter in the password field starts no password login.
  click("site_button");
  ASSERT_TRUE(wait([&] { return !opened_urls.empty(); }));
  const QString site_message = message();
  QTest::keyClick(ui("password_edit"), Qt::Key_Return);
  wait([&] { return server.received_count("Login") > 0; }, 0.5);
  EXPECT_EQ(server.received_count("Login"), 0);
  EXPECT_TRUE(app->_site->active());
  EXPECT_EQ(message(), site_message);

  // Cancelled, the button is enabled again and Enter signs in, once.
  click("site_button");
  QTest::keyClick(ui("password_edit"), Qt::Key_Return);
  ASSERT_TRUE(wait([&] { return server.received_count("Login") > 0; }));
  QTest::keyClick(ui("password_edit"), Qt::Key_Return);
  ASSERT_TRUE(wait_screen("chars")) << qPrintable(message());
  EXPECT_EQ(server.received_count("Login"), 1);
}

}  // namespace
}  // namespace vorn::test
