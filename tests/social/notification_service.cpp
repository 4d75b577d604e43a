#include "social/notification_service.h"

#include "platform/frame_loop.h"

namespace vorn::test {

uint NotificationService::Notify(const QString& app_name, uint replaces_id, const QString& app_icon,
                                 const QString& summary, const QString& body,
                                 const QStringList& actions, const QVariantMap& hints, int) {
  // As a notification service does: a known id is replaced in place, else a new one is made.
  const bool known =
      std::any_of(shown.begin(), shown.end(), [&](const Shown& s) { return s.id == replaces_id; });
  const uint id = replaces_id != 0 && known ? replaces_id : next_id_++;
  const FrameLoop* loop = FrameLoop::current();
  shown.push_back({id, replaces_id, app_name, app_icon, summary, body, actions, hints,
                   loop ? loop->elapsed() : 0});
  return id;
}

std::vector<NotificationService::Shown> NotificationService::calls_of(uint id) const {
  std::vector<Shown> out;
  for (const Shown& s : shown)
    if (s.id == id) out.push_back(s);
  return out;
}

}  // namespace vorn::test
