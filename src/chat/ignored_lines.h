#pragma once

// The lines of ignored players in a channel: hidden rows, and the button in the channel's
// header that says how many are hidden and shows them on a tap (and hides them again). The
// button is absent while the channel holds none. The header's subtitle keeps to one line, cut
// with "…", so the header keeps its height whether the button shows or not.
//
// Runs on the interface thread.

#include <QString>
#include <functional>

#include "social/ignore_list.h"

class QPushButton;

namespace vorn {

class Header;
class Widgets;

class IgnoredLines {
 public:
  // A hidden button at the right of header; toggle runs on a tap while the button lives.
  static QPushButton* button(const Widgets& w, Header* header, const QString& object_name,
                             std::function<void()> toggle);
  // The line is an ignored player's and the user has not asked to see the channel's.
  static bool hides(const IgnoreList& list, const QString& channel, const QString& sender,
                    bool mine) {
    return !mine && !list.empty() && !list.revealed(channel) && list.contains(sender);
  }
  // How many of the lines (records with sender and mine) are an ignored player's.
  template <typename Lines>
  static int count(const Lines& lines, const IgnoreList& list) {
    if (list.empty()) return 0;
    int n = 0;
    for (const auto& line : lines)
      if (!line.mine && list.contains(line.sender)) ++n;
    return n;
  }
  // Shows the count ("Скрыто: 3" or, while shown, "Скрыть: 3"), or hides the button at 0.
  static void show(QPushButton* button, int count, bool revealed);
};

}  // namespace vorn
