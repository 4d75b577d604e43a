/*
 * Keeps the divider as a distance from the end: opening 10 lines with the divider at 7 stores 3,
 * two appended lines make it 5, and divider(12) still answers 7.
 */
#include "chat/unread_marks.h"

namespace vorn {

int UnreadMarks::first_unread(int count, int unread, const std::function<bool(int)>& counted) {
  if (unread <= 0) return -1;
  int first = -1;
  for (int i = count - 1; i >= 0 && unread > 0; --i) {
    if (!counted(i)) continue;
    first = i;
    unread -= 1;
  }
  // With fewer counted lines than unread, this is the oldest counted one.
  return first;
}

void UnreadMarks::open(int divider, int count) {
  _below = divider >= 0 && divider < count ? count - divider : 0;
  _arrived = 0;
}

void UnreadMarks::clear() {
  _below = 0;
  _arrived = 0;
}

int UnreadMarks::divider(int count) const {
  if (_below <= 0 || _below > count) return -1;
  return count - _below;
}

void UnreadMarks::appended(int n, bool seen) {
  if (n <= 0) return;
  if (_below > 0) _below += n;
  if (!seen) _arrived += n;
}

}  // namespace vorn
