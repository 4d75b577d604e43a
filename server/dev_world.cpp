/*
 * Holds the world the server works on: accounts, characters, friendships, friend requests,
 * presence and sign-in tokens, with lookups and small changes on them. A world is read from JSON
 * into a separate object and then replaces the current one as a whole; to_json writes the same
 * sections back. Pointers returned by the lookups refer to elements of the containers, so they
 * must not be kept across a load. Most rules about valid data are checked while reading, and the
 * small setters trust their caller to pass sensible ids.
 */
#include "dev_world.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSaveFile>
#include <algorithm>

#include "dev_texts.h"
#include "platform/json_value.h"

#ifndef VORN_VERSION
// Used by app_document() when the world names no version and the build does not define one.
#define VORN_VERSION "0"
#endif

namespace vorn {

namespace {

std::pair<int64_t, int64_t> ordered(int64_t a, int64_t b) {
  // A friendship is stored once, smaller id first, so (9, 4) and (4, 9) both become (4, 9). Every
  // access to friendships_ by pair must go through this.
  return {std::min(a, b), std::max(a, b)};
}

int int_of(const Value& map, const char* key, int def) {
  // The value read as a real serves as the default of the integer read, so a level written as 12.0
  // still gives 12, and def is left for a field that is no number.
  return static_cast<int>(map[key].as_int(static_cast<int64_t>(map[key].as_real(def))));
}

// Only the login is required. Passwords are hashed here for comparison, but to_json writes the
// account entries back as they were read, so a change made to a DevAccount is not saved.
bool read_account(const Value& entry, DevAccount& out) {
  out.login = dev_qstring(entry["login"]);
  if (out.login.isEmpty()) return false;
  out.email = dev_qstring(entry["email"]);
  out.password_sha256 = sha256_of(dev_qstring(entry["password"]));
  const QString second = dev_qstring(entry["two_factor"]);
  // An account without a second factor keeps an empty digest, which differs from the 32 bytes that
  // hashing an empty string would give.
  out.second_factor_sha256 = second.isEmpty() ? QByteArray() : sha256_of(second);
  out.staff = dev_qstring(entry["staff"]);
  out.created_at = entry["created_at"].as_int(0);
  out.confirmed = entry["confirmed"].as_bool(true);
  return true;
}

bool read_character(const Value& entry, DevCharacter& out) {
  out.id = entry["id"].as_int(0);
  out.name = dev_qstring(entry["name"]);
  if (out.id <= 0 || out.name.isEmpty()) return false;
  out.account = dev_qstring(entry["account"]);
  out.job_class = int_of(entry, "job_class", 0);
  out.level = int_of(entry, "level", 1);
  out.job_level = int_of(entry, "job_level", 1);
  out.gender = int_of(entry, "gender", 0);
  out.hairstyle = int_of(entry, "hairstyle", 1);
  out.haircolor = int_of(entry, "haircolor", 0);
  out.location = dev_qstring(entry["location"]);
  out.market_pending = int_of(entry, "market_pending", 0);
  out.invisible = entry["invisible"].as_bool(false);
  out.incognito = entry["incognito"].as_bool(false);
  // The sheet is made a map in any case, so what character_json writes back is an object too.
  out.sheet = entry["sheet"].is_map() ? entry["sheet"] : Value(Value::Map{});
  return true;
}

// The counterpart of read_character: a new field must be added to both. The account and the two
// flags are left out when empty or false, which is what reading a missing field gives.
Value character_json(const DevCharacter& c) {
  Value::Map map;
  map.set("id", c.id);
  map.set("name", dev_value(c.name));
  if (!c.account.isEmpty()) map.set("account", dev_value(c.account));
  map.set("job_class", c.job_class);
  map.set("level", c.level);
  map.set("job_level", c.job_level);
  map.set("gender", c.gender);
  map.set("hairstyle", c.hairstyle);
  map.set("haircolor", c.haircolor);
  map.set("location", dev_value(c.location));
  map.set("market_pending", c.market_pending);
  if (c.invisible) map.set("invisible", true);
  if (c.incognito) map.set("incognito", true);
  map.set("sheet", c.sheet);
  return Value(std::move(map));
}

Value id_list(const std::set<int64_t>& ids) {
  Value::Array out;
  for (int64_t id : ids) out.emplace_back(id);
  return Value(std::move(out));
}

}  // namespace

const char* presence_name(Presence p) {
  // There is no default label, so compilers that check enum switches can point out a new Presence
  // value that has no name yet.
  switch (p) {
    case Presence::Game:
      return "game";
    case Presence::App:
      return "app";
    case Presence::Offline:
      break;
  }
  return "offline";
}

// Gives the 32 raw bytes, not hex; to_json turns token digests into hex for the file.
QByteArray sha256_of(const QString& text) {
  return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
}

bool same_digest(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  // Differences are gathered over the whole length instead of stopping at the first, so the time
  // taken does not tell where two digests differ. Two empty arrays count as equal.
  for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// A default world is usable at once. Failing to read the built-in JSON ends the program, as there
// is nothing to fall back on.
DevWorld::DevWorld() {
  QString error;
  if (!load_json(default_world_json(), &error))
    qFatal("devserver: built-in world: %s", qPrintable(error));
}

bool DevWorld::load_json(const QByteArray& json, QString* error) {
  bool ok = false;
  const Value root = parse_json(json, &ok);
  if (!ok || !root.is_map()) {
    if (error) *error = ok ? QStringLiteral("not a JSON object") : QStringLiteral("not valid JSON");
    return false;
  }
  // Empty selects a constructor other than the default one, which calls load_json itself and would
  // recurse without end. App session counts are not in the JSON, so after a successful load they
  // start from nothing.
  DevWorld fresh{Empty{}};  // read aside, so a failure leaves this world as it was
  if (!fresh._read(root, error)) return false;
  *this = std::move(fresh);
  return true;
}

// The order of sections matters: characters are checked against accounts, and friends, requests
// and presence against characters. A bad entry is skipped and the rest still loads; only a world
// without any account fails.
bool DevWorld::_read(const Value& root, QString* error) {
  site_account_ = dev_qstring(root["site_account"]);
  accounts_json_ = root["accounts"].is_array() ? root["accounts"] : Value(Value::Array{});
  for (const Value& entry : accounts_json_.as_array()) {
    DevAccount account;
    // The local variable hides the method, hence this->. The lookup also matches emails, so a
    // login equal to the email of an earlier account counts as repeated.
    if (!read_account(entry, account) || this->account(account.login)) {
      qWarning("devserver: world: skipped an account without a login or with a repeated one");
      continue;
    }
    accounts_.push_back(std::move(account));
  }
  for (const Value& entry : root["characters"].as_array()) {
    DevCharacter character;
    // Names are compared without case, so "anna" after "Anna" is skipped as a repeat.
    if (!read_character(entry, character) || characters_.count(character.id) ||
        character_by_name(character.name)) {
      qWarning("devserver: world: skipped a character without id or name, or a repeated one");
      continue;
    }
    // A character may have no account at all, but one that names an account must name a known one.
    if (!character.account.isEmpty() && !account(character.account)) {
      qWarning("devserver: world: character %lld names an unknown account",
               static_cast<long long>(character.id));
      continue;
    }
    characters_[character.id] = std::move(character);
  }
  for (const Value& pair : root["friends"].as_array()) {
    const int64_t a = pair[0].as_int(0), b = pair[1].as_int(0);
    // An id that is missing reads as 0, which no character has because read_character demands a
    // positive id, so broken pairs drop out here.
    if (a != b && character(a) && character(b)) add_friendship(a, b);
  }
  for (const Value& entry : root["requests"].as_array()) {
    DevFriendRequest request{entry["id"].as_int(0), entry["from"].as_int(0), entry["to"].as_int(0)};
    if (request.id <= 0 || request.from == request.to || !character(request.from) ||
        !character(request.to) || this->request(request.id))
      continue;
    requests_.push_back(request);
    // Keeps new ids clear of loaded ones: after requests 3 and 7 the next id is at least 8.
    next_request_id_ = std::max(next_request_id_, request.id + 1);
  }
  // Only simulated players are restored as present; real companions come with connections.
  for (const Value& id : root["presence"]["game"].as_array())
    if (const DevCharacter* c = character(id.as_int(0))) in_game_.insert(c->id);
  // The limit to simulated players applies to this list; the game list above takes every known
  // character.
  for (const Value& id : root["presence"]["app"].as_array())
    if (const DevCharacter* c = character(id.as_int(0)); c && c->simulated())
      simulated_app_.insert(c->id);
  for (const Value& entry : root["tokens"].as_array()) {
    const QByteArray digest = QByteArray::fromHex(entry["sha256"].as_str("").c_str());
    const QString login = dev_qstring(entry["account"]);
    // fromHex skips characters that are not hex digits, so the length check is what rejects a
    // damaged digest. SHA-256 has 32 bytes.
    if (digest.size() == 32 && account(login)) tokens_[digest] = login;
  }
  app_document_ = root["app"].is_map() ? root["app"] : Value(Value::Map{});
  if (accounts_.empty() && error) *error = QStringLiteral("the world has no accounts");
  return !accounts_.empty();
}

bool DevWorld::load_file(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = file.errorString();
    return false;
  }
  return load_json(file.readAll(), error);
}

// Generated characters are not written. Friendships, requests and presence may still carry their
// ids; _read finds no character for them and drops those entries on the next load.
QByteArray DevWorld::to_json() const {
  Value::Map root;
  root.set("site_account", dev_value(site_account_));
  root.set("app", app_document_);
  root.set("accounts", accounts_json_);
  Value::Array characters;
  for (const auto& [id, c] : characters_)
    if (!c.generated) characters.push_back(character_json(c));
  root.set("characters", Value(std::move(characters)));
  Value::Array friends;
  for (const auto& [a, b] : friendships_) friends.push_back(Value::array({a, b}));
  root.set("friends", Value(std::move(friends)));
  Value::Array requests;
  for (const DevFriendRequest& r : requests_)
    requests.push_back(Value::map({{"id", r.id}, {"from", r.from}, {"to", r.to}}));
  root.set("requests", Value(std::move(requests)));
  root.set("presence", Value::map({{"game", id_list(in_game_)}, {"app", id_list(simulated_app_)}}));
  Value::Array tokens;
  for (const auto& [digest, login] : tokens_)
    tokens.push_back(Value::map(
        {{"account", dev_value(login)}, {"sha256", Value(digest.toHex().toStdString())}}));
  root.set("tokens", Value(std::move(tokens)));
  // The member function hides the free one of the same name, so the namespace is needed.
  return vorn::to_json(Value(std::move(root)), false);
}

bool DevWorld::save_file(const QString& path, QString* error) const {
  QSaveFile file(path);
  // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed save
  // leaves the earlier file as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(to_json()) < 0 || !file.commit()) {
    if (error) *error = file.errorString();
    return false;
  }
  return true;
}

const DevAccount* DevWorld::account(const QString& login_or_email) const {
  const QString key = login_or_email.trimmed();
  // An empty key matches nobody, so staff_of() gives an empty string for a character without an
  // account.
  if (key.isEmpty()) return nullptr;
  for (const DevAccount& a : accounts_)
    if (a.login.compare(key, Qt::CaseInsensitive) == 0 ||
        (!a.email.isEmpty() && a.email.compare(key, Qt::CaseInsensitive) == 0))
      return &a;
  return nullptr;
}

// Do not change id or name through this pointer: the id is also the map key, and unique names are
// checked only when a character is read or added.
DevCharacter* DevWorld::character(int64_t id) {
  auto it = characters_.find(id);
  return it == characters_.end() ? nullptr : &it->second;
}

const DevCharacter* DevWorld::character(int64_t id) const {
  auto it = characters_.find(id);
  return it == characters_.end() ? nullptr : &it->second;
}

// Ignores case but does not trim; callers with typed input trim it first.
const DevCharacter* DevWorld::character_by_name(const QString& name) const {
  for (const auto& [id, c] : characters_)
    if (c.name.compare(name, Qt::CaseInsensitive) == 0) return &c;
  return nullptr;
}

std::vector<const DevCharacter*> DevWorld::characters_of(const QString& login) const {
  std::vector<const DevCharacter*> out;
  for (const auto& [id, c] : characters_)
    if (!c.account.isEmpty() && c.account.compare(login, Qt::CaseInsensitive) == 0)
      out.push_back(&c);
  return out;
}

std::vector<int64_t> DevWorld::simulated_ids() const {
  std::vector<int64_t> out;
  for (const auto& [id, c] : characters_)
    if (c.simulated()) out.push_back(id);
  return out;
}

// Applies the same rules on id and name as loading, but does not check that the account exists.
bool DevWorld::add_character(DevCharacter character) {
  if (character.id <= 0 || character.name.isEmpty() || characters_.count(character.id) ||
      character_by_name(character.name))
    return false;
  const int64_t id = character.id;
  characters_[id] = std::move(character);
  return true;
}

QString DevWorld::staff_of(const DevCharacter& character) const {
  const DevAccount* owner = account(character.account);
  return owner ? owner->staff : QString();
}

bool DevWorld::are_friends(int64_t a, int64_t b) const {
  return friendships_.count(ordered(a, b)) > 0;
}

void DevWorld::add_friendship(int64_t a, int64_t b) {
  friendships_.insert(ordered(a, b));
}

bool DevWorld::remove_friendship(int64_t a, int64_t b) {
  return friendships_.erase(ordered(a, b)) > 0;
}

std::vector<int64_t> DevWorld::friends_of(int64_t id) const {
  std::vector<int64_t> out;
  // Each pair is stored once, so both sides are compared: with (2, 4) and (4, 9), character 4 has
  // the friends 2 and 9.
  for (const auto& [a, b] : friendships_) {
    if (a == id) out.push_back(b);
    if (b == id) out.push_back(a);
  }
  return out;
}

// The pointer refers to an element of the vector, so copy what is needed before adding or removing
// a request.
const DevFriendRequest* DevWorld::request(int64_t id) const {
  for (const DevFriendRequest& r : requests_)
    if (r.id == id) return &r;
  return nullptr;
}

// Direction counts: a request from 4 to 9 is not found when asking for 9 to 4.
const DevFriendRequest* DevWorld::request_between(int64_t from, int64_t to) const {
  for (const DevFriendRequest& r : requests_)
    if (r.from == from && r.to == to) return &r;
  return nullptr;
}

// Does not look for an existing request or friendship; a caller that wants neither twice checks
// before.
int64_t DevWorld::add_request(int64_t from, int64_t to) {
  requests_.push_back({next_request_id_, from, to});
  return next_request_id_++;
}

bool DevWorld::remove_request(int64_t id) {
  auto it = std::find_if(requests_.begin(), requests_.end(),
                         [id](const DevFriendRequest& r) { return r.id == id; });
  if (it == requests_.end()) return false;
  requests_.erase(it);
  return true;
}

// Returns copies, so a caller can remove requests while walking through the result.
std::vector<DevFriendRequest> DevWorld::requests_to(int64_t id) const {
  std::vector<DevFriendRequest> out;
  for (const DevFriendRequest& r : requests_)
    if (r.to == id) out.push_back(r);
  return out;
}

std::vector<DevFriendRequest> DevWorld::requests_from(int64_t id) const {
  std::vector<DevFriendRequest> out;
  for (const DevFriendRequest& r : requests_)
    if (r.from == id) out.push_back(r);
  return out;
}

Presence DevWorld::presence(int64_t id) const {
  // Game wins over App: a character that is in the game and also has an app connection is reported
  // as in the game.
  if (in_game_.count(id)) return Presence::Game;
  auto it = app_sessions_.find(id);
  if ((it != app_sessions_.end() && it->second > 0) || simulated_app_.count(id))
    return Presence::App;
  return Presence::Offline;
}

void DevWorld::set_in_game(int64_t id, bool on) {
  if (on)
    in_game_.insert(id);
  else
    in_game_.erase(id);
}

void DevWorld::set_simulated_app(int64_t id, bool on) {
  if (on)
    simulated_app_.insert(id);
  else
    simulated_app_.erase(id);
}

void DevWorld::add_app_session(int64_t id, int delta) {
  int& count = app_sessions_[id];
  // Counts connections, so a character with two stays present when one closes: 2 becomes 1. At 0
  // the entry is erased, and a surplus decrement stays at 0 instead of hiding the next connection.
  count = std::max(0, count + delta);
  if (count == 0) app_sessions_.erase(id);
}

std::vector<int64_t> DevWorld::present() const {
  std::vector<const DevCharacter*> list;
  for (const auto& [id, c] : characters_)
    if (presence(id) != Presence::Offline) list.push_back(&c);
  // Players in the game come first, then those in the app, each group by name without case: Zoe in
  // the game stands before Adam in the app.
  std::stable_sort(list.begin(), list.end(), [this](const DevCharacter* a, const DevCharacter* b) {
    const bool a_game = presence(a->id) == Presence::Game;
    const bool b_game = presence(b->id) == Presence::Game;
    if (a_game != b_game) return a_game;
    return a->name.compare(b->name, Qt::CaseInsensitive) < 0;
  });
  std::vector<int64_t> out;
  for (const DevCharacter* c : list) out.push_back(c->id);
  return out;
}

void DevWorld::set_token(const QByteArray& sha256, const QString& login) {
  // The digest is the key, so one account can hold several tokens, while setting a known digest
  // again moves it to the given login.
  tokens_[sha256] = login;
}

QString DevWorld::token_account(const QByteArray& sha256) const {
  auto it = tokens_.find(sha256);
  // An empty string means an unknown token, so callers must test for it before looking up the
  // account.
  return it == tokens_.end() ? QString() : it->second;
}

bool DevWorld::erase_token(const QByteArray& sha256) {
  return tokens_.erase(sha256) > 0;
}

Value DevWorld::app_document() const {
  Value::Map doc;
  // Only these two fields leave the stored document. A version that is not a string is replaced by
  // the build's own, while file is passed on unless it is null.
  doc.set("version",
          app_document_["version"].is_str() ? app_document_["version"] : Value(VORN_VERSION));
  doc.set("file", app_document_["file"].is_null() ? Value("/download") : app_document_["file"]);
  return Value(std::move(doc));
}

}  // namespace vorn
