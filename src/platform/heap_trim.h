#pragma once

// Memory that a burst of work used and freed goes back to the system once the app is quiet
// again. The allocator keeps the freed pages of its heap for the next allocation, so after a
// large temporary (a whole whisper store written out, a list of thousands decoded) the resident
// size would stay at the burst's peak for as long as the app runs.
//
//   HeapTrim::soon();  // after the work that freed it
//
// Interface thread. One coarse timer, restarted by each call, so a burst trims once at its end
// and nothing wakes while nothing happens.

namespace vorn {

class HeapTrim {
 public:
  static constexpr int QUIET_MS = 500;

  // Trims once nothing has called this for QUIET_MS.
  static void soon();
  // How many trims ran (tests).
  static int trims();
};

}  // namespace vorn
