// Login, session and reconnection: the login screen's actions, the server's answers to them,
// lost connections with their growing reconnect delay, and signing out.
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "chat/channel_screen.h"
#include "chat/chat_drafts.h"
#include "chat/group_channel.h"
#include "chat/world_channels.h"
#include "chat/world_screen.h"
#include "kit/net_spinner.h"
#include "platform/config_file.h"
#include "platform/frame_loop.h"
#include "platform/l.h"
#include "platform/logging.h"
#include "platform/secret_store.h"
#include "shell/app.h"
#include "shell/resume.h"
#include "shell/site_login.h"
#include "shell/splash_screen.h"
#include "social/friends_view.h"
#include "wire/connection.h"
#include "wire/websockets_client.h"  // Connection::transport() needs the full type

namespace vorn {

namespace {
// The map holds guarded pointers, so a field that was never built or is already deleted reads as
// empty text.
QString field_text(const QHash<QString, QPointer<QWidget>>& ui, const char* key) {
  auto* edit = qobject_cast<QLineEdit*>(ui.value(key).data());
  return edit ? edit->text() : QString();
}
void clear_field(const QHash<QString, QPointer<QWidget>>& ui, const char* key) {
  if (auto* edit = qobject_cast<QLineEdit*>(ui.value(key).data())) edit->clear();
}
std::string s(const QString& text) {
  return text.toStdString();
}
bool has_token() {
  return SecretStore::instance().has_token();
}
}  // namespace

// Gives -1 when no character was saved; _on_characters resumes only ids of 0 or more, so the list
// is shown then.
qint64 App::_saved_actor() {
  return ConfigFile::read().get_int("account", "actor", -1);
}

// A null value removes the key instead of storing null; _forget_account uses this for "actor".
void App::_save_account(const QString& key, const Value& value) {
  if (value.is_null())
    config_erase("account", key);
  else
    config_set("account", key, value);
}

void App::_set_login_message(const QString& text, bool is_error) {
  _login_message = text;
  _login_message_error = is_error;
  _render_login();
}

void App::_set_login_enabled(bool enabled) {
  if (auto* button = qobject_cast<QPushButton*>(_ui.value("login_button").data()))
    button->setEnabled(enabled);
}

void App::_on_login_pressed() {
  // While a code is awaited the same button sends the code. If the connection has gone meanwhile,
  // the press falls through and starts a new sign-in.
  if (_awaiting_code && conn->is_open()) {
    _send_sign_in("TwoFactorCode", {Value(s(field_text(_ui, "code_edit").trimmed()))});
    return;
  }
  // With a stored token the fields are not read at all, so they may be empty.
  if (!has_token()) {
    const QString login = field_text(_ui, "login_edit").trimmed();
    const QString password = field_text(_ui, "password_edit");
    if (login.isEmpty() || password.isEmpty()) {
      _set_login_message(L::t("Введите логин и пароль"), true);
      return;
    }
    _login = login;
    _password = password;
    _save_account("login", Value(s(login)));
  }
  // A manual attempt ends on the login screen when it fails instead of retrying.
  _session_wanted = false;
  // Remembered for _on_characters, which enters this character directly if the received list still
  // holds it.
  _resume_actor = _saved_actor();
  _connect();
}

void App::_connect() {
  // Until the character list arrives again, a "Deny" concerns the sign-in: with this flag left
  // set, _on_deny would show it on the character screen instead.
  _in_lobby = false;
  const Connection::ServerConfig server = Connection::server_config();
  if (!server.valid()) {
    // No attempt could ever start: retrying would keep the splash up with no way out.
    log_errorf("App: the server address in app.cfg [network] is not usable (host \"%s\", port %d)",
               qUtf8Printable(server.host), server.port);
    _end_session(L::t(BAD_SERVER_ADDRESS), true);
    return;
  }
  _set_login_enabled(false);
  _set_login_message(L::t("Подключение…"), false);
  conn->open();
}

// Chooses the sign-in step for a fresh connection: the token if there is one, else the typed
// password, else back to the login screen. The password is cleared after use, so a reconnect
// without a token ends in the last case.
void App::_on_opened() {
  if (_site->active()) return;  // the poll sends "AppLink"
  if (has_token()) {
    // Tells _on_deny that a refusal is about the stored token.
    _token_login = true;
    _send_sign_in("AppLogin",
                  {Value(s(SecretStore::instance().token())), Value(s(login_version()))});
  } else if (!_password.isEmpty()) {
    _send_sign_in("Login", {Value(s(_login)), Value(s(_password)), Value(s(login_version()))});
    // Sent once; a second factor or a refusal never needs it again.
    _password.clear();
  } else {
    _end_session(L::t("Войдите снова"), true);
  }
}

void App::_on_two_factor(const QString& text) {
  _sign_in_answered();
  _awaiting_code = true;
  clear_field(_ui, "code_edit");
  // _connect disabled the button; it is needed again to send the code.
  _set_login_enabled(true);
  if (text.isEmpty())
    _set_login_message(L::t("Введите код 2FA"), false);
  else
    _set_login_message(text, true);
  if (auto* code = _ui.value("code_edit").data()) code->setFocus();
}

void App::_on_token(const QString& token) {
  if (token.isEmpty()) {
    log_warningf("App: the server issued an empty token; the session goes on without one");
    return;
  }
  SecretStore::instance().set_token(token);
  // From here on reconnects sign in with the token, so the password need not stay in memory.
  _password.clear();
  _render_login();
}

void App::_forget_token() {
  SecretStore::instance().erase_token();
  _render_login();
}

// One packet answers several requests, so the flags decide what was refused, in this order: a
// token sign-in, a silent in-game probe, an entry from the character list, and otherwise the
// sign-in as a whole. A refused token goes on to the later checks, which end the session or show
// the text.
void App::_on_deny(const QString& text) {
  _sign_in_answered();
  if (_token_login) {
    _token_login = false;
    const bool maintenance = text.startsWith(QString::fromUtf8(DENY_MAINTENANCE_PREFIX));
    if (maintenance && _session_wanted) {
      _maintenance = text;
      conn->close();
      _schedule_reconnect(L::t("Сервер обновляется"));
      return;
    }
    // Maintenance says nothing about the token: keep it for the next attempt.
    if (!maintenance) _forget_token();
  }
  // The character is still in the game. Nothing is shown and _in_game_actor stays set, so a later
  // probe can try again.
  if (_in_game_probe) {
    _in_game_probe = false;
    return;
  }
  // Past the sign-in, a refusal does not cost the session: the text appears above the character
  // list and the connection stays.
  if (_in_lobby) {
    _show_chars_error(text);
    return;
  }
  _end_session(text, true);
}

void App::_on_closed(const QString& reason) {
  // During a web-site sign-in the poll reopens the connection by itself.
  _sign_in_answered();
  if (_site->active() && screen == "login") return;
  _set_login_enabled(true);
  _awaiting_code = false;
  _token_login = false;
  _render_login();
  const bool maintenance = reason.startsWith(QString::fromUtf8(DENY_MAINTENANCE_PREFIX));
  // The connection's own texts start with these words; anything else is the server's reason.
  const bool from_server = !maintenance && !reason.startsWith(QString::fromUtf8("Соединение")) &&
                           !reason.startsWith(QString::fromUtf8("Не удалось"));
  // _session_wanted is set only once a character list has arrived, so a failed first sign-in does
  // not retry. A reason given by the server ends the session, except maintenance, which is waited
  // out.
  if (_session_wanted && !from_server) {
    if (maintenance) _maintenance = reason;
    _schedule_reconnect(maintenance ? L::t("Сервер обновляется") : L::t("Нет связи, пробую снова"));
    return;
  }
  // Has to come before the general case below, which would end the session for a reason from the
  // server.
  if (reason == QString::fromUtf8(IN_GAME_REASON) && _session_wanted && _entered()) {
    _begin_in_game_wait();
    return;
  }
  if (screen == "login" || from_server || maintenance)
    _end_session(L::t(reason), true);
  else
    toast(L::t(reason));
}

void App::_send_sign_in(const char* action, Value::Array payloads) {
  // Only "CompanionEnter" leaves an id here: {42} stores 42, while "Login" stores -1. It is read
  // before payloads is moved into the send.
  _sign_in_actor =
      std::string_view(action) == "CompanionEnter" ? Value(payloads)[0].as_int(-1) : -1;
  conn->send(action, std::move(payloads));
  _sign_in_timer->start(Connection::DEAD_SEC);
}

// Stops only the timer; _sign_in_actor keeps its value until the next _send_sign_in.
void App::_sign_in_answered() {
  _sign_in_timer->stop();
}

void App::_on_sign_in_silent() {
  if (!conn->is_open()) return;
  log_warningf("App: the server left the sign-in unanswered for %.0f s", Connection::DEAD_SEC);
  // Lets the reconnect enter the character whose entry went unanswered, once the list is back.
  if (_sign_in_actor >= 0) _resume_actor = _sign_in_actor;
  conn->close();
  _on_closed(QString::fromUtf8(Connection::CONNECTION_LOST));
}

void App::_schedule_reconnect(const QString& text) {
  // The index stops at the last entry: the first attempt waits 1 s, the fourth 10 s, the sixth and
  // all later ones 30 s. _on_entered resets the count, so a connection that opens but never
  // reaches a character keeps the longer delays.
  const double delay =
      RECONNECT_DELAYS[std::min<size_t>(size_t(_reconnects), RECONNECT_DELAYS.size() - 1)];
  _reconnects += 1;
  _start_spinner();
  _reconnect_timer->start(delay);
  if (_splash) _splash->set_text(text.isEmpty() ? L::t("Нет связи, пробую снова") : text);
}

void App::_reconnect_now() {
  // Stopped first, so the scheduled attempt cannot start a second connection after this one.
  _reconnect_timer->stop();
  if (conn->is_open() || !_session_wanted) return;
  // Saved now because _on_characters empties me. After _begin_in_game_wait me is already empty, so
  // that character is not re-entered at once but probed for.
  if (_entered()) _resume_actor = _me_id();
  _start_spinner();
  _connect();
}

void App::_end_session(const QString& reason, bool is_error) {
  _site->stop();
  // Dropped before the connection closes, so a close reported afterwards cannot schedule a
  // reconnect.
  _session_wanted = false;
  _maintenance.clear();
  _token_login = false;
  _in_lobby = false;
  _reconnect_timer->stop();
  _sign_in_answered();
  _stop_spinner();
  conn->close();
  me = Value::Map();
  sheet = Value::Map();
  online = Value::Map();
  chat_with.clear();
  // Character 0 means none: the open store and drafts are flushed before they are let go.
  _use_chat_store(0);
  _forget_character_state();
  Resume::forget();
  _friends_view->forget();
  _awaiting_code = false;
  _password.clear();
  _set_login_enabled(true);
  _render_header();
  _set_login_message(reason, is_error);
  _show("login");
}

void App::_forget_character_state() {
  _state_actor = -1;
  // Must come before the channels are replaced, or the seen marks would be lost. The objects are
  // assigned in place, so references to them stay valid.
  world_channels->save_seen();
  *world_channels = WorldChannels();
  *party_channel = GroupChannel("party");
  *guild_channel = GroupChannel("guild");
  if (_world) _world->render();
  if (_party) _party->render();
  if (_guild) _guild->render();
  _render_online();
}

// With a token and an open connection the sign-out takes two steps: the packets go out now and
// _finish_sign_out clears up after a short wait. Meanwhile _signing_out ignores a second press and
// makes _on_characters drop the list that answers "Logout".
void App::_sign_out() {
  if (_signing_out) return;
  if (has_token() && conn->is_open()) {
    _signing_out = true;
    conn->send("Logout");
    emit signing_out();  // the push registration withdraws itself here
    // Sent before _finish_sign_out erases the token it carries.
    conn->send("AppLogin", {Value(s(SecretStore::instance().token()))});
    FrameTimer::single_shot(SIGN_OUT_WAIT_SEC, this, [this] { _finish_sign_out(); });
    return;
  }
  _finish_sign_out();
}

void App::_finish_sign_out() {
  _signing_out = false;
  _forget_token();
  _password.clear();
  clear_field(_ui, "password_edit");
  _end_session(QString(), false);
}

// Erases the token and the saved character but leaves the connection, the session state and the
// saved login name alone, unlike _finish_sign_out.
void App::_forget_account() {
  SecretStore::instance().erase_token();
  _save_account("actor", Value());
  _render_login();
}

// Works as a switch: a press during a web-site sign-in cancels it, otherwise one starts.
void App::_on_site_button() {
  if (_site->active()) {
    _site->stop();
    conn->close();
    _set_login_message(QString(), false);
    _set_login_enabled(true);
    return;
  }
  _start_site_login();
}

void App::_start_site_login() {
  // Has to precede _connect: _on_opened checks active() and would otherwise sign in with the token
  // or password.
  _site->start();
  _connect();
  _set_login_message(
      L::t("Войдите на сайте в открывшемся браузере, подтвердите вход и вернитесь сюда"), false);
}

// Each call takes one step: on an open connection it asks with the code, otherwise it reopens and
// leaves the asking to a later call.
void App::_poll_site_login() {
  if (!_site->active()) return;
  if (conn->is_open())
    conn->send("AppLink", {Value(s(_site->code)), Value(s(login_version()))});
  else
    conn->open();
}

}  // namespace vorn
