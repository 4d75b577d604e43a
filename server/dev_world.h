#pragma once

// The demo world of the development server: accounts, characters, friendships, friend
// requests, who is in the game or in the app, the issued login tokens and the site's version
// document. Loaded from JSON (the built-in world or a --data file) and written back on request.
// Runs on the main thread only.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "wire/value.h"

namespace vorn {

struct DevAccount {
  QString login;
  QString email;
  QByteArray password_sha256;
  QByteArray second_factor_sha256;  // empty: no second factor
  QString staff;                    // not empty for staff accounts
  int64_t created_at = 0;           // Unix seconds; 0 when the world does not say
  bool confirmed = true;            // the e-mail address is confirmed
};

struct DevCharacter {
  int64_t id = 0;
  QString name;
  QString account;  // empty for the simulated players
  int job_class = 0;
  int level = 1;
  int job_level = 1;
  int gender = 0;
  int hairstyle = 1;
  int haircolor = 0;
  QString location;
  int market_pending = 0;
  bool invisible = false;
  bool incognito = false;
  // Made when the server starts (a crowd of simulated players), never written to the file.
  bool generated = false;
  Value sheet;  // hp, stats, equipment, items ... as the character sheet carries them

  bool simulated() const { return account.isEmpty(); }
  // Gender, hair style, hair colour: what the avatars draw.
  Value look() const { return Value::array({gender, hairstyle, haircolor}); }
};

struct DevFriendRequest {
  int64_t id = 0;
  int64_t from = 0;
  int64_t to = 0;
};

enum class Presence { Offline, Game, App };
// "game", "app" or "offline".
const char* presence_name(Presence p);

class DevWorld {
 public:
  DevWorld();

  // Replaces the whole world. On failure the world is unchanged and error says why.
  bool load_json(const QByteArray& json, QString* error);
  bool load_file(const QString& path, QString* error);
  QByteArray to_json() const;
  // Atomic: a crash never leaves a half-written file.
  bool save_file(const QString& path, QString* error) const;

  // --- accounts and characters
  // By login name or e-mail, letter case ignored.
  const DevAccount* account(const QString& login_or_email) const;
  const std::vector<DevAccount>& accounts() const { return accounts_; }
  DevCharacter* character(int64_t id);
  const DevCharacter* character(int64_t id) const;
  // Letter case ignored.
  const DevCharacter* character_by_name(const QString& name) const;
  std::vector<const DevCharacter*> characters_of(const QString& login) const;
  std::vector<int64_t> simulated_ids() const;
  // Adds a character; false when its id or name (letter case ignored) is taken.
  bool add_character(DevCharacter character);
  QString staff_of(const DevCharacter& character) const;
  // The account that a confirmed web-site sign-in signs into.
  QString site_account() const { return site_account_; }

  // --- friends
  bool are_friends(int64_t a, int64_t b) const;
  void add_friendship(int64_t a, int64_t b);
  bool remove_friendship(int64_t a, int64_t b);
  std::vector<int64_t> friends_of(int64_t id) const;

  const DevFriendRequest* request(int64_t id) const;
  const DevFriendRequest* request_between(int64_t from, int64_t to) const;
  int64_t add_request(int64_t from, int64_t to);
  bool remove_request(int64_t id);
  std::vector<DevFriendRequest> requests_to(int64_t id) const;
  std::vector<DevFriendRequest> requests_from(int64_t id) const;

  // --- presence
  Presence presence(int64_t id) const;
  bool in_game(int64_t id) const { return in_game_.count(id) > 0; }
  void set_in_game(int64_t id, bool on);
  // Simulated players that have the app open.
  void set_simulated_app(int64_t id, bool on);
  // Companions entered from real connections; counted, as one character may briefly have two.
  void add_app_session(int64_t id, int delta);
  // Everyone not offline, characters in the game first, then by name.
  std::vector<int64_t> present() const;

  // --- login tokens (kept as SHA-256 digests only)
  void set_token(const QByteArray& sha256, const QString& login);
  QString token_account(const QByteArray& sha256) const;
  bool erase_token(const QByteArray& sha256);

  // --- the site's version document ("version", "file")
  Value app_document() const;
  // Keys left out take the defaults (the build's version, "/download").
  void set_app_document(Value document) { app_document_ = std::move(document); }

 private:
  struct Empty {};
  // No accounts, no characters: what a world file is read into.
  explicit DevWorld(Empty) {}
  // Fills an empty world.
  bool _read(const Value& root, QString* error);

  QString site_account_;
  std::vector<DevAccount> accounts_;
  Value accounts_json_;  // written back as loaded, so demo passwords stay as the file has them
  std::map<int64_t, DevCharacter> characters_;
  std::set<std::pair<int64_t, int64_t>> friendships_;  // (smaller id, larger id)
  std::vector<DevFriendRequest> requests_;
  int64_t next_request_id_ = 1;
  std::set<int64_t> in_game_;
  std::set<int64_t> simulated_app_;
  std::map<int64_t, int> app_sessions_;
  std::map<QByteArray, QString> tokens_;
  Value app_document_;
};

// SHA-256 of the UTF-8 text.
QByteArray sha256_of(const QString& text);
// Compares digests in time independent of where they differ.
bool same_digest(const QByteArray& a, const QByteArray& b);

// The world the server starts with when no data file is given.
QByteArray default_world_json();

}  // namespace vorn
