#pragma once

// The error log of the Qt-free core. Units write lines with their prefix ("MsgPack: ...",
// "Packet: ..."). The default sink writes to standard error; the app routes lines into Qt's
// logging, tests capture them. Safe to call from any thread.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

enum class LogLevel { Error, Warning, Info };

using LogSink = std::function<void(LogLevel, std::string_view)>;

void log_error(std::string_view line);
void log_warning(std::string_view line);
// printf-style helpers for the units' fixed line formats.
void log_errorf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void log_warningf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces the sink; an empty sink restores the default. Returns the previous sink.
LogSink set_log_sink(LogSink sink);

// Collects every line written while it lives (tests), and restores the previous sink after.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const;
  bool contains(std::string_view fragment) const;
  size_t count(std::string_view fragment) const;
  void clear();

 private:
  LogSink previous_;
  struct State;
  // Shared with the installed sink: a line another thread writes while the capture ends
  // still lands in live storage.
  std::shared_ptr<State> state_;
};

}  // namespace vorn
