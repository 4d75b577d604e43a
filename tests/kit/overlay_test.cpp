// The in-window dialog: a dim layer over the whole host and a panel centred on it, at the
// host's size when shown and after every resize.
#include "kit/overlay.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include "kit_fixture.h"

namespace vorn::test {
namespace {

using OverlayTest = KitTest;

TEST_F(OverlayTest, AnOpenDialogFollowsTheHostsSize) {
  auto* panel = new QWidget;
  auto* layout = new QVBoxLayout(panel);
  QLabel* text = w_.label("Удалить из друзей?");
  text->setWordWrap(true);
  layout->addWidget(text);
  auto* dialog = new Overlay(root_.get(), panel, "test_dialog");
  root_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(root_.get()));
  dialog->present();

  for (const QSize& size : {QSize(1080, 800), QSize(700, 1900), QSize(1400, 600)}) {
    SCOPED_TRACE(QString("%1x%2").arg(size.width()).arg(size.height()).toStdString());
    root_->resize(size);
    QApplication::processEvents();
    EXPECT_EQ(dialog->geometry(), root_->rect());
    EXPECT_EQ(panel->width(), Overlay::panel_width(size.width()));
    EXPECT_LE(std::abs(panel->geometry().center().x() - root_->rect().center().x()), 1);
    EXPECT_LE(std::abs(panel->geometry().center().y() - root_->rect().center().y()), 1);
  }
}

}  // namespace
}  // namespace vorn::test
