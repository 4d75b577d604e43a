/*
 * Shows the friends page as one flat list of items and routes a tap on a row back to the record
 * behind it. build_page() makes the widgets and gives the list callbacks that ask for the count,
 * kind and card of an index; draw() refills _items and _ordered from App's lists and then resets
 * the list. App's lists can be replaced between two draws, so request cards and taps on requests
 * or friends look the record up again by name and id.
 */
#include "social/friends_view.h"

#include <QLineEdit>
#include <QPushButton>

#include "chat/channel_screen.h"
#include "chat/chat_drafts.h"
#include "chat/chat_store.h"
#include "chat/group_channel.h"
#include "kit/pull_scroll.h"
#include "kit/row_list.h"
#include "kit/widgets.h"
#include "platform/l.h"
#include "shell/app.h"
#include "social/friend_requests.h"
#include "social/person_row.h"

namespace vorn {

namespace {

QString str(const Value& v) {
  return QString::fromStdString(v.as_str());
}

}  // namespace

QWidget* FriendsView::build_page() {
  const Widgets& w = *_app.w;
  VBox* page = w.vbox(14);
  HBox* add_row = w.hbox(12);
  QLineEdit* edit = w.edit(L::t("Имя персонажа"));
  edit->setObjectName("friend_edit");
  _app._ui.insert("friend_edit", edit);
  // The add button keeps this action too, so the field is held weakly: the pointer turns null if
  // the edit is destroyed first, and the click then does nothing.
  QPointer<QLineEdit> field = edit;
  auto add = [this, field] {
    if (field) _app._add_friend(field->text());
  };
  QObject::connect(edit, &QLineEdit::returnPressed, edit, add);
  QPushButton* button = w.button(L::t("Добавить"), add, "AccentButton");
  button->setObjectName("friend_add");
  _app._ui.insert("friend_add", button);
  add_row->add(edit, 1);
  add_row->add(button);
  page->add(add_row);

  // The callbacks read _items by index at the moment the list asks, so rows follow whatever the
  // last draw() left there. They capture this, so the view has to outlive the list widget.
  _list = CardRows::list(
      w.skin, [this] { return int(_items.size()); },
      [this](int i) { return int(_items[size_t(i)].kind); }, [this](int i) { return card(i); },
      [this](int i, int, int button) { _tap(i, button); }, LIST_SPACING);
  _list->setObjectName("friends_list");
  _list->setAccessibleName(L::t("Друзья и заявки"));
  _app._ui.insert("friends_list", _list.data());
  PullScroll* pull = w.pull(_list, [this] { _app._refresh("FriendList"); });
  pull->setObjectName("pull_FriendList");
  _app._ui.insert("pull_FriendList", pull);
  page->add(pull, 1);
  // Items from an earlier build are dropped: the new list counts zero rows until the next draw().
  _items.clear();
  return page;
}

void FriendsView::forget() {
  _app.friends.clear();
  _app.friend_requests.clear();
  _app.friend_sent.clear();
  // _items and _ordered keep the old rows until the requested drawing runs. A tap on an old
  // request or friend row meanwhile looks in the cleared lists, finds no record and does nothing.
  _app._render_friends();
}

// The order of the pushes is the order on screen. The badge adds up group messages, requests from
// players who are not ignored, and whispers; sent requests add nothing. With 3 unread in the
// guild, two requests of which one is from an ignored player, and 4 whispers, it shows 3 + 1 + 4 =
// 8.
void FriendsView::draw() {
  int unread = 0;
  _items.clear();
  // The group's screen can be absent, and can exist without membership; a card needs both. Index
  // -1 marks a row with no record behind it.
  if (_app._guild && _app._guild->member()) {
    _items.push_back({GUILD_CARD, -1});
    unread += _app._guild->unread();
  }
  if (_app._party && _app._party->member()) {
    _items.push_back({PARTY_CARD, -1});
    unread += _app._party->unread();
  }
  auto add = [this](Kind kind, const Value::Array& records) {
    for (int i = 0; i < int(records.size()); ++i)
      _items.push_back(
          {kind, i, records[size_t(i)]["name"].as_str(), records[size_t(i)]["id"].as_int()});
  };
  add(REQUEST, _app.friend_requests);
  // A request from an ignored player waits in the list without calling for attention.
  for (const Value& request : _app.friend_requests)
    if (!_app._ignores(str(request["name"]))) unread += 1;
  add(SENT, _app.friend_sent);
  // Only the friends decide this, so the note also appears below waiting requests.
  if (_app.friends.empty()) _items.push_back({NO_FRIENDS, -1});
  // _ordered has to be filled before the friend items are added, as their index points into it and
  // card() reads it from there.
  _ordered = _app.chats->order(_app.friends);
  add(FRIEND, _ordered);
  for (int i = 0; i < int(_ordered.size()); ++i) {
    // A count below zero is taken as zero, so one friend cannot lower the total.
    unread += std::max(0, _app.chats->unread_of(str(_ordered[size_t(i)]["name"])));
  }
  // Without a list widget the rows are skipped, but the navigation badge and the online page are
  // still updated.
  if (_list) _list->reset();
  _app.set_nav("friends", unread);
  _app._render_online();
}

QString FriendsView::status(const Value& f) const {
  // The online flag wins: a record with both online and app set reads as in the game.
  if (f["online"].as_bool()) {
    const QString map = str(f["map"]);
    return map.isEmpty() ? L::t("в игре") : L::t("в игре") + " · " + _app.location_name(map);
  }
  return f["app"].as_bool() ? L::t("в приложении") : L::t("не в сети");
}

Card FriendsView::card(int index) const {
  if (index < 0 || index >= int(_items.size())) return {};
  const Item& item = _items[size_t(index)];
  switch (item.kind) {
    case GUILD_CARD:
    case PARTY_CARD:
      return _group_card(item.kind);
    case REQUEST:
    case SENT: {
      // Gone from a list replaced since the draw: an empty card until the draw it queued.
      const Value* record = _record_of(item);
      if (!record) {
        const QString name = QString::fromStdString(item.name);
        return Card{.key = item.kind == REQUEST ? FriendRequests::request_key(name)
                                                : FriendRequests::sent_key(name)};
      }
      return item.kind == REQUEST ? FriendRequests::request_card(_app, *record)
                                  : FriendRequests::sent_card(*record);
    }
    case NO_FRIENDS:
      return Card{.key = "no_friends",
                  .framed = false,
                  .note = L::t("Друзей пока нет. Добавьте игрока по имени или с вкладки «Онлайн» "
                               "— он должен быть в игре или в приложении.")};
    case FRIEND:
      break;
  }
  // Friend cards come from the copy made at the last draw, so a friend gone since then stays
  // visible until the next one. The cast turns a negative index into a huge one, so one test
  // covers both ends.
  if (size_t(item.index) >= _ordered.size()) return {};
  return _friend_card(_ordered[size_t(item.index)]);
}

Card FriendsView::_group_card(Kind kind) const {
  ChannelScreen* screen = kind == GUILD_CARD ? _app._guild.data() : _app._party.data();
  // The group may have gone since the draw that added its card; the row is then empty.
  if (!screen) return {};
  CardLine line;
  line.mark = _app.w->skin.color("accent");
  line.title = screen->channel().title();
  line.line = screen->channel().summary();
  line.badge = screen->unread();
  line.buttons = {CardButton{"✉", OPEN_GROUP_BUTTON, false, screen->kind() + "_open",
                             App::fill(L::t("Открыть: %s"), {line.title})}};
  return PersonRow::card(screen->kind() + "_card", line);
}

Card FriendsView::_friend_card(const Value& f) const {
  const QString name = str(f["name"]);
  const bool in_game = f["online"].as_bool();
  // The game takes precedence, so exactly one of the three dots applies: online false with app
  // true gives "app", both false give "off".
  const bool in_app = !in_game && f["app"].as_bool();
  // A draft says more than the status: it is what the user was about to send.
  QString line = _app.drafts->preview(ChatDrafts::whisper_key(name));
  if (line.isEmpty())
    line = App::fill("%s · Lv %d · %s", {_app.job_name(f["job_class"].as_int()),
                                         QString::number(f["level"].as_int()), status(f)});
  const QString dot = in_game ? "game" : in_app ? "app" : "off";
  // As on the online page, a name that hides who the player is offers nothing to do.
  std::vector<CardButton> buttons;
  if (!PersonRow::hidden_name(name))
    buttons = {PersonRow::button("✉", CHAT_BUTTON, false, "friend_chat", "Написать %s", name),
               PersonRow::button("✕", REMOVE_BUTTON, false, "friend_remove", "Удалить %s из друзей",
                                 name)};
  return PersonRow::card(name, PersonRow::line(name, {}, line, _app.w->skin.color(dot),
                                               _app.chats->unread_of(name), std::move(buttons)));
}

// The index is only a hint where to look; name and id decide the match. The result belongs to
// App's list, so use it before that list can be replaced.
const Value* FriendsView::_record_of(const Item& item) const {
  switch (item.kind) {
    case REQUEST:
      return PersonRow::find(_app.friend_requests, item.index, item.name, item.id);
    case SENT:
      return PersonRow::find(_app.friend_sent, item.index, item.name, item.id);
    case FRIEND:
      // The friends as the store orders them may differ from the server's list: no hint.
      return PersonRow::find(_app.friends, -1, item.name, item.id);
    default:
      return nullptr;
  }
}

void FriendsView::_tap(int index, int button) {
  if (index < 0 || index >= int(_items.size())) return;
  // Copied, so the item stays valid even if _items is refilled while the action runs.
  const Item item = _items[size_t(index)];
  switch (item.kind) {
    case GUILD_CARD:
    case PARTY_CARD:
      // The button number is not looked at here: any button of a group card opens its channel.
      if (ChannelScreen* screen = item.kind == GUILD_CARD ? _app._guild.data() : _app._party.data())
        screen->open();
      break;
    case REQUEST:
      if (const Value* request = _record_of(item))
        FriendRequests::tap_request(_app, *request, button);
      break;
    case SENT:
      if (const Value* sent = _record_of(item)) FriendRequests::tap_sent(_app, *sent);
      break;
    case NO_FRIENDS:
      break;
    case FRIEND: {
      const Value* record = _record_of(item);
      if (!record) break;
      // Copied, so the name and id stay valid even if the friend list is replaced while the chat
      // or the dialog opens.
      const Value f = *record;
      if (button == CHAT_BUTTON)
        _app._open_chat(str(f["name"]));
      else if (button == REMOVE_BUTTON)
        FriendRequests::confirm_remove(_app, f["id"].as_int(), str(f["name"]));
      break;
    }
  }
}

}  // namespace vorn
