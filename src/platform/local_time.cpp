#include "platform/local_time.h"

namespace vorn {

std::optional<QDateTime> local_time(qint64 unix_sec) {
  if (unix_sec <= 0 || unix_sec > LOCAL_TIME_MAX) return std::nullopt;
  const qint64 offset = QDateTime::currentDateTime().offsetFromUtc();
  return QDateTime::fromSecsSinceEpoch(unix_sec + offset, Qt::UTC);
}

}  // namespace vorn
