#pragma once

// What the simulated players say in their whispers: lines that carry item tags, web links to
// trusted and untrusted sites, name tags and emoji, so every kind of message text shows up in
// a demo conversation.

#include <QString>
#include <QStringList>

namespace vorn {

class DevChatter {
 public:
  // Every line, with "@" + listener where a line names the one it talks to.
  static QStringList lines(const QString& listener);
  // Line index (taken round the list) for listener.
  static QString line(int index, const QString& listener);
};

}  // namespace vorn
