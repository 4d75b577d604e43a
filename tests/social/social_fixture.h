#pragma once

// The app signed in as "demo" with Aria entered against the development server, and helpers
// that read the rows of the online and friends lists as the user sees them.

#include <QPushButton>
#include <QScrollBar>

#include "chat/chat_store.h"
#include "kit/avatar.h"
#include "kit/pull_scroll.h"
#include "kit/row_list.h"
#include "shell/app_fixture.h"
#include "social/friends_view.h"
#include "social/online_view.h"
#include "social/person_row.h"

namespace vorn::test {

class SocialTest : public AppTest {
 protected:
  // Aria entered, the first online list and friend list drawn.
  void enter_aria() {
    start_server();
    start_app();
    enter(1001);
    ASSERT_TRUE(wait([&] { return !app->online.empty() && !app->friends.empty(); }));
    settle();
  }
  // Lets deferred drawings run.
  void settle() { loop->advance(0.05); }

  RowList* online_list() const { return ui<RowList>("online_list"); }
  RowList* friends_list() const { return ui<RowList>("friends_list"); }

  // Index of the first built row that is a PersonRow showing name, -1 when none.
  static int row_of(RowList* list, const QString& name) {
    for (int i : list->shown())
      if (auto* row = dynamic_cast<PersonRow*>(list->row_at(i)))
        if (row->record()["name"].as_str("") == name.toStdString()) return i;
    return -1;
  }
  static PersonRow* person(RowList* list, const QString& name) {
    const int i = row_of(list, name);
    return i < 0 ? nullptr : static_cast<PersonRow*>(list->row_at(i));
  }
  // The row of name, scrolling the list until it is built; null when the list has none.
  static PersonRow* find_person(RowList* list, const QString& name) {
    for (int i = 0; i < list->count(); i += 3) {
      if (PersonRow* row = person(list, name)) return row;
      list->scroll_to(i);
    }
    return person(list, name);
  }
  // Whether the row's button is there for the user (the row itself may be off screen).
  static bool offered(const PersonRow* row, int button) {
    return row && !row->button(button)->isHidden();
  }
  QString nav(const QString& page) const { return ui<QPushButton>("nav_" + page)->text(); }

  // An online record of count players "P0000" ... in the game, every third in the app.
  static Value crowd(int count) {
    Value::Array players;
    for (int i = 0; i < count; ++i)
      players.push_back(
          Value::map({{"name", QString("P%1").arg(i, 4, 10, QChar('0')).toStdString()},
                      {"app", i % 3 == 0},
                      {"job_class", 4},
                      {"level", 1 + i % 99}}));
    return Value::map(
        {{"online", count}, {"app", count / 3}, {"players", Value(std::move(players))}});
  }
};

}  // namespace vorn::test
