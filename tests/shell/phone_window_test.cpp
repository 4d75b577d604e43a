// Dialogs in the scaled desktop window: the app is drawn through a graphics scene, so every
// dialog must live in the app's own coordinates, centred over it and without a frame of its
// own, at any scale.
#include "shell/phone_window.h"

#include <QPushButton>

#include "app_fixture.h"
#include "kit/overlay.h"
#include "market/auction_trade.h"
#include "social/friend_requests.h"

namespace vorn::test {
namespace {

class PhoneWindowTest : public AppTest {};

TEST_F(PhoneWindowTest, DialogsAreCentredInsideTheAppAtEveryScale) {
  for (const double scale : {0.5, 1.0}) {
    SCOPED_TRACE(scale);
    app = std::make_unique<App>();
    PhoneWindow window(app.get(), App::WINDOW_WIDTH, App::WINDOW_HEIGHT, scale);
    window.show();
    ASSERT_TRUE(wait([&] { return app->isVisible(); }));
    const std::vector<QWidget*> dialogs = {
        FriendRequests::confirm_remove(*app, 2003, "Sova"),
        AuctionTrade::ask_amount(*app, "Кинжал", 100, 5, {}, false)};
    for (QWidget* shown : dialogs) {
      auto* dialog = qobject_cast<Overlay*>(shown);
      ASSERT_NE(dialog, nullptr);
      wait([] { return false; }, 0.05);
      EXPECT_FALSE(dialog->isWindow()) << qPrintable(dialog->objectName());
      QWidget* host = dialog->parentWidget();
      EXPECT_EQ(dialog->geometry(), host->rect());
      const QRect panel = dialog->panel()->geometry();
      EXPECT_TRUE(host->rect().contains(panel)) << qPrintable(dialog->objectName());
      EXPECT_LE((panel.center() - host->rect().center()).manhattanLength(), 2);
      // The whole title shows: the panel is as tall as its content asks.
      EXPECT_GE(panel.height(), dialog->panel()->minimumSizeHint().height());
      dialog->cancel();
    }
    app.reset();
  }
}

}  // namespace
}  // namespace vorn::test
