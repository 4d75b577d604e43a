#pragma once

// For each line of a chat list, the local day of the nearest line shown before it (the lines
// of ignored players skipped): what decides whether a row starts a day. A line's answer is
// found by reading back from it to the nearest shown line, and kept with every line the walk
// passed, so opening a list at its newest lines reads only those lines and the one before,
// and a row after a long run of hidden lines reads that run once however often it is built.
// The list forgets the answers when its lines or what is hidden change.
//
// Runs on the interface thread.

#include <QtGlobal>
#include <functional>
#include <limits>
#include <map>

#include "chat/chat_line.h"

namespace vorn {

class DaysBefore {
 public:
  // No line is shown before it.
  static constexpr qint64 NONE = std::numeric_limits<qint64>::min();

  // The local day of the nearest shown line before index (NONE: none), reading the lines
  // not read yet through line.
  qint64 at(int index, const std::function<ChatLine(int index)>& line);
  // Everything is read again (the lines or the hidden set changed).
  void forget() { _before.clear(); }
  // The line at index changed: the answers after it are read again.
  void changed(int index);
  // The oldest count lines are gone: the others move down by count.
  void dropped(int count);

 private:
  struct Before {
    qint64 line = -1;  // the nearest shown line before, counted as _before is; -1: none
    qint64 day = NONE;
  };
  // For the lines asked about and walked past, by their count from the first line the list
  // ever had: dropping the oldest lines only moves where the list begins.
  std::map<qint64, Before> _before;
  qint64 _first = 0;  // where line 0 is counted now
};

}  // namespace vorn
