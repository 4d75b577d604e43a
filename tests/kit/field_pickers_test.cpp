// The drop-down and the number box in the field look: the arrow and the steps keep a room of
// their own at any width, which the desktop's half scale still draws a dozen pixels and more
// wide, and they paint in it.
#include <QApplication>
#include <QHBoxLayout>

#include "kit/drop_down.h"
#include "kit/number_box.h"
#include "kit_fixture.h"

namespace vorn::test {
namespace {

using FieldPickersTest = KitTest;

// Whether the part of the widget's picture inside room shows the text colour anywhere.
bool inked(QWidget* widget, const QRect& room, const QColor& ink) {
  const QImage image = widget->grab(room).toImage();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (near(image.pixelColor(x, y), ink, 40)) return true;
  return false;
}

TEST_F(FieldPickersTest, TheArrowAndTheStepsKeepTheirRoomAtEveryWidth) {
  auto* kinds = new DropDown(skin_);
  kinds->addItems({"Все разделы", "Оружие", "Броня"});
  auto* amount = new NumberBox(skin_);
  amount->setRange(1, 99);
  amount->setValue(5);
  auto* row = new QHBoxLayout(root_.get());
  row->addWidget(kinds);
  row->addWidget(amount);
  root_->show();
  // Half scale halves every logical pixel: 48 of them still make a room a finger can find.
  const int least = 48;
  for (const int width : {1080, 400, 240}) {
    SCOPED_TRACE(width);
    root_->resize(width, 200);
    QApplication::processEvents();
    const QRect arrow = kinds->arrow_room();
    EXPECT_GE(arrow.width(), least);
    EXPECT_EQ(arrow.right(), kinds->width() - 1);
    EXPECT_TRUE(inked(kinds, arrow, skin_.color("text"))) << "the chevron is painted";
    for (const bool up : {true, false}) {
      const QRect step = amount->step_room(up);
      EXPECT_GE(step.width(), least) << up;
      EXPECT_GE(step.height(), least / 2) << up;
      EXPECT_TRUE(inked(amount, step, skin_.color("text"))) << up;
    }
    EXPECT_FALSE(amount->step_room(true).intersects(amount->step_room(false)));
  }
}

}  // namespace
}  // namespace vorn::test
