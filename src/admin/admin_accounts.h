#pragma once

// The accounts tab of the administration screen: the search with its pages, and one account
// with its characters, recent logins and, when the server lets this staff member, the ban
// card. Bans and unbans go out only after the user confirms what they do.
//
// Interface thread.

namespace vorn {

class AdminScreen;

class AdminAccounts {
 public:
  // The search row, the stored "accounts" view and its pager.
  static void draw_list(AdminScreen& screen);
  // The stored "account" view.
  static void draw_account(AdminScreen& screen);
};

}  // namespace vorn
