#pragma once

// The transport's diagnostic log: informational lines printed to standard output only when the
// app runs with verbose output, each entry on one line (control characters become spaces).
// Never give it packet payloads: they carry passwords and tokens.

#include <QString>

namespace vorn {

class ClientLog {
 public:
  static void info(const QString& text);
};

}  // namespace vorn
