// App: the players the account ignores, and everything that follows the list.

#include "chat/channel_screen.h"
#include "chat/chat_screen.h"
#include "chat/chat_store.h"
#include "chat/world_screen.h"
#include "kit/bidi_text.h"
#include "platform/l.h"
#include "shell/app.h"
#include "social/ignore_list.h"

namespace vorn {

bool App::_ignores(const QString& name) const {
  return ignored && ignored->contains(name);
}

void App::_load_ignored(qint64 actor) {
  ignored->load(actor > 0 ? IgnoreList::account_key(_login) : QString());
  // Counts kept from before the player was ignored (or from another device's run) go too.
  for (const QString& name : ignored->names()) chats->mark_read(name);
}

void App::_set_ignored(const QString& name, bool on) {
  const QString own = QString::fromStdString(Value(me)["name"].as_str());
  if (on && !IgnoreList::ignorable(name, own)) {
    toast(L::t("Этого игрока нельзя игнорировать"));
    return;
  }
  const bool changed = on ? ignored->add(name, own) : ignored->remove(name);
  if (!changed) return;
  if (on) chats->mark_read(name);
  toast(fill(on ? L::t("%s в игноре: его сообщения не приходят в уведомления")
                : L::t("%s больше не игнорируется"),
             {visible_name(name)}));
  _follow_ignored();
}

void App::_follow_ignored() {
  if (_world) _world->render();
  if (_party) _party->render();
  if (_guild) _guild->render();
  if (_chat && screen == "chat") _chat->show_peer(chat_with);
  _render_online();
  _render_friends();
}

}  // namespace vorn
