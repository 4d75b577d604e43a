/*
 * Exercises the frame loop that drives pollers, frame callbacks, timers and deferred calls. In
 * manual mode a test passes the length of each frame, so order and timing can be checked exactly;
 * in real mode the loop runs on the event loop and measures time itself. Within a frame Qt events
 * come first, then pollers, callbacks and deferred calls. Many tests append one letter per call to
 * a trace string and compare the whole order. The real-mode tests also check that the loop sleeps
 * when nothing is due.
 */
#include "platform/frame_loop.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "support/real_loop.h"

namespace vorn {
namespace {

TEST(FrameLoop, OrderWithinFrame) {
  FrameLoop loop(FrameLoop::Mode::Manual);
  std::string trace;
  bool posted_seen = false;
  loop.add_frame_callback([&](double) {
    trace += "b";
    loop.defer([&] {
      trace += "d";
      // Deferred from a deferred call: next frame.
      loop.defer([&] { trace += "n"; });
    });
  });
  loop.add_poller([&](double) { trace += posted_seen ? "P" : "p"; });
  loop.add_frame_callback([&](double) { trace += "c"; });
  // The poller prints a capital "P" only if this event was handled before it in the same frame.
  QTimer::singleShot(0, &loop, [&] { posted_seen = true; });
  loop.step(0.1);
  // Qt events first (the posted call), then pollers, callbacks in order, deferred last.
  EXPECT_EQ(trace, "Pbcd");
  trace.clear();
  loop.step(0.1);
  // The call deferred during the last deferred phase runs first, then this frame's.
  EXPECT_EQ(trace, "Pbcnd");
  EXPECT_EQ(loop.frame_number(), 2u);
  EXPECT_DOUBLE_EQ(loop.elapsed(), 0.2);
}

// The first callback changes the lists while the loop is walking them. "b" is removed, "c" and "d"
// lose their context object, and "x" has to wait, so the first frame leaves only "a".
TEST(FrameLoop, CallbacksAddedRemovedOrOrphanedDuringFrame) {
  FrameLoop loop(FrameLoop::Mode::Manual);
  std::string trace;
  auto* context = new QObject;
  int second = 0;
  int first = loop.add_frame_callback([&](double) {
    trace += "a";
    loop.remove_frame_callback(second);  // removed later in the same frame: does not run
    loop.add_frame_callback([&](double) { trace += "x"; });  // runs from the next frame
    delete context;
  });
  second = loop.add_frame_callback([&](double) { trace += "b"; });
  loop.add_frame_callback([&](double) { trace += "c"; }, context);
  loop.defer([&] { trace += "d"; }, context);
  loop.step(0.016);
  EXPECT_EQ(trace, "a");
  trace.clear();
  // Must go before the next frame, as a second run would delete the context again.
  loop.remove_frame_callback(first);
  loop.step(0.016);
  EXPECT_EQ(trace, "x");
}

TEST(FrameLoop, CurrentIsLastLiving) {
  FrameLoop outer(FrameLoop::Mode::Manual);
  EXPECT_EQ(FrameLoop::current(), &outer);
  {
    FrameLoop inner(FrameLoop::Mode::Manual);
    EXPECT_EQ(FrameLoop::current(), &inner);
  }
  EXPECT_EQ(FrameLoop::current(), &outer);
}

TEST(FrameLoop, FrameNotReentered) {
  FrameLoop loop(FrameLoop::Mode::Manual);
  int frames = 0;
  loop.add_frame_callback([&](double) {
    ++frames;
    // A step from inside a frame has to do nothing. If it ran, this callback would call itself
    // without end.
    loop.step(1.0);
  });
  loop.step(1.0);
  EXPECT_EQ(frames, 1);
}

TEST(FrameLoop, ModalLoopOpenedFromAnEventKeepsFramesRunning) {
  FrameLoop loop(FrameLoop::Mode::Real);
  int frames = 0;
  int frames_inside_modal = -1;
  loop.add_frame_callback([&](double) { ++frames; });
  // Handled in the pump of the first frame, like a click that opens a dialog with exec().
  QTimer::singleShot(0, &loop, [&] {
    QEventLoop modal;
    // Read during the pump, before the callbacks of the outer frame have run.
    int at_start = frames;
    QTimer::singleShot(200, &modal, &QEventLoop::quit);
    modal.exec();
    frames_inside_modal = frames - at_start;
  });
  loop.start();
  loop.step(0.016);  // its pump handles the event
  loop.stop();
  EXPECT_GT(frames_inside_modal, 3);
  // The extra one is the outer frame, which still runs its callbacks once the modal loop has
  // closed.
  EXPECT_EQ(frames, frames_inside_modal + 1);
}

TEST(FrameLoop, RealModeTicksWithMeasuredFrameTime) {
  FrameLoop loop(FrameLoop::Mode::Real);
  int frames = 0;
  double total = 0;
  QEventLoop events;
  loop.add_frame_callback([&](double sec) {
    total += sec;
    if (++frames == 5) events.quit();
  });
  loop.start();
  // An upper bound, so a loop that never ticks fails the count below instead of hanging.
  QTimer::singleShot(5000, &events, &QEventLoop::quit);
  events.exec();
  loop.stop();
  EXPECT_EQ(frames, 5);
  EXPECT_GT(total, 0.0);
}

TEST(FrameLoop, TaskRunsOnWorkerAndCarriesResult) {
  FrameLoop loop(FrameLoop::Mode::Manual);
  // Holds the worker back until the unfinished state has been checked. Without it the task could
  // finish first and the check would depend on timing.
  std::atomic<bool> release{false};
  auto main_thread = std::this_thread::get_id();
  auto task = loop.run_task<std::string>([&] {
    while (!release.load()) std::this_thread::yield();
    return std::string(std::this_thread::get_id() == main_thread ? "main" : "worker");
  });
  EXPECT_FALSE(task->finished());
  release = true;
  task->wait();
  EXPECT_TRUE(task->finished());
  EXPECT_EQ(task->result(), "worker");
  EXPECT_TRUE(loop.run_until([&] { return task->finished(); }));
}

TEST(FrameTimer, OneShotRepeatingAndSingleShot) {
  FrameLoop loop(FrameLoop::Mode::Manual);
  FrameTimer once;
  int once_fired = 0;
  QObject::connect(&once, &FrameTimer::timeout, [&] { ++once_fired; });
  once.start(1.0);
  // 0.9 s leaves 0.1 s to run, and the next 0.2 s passes the limit once. The timer then turns
  // itself off, so five more seconds add nothing.
  loop.advance(0.9, 0.1);
  EXPECT_EQ(once_fired, 0);
  EXPECT_NEAR(once.time_left(), 0.1, 1e-9);
  loop.advance(0.2, 0.1);
  EXPECT_EQ(once_fired, 1);
  EXPECT_FALSE(once.active());
  loop.advance(5.0, 0.5);
  EXPECT_EQ(once_fired, 1);

  FrameTimer repeat;
  repeat.set_one_shot(false);
  int repeat_fired = 0;
  QObject::connect(&repeat, &FrameTimer::timeout, [&] { ++repeat_fired; });
  repeat.start(2.0);
  // Six seconds at an interval of two give three timeouts, and none follow after the stop.
  loop.advance(6.0, 0.5);
  EXPECT_EQ(repeat_fired, 3);
  repeat.stop();
  loop.advance(6.0, 0.5);
  EXPECT_EQ(repeat_fired, 3);

  int single = 0;
  auto* context = new QObject;
  FrameTimer::single_shot(1.0, nullptr, [&] { ++single; });
  // Adding 100 makes a wrongly fired call stand out from the one that is expected. Its context is
  // deleted before the second is up, so only the call without a context counts.
  FrameTimer::single_shot(1.0, context, [&] { single += 100; });
  delete context;
  loop.advance(3.0, 0.25);
  EXPECT_EQ(single, 1);
}

TEST(FrameLoop, RealLoopSleepsWhenNothingIsDueAndWakesOnceForATimer) {
  FrameLoop loop(FrameLoop::Mode::Real);
  int frames = 0;
  QObject::connect(&loop, &FrameLoop::frame_finished, [&] { ++frames; });
  loop.start();
  // A negative value means that no wake-up is planned.
  EXPECT_LT(loop.next_wake_in(), 0.0) << "nothing registered, nothing due: no wake-up";
  // A poller (a transport) alone does not make frames either.
  loop.add_poller([](double) {});
  EXPECT_LT(loop.next_wake_in(), 0.0);

  bool fired = false;
  const int later = loop.add_timer(30.0, [] {});
  EXPECT_NEAR(loop.next_wake_in(), 30.0, 0.05) << "armed for the timer, not for frames";
  // The nearer timer moves the wake-up forward. Once it has fired, the 30 s timer is next again.
  loop.add_timer(0.03, [&] { fired = true; });
  EXPECT_LE(loop.next_wake_in(), 0.031);
  ASSERT_TRUE(test::run_real_until(loop, [&] { return fired; }));
  // The frame count also proves that waiting for the timer did not produce idle frames.
  EXPECT_EQ(frames, 1) << "one frame for the timer, none before it";
  EXPECT_NEAR(loop.next_wake_in(), 30.0, 0.1) << "then asleep until the next one";
  loop.remove_timer(later);
  EXPECT_LT(loop.next_wake_in(), 0.0);

  // A frame request (socket readiness) wakes it once at once.
  loop.request_frame();
  ASSERT_TRUE(test::run_real_until(loop, [&] { return frames == 2; }));
  EXPECT_LT(loop.next_wake_in(), 0.0);
}

TEST(FrameLoop, RegisteredAnimationTicksUntilItEndsThenFramesStop) {
  FrameLoop loop(FrameLoop::Mode::Real);
  loop.start();
  int ticks = 0;
  double animated = 0.0;
  // Declared before the callback, which captures it by reference and uses it to remove itself
  // during the fifth tick.
  int id = 0;
  id = loop.add_frame_callback([&](double sec) {
    animated += sec;
    if (++ticks == 5) loop.remove_frame_callback(id);
  });
  EXPECT_GE(loop.next_wake_in(), 0.0);
  ASSERT_TRUE(test::run_real_until(loop, [&] { return ticks == 5; }));
  EXPECT_GT(animated, 0.0);
  EXPECT_EQ(loop.frame_callbacks(), 0);
  EXPECT_LT(loop.next_wake_in(), 0.0) << "the animation ended: no more frames";
  EXPECT_EQ(ticks, 5);
}

TEST(FrameLoop, TimersFireOnTheLoopClockEarliestFirst) {
  FrameLoop loop(FrameLoop::Mode::Manual);
  std::string trace;
  // Added out of time order, so "123" can only come from sorting by due time. The fourth timer, at
  // 2.5 s, loses its context and must leave no "x" between 2 and 3.
  loop.add_timer(3.0, [&] { trace += "3"; });
  loop.add_timer(1.0, [&] {
    trace += "1";
    // Started in the timer phase: a later frame at the earliest, even when already due.
    loop.add_timer(0.0, [&] { trace += "n"; });
  });
  loop.add_timer(2.0, [&] { trace += "2"; });
  auto* context = new QObject;
  loop.add_timer(
      2.5, [&] { trace += "x"; }, context);
  delete context;
  EXPECT_DOUBLE_EQ(loop.next_due(), 1.0);
  // One long frame fires all that became due, in time order.
  loop.step(5.0);
  EXPECT_EQ(trace, "123");
  // A frame of no length is enough for the timer added with zero delay, as it was already due and
  // only had to wait for another frame.
  loop.step(0.0);
  EXPECT_EQ(trace, "123n");
  EXPECT_EQ(loop.timers(), 0);
  EXPECT_LT(loop.next_due(), 0.0);
}

}  // namespace
}  // namespace vorn
