#pragma once

// Two rules for chat lists that grow at the bottom: whether the view is at the bottom (so a
// new message may scroll it), and how to keep the rows on screen steady when old rows are
// dropped from the top.

class QScrollArea;

namespace vorn {

class StickScroll {
 public:
  static constexpr double SLACK = 80.0;

  // The visible part ends within SLACK of the end of the content.
  static bool at_bottom(const QScrollArea* area);
  // After one frame (when the layout has caught up), moves the view up by the height of the
  // rows just removed from the top, not below 0. Nothing for a height of 0 or less.
  static void keep_after_drop(QScrollArea* area, double dropped_height);
};

}  // namespace vorn
