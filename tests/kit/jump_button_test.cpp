/*
 * Checks that the floating jump button keeps its margin from the list's right edge, and from the
 * scroll bar while one is shown. Filling and clearing the list makes the bar come and go after the
 * button was placed.
 */
#include "kit/jump_button.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

#include "kit_fixture.h"

namespace vorn::test {
namespace {

using JumpButtonTest = KitTest;

// Where the button sits clear of the list's scroll bar, whenever that comes or goes.
TEST_F(JumpButtonTest, FloatsClearOfTheScrollBarWhenTheBarComesAfterTheButtonWasPlaced) {
  auto* list = new QPlainTextEdit;
  (new QVBoxLayout(root_.get()))->addWidget(list);
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  auto* jump = new JumpButton(skin_, list);
  root_->show();
  jump->show();
  QScrollBar* bar = list->verticalScrollBar();
  // The bar sits in a container of its own, so its position is mapped to the list to be comparable
  // with the button's.
  const auto bar_rect = [&] { return QRect(bar->mapTo(list, QPoint(0, 0)), bar->size()); };
  ASSERT_FALSE(bar->isVisible());
  const int right_alone = jump->geometry().right();
  EXPECT_EQ(right_alone, list->width() - JumpButton::MARGIN - 1);

  list->setPlainText(QString("line\n").repeated(400));
  QApplication::processEvents();
  ASSERT_TRUE(bar->isVisible());
  EXPECT_FALSE(jump->geometry().intersects(bar_rect()));
  // QRect::right() is the last pixel inside, hence the extra 1: exactly MARGIN pixels stay free
  // between button and bar.
  EXPECT_EQ(jump->geometry().right(), bar_rect().left() - JumpButton::MARGIN - 1);

  list->clear();
  QApplication::processEvents();
  ASSERT_FALSE(bar->isVisible());
  EXPECT_EQ(jump->geometry().right(), right_alone) << "back at the edge once the bar is gone";
}

}  // namespace
}  // namespace vorn::test
