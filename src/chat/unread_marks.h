#pragma once

// The marks a chat view shows about lines the user has not seen: where the "Новые сообщения"
// divider stands (above the first line that was unread when the view was opened) and how many
// lines arrived below while the view was scrolled up (the count on the jump-to-newest
// button). The divider is kept as its distance from the newest line, so lines added at the
// end or dropped at the start move it along with its line.
//
// Pure state, no widgets; App and the channels own one per view, so a rebuild keeps them.
// Runs on the interface thread.

#include <functional>

namespace vorn {

class UnreadMarks {
 public:
  // Index of the line the divider goes above: the oldest of the last `unread` lines for which
  // counted is true (messages from others), of `count` lines; -1 when unread is 0 or less.
  static int first_unread(int count, int unread, const std::function<bool(int index)>& counted);

  // The view opens on count lines with the divider above line divider (-1: none).
  void open(int divider, int count);
  void clear();
  // The divider's line in a view of count lines; -1 when none (or its line is gone).
  int divider(int count) const;
  bool has_divider() const { return _below > 0; }

  // n lines were added at the end; those the user did not see count for the button.
  void appended(int n, bool seen);
  // The newest line is on screen: nothing is waiting below any more.
  void reached_bottom() { _arrived = 0; }
  int arrived() const { return _arrived; }

 private:
  int _below = 0;  // lines from the divider's line to the newest, both counted; 0: none
  int _arrived = 0;
};

}  // namespace vorn
