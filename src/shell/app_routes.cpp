// The routing table: which handler each received action goes to. Screens own the actions
// of their area; App keeps the session's own.

#include "chat/channel_screen.h"
#include "chat/chat_screen.h"
#include "chat/group_channel.h"
#include "chat/world_screen.h"
#include "kit/pull_scroll.h"
#include "market/auction_view.h"
#include "market/character_view.h"
#include "platform/l.h"
#include "shell/app.h"
#include "social/conversations_view.h"
#include "social/friend_requests.h"
#include "social/notify.h"
#include "social/online_view.h"
#include "wire/error_log.h"
#include "wire/records.h"

namespace vorn {

namespace {

QString str(const Value& v) {
  return QString::fromStdString(v.as_str());
}
// Strings pass unchanged and integers become decimal digits, so 42 gives "42"; null, a map or
// another type gives an empty string, which handlers treat as no text.
QString text_of(const Value& v) {
  if (v.is_str()) return str(v);
  if (v.is_int()) return QString::number(v.as_int());
  return QString();
}
// The result refers into p, so it must not outlive the payload array. An empty array yields the
// null value, which spares the handlers a size check.
const Value& first_of(const Value::Array& p) {
  return p.empty() ? Value::null_value() : p[0];
}
// Returns a reference, so the fallback has to be static: a local map would be gone before the
// caller reads it. A packet without a map reads as an empty one; for "CompanionEnter" that means a
// record without an id, which _on_entered ignores.
const Value::Map& map_of(const Value::Array& p) {
  static const Value::Map empty_map;
  const Value& first = first_of(p);
  return first.is_map() ? first.as_map() : empty_map;
}

}  // namespace

// The handlers capture only this and look up the screens when a packet arrives. Screens replaced
// by a rebuild are therefore found without registering again, and a packet for a screen that does
// not exist is dropped by the null checks.
void App::_install_routes() {
  // Finds the pull widget by key on every call, since a rebuild replaces it; a missing one is
  // skipped. The list handlers call this before reading the payload, so the spinner ends even when
  // the content is rejected.
  auto stop_pull = [this](const char* key) {
    if (auto* pull = qobject_cast<PullScroll*>(_ui.value(key).data())) pull->stop_spin();
  };

  // Session and characters.
  route("AuthConfig", [this](const Value::Array& p) { _on_auth_config(p); });
  route("Deny", [this](const Value::Array& p) { _on_deny(text_of(first_of(p))); });
  route("TwoFactor", [this](const Value::Array& p) { _on_two_factor(text_of(first_of(p))); });
  route("UserCharacters", [this](const Value::Array& p) { _on_characters(map_of(p)); });
  route("CompanionEnter", [this](const Value::Array& p) { _on_entered(map_of(p)); });
  route("AppLogin", [this](const Value::Array& p) { _on_token(text_of(first_of(p))); });

  // Home pages.
  route("OnlineList", [this, stop_pull](const Value::Array& p) {
    stop_pull("pull_OnlineList");
    online = map_of(p);
    // Rows are filtered in place before anything draws, so the online page and the conversations
    // see only players that passed with_name.
    records::keep_fitting(online, "players", records::with_name, "App: OnlineList players");
    _render_online();
    // The conversations show where their partners are.
    if (_conversations && _conversations->isVisible()) _conversations->draw();
  });
  route("FriendList", [this, stop_pull](const Value::Array& p) {
    stop_pull("pull_FriendList");
    const Value& first = first_of(p);
    friends = records::fitting(first["friends"], records::named, "App: FriendList friends");
    friend_requests =
        records::fitting(first["requests"], records::named, "App: FriendList requests");
    friend_sent = records::fitting(first["sent"], records::named, "App: FriendList sent");
    // Runs once all three lists are replaced, so whatever follows the friends sees the new records
    // and not a mix of old and new.
    _follow_friends();
    _render_friends();
  });
  route("CompanionCharacter", [this, stop_pull](const Value::Array& p) {
    stop_pull("pull_CompanionCharacter");
    // A sheet that does not read keeps the one on screen.
    if (first_of(p).is_map())
      sheet = first_of(p).as_map();
    else
      log_warningf("App: a CompanionCharacter without a sheet was ignored");
    // Drawn after a rejected packet too; sheet is then unchanged, so the same content appears
    // again.
    _render_character();
  });
  route("FriendNotice", [this](const Value::Array& p) {
    if (!first_of(p).is_str()) {
      log_warningf("App: a FriendNotice without a text was dropped");
      return;
    }
    const QString text = str(first_of(p));
    // The notice goes to notify first, and its return value decides whether the toast appears as
    // well.
    if (notify->notice(text)) toast(text);
  });
  route("FriendRequest", [this](const Value::Array& p) { FriendRequests::notice(*this, p); });

  // Whispers.
  route("Whisper", [this](const Value::Array& p) {
    const QString sender = text_of(first_of(p));
    // Only a named sender needs a text: {"Anna"} and {"Anna", 5} are dropped, while an empty
    // payload passes on as an empty sender with an empty text.
    if (!sender.isEmpty() && (p.size() < 2 || !p[1].is_str())) {
      log_warningf("App: a whisper without a text was dropped");
      return;
    }
    _on_whisper(sender, p.size() > 1 ? str(p[1]) : QString());
  });
  route("WhisperResult", [this](const Value::Array& p) {
    if (_chat) _chat->on_packet("WhisperResult", p);
  });
  route("WhisperHistory", [this](const Value::Array& p) {
    if (_chat) _chat->on_packet("WhisperHistory", p);
    // Must follow the chat's handling of the history, which claims messages the server already
    // holds; sending first could deliver those twice. It also runs without a chat screen, and
    // later histories do nothing here because _send_pending clears its flag.
    _send_pending();
  });
  route("ItemLink", [this](const Value::Array& p) {
    if (_chat) _chat->links->on_item(p);
  });

  // Market.
  for (const char* action : {"AuctionOpen", "AuctionList", "AuctionMine", "AuctionWatch",
                             "AuctionNotice", "AuctionResult", "BlackMarketData"})
    route(action, [this, action](const Value::Array& p) {
      // action is a captured pointer to a string literal, so it stays valid for as long as the
      // handler exists.
      if (_auction) _auction->on_packet(action, p);
    });

  // Channels.
  route("ChannelHistory", [this](const Value::Array& p) {
    GroupChannel& owner = GroupChannel::owner_of(*party_channel, *guild_channel, first_of(p));
    // The owner is told apart by address: the guild's own object selects the guild screen, and any
    // other result the party screen.
    ChannelScreen* target = &owner == guild_channel.get() ? _guild.data() : _party.data();
    if (target) target->on_packet("ChannelHistory", p);
  });
  route("PartyChat", [this](const Value::Array& p) {
    if (_party) _party->on_packet("PartyChat", p);
  });
  route("GuildChat", [this](const Value::Array& p) {
    if (_guild) _guild->on_packet("GuildChat", p);
  });
  for (const char* action : {"WorldChat", "RareDrop", "WorldChatHistory"})
    route(action, [this, action](const Value::Array& p) {
      if (_world) _world->on_packet(action, p);
    });
  route("PartyNotice", [this](const Value::Array& p) { toast(text_of(first_of(p))); });
}

}  // namespace vorn
