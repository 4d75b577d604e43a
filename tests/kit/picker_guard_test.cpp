// A drag that starts on a closed drop-down or number box in a scrolling list scrolls the list
// (touch) or does nothing (mouse); only a tap opens or steps the picker.
#include "kit/picker_guard.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "kit/pull_scroll.h"
#include "kit_fixture.h"

namespace vorn::test {
namespace {

class PickerGuardTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    PickerGuard::install(root_.get());
    VBox* rows = w_.vbox(0);
    combo_ = new QComboBox;
    combo_->addItems({"Первый", "Второй", "Третий"});
    spin_ = new QSpinBox;
    spin_->setRange(0, 10);
    for (QWidget* picker : {static_cast<QWidget*>(combo_), static_cast<QWidget*>(spin_)}) {
      picker->setFixedHeight(100);
      rows->add(picker);
    }
    for (int i = 0; i < 20; ++i) {
      QLabel* row = w_.label(QStringLiteral("Строка %1").arg(i));
      row->setFixedHeight(100);
      rows->add(row);
    }
    list_ = w_.pull(rows, [] {});
    auto* layout = new QVBoxLayout(root_.get());
    layout->addWidget(list_);
    root_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root_.get()));
    touch_ = QTest::createTouchDevice();
  }

  // Where a finger or the mouse lands on each: the number box's up arrow, which steps it at
  // once when pressed.
  QPoint spot(QWidget* picker) const {
    if (picker != spin_) return picker->rect().center();
    QStyleOptionSpinBox option;
    option.initFrom(spin_);
    option.subControls = QStyle::SC_SpinBoxUp;
    option.buttonSymbols = spin_->buttonSymbols();
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled;
    return spin_->style()
        ->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, spin_)
        .center();
  }

  // Presses on the picker, moves by dy in 10 px steps, releases.
  void touch_drag(QWidget* picker, int dy) {
    QWidget* target = root_.get();
    const QPoint start = picker->mapTo(target, spot(picker));
    QTest::touchEvent(target, touch_).press(0, start, target);
    for (int moved = 0; moved != dy;) {
      moved += std::clamp(dy - moved, -10, 10);
      QTest::touchEvent(target, touch_).move(0, start + QPoint(0, moved), target);
    }
    QTest::touchEvent(target, touch_).release(0, start + QPoint(0, dy), target);
  }
  void mouse_drag(QWidget* picker, int dy) {
    const QPoint start = spot(picker);
    QTest::mousePress(picker, Qt::LeftButton, {}, start);
    for (int moved = 0; moved != dy;) {
      moved += std::clamp(dy - moved, -10, 10);
      QTest::mouseMove(picker, start + QPoint(0, moved));
    }
    QTest::mouseRelease(picker, Qt::LeftButton, {}, start + QPoint(0, dy));
  }

  bool opened() const { return combo_->view()->isVisible(); }

  QComboBox* combo_ = nullptr;
  QSpinBox* spin_ = nullptr;
  PullScroll* list_ = nullptr;
  QPointingDevice* touch_ = nullptr;
};

TEST_F(PickerGuardTest, OnlyATapReachesAClosedPicker) {
  struct Case {
    const char* what;
    bool touch;
    int dy;  // 0 or within the drag distance: a tap
    bool scrolls;
  };
  const Case cases[] = {
      {"touch drag", true, -300, true},
      {"mouse drag", false, -300, false},
      {"touch tap", true, 0, false},
      {"mouse tap", false, 0, false},
      {"touch tap that trembles", true, QApplication::startDragDistance() - 1, false},
  };
  for (const Case& c : cases) {
    for (QWidget* picker : {static_cast<QWidget*>(combo_), static_cast<QWidget*>(spin_)}) {
      SCOPED_TRACE(std::string(c.what) + (picker == combo_ ? " on the drop-down" : " on the box"));
      list_->area()->verticalScrollBar()->setValue(0);
      spin_->setValue(0);
      spin_->clearFocus();
      list_->setFocus();
      const bool tap =
          c.dy > -QApplication::startDragDistance() && c.dy < QApplication::startDragDistance();
      if (c.touch)
        touch_drag(picker, c.dy);
      else
        mouse_drag(picker, c.dy);
      EXPECT_EQ(opened(), tap && picker == combo_);
      EXPECT_EQ(combo_->currentIndex(), 0);
      EXPECT_EQ(spin_->value(), tap && picker == spin_ ? 1 : 0);
      EXPECT_EQ(list_->area()->verticalScrollBar()->value() > 0, c.scrolls);
      // A drag leaves the focus where it was: only a tap brings the keyboard to the box.
      const bool focused = spin_->hasFocus() || spin_->isAncestorOf(root_->focusWidget());
      if (!tap) EXPECT_FALSE(focused) << "the drag gave the box the focus";
      if (tap && picker == spin_) EXPECT_TRUE(focused) << "the tap gave the box the focus";
      combo_->hidePopup();
    }
  }
  EXPECT_TRUE(spin_->focusPolicy() & Qt::TabFocus) << "the keyboard still reaches it";
}

// The wheel over a closed picker (a number box's field counts as the box) scrolls the list;
// only a number box being typed into takes it.
TEST_F(PickerGuardTest, TheWheelStepsOnlyANumberBoxThatHasTheFocus) {
  const auto wheel = [](QWidget* target) {
    const QPointF at = target->rect().center();
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
  };
  QWidget* field = spin_->findChild<QLineEdit*>();
  ASSERT_NE(field, nullptr);
  for (QWidget* target : {static_cast<QWidget*>(spin_), field}) {
    SCOPED_TRACE(target == spin_ ? "on the box" : "on its field");
    QScrollBar* bar = list_->area()->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    const int top = bar->value();
    spin_->setValue(5);
    spin_->clearFocus();
    combo_->setFocus();
    wheel(target);
    EXPECT_EQ(spin_->value(), 5);
    EXPECT_LT(bar->value(), top) << "the list scrolled instead";
  }
  spin_->setFocus();
  ASSERT_TRUE(spin_->hasFocus());
  QScrollBar* bar = list_->area()->verticalScrollBar();
  const int still = bar->value();
  wheel(spin_);
  EXPECT_EQ(spin_->value(), 6);
  EXPECT_EQ(bar->value(), still);
}

}  // namespace
}  // namespace vorn::test
