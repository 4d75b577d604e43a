/*
 * Drives a PullScroll list with synthetic touches and checks pull to refresh, its hint, the
 * network spinner and the StickScroll helpers. SetUp builds a list taller than its window, and its
 * callbacks only count refreshes and clicks, which the tests compare after each gesture. Drags go
 * through the root window, so the touch reaches the list or the button as a real one would.
 * Spinner times and delayed scroll corrections are checked by stepping the fixture's loop by hand
 * instead of waiting.
 */
#include "kit/pull_scroll.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <vector>

#include "kit/net_spinner.h"
#include "kit/stick_scroll.h"
#include "kit_fixture.h"

namespace vorn::test {
namespace {

constexpr int ROWS = 30;
// With the button on top the content is at least 3100 px high, which leaves room for the scroll
// positions up to 1000 used below.
constexpr int ROW_PX = 100;

// A pull list of 30 rows of 100 px in an 800 px high window, and a touch screen.
class PullTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    rows_ = w_.vbox(0);
    for (int i = 0; i < ROWS; ++i) {
      QLabel* row = w_.label(QStringLiteral("Строка %1").arg(i));
      row->setFixedHeight(ROW_PX);
      rows_->add(row);
    }
    button_ = w_.button("Кнопка", [this] { ++clicks_; });
    button_->setFixedHeight(ROW_PX);
    // Takes the first place, so the labels start at y = 100 and on_row() lands 40 px into the
    // first of them.
    rows_->box()->insertWidget(0, button_);
    list_ = w_.pull(rows_, [this] { ++refreshes_; });
    auto* layout = new QVBoxLayout(root_.get());
    layout->addWidget(list_);
    root_->resize(1080, 800);
    root_->show();
    // Positions are mapped between widgets below, which needs the window shown and laid out first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root_.get()));
    touch_ = QTest::createTouchDevice();
  }

  QScrollBar* bar() const { return list_->area()->verticalScrollBar(); }
  // A point on the second row (a label), in viewport coordinates.
  QPoint on_row() const { return QPoint(500, ROW_PX + 40); }

  // Presses at start (in the coordinates of the widget it starts on), drags by dy in 10 px
  // steps (on_step runs after each), releases. The finger moves in window coordinates, as
  // the list under it shifts while the hint grows.
  void drag(QWidget* on, QPoint local_start, int dy, const std::function<void(int)>& on_step = {}) {
    QWidget* target = root_.get();
    const QPoint start = on->mapTo(target, local_start);
    QTest::touchEvent(target, touch_).press(0, start, target);
    const int step = dy >= 0 ? 10 : -10;
    int moved = 0;
    while (moved != dy) {
      // The last step is cut short to end exactly on dy: for 139 the finger goes 10, 20 and so on
      // to 130, then 139. That makes limits testable to the pixel.
      moved = std::abs(dy - moved) < 10 ? dy : moved + step;
      QTest::touchEvent(target, touch_).move(0, start + QPoint(0, moved), target);
      // Runs while the finger is still down. The move has been delivered by then, as a touch
      // sequence is sent when its temporary dies at the end of the statement.
      if (on_step) on_step(moved);
    }
    QTest::touchEvent(target, touch_).release(0, start + QPoint(0, dy), target);
  }

  VBox* rows_ = nullptr;
  QPushButton* button_ = nullptr;
  // Owned by the window once it is in the layout; the last test deletes it early and clears the
  // pointer.
  PullScroll* list_ = nullptr;
  QPointingDevice* touch_ = nullptr;
  int refreshes_ = 0;
  int clicks_ = 0;
};

TEST_F(PullTest, ReleasingPastTheThresholdRefreshesOnce) {
  struct Case {
    int distance;
    int refreshes;
  };
  // The limit is 140 px, inclusive: 139 does nothing. A pull far beyond it, 400, still refreshes
  // once.
  for (const Case& c : {Case{139, 0}, Case{140, 1}, Case{400, 1}, Case{23, 0}}) {
    refreshes_ = 0;
    drag(list_->area()->viewport(), on_row(), c.distance);
    EXPECT_EQ(refreshes_, c.refreshes) << c.distance;
    EXPECT_TRUE(list_->hint()->isHidden());
    EXPECT_FALSE(list_->pulling());
    EXPECT_EQ(bar()->value(), 0);
  }
}

TEST_F(PullTest, HintFollowsTheFinger) {
  // The hint's wording is compared in Russian below.
  L::set_language("ru");
  drag(list_->area()->viewport(), on_row(), 200, [this](int moved) {
    QLabel* hint = list_->hint();
    if (moved < PullScroll::HINT_PX) {
      EXPECT_TRUE(hint->isHidden()) << moved;
      return;
    }
    EXPECT_FALSE(hint->isHidden()) << moved;
    // The hint grows by 0.6 px for each pulled pixel and stops at the limit: 60 px high after 100,
    // and 84 from 140 on.
    EXPECT_EQ(hint->height(), int(0.6 * std::min(moved, 140))) << moved;
    EXPECT_EQ(hint->text(),
              QString(moved >= 140 ? "↻ Отпустите, чтобы обновить" : "↓ Потяните, чтобы обновить"))
        << moved;
  });
  EXPECT_EQ(refreshes_, 1);
}

TEST_F(PullTest, AScrolledListNeverRefreshes) {
  // One pixel away from the top is enough. The drag reaches the top in its first step and goes on
  // far past 140 px, yet must not turn into a pull.
  bar()->setValue(1);
  drag(list_->area()->viewport(), on_row(), 400);
  EXPECT_EQ(refreshes_, 0);
  EXPECT_EQ(bar()->value(), 0);  // the drag scrolled it back to the top
}

TEST_F(PullTest, DraggingUpwardShowsNoHintAndScrolls) {
  bool hint_seen = false;
  // Starts at y = 600 so that the finger, ending at 300, stays inside the list. The flag gathers
  // each step, since a hint that came and went during the drag would be missed at the end.
  drag(list_->area()->viewport(), QPoint(500, 600), -300,
       [&](int) { hint_seen |= !list_->hint()->isHidden(); });
  EXPECT_FALSE(hint_seen);
  EXPECT_EQ(refreshes_, 0);
  EXPECT_EQ(bar()->value(), 300);
}

// A touch soon after a tap on the same spot reaches the list as a double click, not a press.
TEST_F(PullTest, ATouchRightAfterATapStillPullsAndScrolls) {
  QWidget* viewport = list_->area()->viewport();
  const auto tap = [&](QPoint local) {
    const QPoint at = viewport->mapTo(root_.get(), local);
    QTest::touchEvent(root_.get(), touch_).press(0, at, root_.get());
    QTest::touchEvent(root_.get(), touch_).release(0, at, root_.get());
  };
  tap(on_row());
  drag(viewport, on_row(), 200);
  EXPECT_EQ(refreshes_, 1);
  tap(QPoint(500, 600));
  drag(viewport, QPoint(500, 600), -300);
  EXPECT_EQ(bar()->value(), 300);
}

// The same 300 px that refresh under a finger must do nothing under a mouse button.
TEST_F(PullTest, AMouseNeverPulls) {
  QWidget* viewport = list_->area()->viewport();
  QTest::mousePress(viewport, Qt::LeftButton, {}, on_row());
  for (int y = 10; y <= 300; y += 10) {
    QTest::mouseMove(viewport, on_row() + QPoint(0, y));
  }
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, on_row() + QPoint(0, 300));
  EXPECT_EQ(refreshes_, 0);
  EXPECT_TRUE(list_->hint()->isHidden());
}

TEST_F(PullTest, ButtonsPassTheDragOnOnlyAfterPassTouch) {
  const QPoint centre(button_->width() / 2, ROW_PX / 2);
  drag(button_, centre, 300);
  EXPECT_EQ(refreshes_, 0);
  EXPECT_EQ(clicks_, 0);  // no click either: the list did not take the touch

  // Called on the container, it also reaches the button inside; the same drag now refreshes.
  PullScroll::pass_touch(rows_);
  drag(button_, centre, 300);
  EXPECT_EQ(refreshes_, 1);
  EXPECT_EQ(clicks_, 0);  // a drag is not a tap

  // Passing touches on must not cost the button its own tap: this one clicks and leaves the
  // refresh count at 1.
  QTest::touchEvent(button_, touch_).press(0, centre, button_);
  QTest::touchEvent(button_, touch_).release(0, centre, button_);
  EXPECT_EQ(clicks_, 1);
  EXPECT_EQ(refreshes_, 1);
}

TEST_F(PullTest, SpinnerShowsBetweenItsMinimumAndMaximumTime) {
  struct Case {
    std::vector<double> answers_after;  // none: no answer
    double hidden_after;
  };
  // A second early answer (a periodic list update) still keeps the minimum.
  for (const Case& c : {Case{{0.1}, 0.6}, Case{{0.1, 0.3}, 0.6}, Case{{2.0}, 2.0}, Case{{}, 6.0}}) {
    list_->spin();
    EXPECT_TRUE(list_->spinning());
    EXPECT_TRUE(list_->spinner()->showing());
    double t = 0.0;
    const double frame = 0.05;
    size_t answered = 0;
    // The 10 s cap ends the loop if the spinner never hides; the time check below then fails.
    while (list_->spinning() && t < 10.0) {
      // The tiny tolerance absorbs rounding, as t is a sum of 0.05 steps and may fall just short
      // of 0.1.
      if (answered < c.answers_after.size() && t >= c.answers_after[answered] - 1e-9) {
        list_->stop_spin();
        ++answered;
        // A late answer hides the spinner at once, so t must not take another step: the answer at
        // 2.0 ends at 2.0, while one at 0.1 waits until 0.6 and no answer at all ends at 6.0.
        if (!list_->spinning()) break;
      }
      loop_->step(frame);
      t += frame;
    }
    EXPECT_EQ(answered, c.answers_after.size());
    EXPECT_NEAR(t, c.hidden_after, frame + 1e-9) << c.answers_after.size();
    EXPECT_FALSE(list_->spinner()->showing());
  }
}

TEST_F(PullTest, SpinnerGoesLongAfterThirtySeconds) {
  NetSpinner spinner;
  int presses = 0;
  QObject::connect(&spinner, &NetSpinner::pressed, [&presses] { ++presses; });
  EXPECT_FALSE(spinner.showing());
  spinner.start();
  advance(29.5);
  EXPECT_FALSE(spinner.is_long());
  advance(10.5);
  EXPECT_TRUE(spinner.is_long());
  const double angle = spinner.angle();
  spinner.start();  // already showing: the outage keeps counting
  EXPECT_TRUE(spinner.is_long());
  loop_->step(0.25);
  // The spinner makes 0.8 turns a second, so 0.25 s is a fifth of a turn. Adding a full turn
  // before fmod keeps the difference positive if the angle wrapped in between.
  EXPECT_NEAR(std::fmod(spinner.angle() - angle + 2 * M_PI, 2 * M_PI), 0.25 * 2 * M_PI * 0.8, 1e-6);
  spinner.stop();
  EXPECT_FALSE(spinner.is_long());
  spinner.start();
  EXPECT_FALSE(spinner.is_long());

  // The spinner lives on the stack and dies before the fixture's window, so it leaves its parent
  // in time and is not deleted twice.
  spinner.setParent(root_.get());
  spinner.show();
  QTest::mouseClick(&spinner, Qt::LeftButton);
  EXPECT_EQ(presses, 1);
  // A touch must count as one press, not as a touch and a mouse click made from it.
  QTest::touchEvent(&spinner, touch_).press(0, QPoint(20, 20), &spinner);
  QTest::touchEvent(&spinner, touch_).release(0, QPoint(20, 20), &spinner);
  EXPECT_EQ(presses, 2);
}

// ---- StickScroll --------------------------------------------------------------------------

TEST_F(PullTest, AtBottomAllowsEightyPixelsOfSlack) {
  QScrollArea* area = list_->area();
  const int content = rows_->height();
  const int view = area->viewport()->height();
  ASSERT_GT(content, view);
  // Exactly 80 px above the end still counts as the bottom, 81 does not: with 3100 px of content
  // in an 800 px view, 2220 does and 2219 does not.
  bar()->setValue(content - view - 80);
  EXPECT_TRUE(StickScroll::at_bottom(area));
  bar()->setValue(content - view - 81);
  EXPECT_FALSE(StickScroll::at_bottom(area));
  bar()->setValue(bar()->maximum());
  EXPECT_TRUE(StickScroll::at_bottom(area));
}

TEST_F(PullTest, KeepAfterDropMovesUpByTheDroppedHeightAfterAFrame) {
  struct Case {
    int position;
    double dropped;
    int expected;
  };
  // Covers a plain shift, one that would pass the top and stops at 0, two drops that are no drop,
  // and a fractional one: 900 less 199.9 lands on 701.
  for (const Case& c : {Case{1000, 300.0, 700}, Case{200, 300.0, 0}, Case{500, 0.0, 500},
                        Case{500, -5.0, 500}, Case{900, 199.9, 701}}) {
    bar()->setValue(c.position);
    StickScroll::keep_after_drop(list_->area(), c.dropped);
    // Nothing moves at the call itself; the shift comes with the frames stepped next.
    EXPECT_EQ(bar()->value(), c.position);
    loop_->step(1.0 / 60);
    loop_->step(1.0 / 60);
    EXPECT_EQ(bar()->value(), c.expected) << c.position << " " << c.dropped;
  }
}

// The correction is still pending when its list is deleted. There is nothing to compare
// afterwards: the test passes if the steps run without touching the dead list.
TEST_F(PullTest, KeepAfterDropSurvivesTheListGoingAway) {
  bar()->setValue(1000);
  StickScroll::keep_after_drop(list_->area(), 300);
  delete list_;
  list_ = nullptr;
  loop_->step(1.0 / 60);
  loop_->step(1.0 / 60);
}

}  // namespace
}  // namespace vorn::test
