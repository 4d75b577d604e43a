#pragma once

// Runs a FrameLoop in real mode (kernel timers, the real event loop) until done() holds,
// looked at after every frame, or 5 s pass. Returns done() at the end.

#include <QEventLoop>
#include <QTimer>
#include <functional>

#include "platform/frame_loop.h"

namespace vorn::test {

inline bool run_real_until(FrameLoop& loop, const std::function<bool()>& done) {
  QEventLoop events;
  QObject::connect(&loop, &FrameLoop::frame_finished, &events, [&] {
    if (done()) events.quit();
  });
  QTimer::singleShot(5000, &events, &QEventLoop::quit);
  if (!done()) events.exec();
  return done();
}

}  // namespace vorn::test
