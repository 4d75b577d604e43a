/*
 * Turns the app's online record, friend list and unread counts into the items of a virtual list.
 * render() only marks the page dirty and queues a draw; _draw() then takes a snapshot into _items,
 * _names, _senders and _friend_names and resets the list. The list calls back into card() for what
 * a row shows and into _tap() for what a touch does. Both look the player up again in the current
 * record, because it may have been replaced since the snapshot. Away from the page, just the
 * navigation count is updated and the dirty mark waits for render_if_dirty().
 */
#include "social/online_view.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "chat/chat_store.h"
#include "chat/world_channels.h"
#include "chat/world_screen.h"
#include "kit/bidi_text.h"
#include "kit/pull_scroll.h"
#include "kit/row_list.h"
#include "kit/spoken.h"
#include "kit/widgets.h"
#include "platform/frame_loop.h"
#include "platform/l.h"
#include "shell/app.h"
#include "social/person_row.h"

namespace vorn {

namespace {

QString str(const Value& v) {
  return QString::fromStdString(v.as_str());
}

}  // namespace

// Makes fresh widgets on each call and points the members and the app's _ui entries at them. The
// list's callbacks capture this view, so it must outlive the list.
QWidget* OnlineView::build_page() {
  const Widgets& w = *_app.w;
  VBox* page = w.vbox(14);
  HBox* counters = w.hbox(14);
  _game_count = w.count_card(counters, L::t("в игре"), "game");
  _game_count->setObjectName("count_game");
  _app._ui.insert("count_game", _game_count.data());
  _app_count = w.count_card(counters, L::t("в приложении"), "app");
  _app_count->setObjectName("count_app");
  _app._ui.insert("count_app", _app_count.data());
  page->add(counters);
  page->add(w.legend());

  _list = CardRows::list(
      w.skin, [this] { return int(_items.size()); },
      [this](int i) { return int(_items[size_t(i)].kind); }, [this](int i) { return card(i); },
      [this](int i, int line, int button) { _tap(i, line, button); }, LIST_SPACING);
  _list->setObjectName("online_list");
  _list->setAccessibleName(L::t("Кто в сети"));
  _app._ui.insert("online_list", _list.data());
  PullScroll* pull = w.pull(_list, [this] { _app._refresh("OnlineList"); });
  pull->setObjectName("pull_OnlineList");
  _app._ui.insert("pull_OnlineList", pull);
  page->add(pull, 1);
  // The new list starts without items from an earlier draw, and the dirty mark makes the next
  // render_if_dirty() fill it.
  _items.clear();
  _dirty = true;
  return page;
}

// The label names what a tap would do, so it changes with the state; _tap() reads the same
// _ignores() state again when it switches.
CardButton OnlineView::ignore_button(const App& app, const QString& name,
                                     const QString& object_name) {
  const bool ignored = app._ignores(name);
  // Held in the accent while the player is ignored, as a switch that is on.
  return PersonRow::button("⊘", IGNORE_BUTTON, ignored, object_name,
                           ignored ? "Не игнорировать %s" : "Игнорировать %s", name);
}

// Each mark brings its own two leading spaces, so the result can follow a name directly: an
// invisible friend gets "  ♥  🕶", a player with no marks an empty string.
QString OnlineView::marks(const Value& player, bool is_friend) {
  QString out;
  if (is_friend) out += "  ♥";
  if (player["invisible"].as_bool()) out += "  🕶";
  if (player["incognito"].as_bool()) out += "  ?";
  return out;
}

// Asks the app about each sender instead of using _friend_names, which is refreshed only by
// _draw() and can be out of date while the page is off screen.
int OnlineView::strangers_unread() const {
  int total = 0;
  for (auto it = _app.chats->unread().cbegin(); it != _app.chats->unread().cend(); ++it)
    if (it.value() > 0 && _app._friend(it.key()).empty()) total += it.value();
  return total;
}

void OnlineView::render() {
  if (_app.screen != "home" || _app.page != "online") {
    _dirty = true;
    _set_nav(strangers_unread() + _world_unread());
    return;
  }
  _queue_draw();
}

// Draws at once rather than at the end of the frame. _draw() clears _queued, so a deferred draw
// still waiting then does nothing.
void OnlineView::render_if_dirty() {
  if (_dirty) _draw();
}

void OnlineView::_queue_draw() {
  // Set before anything is queued, so if the page is shown before the deferred call runs,
  // render_if_dirty() already draws the new data.
  _dirty = true;
  FrameLoop* loop = FrameLoop::current();
  // With no frame loop there is nothing to defer to, so each request draws immediately.
  if (!loop) {
    _draw();
    return;
  }
  if (_queued) return;
  _queued = true;
  loop->defer(
      [this] {
        if (!_queued) return;  // drawn in the meantime
        _queued = false;
        // The player may have left the page since the request. Then _dirty stays set for the next
        // showing and just the count is brought up to date.
        if (_app.screen == "home" && _app.page == "online")
          _draw();
        else
          _set_nav(strangers_unread() + _world_unread());
      },
      &_alive);
}

void OnlineView::_draw() {
  _dirty = false;
  _queued = false;
  ++_draws;
  const Value::Map& record = _app.online;
  // The widget pointers are null before the page is built and after its widgets are deleted; the
  // snapshot and the navigation count are still updated then.
  if (_game_count)
    _game_count->setText(QString::number(record.get(std::string_view("online")).as_whole()));
  if (_app_count)
    _app_count->setText(QString::number(record.get(std::string_view("app")).as_whole()));

  _own_name = str(_app.me.get(std::string_view("name")));
  _read_friends();
  _senders = _unread_senders();
  // _friend_names was refreshed just above, so strangers can be told apart by a set lookup per
  // sender.
  int strangers = 0;
  for (const auto& [name, count] : _senders)
    if (!_friend_names.contains(name)) strangers += count;

  const Value::Array& players = _players();
  _items.clear();
  _items.reserve(players.size() + 3);
  _names.clear();
  if (_app._world) _items.push_back({WORLD_CARD});
  if (!_senders.empty()) _items.push_back({UNREAD_CARD});
  if (players.empty()) _items.push_back({NOBODY});
  for (int i = 0; i < int(players.size()); ++i) {
    const Value& player = players[size_t(i)];
    const std::string& name = player["name"].as_str();
    // The item must be pushed before the name is appended, since the buffer's current size is
    // where the name will start. After "Ann", "Bob" gets name_at 3 and name_size 3, both in bytes.
    // Offsets are stored because growing the buffer may move it, which would break pointers or
    // views into it.
    _items.push_back(
        {PLAYER, i, quint32(_names.size()), quint32(name.size()), player["id"].as_int()});
    _names += name;
  }
  // Comes after _items, _names and _senders are complete, because the list's callbacks read them.
  if (_list) _list->reset();
  _set_nav(strangers + _world_unread());
}

void OnlineView::_read_friends() {
  // The friend list changes far less often than the online one: its names are read again
  // only when they are not the ones read last.
  size_t read = 0;
  bool same = true;
  for (const Value& f : _app.friends) {
    if (!f.is_map()) continue;
    if (read == _friend_bytes.size() || _friend_bytes[read] != f["name"].as_str()) {
      same = false;
      break;
    }
    ++read;
  }
  // A shortened list matches as far as it goes, so the count is checked too: with Ann and Bob
  // remembered and only Ann left, read is 1 against 2 and the names are read again.
  if (same && read == _friend_bytes.size()) return;
  _friend_bytes.clear();
  _friend_names.clear();
  for (const Value& f : _app.friends) {
    // Must skip the same entries as the comparison above; otherwise the two would not line up and
    // the names would be reread on every draw.
    if (!f.is_map()) continue;
    _friend_bytes.push_back(f["name"].as_str());
    _friend_names.insert(str(f["name"]));
  }
}

void OnlineView::_set_nav(int count) {
  _app.set_nav("online", count);
}

int OnlineView::_world_unread() const {
  return _app._world ? _app._world->total_unread() : 0;
}

// Refers to the record as it is now, not as it was drawn, so a stored index into it may no longer
// fit.
const Value::Array& OnlineView::_players() const {
  return _app.online.get(std::string_view("players")).as_array();
}

std::vector<std::pair<QString, int>> OnlineView::_unread_senders() const {
  std::vector<std::pair<QString, int>> out;
  const auto& counts = _app.chats->unread();
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > 0) out.emplace_back(it.key(), it.value());
  // Only the senders the card names need an order: thousands of them sort no further.
  const auto shown = out.begin() + std::min<ptrdiff_t>(ptrdiff_t(out.size()), UNREAD_SHOWN);
  // Puts the latest incoming message first and settles equal times by name, so the order does not
  // vary between draws. With eight senders the first five are in order and the other three follow
  // in no set order, which is enough for a sum.
  std::partial_sort(out.begin(), shown, out.end(), [this](const auto& a, const auto& b) {
    const qint64 at_a = _app.chats->last_incoming(a.first);
    const qint64 at_b = _app.chats->last_incoming(b.first);
    return at_a != at_b ? at_a > at_b : a.first < b.first;
  });
  return out;
}

Card OnlineView::card(int index) const {
  if (index < 0 || index >= int(_items.size())) return {};
  const Item& item = _items[size_t(index)];
  switch (item.kind) {
    case WORLD_CARD:
      return _world_card();
    case UNREAD_CARD:
      return _unread_card();
    case NOBODY:
      return Card{.key = "nobody", .framed = false, .note = L::t("Сейчас никого нет")};
    case PLAYER:
      break;
  }
  // A list replaced since the last draw may no longer hold the player; the draw it queued
  // shows it whole.
  const Value* player = _player_of(item);
  if (!player) {
    const std::string_view name = _name_of(item);
    return Card{.key = QString::fromUtf8(name.data(), qsizetype(name.size()))};
  }
  return _player_card(*player);
}

// Passes the name and id along with the index, since after a replacement the index alone could
// point at someone else.
const Value* OnlineView::_player_of(const Item& item) const {
  return item.kind == PLAYER ? PersonRow::find(_players(), item.player, _name_of(item), item.id)
                             : nullptr;
}

// The view points into _names and is valid only until the next draw rewrites that buffer.
std::string_view OnlineView::_name_of(const Item& item) const {
  return std::string_view(_names).substr(item.name_at, item.name_size);
}

Card OnlineView::_world_card() const {
  CardLine line;
  line.mark = _app.w->skin.color("accent");
  line.title = L::t(WorldChannels::CARD_TITLE);
  line.line = L::t(WorldChannels::CARD_TEXT);
  line.badge = _world_unread();
  // _tap() opens the world chat for a tap anywhere on this card, whichever button is reported.
  line.buttons = {
      {"✉", OPEN_WORLD_BUTTON, false, "world_open", App::fill(L::t("Открыть: %s"), {line.title})}};
  return PersonRow::card("world_card", line);
}

Card OnlineView::_unread_card() const {
  Card card{.key = "unread_card",
            .heading = L::t("Вам написали"),
            .heading_px = UNREAD_TITLE_SIZE,
            .spacing = UNREAD_SPACING};
  const int named = _unread_named();
  for (int i = 0; i < named; ++i) {
    const auto& [name, count] = _senders[size_t(i)];
    const QString heart = _friend_names.contains(name) ? QStringLiteral("  ♥") : QString();
    // A sender who hides who they are cannot be written back, as on the rows.
    std::vector<CardButton> buttons;
    if (!PersonRow::hidden_name(name))
      buttons.push_back(
          PersonRow::button("✉", CHAT_BUTTON, false, "unread_chat", "Написать %s", name));
    // The transparent colour stands where _player_card() passes the status colour, so the card
    // does not say whether the sender is in the game or the app.
    CardLine line = PersonRow::line(name, heart, {}, QColor(0, 0, 0, 0), count, buttons);
    line.avatar_side = Widgets::AVATAR_CHAT;
    line.title_px = UNREAD_NAME_SIZE;
    card.lines.push_back(line);
  }
  // However many write, the card stays a few lines tall.
  if (const int more = int(_senders.size()) - named; more > 0) {
    CardLine rest;
    rest.line = App::fill(L::t("и ещё %d"), {QString::number(more)});
    card.lines.push_back(rest);
  }
  return card;
}

// Shared by _unread_card() and _tap(), so the lines drawn with a name and the lines that react to
// a tap stay the same.
int OnlineView::_unread_named() const {
  return std::min(int(_senders.size()), UNREAD_SHOWN);
}

Card OnlineView::_player_card(const Value& player) const {
  const QString name = str(player["name"]);
  const bool in_app = player["app"].as_bool();
  const bool is_friend = _friend_names.contains(name);
  // Own row and rows that hide who they are offer nothing to do.
  const bool actions = name != _own_name && !PersonRow::hidden_name(name);
  const QString line = App::fill("%s · Lv %d%s", {_app.job_name(player["job_class"].as_whole()),
                                                  QString::number(player["level"].as_whole()),
                                                  in_app ? L::t(" · в приложении") : QString()});
  std::vector<CardButton> buttons;
  if (actions)
    buttons.push_back(
        PersonRow::button("✉", CHAT_BUTTON, false, "online_chat", "Написать %s", name));
  if (actions && !is_friend)
    buttons.push_back(
        PersonRow::button("+", ADD_BUTTON, false, "online_add", "Добавить %s в друзья", name));
  if (actions) buttons.push_back(ignore_button(_app, name, "online_ignore"));
  // A row without actions has no chat button, so it shows no unread count either.
  CardLine row = PersonRow::line(name, marks(player, is_friend), line,
                                 _app.w->skin.color(in_app ? "app" : "game"),
                                 actions ? _app.chats->unread_of(name) : 0, std::move(buttons));
  // Captures copies rather than player, which refers into a record that can be replaced while the
  // card still exists.
  row.spoken_of = [name, is_friend, in_app, invisible = player["invisible"].as_bool(),
                   incognito = player["incognito"].as_bool()] {
    return spoken_marks(name, is_friend, invisible, incognito, in_app);
  };
  return PersonRow::card(name, std::move(row));
}

QString OnlineView::spoken_marks(const QString& name, bool is_friend, bool invisible,
                                 bool incognito, bool in_app) {
  // The dot's colour says "in the game" on its own; the line says "in the app".
  return spoken_join({visible_name(name), is_friend ? L::t("друг") : QString(),
                      invisible ? L::t("невидимка") : QString(),
                      incognito ? L::t("инкогнито") : QString(),
                      in_app ? QString() : L::t("в игре")});
}

void OnlineView::_tap(int index, int line, int button) {
  if (index < 0 || index >= int(_items.size())) return;
  // A copy, because a redraw refills _items and would leave a reference into it dangling.
  const Item item = _items[size_t(index)];
  if (item.kind == WORLD_CARD) {
    if (_app._world) _app._world->open();
    return;
  }
  QString name;
  if (item.kind == UNREAD_CARD && line >= 0 && line < _unread_named())
    name = _senders[size_t(line)].first;
  else if (const Value* player = _player_of(item))
    name = str((*player)["name"]);
  // Empty for the "и ещё" line, for the "nobody" item and for a player who has left the record, so
  // such taps do nothing.
  if (name.isEmpty()) return;
  if (button == CHAT_BUTTON)
    _app._open_chat(name);
  else if (button == ADD_BUTTON)
    _app._add_friend(name);
  else if (button == IGNORE_BUTTON)
    _app._set_ignored(name, !_app._ignores(name));
}

}  // namespace vorn
