#pragma once

// Message text helpers shared by every chat screen: the plain form of a message (for toasts
// and previews) and the item sheet that a tapped item link opens.
//
// Runs on the interface thread.

#include <QString>
#include <QtGlobal>

class QLabel;
class QWidget;

namespace vorn {

class ChatLinks {
 public:
  // The message without its markup: "[item=501]Red Potion[/item]" reads "Red Potion".
  static QString plain(const QString& text);
  // The content of a message bubble (own messages right-aligned). Today a plain wrapped label.
  QWidget* message(const QString& text, bool mine);
  // The time stamp under a message; now 0 means the current time.
  static QString stamp(qint64 at, qint64 now = 0);
  // The stamp as a small right-aligned label.
  static QLabel* stamp_label(qint64 at);
  // Hides an open item sheet; true when one was open.
  bool hide_sheet();
  bool sheet_open() const { return _sheet_open; }

 private:
  bool _sheet_open = false;
};

}  // namespace vorn
