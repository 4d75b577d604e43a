#include "social/notify.h"

#include "platform/config_file.h"

namespace vorn {

bool Notify::fire(const QString& event) {
  if (held) return false;
  const Value& rule = ConfigFile::read().get("notify", event);
  return rule["on"].as_bool(true);
}

bool Notify::notice(const QString& text) {
  if (held || text.isEmpty()) return false;
  return fire("friend_game");
}

}  // namespace vorn
