#pragma once

// The online page: the counters of players in the game and in the app, the status legend, and
// a pull list holding the world chat card, the card of unread whispers and one row per player
// online, in the server's order. The list builds rows only for what is on screen, so a server
// with thousands of players draws as fast as one with ten.
//
// While the page is not on screen a new record only marks it dirty and updates the page's
// navigation label; showing the page draws it. Redraw requests in one frame draw once, at the
// end of the frame.
//
// Runs on the interface thread.

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/card_rows.h"
#include "kit/row_list.h"
#include "wire/value.h"

class QLabel;
class QWidget;

namespace vorn {

class App;

class OnlineView {
 public:
  enum Kind { WORLD_CARD, UNREAD_CARD, NOBODY, PLAYER };
  // The buttons of the rows, by what they do.
  enum Button { CHAT_BUTTON, ADD_BUTTON, OPEN_WORLD_BUTTON, IGNORE_BUTTON };
  static constexpr int LIST_SPACING = 12;
  static constexpr int UNREAD_SPACING = 8;
  static constexpr int UNREAD_TITLE_SIZE = 28;
  static constexpr int UNREAD_NAME_SIZE = 26;
  // Senders the unread card lists by name, newest first; the rest it counts in one line.
  static constexpr int UNREAD_SHOWN = 5;

  explicit OnlineView(App& app) : _app(app) {}

  // The page, built with the home screen (and again on every rebuild).
  QWidget* build_page();
  void render();
  void render_if_dirty();
  bool dirty() const { return _dirty; }
  int draws() const { return _draws; }
  RowList* list() const { return _list; }
  // What the row of list item index shows (painted by the list).
  Card card(int index) const;

  // Unread whispers from senders who are not friends.
  int strangers_unread() const;
  // «Игнорировать» / «Не игнорировать» on a player's row.
  static CardButton ignore_button(const App& app, const QString& name, const QString& object_name);
  // The suffix after a player's name: friend, invisible and incognito marks.
  static QString marks(const Value& player, bool is_friend);
  // The name and those marks in words, for a screen reader ("Alice, друг, в игре").
  static QString spoken_marks(const QString& name, bool is_friend, bool invisible, bool incognito,
                              bool in_app);

 private:
  // A row and what it shows: a player row keeps the player's name, so a list replaced before
  // the rows are drawn again shows and acts on that player, or on nothing once they are gone.
  struct Item {
    Kind kind;
    int player = -1;  // index into the record's players when drawn, for PLAYER
    // The player's name (where it lies in _names) and id, for PLAYER.
    quint32 name_at = 0;
    quint32 name_size = 0;
    qint64 id = 0;
  };
  std::string_view _name_of(const Item& item) const;

  void _queue_draw();
  void _draw();
  // Keeps _friend_names to the friend list's names.
  void _read_friends();
  void _set_nav(int count);
  int _world_unread() const;
  const Value::Array& _players() const;
  Card _world_card() const;
  Card _unread_card() const;
  Card _player_card(const Value& player) const;
  // The live record of the player the item shows; null when they left the list.
  const Value* _player_of(const Item& item) const;
  void _tap(int index, int line, int button);
  // Senders with unread whispers; the ones the card names first, newest incoming first.
  std::vector<std::pair<QString, int>> _unread_senders() const;
  // How many senders the unread card names: the newest, at most UNREAD_SHOWN.
  int _unread_named() const;

  App& _app;
  bool _dirty = true;
  bool _queued = false;
  int _draws = 0;
  QPointer<RowList> _list;
  QPointer<QLabel> _game_count;
  QPointer<QLabel> _app_count;
  std::vector<Item> _items;
  // The names of the drawn list's players, one after another: one buffer kept from one list
  // to the next rather than a string of its own per row.
  std::string _names;
  // Looked up once per draw, not once per row; read again from the friend list only when its
  // names (kept as the record has them) changed.
  QSet<QString> _friend_names;
  std::vector<std::string> _friend_bytes;
  QString _own_name;
  std::vector<std::pair<QString, int>> _senders;
  // Context of the deferred draw.
  QObject _alive;
};

}  // namespace vorn
