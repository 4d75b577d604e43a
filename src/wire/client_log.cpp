#include "wire/client_log.h"

#include "platform/logging.h"

namespace vorn {

namespace {

// The close reason and subprotocol come from the server: a line break or a terminal control
// sequence in them must not forge further log lines or steer the terminal.
QString single_line(const QString& text) {
  QString line = text;
  for (QChar& c : line)
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) c = QChar(' ');
  return line;
}

}  // namespace

void ClientLog::info(const QString& text) {
  log_info(lc_wire(), single_line(text));
}

}  // namespace vorn
