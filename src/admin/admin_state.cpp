/*
 * Typed field texts sit in a hash, and the queue of sent requests tells settle which of them an
 * answer may drop.
 */
#include "admin/admin_state.h"

namespace vorn {

QString AdminState::draft(const QString& key, const QString& fallback) const {
  const auto it = _drafts.constFind(key);
  return it == _drafts.cend() ? fallback : it.value();
}

void AdminState::set_draft(const QString& key, const QString& text) {
  _drafts.insert(key, text);
}

void AdminState::mark_sent(const Connection& conn, const QStringList& keys) {
  _sent.sent(conn, keys);
}

void AdminState::settle(const Connection& conn, bool refused) {
  const std::optional<QStringList> taken = _sent.answered(conn);
  if (!taken || refused) return;
  for (const QString& key : *taken) _drafts.remove(key);
}

// Assigning a fresh object clears the private drafts and sent queue too.
void AdminState::forget_views() {
  *this = AdminState();
}

}  // namespace vorn
