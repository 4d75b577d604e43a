/*
 * Checks passwords and second factors against the world's digests, issues login tokens and carries
 * web-site sign-ins from page to app. A site code is noted when first seen, confirmed with a
 * login, then taken once by the app. Accounts and tokens live in the world, while site codes live
 * only in this object.
 */
#include "dev_auth.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace vorn {

QString DevAuth::check_password(const QString& login_or_email, const QString& password) const {
  const DevAccount* account = world_.account(login_or_email);
  if (!account || password.isEmpty()) return {};
  return same_digest(account->password_sha256, sha256_of(password)) ? account->login : QString();
}

bool DevAuth::needs_second_factor(const QString& login) const {
  const DevAccount* account = world_.account(login);
  return account && !account->second_factor_sha256.isEmpty();
}

// Spaces around the code are ignored, unlike in passwords.
bool DevAuth::check_second_factor(const QString& login, const QString& code) const {
  const DevAccount* account = world_.account(login);
  return account && !code.isEmpty() &&
         same_digest(account->second_factor_sha256, sha256_of(code.trimmed()));
}

QString DevAuth::issue_token(const QString& login) {
  QByteArray raw(TOKEN_BYTES, Qt::Uninitialized);
  // fillRange() counts 32-bit words, here 8 for 32 bytes, so TOKEN_BYTES must stay a multiple of
  // 4.
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(raw.data()),
                                        TOKEN_BYTES / static_cast<int>(sizeof(quint32)));
  const QString token = QString::fromLatin1(
      raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
  world_.set_token(sha256_of(token), login);
  return token;
}

QString DevAuth::account_of_token(const QString& token) const {
  if (token.isEmpty()) return {};
  return world_.token_account(sha256_of(token));
}

bool DevAuth::revoke_token(const QString& token) {
  return !token.isEmpty() && world_.erase_token(sha256_of(token));
}

bool DevAuth::valid_code(const QString& code) {
  static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{16,128}$"));
  return pattern.match(code).hasMatch();
}

void DevAuth::note_code(const QString& code, double now) {
  if (!valid_code(code)) return;
  _forget_old_codes(now);
  // try_emplace() keeps an existing entry, so repeated polling does not extend a code's life.
  codes_.try_emplace(code, SiteCode{now, -1.0, {}});
}

bool DevAuth::code_expired(const QString& code, double now) const {
  auto it = codes_.find(code);
  if (it == codes_.end()) return false;
  return it->second.age(now) > CODE_TTL_SEC;
}

bool DevAuth::confirm_code(const QString& code, const QString& login, double now) {
  if (!valid_code(code) || login.isEmpty()) return false;
  note_code(code, now);
  // Checked before confirmed_at is set, because confirming restarts the age: a code seen at 0 and
  // confirmed at 590 can be taken until 1190.
  if (code_expired(code, now)) return false;
  SiteCode& entry = codes_[code];
  entry.confirmed_at = now;
  entry.login = login;
  return true;
}

QString DevAuth::take_confirmed(const QString& code, double now) {
  auto it = codes_.find(code);
  if (it == codes_.end() || it->second.confirmed_at < 0 || code_expired(code, now)) return {};
  // Copied first, since erase() destroys the entry.
  const QString login = it->second.login;
  codes_.erase(it);
  return login;
}

void DevAuth::_forget_old_codes(double now) {
  // Expired codes are kept a while longer so that their page can say they expired.
  for (auto it = codes_.begin(); it != codes_.end();)
    it = it->second.age(now) > 2 * CODE_TTL_SEC ? codes_.erase(it) : std::next(it);
}

}  // namespace vorn
