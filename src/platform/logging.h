#pragma once

// One place for the app's diagnostics.
// - The verbose switch (--verbose or VORN_VERBOSE=1): informational lines are printed only
//   while it is on; warnings and errors always.
// - Core lines (log_error/log_warning from the Qt-free units) are routed into Qt logging under
//   a category per subsystem, chosen by the line's prefix ("Packet: ..." -> vorn.wire).
// - Every line, core or Qt, can be captured by tests with AppLogCapture, so a test can assert
//   that no line ever carries a password or token.
//
// Never log packet payloads, passwords or tokens: they would end up in these lines.

#include <QLoggingCategory>
#include <QStringList>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "wire/error_log.h"

namespace vorn {

Q_DECLARE_LOGGING_CATEGORY(lc_wire)      // vorn.wire: transport, connection, codec
Q_DECLARE_LOGGING_CATEGORY(lc_platform)  // vorn.platform: frame loop, files, settings
Q_DECLARE_LOGGING_CATEGORY(lc_kit)       // vorn.kit
Q_DECLARE_LOGGING_CATEGORY(lc_shell)     // vorn.shell
Q_DECLARE_LOGGING_CATEGORY(lc_chat)      // vorn.chat
Q_DECLARE_LOGGING_CATEGORY(lc_social)    // vorn.social
Q_DECLARE_LOGGING_CATEGORY(lc_market)    // vorn.market
Q_DECLARE_LOGGING_CATEGORY(lc_admin)     // vorn.admin
Q_DECLARE_LOGGING_CATEGORY(lc_app)       // vorn: lines without a known prefix

void set_verbose(bool on);
bool verbose();

// Reads --verbose from the arguments and VORN_VERBOSE=1 from the environment, then installs
// the routing. main calls it once.
void init_logging(const QStringList& arguments);
// Installs the core sink and the Qt message handler; safe to call more than once.
void install_log_routing();

// An informational line: printed (to standard output) only while verbose, captured always.
void log_info(const QLoggingCategory& category, const QString& line);
// Same, taking the category as declared: log_info(lc_wire, "...").
inline void log_info(const QLoggingCategory& (*category)(), const QString& line) {
  log_info(category(), line);
}

// True while an AppLogCapture lives (so informational lines are worth formatting).
bool capturing_logs();

// The category a core line belongs to, by its "Unit: " prefix.
const QLoggingCategory& category_for_line(std::string_view line);

// Captures every core line and every Qt log line while it lives (any thread), including
// informational lines that are not printed because verbose output is off. Core lines are not
// printed while captured; Qt lines still are.
class AppLogCapture {
 public:
  AppLogCapture();
  ~AppLogCapture();
  AppLogCapture(const AppLogCapture&) = delete;
  AppLogCapture& operator=(const AppLogCapture&) = delete;

  std::vector<std::string> lines() const;
  bool contains(std::string_view fragment) const;
  size_t count(std::string_view fragment) const;
  void clear();

  struct State;

 private:
  std::shared_ptr<State> state_;
  LogSink previous_;
};

}  // namespace vorn
