#pragma once

// Sign-in checks of the development server: passwords and second-factor codes, the login
// tokens issued to the app (kept only as digests, in the world), and the codes of web-site
// sign-ins. Times are seconds on the server's clock. Runs on the main thread only.

#include <QString>
#include <map>

#include "dev_world.h"

namespace vorn {

class DevAuth {
 public:
  // How long a web-site sign-in code may wait for confirmation, and a confirmed one for the
  // app to pick it up.
  static constexpr double CODE_TTL_SEC = 600.0;
  static constexpr int TOKEN_BYTES = 32;

  explicit DevAuth(DevWorld& world) : world_(world) {}

  // The account's login name when the password is right; empty otherwise.
  QString check_password(const QString& login_or_email, const QString& password) const;
  bool needs_second_factor(const QString& login) const;
  bool check_second_factor(const QString& login, const QString& code) const;

  // A fresh token from the system's secure random source, URL-safe Base64.
  QString issue_token(const QString& login);
  // Empty when the token is unknown or revoked.
  QString account_of_token(const QString& token) const;
  bool revoke_token(const QString& token);

  // Codes are what the app makes: URL-safe Base64, 16 to 128 characters.
  static bool valid_code(const QString& code);
  // Remembers when a code was first seen (page opened or polled).
  void note_code(const QString& code, double now);
  bool code_expired(const QString& code, double now) const;
  // False when the code is malformed or expired.
  bool confirm_code(const QString& code, const QString& login, double now);
  // The confirmed account for the code, once; empty while unconfirmed or after expiry.
  QString take_confirmed(const QString& code, double now);

 private:
  struct SiteCode {
    double first_seen = 0.0;
    double confirmed_at = -1.0;
    QString login;
    // Seconds since the code was confirmed, or since it was first seen while unconfirmed.
    double age(double now) const { return now - (confirmed_at >= 0 ? confirmed_at : first_seen); }
  };
  void _forget_old_codes(double now);

  DevWorld& world_;
  std::map<QString, SiteCode> codes_;
};

}  // namespace vorn
