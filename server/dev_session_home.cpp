// The home pages: who is online, friends and friend requests, the character sheet.
#include "dev_server.h"
#include "dev_session.h"

namespace vorn {

// The route demands a character, so character_ is not 0 here; it is passed as the viewer, who
// decides which rows are shown.
void DevSession::_on_online_list(const Value::Array&) {
  _reply("OnlineList", {server_.social().online_list(character_)});
}

void DevSession::_on_friend_list(const Value::Array&) {
  _reply("FriendList", {server_.social().friend_list(character_)});
}

void DevSession::_on_friend_add(const Value::Array& p) {
  const QString name = p.empty() ? QString() : dev_qstring(p[0]).trimmed();
  if (name.isEmpty()) return;
  // The change is made in DevSocial, and its outcome goes to the server to pass on; this handler
  // sends nothing itself.
  server_.deliver(server_.social().add(character_, name));
}

void DevSession::_on_friend_reply(const Value::Array& p) {
  if (p.size() < 2) return;
  // p[0] is the request's id, not a character's. An answer that is not a boolean counts as a
  // refusal.
  server_.deliver(server_.social().reply(character_, p[0].as_int(0), p[1].as_bool(false)));
}

void DevSession::_on_friend_remove(const Value::Array& p) {
  if (p.empty()) return;
  // Here the id is the friend's character id, while cancelling below takes a request id.
  server_.deliver(server_.social().remove(character_, p[0].as_int(0)));
}

void DevSession::_on_friend_cancel(const Value::Array& p) {
  if (p.empty()) return;
  server_.deliver(server_.social().cancel(character_, p[0].as_int(0)));
}

void DevSession::_on_companion_character(const Value::Array&) {
  // No character in the world means no reply.
  const DevCharacter* character = server_.world().character(character_);
  if (character) _reply("CompanionCharacter", {server_.social().character_sheet(*character)});
}

}  // namespace vorn
