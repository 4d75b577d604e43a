#pragma once

// One row of a channel list (world, trade, party, guild): another's message is the sender's
// avatar, a bubble with the sender's name, the message and its time, and room on the right;
// an own message is room on the left and a bubble without the name; a rare drop is one muted
// line. The bubbles paint themselves in the skin's "mine" and "theirs" colours.
//
// Runs on the interface thread.

#include <QString>
#include <QtGlobal>

class QWidget;

namespace vorn {

class App;

class ChannelRow {
 public:
  static constexpr int MINE_ROOM = 90;
  static constexpr int THEIRS_ROOM = 30;
  static constexpr int BUBBLE_RADIUS = 22;
  static constexpr int BUBBLE_MARGIN = 16;
  static constexpr int BUBBLE_SPACING = 2;

  static QWidget* message(App& app, const QString& sender, const QString& text, qint64 time,
                          bool mine);
  static QWidget* rare_drop(App& app, const QString& sentence, qint64 time);
};

}  // namespace vorn
