#pragma once

// The friends page: a field to add a friend by name, and a pull list holding the guild and
// party chat cards, incoming and sent friend requests, and one row per friend (unread first,
// then in the game, in the app, offline) with status, place, unread whispers and the whisper
// and remove buttons. The list builds rows only for what is on screen.
//
// App asks for a drawing with _render_friends (once per frame, at its end); every drawing
// draws the online page too, whose friend marks follow the friend list.
//
// Runs on the interface thread.

#include <QPointer>
#include <QString>
#include <vector>

#include "kit/card_rows.h"
#include "kit/row_list.h"
#include "wire/value.h"

class QWidget;

namespace vorn {

class App;

class FriendsView {
 public:
  enum Kind { GUILD_CARD, PARTY_CARD, REQUEST, SENT, NO_FRIENDS, FRIEND };
  // The buttons of a friend row and of the group cards, by what they do.
  enum FriendButton { CHAT_BUTTON, REMOVE_BUTTON, OPEN_GROUP_BUTTON };
  static constexpr int LIST_SPACING = 12;

  explicit FriendsView(App& app) : _app(app) {}

  // The page, built with the home screen (and again on every rebuild).
  QWidget* build_page();
  void draw();
  // The session or the character the lists belong to ended: nobody may answer another
  // character's requests with this one.
  void forget();
  RowList* list() const { return _list; }
  // What the row of list item index shows (painted by the list).
  Card card(int index) const;

  // "в игре · <place>", "в приложении" or "не в сети".
  QString status(const Value& friend_record) const;

 private:
  // A row and what it shows: a request, sent request or friend keeps the record's name and
  // id, so a list replaced before the rows are drawn again acts on that record, or on nothing
  // once it is gone.
  struct Item {
    Kind kind;
    int index;  // into requests, sent or the ordered friends when drawn
    std::string name = {};
    qint64 id = 0;
  };
  // The live record the item shows (a request, a sent request, a friend); null when gone.
  const Value* _record_of(const Item& item) const;

  Card _group_card(Kind kind) const;
  Card _friend_card(const Value& friend_record) const;
  void _tap(int index, int button);

  App& _app;
  QPointer<RowList> _list;
  std::vector<Item> _items;
  Value::Array _ordered;  // the friends in the order of the whisper store
};

}  // namespace vorn
