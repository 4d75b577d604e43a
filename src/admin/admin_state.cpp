#include "admin/admin_state.h"

namespace vorn {

QString AdminState::draft(const QString& key, const QString& fallback) const {
  const auto it = _drafts.constFind(key);
  return it == _drafts.cend() ? fallback : it.value();
}

void AdminState::set_draft(const QString& key, const QString& text) {
  _drafts.insert(key, text);
}

void AdminState::mark_sent(const QStringList& keys) {
  _sent += keys;
}

void AdminState::settle(bool refused) {
  if (!refused)
    for (const QString& key : _sent) _drafts.remove(key);
  _sent.clear();
}

void AdminState::forget_views() {
  *this = AdminState();
}

}  // namespace vorn
