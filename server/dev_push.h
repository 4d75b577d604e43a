#pragma once

// The server side of push registration: records every "AppPush" an app sends (its token with
// the user's notification choices, a withdrawal at sign-out, the app going to the background
// and coming back) and shows the registrations under GET /dev/push. The demo server sends no
// pushes; the page shows what a push service would use. Tokens are shown only as a short
// digest, enough to tell installs apart.
//
// Runs on the main thread.

#include <QString>
#include <unordered_map>
#include <vector>

#include "dev_feature.h"

namespace vorn {

class DevPush : public DevFeature {
 public:
  struct Registration {
    std::string token;
    QString account;
    int64_t character = 0;
    Value settings;  // the push settings record as sent
    bool foreground = true;
    double updated = 0.0;  // server clock
    int updates = 0;
  };

  explicit DevPush(DevServer& server);

  // In the order of first registration.
  const std::vector<Registration>& registrations() const { return registrations_; }
  const Registration* find(const std::string& token) const;
  // First 12 hex digits of the token's SHA-256.
  static QString token_id(const std::string& token);
  Value state() const;

 private:
  void _on_app_push(DevSession& session, const Value::Array& payloads);
  Registration* _find(const std::string& token);

  std::vector<Registration> registrations_;
  // The token each connection registered last, for its background and foreground notes.
  std::unordered_map<int, std::string> session_tokens_;
};

}  // namespace vorn
