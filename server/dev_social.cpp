/*
 * Turns the world's characters, friendships and requests into the values the app is sent, and
 * applies friend actions to the world. The const methods only read. add(), reply(), remove() and
 * cancel() change the world and return a DevFriendOutcome that says whose lists to refresh, which
 * notices to give and whether a request was created; nothing is sent from here, so the caller has
 * to deliver it. An empty outcome means that nothing changed. Ids taken from the world's own lists
 * are dereferenced unchecked, so those lists must name existing characters.
 */
#include "dev_social.h"

namespace vorn {

namespace {

// The location is sent in the row's unused place, as the game's own list carries it.
Value character_row(const DevCharacter& c) {
  // The row has no keys, so the order of the five values is its format.
  return Value::array({c.id, dev_value(c.name), c.level, dev_value(c.location), c.job_class});
}

}  // namespace

// An account without characters still gets a "character_data" key, with an empty array.
Value DevSocial::user_characters(const QString& login) const {
  Value::Array rows;
  for (const DevCharacter* c : world_.characters_of(login)) rows.push_back(character_row(*c));
  return Value::map({{"character_data", Value(std::move(rows))}});
}

Value DevSocial::companion_record(const DevCharacter& c) const {
  Value::Map record;
  record.set("id", c.id);
  record.set("name", dev_value(c.name));
  record.set("job_class", c.job_class);
  record.set("level", c.level);
  record.set("job_level", c.job_level);
  record.set("look", c.look());
  record.set("staff", dev_value(world_.staff_of(c)));
  record.set("market_pending", c.market_pending);
  record.set("location", dev_value(c.location));
  record.set("gender", c.gender);
  record.set("hairstyle", c.hairstyle);
  record.set("haircolor", c.haircolor);
  // Zeny is read from the character's sheet, unlike the other values here, with 0 as the fallback.
  record.set("zeny", c.sheet["zeny"].as_int(0));
  return Value(std::move(record));
}

Value DevSocial::character_sheet(const DevCharacter& c) const {
  Value::Map sheet;
  sheet.set("name", dev_value(c.name));
  sheet.set("job_class", c.job_class);
  sheet.set("level", c.level);
  sheet.set("job_level", c.job_level);
  sheet.set("location", dev_value(c.location));
  sheet.set("gender", c.gender);
  sheet.set("hairstyle", c.hairstyle);
  sheet.set("haircolor", c.haircolor);
  // Defaults for what a world file leaves out, so the page always shows a whole sheet.
  const Value::Map defaults{
      {"hp", 100},
      {"max_hp", 100},
      {"sp", 10},
      {"max_sp", 10},
      {"exp_bar", Value::array({0, 100})},
      {"job_exp_bar", Value::array({0, 100})},
      {"stats",
       Value::map({{"str", 1}, {"agi", 1}, {"vit", 1}, {"int", 1}, {"dex", 1}, {"luk", 1}})},
      {"free_stats", 0},
      {"skill_points", 0},
      {"zeny", 0},
      {"weight", 0},
      {"max_weight", 8000},
      {"equipment", Value(Value::Array{})},
      {"items", Value(Value::Array{})}};
  // Only keys listed in the defaults are taken from the world's sheet, so it can neither add
  // others nor override the name or level set above. A given value replaces its default whole: a
  // sheet with just hp 40 is sent as hp 40 and max_hp 100, but one whose stats hold only str is
  // sent without the other five.
  for (const auto& [key, value] : defaults) {
    const Value* given = c.sheet.as_map().find(key);
    sheet.set(key, given ? *given : value);
  }
  return Value(std::move(sheet));
}

Value DevSocial::_person(const DevCharacter& c) const {
  return Value::map({{"name", dev_value(c.name)},
                     {"job_class", c.job_class},
                     {"level", c.level},
                     {"look", c.look()}});
}

// The totals are counted before invisible characters are skipped. With three in the game, one of
// them invisible, an ordinary viewer gets "online" 3 but two rows; staff, and the invisible
// character itself, get three.
Value DevSocial::online_list(int64_t viewer) const {
  const DevCharacter* me = world_.character(viewer);
  // A viewer the world does not know counts as ordinary.
  const bool staff = me && !world_.staff_of(*me).isEmpty();
  int64_t in_game = 0, in_app = 0;
  Value::Array players;
  for (int64_t id : world_.present()) {
    const DevCharacter& c = *world_.character(id);
    const bool app = world_.presence(id) == Presence::App;
    (app ? in_app : in_game) += 1;
    if (c.invisible && !staff && id != viewer) continue;
    Value row = _person(c);
    row.mut_map().set("app", app);
    if (c.invisible) row.mut_map().set("invisible", true);
    if (c.incognito) row.mut_map().set("incognito", true);
    players.push_back(std::move(row));
  }
  return Value::map({{"online", in_game}, {"app", in_app}, {"players", Value(std::move(players))}});
}

// The ids in the three lists differ in kind: a friend's row carries the character id that remove()
// takes, while rows of requests and sent ones carry the request id for reply() and cancel().
Value DevSocial::friend_list(int64_t character) const {
  Value::Array friends, requests, sent;
  for (int64_t id : world_.friends_of(character)) {
    const DevCharacter& c = *world_.character(id);
    const Presence presence = world_.presence(id);
    Value row = _person(c);
    Value::Map& map = row.mut_map();
    map.set("id", c.id);
    // At most one of "online" and "app" is true; an offline friend has both false and an empty
    // map.
    map.set("online", presence == Presence::Game);
    map.set("app", presence == Presence::App);
    // Invisible friends keep their map to themselves.
    map.set("map", dev_value(presence == Presence::Game && !c.invisible ? c.location : QString()));
    friends.push_back(std::move(row));
  }
  for (const DevFriendRequest& r : world_.requests_to(character))
    requests.push_back(friend_request(r));
  for (const DevFriendRequest& r : world_.requests_from(character)) {
    const DevCharacter& c = *world_.character(r.to);
    sent.push_back(Value::map({{"id", r.id}, {"name", dev_value(c.name)}, {"look", c.look()}}));
  }
  return Value::map({{"friends", Value(std::move(friends))},
                     {"requests", Value(std::move(requests))},
                     {"sent", Value(std::move(sent))}});
}

// The row describes the sender, but its id is the request's, because that is what an answer must
// name.
Value DevSocial::friend_request(const DevFriendRequest& request) const {
  Value row = _person(*world_.character(request.from));
  row.mut_map().set("id", request.id);
  return row;
}

// Requests between the two are dropped in both directions. With a = 5 and b = 8, the first pass
// removes those from 5 to 8 and the second those from 8 to 5; one left behind would still be
// listed between friends.
void DevSocial::_befriend(int64_t a, int64_t b, DevFriendOutcome& out) {
  world_.add_friendship(a, b);
  for (int64_t side : {a, b})
    for (const DevFriendRequest& r : world_.requests_from(side))
      if (r.to == (side == a ? b : a)) world_.remove_request(r.id);
  out.refresh = {a, b};
  // Each side is told the other's name.
  out.notices.push_back({a, DevText::FriendAccepted, world_.character(b)->name});
  out.notices.push_back({b, DevText::FriendAccepted, world_.character(a)->name});
}

// The order of the tests decides the answer. A request from the target is looked for before its
// presence, so one left by someone now offline can still be accepted by asking back, while a new
// request to an offline character is turned down.
DevFriendOutcome DevSocial::add(int64_t from, const QString& name) {
  DevFriendOutcome out;
  const QString wanted = name.trimmed();
  const DevCharacter* target = world_.character_by_name(wanted);
  if (!target) {
    out.notices.push_back({from, DevText::FriendNotFound, wanted});
  } else if (target->id == from) {
    out.notices.push_back({from, DevText::FriendSelf, {}});
  } else if (world_.are_friends(from, target->id)) {
    out.notices.push_back({from, DevText::FriendAlready, target->name});
  } else if (world_.request_between(from, target->id)) {
    out.notices.push_back({from, DevText::FriendPending, target->name});
  } else if (world_.request_between(target->id, from)) {
    // Both asked: that is an answer.
    _befriend(from, target->id, out);
  } else if (world_.presence(target->id) == Presence::Offline) {
    out.notices.push_back({from, DevText::FriendOffline, target->name});
  } else {
    out.new_request = world_.add_request(from, target->id);
    out.refresh = {from, target->id};
    out.notices.push_back({from, DevText::FriendRequestSent, target->name});
  }
  return out;
}

DevFriendOutcome DevSocial::reply(int64_t me, int64_t request_id, bool accept) {
  DevFriendOutcome out;
  const DevFriendRequest* request = world_.request(request_id);
  // Only the addressee may answer. An unknown id or someone else's request gives an empty outcome.
  if (!request || request->to != me) return out;
  // Copied out first, because both branches remove the request that the pointer refers to.
  const int64_t from = request->from;
  if (accept) {
    _befriend(me, from, out);
  } else {
    world_.remove_request(request_id);
    // A refusal refreshes both lists but gives no notice to either side.
    out.refresh = {me, from};
  }
  return out;
}

DevFriendOutcome DevSocial::remove(int64_t me, int64_t friend_id) {
  DevFriendOutcome out;
  // If there was no such friendship, the outcome stays empty and nobody's list is refreshed.
  if (world_.remove_friendship(me, friend_id)) out.refresh = {me, friend_id};
  return out;
}

DevFriendOutcome DevSocial::cancel(int64_t me, int64_t request_id) {
  DevFriendOutcome out;
  const DevFriendRequest* request = world_.request(request_id);
  // The mirror of reply(): only the sender may withdraw a request.
  if (!request || request->from != me) return out;
  // Read before the removal below, after which the pointer must not be used.
  out.refresh = {me, request->to};
  world_.remove_request(request_id);
  return out;
}

}  // namespace vorn
