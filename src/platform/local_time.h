#pragma once

// Unix times from the server as the device's local time. Any int64 may arrive: a time at or
// before 1970 or after the year 9999 is no time to show, and gives nothing.
//
// The device's current offset from UTC applies whatever the date, so a stamp and the day it
// is compared with always move together; it is read from the system at most once a second.
// Any thread.

#include <QDateTime>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace vorn {

// 9999-12-31 23:59:59 UTC.
inline constexpr qint64 LOCAL_TIME_MAX = 253402300799;

// The local wall-clock time of a unix time, as a QDateTime in UTC that reads as local time.
std::optional<QDateTime> local_time(qint64 unix_sec);
// The device's current offset from UTC, in seconds.
qint64 utc_offset();
// The current unix time in whole seconds: what the stamps, the day markers and new lines read.
qint64 wall_now();
// Tests fix the clock (an empty function: the system's again). Interface thread only.
void set_wall_clock(std::function<qint64()> clock);

}  // namespace vorn
