#pragma once

// The server tab of the administration screen: the server's status, an announcement to
// everybody, the maintenance countdown (announced or cancelled only after the user confirms
// what it does to the players) and the message of the day.
//
// Interface thread.

namespace vorn {

class AdminScreen;

class AdminServer {
 public:
  // Draws the stored "server" view into the screen's list.
  static void draw(AdminScreen& screen);
};

}  // namespace vorn
