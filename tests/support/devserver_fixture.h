#pragma once

// The development server run inside the test process on free ports, for the server's own
// tests and the app's end-to-end tests. Simulated life is off unless asked for; tick() moves
// it on by hand. Everything runs on the test's main thread: waits pump Qt events, so a test
// that drives a FrameLoop can instead call its run_until with the predicates below.
//
//   DevServerFixture fx;
//   ASSERT_TRUE(fx.start());
//   ... connect the app to fx.ws_url(), the image cache to fx.site_url() ...
//   ASSERT_TRUE(fx.wait_received("Login"));
//   fx.set_in_game("Aria", true);

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dev_server.h"

namespace vorn {

// Pumps Qt events (deferred deletes included) until the condition holds; false when timeout_ms
// of real time passed first.
bool pump_events_until(const std::function<bool()>& condition, int timeout_ms = 5000);

class DevServerFixture {
 public:
  struct Options {
    bool life = false;
    QString data_file;  // empty: the built-in world
    bool save_on_exit = false;
    bool verbose = false;
    int players = 0;  // a crowd of simulated players
  };

  DevServerFixture();
  ~DevServerFixture();
  DevServerFixture(const DevServerFixture&) = delete;
  DevServerFixture& operator=(const DevServerFixture&) = delete;

  // Both listeners on 127.0.0.1, ports chosen by the system. False (with the reason added as
  // a test failure) when the server cannot start.
  bool start();
  bool start(const Options& options);
  void stop();
  DevServer& server() { return *server_; }

  quint16 ws_port() const;
  quint16 http_port() const;
  QUrl ws_url() const;
  // "http://127.0.0.1:<port>", no trailing "/".
  QString site_url() const;

  // --- control (the DevServer operations, by character name or id)
  int send(const QString& character, const std::string& action, Value::Array payloads = {});
  int send_all(const std::string& action, Value::Array payloads = {});
  void set_maintenance(bool on, const QString& text = {});
  bool set_in_game(const QString& character, bool on);
  int drop(const QString& character = {}, const QString& reason = {});
  void set_silence(bool on);
  void tick();
  void advance_clock(double seconds);
  // What the site's confirmation page does for a web-site sign-in code.
  bool confirm_site_sign_in(const QString& code);
  // The version document of "/api/app".
  void set_app_version(const QString& version, const QString& file = QStringLiteral("/download"));
  // 0 when no such character.
  int64_t character_id(const QString& name) const;

  // --- what the server saw (credentials masked)
  std::vector<DevLogEntry> received(const std::string& action = {}) const;
  std::vector<DevLogEntry> sent(const std::string& action = {}) const;
  int received_count(const std::string& action) const;
  int sent_count(const std::string& action) const;
  // The newest received packet of that action, or nullptr.
  const DevLogEntry* last_received(const std::string& action) const;
  const DevLogEntry* last_sent(const std::string& action) const;
  void clear_log();
  // Open connections, and those with the character entered.
  int connections() const;
  int companions(const QString& character) const;

  // --- waits: pump Qt events until the condition holds or timeout_ms of real time passed
  bool wait_until(const std::function<bool()>& condition, int timeout_ms = 5000);
  // At least count packets of the action received in total (since the last clear_log()).
  bool wait_received(const std::string& action, int count = 1, int timeout_ms = 5000);
  bool wait_sent(const std::string& action, int count = 1, int timeout_ms = 5000);
  bool wait_connections(int count, int timeout_ms = 5000);

 private:
  std::vector<DevLogEntry> _entries(bool incoming, const std::string& action) const;
  int _count(bool incoming, const std::string& action) const;
  const DevLogEntry* _last(bool incoming, const std::string& action) const;

  std::unique_ptr<DevServer> server_;
};

}  // namespace vorn
