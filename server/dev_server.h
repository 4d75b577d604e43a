#pragma once

// vorn-devserver's frame: the WebSocket game server and the web site on 127.0.0.1, the demo
// world, the connections, the simulated players, and the control operations that tests and
// demos drive (also reachable over HTTP under /dev/). Everything runs on the main thread.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "dev_auth.h"
#include "dev_control.h"
#include "dev_feature.h"
#include "dev_social.h"
#include "dev_world.h"
#include "wire/packet.h"

class QWebSocketServer;

namespace vorn {

class DevLife;
class DevSession;
class DevSite;

struct DevServerOptions {
  quint16 port = 8081;        // WebSocket; 0 picks a free port
  quint16 http_port = 8082;   // web site; 0 picks a free port
  QString data_file;          // demo world as JSON; empty: the built-in world
  bool save_on_exit = false;  // write the world back to data_file when stopping
  bool verbose = false;       // log action names of every packet (never their contents)
  bool life = true;           // simulated players come and go on a timer
  double life_interval_sec = 12.0;
  int players = 0;  // a crowd of that many simulated players besides the demo world's
};

// One packet as the server saw it. Credentials in payloads are masked.
struct DevLogEntry {
  int64_t seq = 0;
  int session = 0;
  bool incoming = true;  // received from the client (false: sent to it)
  QString account;
  int64_t character = 0;  // 0: none entered
  std::string action;
  Value::Array payloads;
};

// Which connections a control operation reaches: those with the character entered and/or
// signed in to the account; with neither given, every connection.
struct DevTarget {
  int64_t character = 0;
  QString account;
};

class DevServer : public QObject {
  Q_OBJECT
 public:
  static constexpr size_t LOG_LIMIT = 20000;

  explicit DevServer(DevServerOptions options = {}, QObject* parent = nullptr);
  ~DevServer() override;

  // Loads the world and listens on both ports. False with a reason when either fails.
  bool start(QString* error = nullptr);
  // Closes every connection and both listeners; saves the world when asked to.
  void stop();
  bool running() const { return running_; }

  quint16 ws_port() const;
  quint16 http_port() const;
  QUrl ws_url() const;
  // Without a trailing "/": what "AuthConfig" announces.
  QString site_url() const;
  const DevServerOptions& options() const { return options_; }

  DevWorld& world() { return world_; }
  DevAuth& auth() { return auth_; }
  DevSocial& social() { return social_; }
  DevLife& life() { return *life_; }

  // --- control operations
  // Number of connections the packet went to; sent even while silent.
  int send(const DevTarget& target, const Packet& packet);
  // Turning it on closes every connection with the maintenance text as the close reason and
  // refuses logins with it until turned off.
  void set_maintenance(bool on, const QString& text = {});
  bool maintenance() const { return maintenance_; }
  QString maintenance_reason() const { return maintenance_text_; }
  // Puts the character into the game (its companion connections are closed with
  // "Персонаж вошёл в игру") or takes it out. False for an unknown character.
  bool set_in_game(int64_t character, bool on);
  // Without a reason the sockets are cut without a close handshake.
  int drop(const DevTarget& target, const QString& reason = {});
  // Silence: nothing is answered or pushed (pings included); sockets stay open.
  void set_silence(bool on);
  bool silent() const { return silent_; }
  void tick_life();
  // Id of a character given by id or by name (letter case ignored); 0 when unknown.
  int64_t resolve_character(const Value& id_or_name) const;

  const std::vector<DevLogEntry>& packet_log() const { return log_; }
  void clear_log() { log_.clear(); }
  std::vector<DevSession*> sessions() const;
  std::vector<DevSession*> sessions_of(int64_t character) const;

  // Seconds on the server's clock (monotonic, plus what tests have added).
  double now() const;
  void advance_clock(double seconds) { clock_offset_ += seconds; }

  // --- used by the connections
  void log_packet(const DevSession& session, bool incoming, const std::string& action,
                  const Value::Array& payloads);
  // Runs change and tells the friends of each character in ids whose presence it changed.
  void change_presence(const std::vector<int64_t>& ids, const std::function<void()>& change);
  // Makes session the companion of character (0: none), closing any other companion of it.
  void enter(DevSession& session, int64_t character);
  // Tells the features that the session's "CompanionEnter" answer is out.
  void notify_entered(DevSession& session);
  // Asks the features whether the account may sign in; the first refusal's text, or empty.
  QString admit(const QString& login, const char* method, const QString& language);
  void deliver(const DevFriendOutcome& outcome);
  void send_friend_list(int64_t character);

  // --- features: each area of the protocol registers the actions it serves
  void add_route(const std::string& action, DevNeed need, DevHandler handler);
  struct Route {
    DevNeed need = DevNeed::Nothing;
    DevHandler handler;
  };
  // Null when no feature serves the action.
  const Route* route(const std::string& action) const;
  // A control endpoint under /dev/ of a feature (GET or POST).
  void add_control(bool post, const QString& path, DevControlHandler handler);
  const DevControlHandler* control_route(bool post, const QString& path) const;
  // The feature of that type, or null.
  template <typename T>
  T* feature() const {
    for (const auto& f : features_)
      if (auto* t = dynamic_cast<T*>(f.get())) return t;
    return nullptr;
  }

 signals:
  // Runs on the main thread, after the entry is in packet_log().
  void packet_logged(const vorn::DevLogEntry& entry);

 private:
  void _on_new_connection();
  void _on_session_finished(DevSession* session);
  void _announce(int64_t id, Presence before, Presence after);
  // A "FriendNotice" to every connection of the character, in each one's language.
  void _send_notice(int64_t character, DevText text, const QString& arg);
  bool _load_world(QString* error);
  void _install_features();

  DevServerOptions options_;
  DevWorld world_;
  DevAuth auth_;
  DevSocial social_;
  std::unique_ptr<DevLife> life_;
  QWebSocketServer* ws_ = nullptr;
  DevSite* site_ = nullptr;
  std::vector<QPointer<DevSession>> sessions_;
  std::vector<DevLogEntry> log_;
  int64_t next_seq_ = 1;
  int next_session_ = 1;
  bool running_ = false;
  bool maintenance_ = false;
  QString maintenance_text_;
  bool silent_ = false;
  double clock_offset_ = 0.0;
  std::unordered_map<std::string, Route> routes_;
  std::unordered_map<std::string, DevControlHandler> controls_;
  std::vector<std::unique_ptr<DevFeature>> features_;
};

}  // namespace vorn
