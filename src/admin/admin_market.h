#pragma once

// The market tab of the administration screen: requests waiting for a decision (approve at a
// price or reject with a reason), approved ones on the market (reprice) and decided ones.
// Typed prices and pieces are checked before anything is sent: an empty, mistyped, zero or
// negative value is refused in the error line.
//
// Interface thread.

namespace vorn {

class AdminScreen;

class AdminMarket {
 public:
  // Draws the stored "market" view into the screen's list.
  static void draw(AdminScreen& screen);
};

}  // namespace vorn
