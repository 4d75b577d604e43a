// Sign-in, sign-out and entering a character.
#include <QLoggingCategory>

#include "dev_server.h"
#include "dev_session.h"
#include "dev_texts.h"

Q_DECLARE_LOGGING_CATEGORY(lc_devserver)

namespace vorn {

// A missing or unsupported code leaves the language as it was. The choice matters to later
// replies, since denials are worded in language_.
void DevSession::_on_set_language(const Value::Array& p) {
  const QString code = p.empty() ? QString() : dev_qstring(p[0]);
  if (code != QLatin1String("ru") && code != QLatin1String("en")) {
    qCWarning(lc_devserver, "session %d: unsupported language ignored", id_);
    return;
  }
  language_ = code;
}

void DevSession::_on_ping(const Value::Array&) {
  _reply("CompanionPing");
}

// True means that the Deny has already been sent, so callers just return.
bool DevSession::_refused_for_maintenance() {
  if (!server_.maintenance()) return false;
  _deny(server_.maintenance_reason());
  return true;
}

// The last step of the password, code, token and site ways in. A refusal by admit() leaves
// account_ and character_ as they were, so an earlier sign-in on this connection survives it.
void DevSession::_sign_in(QString login, const char* method) {
  pending_account_.clear();
  if (const QString refusal = server_.admit(login, method, language_); !refusal.isEmpty()) {
    _deny(refusal);
    return;
  }
  // The old character is left while account_ still names its owner; only then does the new account
  // take over.
  if (character_ != 0) server_.enter(*this, 0);
  account_ = login;
  _reply("UserCharacters", {server_.social().user_characters(login)});
}

void DevSession::_on_login(const Value::Array& p) {
  // A new attempt ends any half-finished one: its code must not sign this one in.
  pending_account_.clear();
  if (_refused_for_maintenance()) return;
  // Missing elements become empty strings, so a short packet goes through the same password check
  // and is not read out of bounds.
  const QString login = p.size() > 0 ? dev_qstring(p[0]) : QString();
  const QString password = p.size() > 1 ? dev_qstring(p[1]) : QString();
  const QString account = server_.auth().check_password(login, password);
  if (account.isEmpty()) {
    _deny(dev_text(DevText::WrongLogin, language_));
    return;
  }
  // account_ stays unset here, so Account routes remain shut on a fresh connection until the code
  // is accepted. From here on the name returned by check_password() is used, not the login as
  // typed.
  if (server_.auth().needs_second_factor(account)) {
    pending_account_ = account;
    _reply("TwoFactor", {Value("")});
    return;
  }
  _sign_in(account, "password");
}

void DevSession::_on_two_factor_code(const Value::Array& p) {
  if (pending_account_.isEmpty()) {
    qCWarning(lc_devserver, "session %d: TwoFactorCode without a pending login ignored", id_);
    return;
  }
  if (_refused_for_maintenance()) return;
  const QString code = p.empty() ? QString() : dev_qstring(p[0]).trimmed();
  if (!server_.auth().check_second_factor(pending_account_, code)) {
    // The same action asks for the code and reports a wrong one: empty text is the first request,
    // other text the error. pending_account_ is kept, so the app can send another code without
    // repeating the password.
    _reply("TwoFactor", {dev_value(dev_text(DevText::WrongCode, language_))});
    return;
  }
  _sign_in(pending_account_, "2fa");
}

// Three forms: [] asks for a token for the signed-in account, [token] revokes it at sign-out,
// [token, version] signs in with it.
void DevSession::_on_app_login(const Value::Array& p) {
  if (p.empty()) {
    if (account_.isEmpty()) {
      qCWarning(lc_devserver, "session %d: token request before sign-in ignored", id_);
      return;
    }
    _reply("AppLogin", {dev_value(server_.auth().issue_token(account_))});
    return;
  }
  const QString token = dev_qstring(p[0]);
  // Revoking comes before the maintenance check, so a sign-out still works during maintenance. It
  // sends no reply.
  if (p.size() == 1) {
    if (!server_.auth().revoke_token(token))
      qCInfo(lc_devserver, "session %d: sign-out with an unknown token", id_);
    return;
  }
  if (_refused_for_maintenance()) return;
  const QString account = server_.auth().account_of_token(token);
  if (account.isEmpty()) {
    _deny(dev_text(DevText::TokenRefused, language_));
    return;
  }
  _sign_in(account, "token");
}

// Polled by the app every 2 s until the code is confirmed on the site; unconfirmed polls get
// no answer.
void DevSession::_on_app_link(const Value::Array& p) {
  const QString code = p.empty() ? QString() : dev_qstring(p[0]);
  // Checked before note_code(), so malformed codes are not recorded.
  if (!DevAuth::valid_code(code)) {
    qCWarning(lc_devserver, "session %d: AppLink with a malformed code ignored", id_);
    return;
  }
  if (_refused_for_maintenance()) return;
  // One reading of the clock serves both calls, so they judge the code's age at the same moment.
  const double now = server_.now();
  server_.auth().note_code(code, now);
  // Empty until the sign-in page has confirmed the code through confirm_code(); the account found
  // then is the one the site confirmed.
  const QString account = server_.auth().take_confirmed(code, now);
  if (!account.isEmpty()) _sign_in(account, "site");
}

// Leaves the character but keeps account_, so the app is back at its character list and may send
// CompanionEnter again without signing in.
void DevSession::_on_logout(const Value::Array&) {
  if (character_ != 0) server_.enter(*this, 0);
  _reply("UserCharacters", {server_.social().user_characters(account_)});
}

void DevSession::_on_companion_enter(const Value::Array& p) {
  const int64_t id = p.empty() ? 0 : p[0].as_int(0);
  const DevCharacter* character = server_.world().character(id);
  // An unknown id and another account's character get the same answer, so the reply does not
  // reveal which ids exist. A missing id is looked up as 0.
  if (!character || character->account.compare(account_, Qt::CaseInsensitive) != 0) {
    _deny(dev_text(DevText::NoSuchCharacter, language_));
    return;
  }
  if (server_.world().in_game(id)) {
    _deny(dev_text(DevText::CharacterInGame, language_));
    return;
  }
  // The character is entered before its record and friend list are sent, and notify_entered() runs
  // after both. The character pointer is used past enter(), so that call must leave the world's
  // character in place.
  server_.enter(*this, id);
  _reply("CompanionEnter", {server_.social().companion_record(*character)});
  _reply("FriendList", {server_.social().friend_list(id)});
  server_.notify_entered(*this);
}

}  // namespace vorn
