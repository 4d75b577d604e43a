#include "platform/local_time.h"

#include <chrono>

namespace vorn {

// Read from the system at most once a second: reading it looks at the zone file, and a list of
// stamps asks for it at every row.
qint64 utc_offset() {
  using Clock = std::chrono::steady_clock;
  thread_local Clock::time_point read_at;
  thread_local qint64 offset = 0;
  thread_local bool known = false;
  const Clock::time_point now = Clock::now();
  if (!known || now - read_at >= std::chrono::seconds(1)) {
    offset = QDateTime::currentDateTime().offsetFromUtc();
    read_at = now;
    known = true;
  }
  return offset;
}

namespace {
std::function<qint64()>& wall_clock() {
  static std::function<qint64()> clock;
  return clock;
}
}  // namespace

qint64 wall_now() {
  const std::function<qint64()>& clock = wall_clock();
  return clock ? clock() : QDateTime::currentSecsSinceEpoch();
}

void set_wall_clock(std::function<qint64()> clock) {
  wall_clock() = std::move(clock);
}

std::optional<QDateTime> local_time(qint64 unix_sec) {
  if (unix_sec <= 0 || unix_sec > LOCAL_TIME_MAX) return std::nullopt;
  return QDateTime::fromSecsSinceEpoch(unix_sec + utc_offset(), Qt::UTC);
}

}  // namespace vorn
