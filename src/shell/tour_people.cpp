// The tour's look at the people a user keeps apart: the conversations screen with every
// stored conversation, a player's sheet with «Игнорировать», the world channel with that
// player's lines hidden behind the header's count, and the settings screen's list of ignored
// players. The player is let go again at the end, so the next skin starts as this one did.

#include "chat/bottom_sheet.h"
#include "chat/chat_links.h"
#include "chat/chat_screen.h"
#include "chat/world_channels.h"
#include "chat/world_screen.h"
#include "shell/app.h"
#include "shell/tour.h"
#include "social/ignore_list.h"

namespace vorn {

namespace {

constexpr const char* FALLBACK_PLAYER = "Borin";

// The newest other player who wrote in the world channel, so hiding them shows.
QString talker(const App& app) {
  const QString own = QString::fromStdString(Value(app.me)["name"].as_str());
  const auto& lines = app.world_channels->channel(WorldChannels::WORLD).lines;
  for (auto it = lines.rbegin(); it != lines.rend(); ++it)
    if (!it->mine && !it->rare && IgnoreList::ignorable(it->sender, own)) return it->sender;
  return QString::fromLatin1(FALLBACK_PLAYER);
}

}  // namespace

void Tour::_add_people(const QString& skin) {
  auto on = [this](const QString& key) { return [this, key] { return _app.screen == key; }; };
  auto player = std::make_shared<QString>();
  _steps.push_back({"conversations", on("home"), [this] { _click("home_conversations"); }});
  _steps.push_back({"shot conversations", on("conversations"), [this, skin] {
                      _shot(skin + "_conversations");
                      _app._go_back();
                    }});
  _steps.push_back({"player sheet", on("home"), [this, player] {
                      if (!_app._world || !_app._chat) return;
                      _app._world->open();
                      *player = talker(_app);
                      _app._chat->links->open_player_sheet(*player);
                    }});
  _steps.push_back({"shot player sheet", on("world"), [this, skin, player] {
                      _shot(skin + "_ignore_sheet");
                      _app._chat->links->hide_sheet();
                      _app._set_ignored(*player, true);
                    }});
  _steps.push_back({"shot hidden lines", on("world"), [this, skin] {
                      _shot(skin + "_world_ignored");
                      _app._go_back();
                      _app._show("settings");
                    }});
  _steps.push_back({"shot ignore list", on("settings"), [this, skin, player] {
                      _shot(skin + "_settings_ignore");
                      _app._set_ignored(*player, false);
                      _app._go_back();
                    }});
}

}  // namespace vorn
