#include "social/friends_view.h"

#include <QLabel>
#include <QPushButton>

#include "chat/channel_screen.h"
#include "chat/chat_store.h"
#include "kit/avatar.h"
#include "kit/pull_scroll.h"
#include "kit/widgets.h"
#include "platform/l.h"
#include "shell/app.h"
#include "wire/connection.h"
#include "wire/websockets_client.h"  // Connection::transport() needs the full type

namespace vorn {

namespace {
QString str(const Value& v) {
  return QString::fromStdString(v.as_str());
}
}  // namespace

void FriendsView::draw(App& app) {
  auto* list = qobject_cast<VBox*>(app._ui.value("friends_list").data());
  if (!list) return;
  App::clear_layout(list->box());
  const Widgets& w = *app.w;
  int unread = 0;
  if (app._guild) unread += app._guild->add_card(list);
  if (app._party) unread += app._party->add_card(list);
  for (const Value& request : app.friend_requests) {
    const qint64 id = request["id"].as_int();
    HBox* row = w.hbox(12);
    row->add(w.avatar(str(request["name"])));
    row->add(w.label(App::fill(L::t("%s хочет в друзья"), {str(request["name"])})), 1);
    row->add(w.button(
        L::t("Принять"),
        [&app, id] {
          app.conn->send("FriendReply", {Value(id), Value(true)});
        },
        "AccentButton"));
    row->add(w.button(L::t("Отказать"), [&app, id] {
      app.conn->send("FriendReply", {Value(id), Value(false)});
    }));
    list->add(w.card(row));
  }
  for (const Value& sent : app.friend_sent) {
    const qint64 id = sent["id"].as_int();
    HBox* row = w.hbox(12);
    row->add(w.avatar(str(sent["name"])));
    row->add(w.label(App::fill(L::t("Заявка для %s ждёт ответа"), {str(sent["name"])}), "Muted"),
             1);
    row->add(w.button(
        "✕", [&app, id] { app.conn->send("FriendCancel", {Value(id)}); }, "FlatButton"));
    list->add(w.card(row));
  }
  if (app.friends.empty())
    list->add(w.label(L::t("Друзей пока нет — добавьте кого-нибудь по имени"), "Muted"));
  for (const Value& f : app.friends) {
    const QString name = str(f["name"]);
    const bool in_game = f["online"].as_bool();
    const bool in_app = !in_game && f["app"].as_bool();
    HBox* row = w.hbox(14);
    row->add(w.avatar(name, Widgets::AVATAR_ROW, in_game ? "game" : in_app ? "app" : "off"));
    VBox* texts = w.vbox(0);
    texts->add(w.label(name));
    texts->add(w.label(in_game  ? app.location_name(str(f["map"]))
                       : in_app ? L::t("в приложении")
                                : L::t("не в сети"),
                       "Muted"));
    row->add(texts, 1);
    const int count = app.chats->unread_of(name);
    unread += count;
    if (count > 0) row->add(w.badge(count));
    row->add(w.button(
        "✉", [&app, name] { app._open_chat(name); }, "FlatButton"));
    list->add(row);
  }
  list->add_stretch();
  if (auto* nav = qobject_cast<QPushButton*>(app._ui.value("nav_friends").data()))
    nav->setText(app.nav_text("friends", unread));
  PullScroll::pass_touch(list);
}

}  // namespace vorn
