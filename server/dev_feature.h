#pragma once

// A part of the development server that serves one area of the protocol (whispers, channels,
// the market, administration ...). Each feature lives in its own source, owns its own state,
// registers the actions it answers with DevServer::add_route and hears about the life of the
// connections through the hooks below. Everything runs on the main thread.

#include <QString>
#include <functional>
#include <string>

#include "wire/value.h"

namespace vorn {

class DevServer;
class DevSession;

// What a connection must have done before an action is served.
enum class DevNeed { Nothing, Account, Character };

using DevHandler = std::function<void(DevSession& session, const Value::Array& payloads)>;

class DevFeature {
 public:
  explicit DevFeature(DevServer& server) : server_(server) {}
  virtual ~DevFeature() = default;
  DevFeature(const DevFeature&) = delete;
  DevFeature& operator=(const DevFeature&) = delete;

  // The session has just entered its character (the "CompanionEnter" answer is out).
  virtual void entered(DevSession& /*session*/) {}
  // The session's character is no longer entered (sign-out, replaced, closed).
  virtual void left(DevSession& /*session*/, int64_t /*character*/) {}
  // One step of simulated life (the life timer, or a test's tick()).
  virtual void tick() {}
  // The account is about to be signed in (method: "password", "2fa", "token", "site"); a
  // non-empty text refuses it, worded in the connection's language.
  virtual QString admit(const QString& /*login*/, const char* /*method*/,
                        const QString& /*language*/) {
    return {};
  }

 protected:
  DevServer& server_;
};

}  // namespace vorn
