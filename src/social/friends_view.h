#pragma once

// Draws the friends page: the guild and party cards, friend requests and the friends with
// their status and unread whispers.
//
// Runs on the interface thread.

namespace vorn {

class App;

class FriendsView {
 public:
  static void draw(App& app);
};

}  // namespace vorn
