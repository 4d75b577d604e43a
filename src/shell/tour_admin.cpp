// The tour's look at administration: it signs in as the staff account and shows each tab,
// the account view and the question asked before a maintenance.

#include <QPushButton>

#include "admin/admin_confirm.h"
#include "admin/admin_screen.h"
#include "kit/row_list.h"
#include "shell/app.h"
#include "shell/tour.h"

namespace vorn {

// Needs the login screen, so it has to be queued after a sign-out. It uses the same fields and
// button as the first sign-in, with the staff account.
void Tour::_add_admin_sign_in() {
  auto on = [this](const QString& key) { return [this, key] { return _app.screen == key; }; };
  _steps.push_back({"staff sign in", on("login"), [this] {
                      _type("login_edit", "gm");
                      _type("password_edit", "gm");
                      _click("login_button");
                    }});
  _steps.push_back({"staff enter", on("chars"), [this] {
                      if (!_app.characters.empty()) _app._enter(_app.characters[0][0].as_int());
                    }});
  // The home screen alone is not enough here: the step also waits for _entered() before it opens
  // administration.
  _steps.push_back({"admin open", [this] { return _app.screen == "home" && _app._entered(); },
                    [this] {
                      if (_app._admin) _app._admin->open();
                    }});
}

void Tour::_add_admin(const QString& skin) {
  // Checks the "view" field in the admin screen's state data, not the tab that was asked for, so a
  // picture waits until the state has caught up with show_tab().
  auto view_is = [this](const char* view) {
    return [this, view] {
      return _app._admin && Value(_app._admin->state().data)["view"].as_str() == view;
    };
  };
  // Fetches the screen at each call; a pointer taken while the script is built would date from
  // before the staff sign-in.
  auto admin = [this] { return _app._admin.data(); };
  _steps.push_back({"admin market", [this] { return _app.screen == "admin"; },
                    [admin] { admin()->show_tab("market"); }});
  _steps.push_back(
      {"shot admin market", view_is("market"), [this, skin] { _shot(skin + "_admin_market"); }});
  _steps.push_back({"admin server", view_is("market"), [admin] { admin()->show_tab("server"); }});
  _steps.push_back(
      {"shot admin server", view_is("server"), [this, skin] { _shot(skin + "_admin_server"); }});
  _steps.push_back({"admin question", view_is("server"), [admin] {
                      if (auto* b = admin()->findChild<QPushButton*>("server_maint_announce"))
                        b->click();
                    }});
  _steps.push_back({"shot admin question", [admin] { return admin()->confirm()->isVisible(); },
                    [this, admin, skin] {
                      _shot(skin + "_admin_confirm");
                      // Answers no, so the maintenance is not confirmed and the question is closed
                      // before the next tab.
                      admin()->confirm()->no()->click();
                    }});
  _steps.push_back(
      {"admin accounts", view_is("server"), [admin] { admin()->show_tab("accounts"); }});
  // Waits for the account rows themselves, because the loop below needs a card to tap.
  _steps.push_back({"shot admin accounts", [admin] { return !admin()->state().accounts.empty(); },
                    [this, admin, skin] {
                      _shot(skin + "_admin_accounts");
                      // The first account card's "›".
                      RowList* list = admin()->list();
                      // Rows without tappable parts are skipped; only the first row that has one
                      // is tapped, at its part 0.
                      for (int i = 0; i < list->count(); ++i)
                        if (!list->parts_of(i).empty()) {
                          list->tap_part(i, 0);
                          break;
                        }
                    }});
  _steps.push_back({"shot admin account", view_is("account"), [this, admin, skin] {
                      _shot(skin + "_admin_account");
                      // Leaves the account view again, so that a second pass in another skin can
                      // start from the tabs.
                      admin()->back();
                    }});
}

}  // namespace vorn
