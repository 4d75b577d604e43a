#include "wire/client_log.h"

#include "platform/logging.h"

namespace vorn {

void ClientLog::info(const QString& text) {
  log_info(lc_wire(), text);
}

}  // namespace vorn
