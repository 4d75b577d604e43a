#pragma once

// Message text helpers shared by every chat screen: the plain form of a message (for toasts
// and previews) and the item sheet that a tapped item link opens.
//
// Runs on the interface thread.

#include <QString>

namespace vorn {

class ChatLinks {
 public:
  // The message without its markup: "[item=501]Red Potion[/item]" reads "Red Potion".
  static QString plain(const QString& text);
  // Hides an open item sheet; true when one was open.
  bool hide_sheet();
  bool sheet_open() const { return _sheet_open; }

 private:
  bool _sheet_open = false;
};

}  // namespace vorn
