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
#include "support/row_probe.h"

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

  // The row of a player, friend or request in a list, by name.
  struct Person : RowProbe {
    Card card;
    QString title() const { return shown(line().title); }
    QString text() const { return shown(line().line); }
    int badge() const { return line().badge; }
    const CardLine& line() const {
      static const CardLine none;
      return card.lines.empty() ? none : card.lines.front();
    }
    static QString shown(QString text) { return text.remove(QChar(0x2068)).remove(QChar(0x2069)); }
  };
  Person online_person(const QString& name) const {
    Person p{probe(online_list(), name), {}};
    if (p) p.card = app->_online_view->card(p.index);
    return p;
  }
  Person friends_person(const QString& name) const {
    Person p{probe(friends_list(), name), {}};
    if (p) p.card = app->_friends_view->card(p.index);
    return p;
  }
  QString nav(const QString& page) const { return ui<QPushButton>("nav_" + page)->text(); }

  // Where a row's part is drawn now, in list coordinates (a click there stays on it however
  // the list scrolls); empty when the row or the part is not there.
  static QRect part_at(RowList* list, const QString& key, const QString& object_name) {
    const RowProbe row = probe(list, key);
    return row.part(object_name) < 0 ? QRect() : list->part_rect(row.index, row.part(object_name));
  }
  // Runs act in the first frame in which arrived() holds, after the frame's packets and before
  // the calls deferred to its end (where the lists draw their rows again).
  bool in_the_frame(const std::function<bool()>& arrived, const std::function<void()>& act) {
    bool done = false;
    QObject context;
    loop->add_frame_callback(
        [&](double) {
          if (done || !arrived()) return;
          done = true;
          act();
        },
        &context);
    return wait([&] { return done; });
  }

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
