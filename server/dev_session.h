#pragma once

// One app connection to the development server: its language, the signed-in account, the
// entered character, and the protocol that the app speaks over it. Packets come in through
// the same split and decode as the app's own; anything that does not decode is logged and
// dropped. Runs on the main thread.

#include <QObject>
#include <QString>
#include <string>

#include "dev_feature.h"
#include "wire/packet.h"

class QWebSocket;

namespace vorn {

class DevServer;

class DevSession : public QObject {
  Q_OBJECT
 public:
  // The protocol version the server speaks (announced in "AuthConfig").
  static constexpr char SERVER_VERSION[] = "0.616";

  // Takes ownership of the socket.
  DevSession(DevServer& server, QWebSocket* socket, int id);
  ~DevSession() override;

  int id() const { return id_; }
  const QString& language() const { return language_; }
  const QString& account() const { return account_; }
  int64_t character() const { return character_; }
  bool open() const;

  // Dropped while the server is silent unless forced (control operations force).
  void send(const Packet& packet, bool force = false);
  void close_with_reason(const QString& reason);
  // Cuts the socket without a close handshake.
  void abort();
  // Only the server calls this, when the companion changes.
  void set_character(int64_t id) { character_ = id; }

 signals:
  // Runs on the main thread, once, when the socket has gone.
  void finished(vorn::DevSession* session);

 private:
  using Handler = void (DevSession::*)(const Value::Array&);
  struct Route {
    const char* action;
    DevNeed need;
    Handler handler;
  };
  static const std::vector<Route>& _routes();

  void _on_message(const QByteArray& message);
  void _on_text(const QString& text);
  void _on_disconnected();
  void _handle(const std::string& action, const Value::Array& payloads);
  bool _may_serve(const std::string& action, DevNeed need) const;
  void _reply(const char* action, Value::Array payloads = {});
  void _deny(const QString& text);
  bool _refused_for_maintenance();
  // By value: callers pass members that this clears. method: how the account proved itself
  // ("password", "2fa", "token", "site"); the features may still refuse it.
  void _sign_in(QString login, const char* method);

  // Sign-in and characters (dev_session_auth.cpp).
  void _on_set_language(const Value::Array& p);
  void _on_ping(const Value::Array& p);
  void _on_login(const Value::Array& p);
  void _on_two_factor_code(const Value::Array& p);
  void _on_app_login(const Value::Array& p);
  void _on_app_link(const Value::Array& p);
  void _on_logout(const Value::Array& p);
  void _on_companion_enter(const Value::Array& p);

  // The home pages (dev_session_home.cpp).
  void _on_online_list(const Value::Array& p);
  void _on_friend_list(const Value::Array& p);
  void _on_friend_add(const Value::Array& p);
  void _on_friend_reply(const Value::Array& p);
  void _on_friend_remove(const Value::Array& p);
  void _on_friend_cancel(const Value::Array& p);
  void _on_companion_character(const Value::Array& p);

  DevServer& server_;
  QWebSocket* socket_;
  int id_;
  QString language_ = QStringLiteral("ru");
  QString account_;
  QString pending_account_;  // password accepted, second factor awaited
  int64_t character_ = 0;
  bool finished_ = false;
};

}  // namespace vorn
