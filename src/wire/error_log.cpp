/*
 * Formats lines and passes them to one process-wide sink, or prints them to standard error while
 * that sink is empty. The sink slot is read and replaced only under its mutex, but the sink itself
 * is called outside it. LogCapture installs a sink that appends to shared state and puts the
 * previous one back when destroyed, so nested captures must end in reverse order.
 */
#include "wire/error_log.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>

namespace vorn {

namespace {

// Built on first use, so a line logged during static initialization finds it ready.
std::mutex& sink_mutex() {
  static std::mutex m;
  return m;
}

LogSink& current_sink() {
  static LogSink sink;
  return sink;
}

void write(LogLevel level, std::string_view line) {
  LogSink sink;
  {
    std::lock_guard lock(sink_mutex());
    // Copied so the call runs unlocked: a sink that logs or replaces the sink would otherwise
    // deadlock. Several threads may therefore be inside one sink at once.
    sink = current_sink();
  }
  if (sink) {
    sink(level, line);
    return;
  }
  std::fprintf(stderr, "%s%.*s\n", level == LogLevel::Warning ? "warning: " : "",
               static_cast<int>(line.size()), line.data());
}

std::string vformat(const char* format, va_list args) {
  // Measuring uses up an argument list, so it gets a copy and args stays fresh for the second
  // pass.
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  // For 5 characters the room is 6: the terminator lands on the string's own closing null.
  std::vsnprintf(out.data(), out.size() + 1, format, args);
  return out;
}

}  // namespace

void log_error(std::string_view line) {
  write(LogLevel::Error, line);
}
void log_warning(std::string_view line) {
  write(LogLevel::Warning, line);
}

void log_errorf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string line = vformat(format, args);
  va_end(args);
  log_error(line);
}

void log_warningf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string line = vformat(format, args);
  va_end(args);
  log_warning(line);
}

LogSink set_log_sink(LogSink sink) {
  std::lock_guard lock(sink_mutex());
  LogSink previous = std::move(current_sink());
  current_sink() = std::move(sink);
  return previous;
}

struct LogCapture::State {
  mutable std::mutex mutex;
  std::vector<std::string> lines;
};

LogCapture::LogCapture() : state_(std::make_shared<State>()) {
  previous_ = set_log_sink([state = state_](LogLevel, std::string_view line) {
    std::lock_guard lock(state->mutex);
    state->lines.emplace_back(line);
  });
}

LogCapture::~LogCapture() {
  set_log_sink(std::move(previous_));
}

std::vector<std::string> LogCapture::lines() const {
  std::lock_guard lock(state_->mutex);
  return state_->lines;
}

bool LogCapture::contains(std::string_view fragment) const {
  return count(fragment) > 0;
}

size_t LogCapture::count(std::string_view fragment) const {
  std::lock_guard lock(state_->mutex);
  size_t n = 0;
  // Counts lines, not occurrences: a line holding the fragment twice adds 1.
  for (const auto& line : state_->lines)
    if (line.find(fragment) != std::string::npos) ++n;
  return n;
}

void LogCapture::clear() {
  std::lock_guard lock(state_->mutex);
  state_->lines.clear();
}

}  // namespace vorn
