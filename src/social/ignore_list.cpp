/*
 * Keeps the ignored names of one account in memory and in app.cfg. _names holds the spelling and
 * order, _lower answers lookups, and load(), add() and remove() change the two together. After a
 * change by add() or remove(), _changed() drops the revealed channels, raises the revision and
 * saves.
 */
#include "social/ignore_list.h"

#include <QUrl>

#include "kit/bidi_text.h"
#include "platform/config_file.h"
#include "wire/error_log.h"
#include "wire/value.h"

namespace vorn {

// " Anna B " becomes "anna%20b". A blank login gets the key for unknown accounts, not an empty
// one, which load() would take as no account.
QString IgnoreList::account_key(const QString& login) {
  const QString lower = login.trimmed().toLower();
  if (lower.isEmpty()) return QString::fromLatin1(UNKNOWN_ACCOUNT);
  return QString::fromLatin1(QUrl::toPercentEncoding(lower));
}

bool IgnoreList::ignorable(const QString& name, const QString& own) {
  // A name that does not say who the player is would silence everyone who hides behind it.
  if (unknown_name(name)) return false;
  return own.isEmpty() || name.compare(own, Qt::CaseInsensitive) != 0;
}

void IgnoreList::load(const QString& account) {
  _account = account;
  _names.clear();
  _lower.clear();
  _revealed.clear();
  ++_revision;
  if (account.isEmpty()) return;
  const ConfigFile cfg = ConfigFile::read();
  const Value& stored = cfg.get(SECTION, account);
  if (!stored.is_null() && !stored.is_array())
    log_warningf("IgnoreList: the stored list is not a list; starting empty");
  for (const Value& entry : stored.as_array()) {
    const QString name = entry.is_str() ? QString::fromStdString(entry.as_str()) : QString();
    // Stored entries pass the same name test as new ones, without the own name. Of "Bob" and "BOB"
    // only the first is kept.
    if (!ignorable(name, {}) || _lower.contains(name.toLower())) continue;
    _names << name;
    _lower.insert(name.toLower());
  }
}

bool IgnoreList::add(const QString& name, const QString& own) {
  if (!ignorable(name, own) || contains(name)) return false;
  _names << name;
  _lower.insert(name.toLower());
  _changed();
  return true;
}

bool IgnoreList::remove(const QString& name) {
  const QString lower = name.toLower();
  if (!_lower.remove(lower)) return false;
  _names.removeIf([&](const QString& listed) { return listed.toLower() == lower; });
  _changed();
  return true;
}

void IgnoreList::set_revealed(const QString& channel, bool shown) {
  // Asking for the state already set leaves the revision alone, so nothing is redrawn for it.
  if (shown == _revealed.contains(channel)) return;
  if (shown)
    _revealed.insert(channel);
  else
    _revealed.remove(channel);
  ++_revision;
}

void IgnoreList::_changed() {
  _revealed.clear();
  ++_revision;
  _save();
}

void IgnoreList::_save() const {
  if (_account.isEmpty()) return;
  Value::Array names;
  for (const QString& name : _names) names.emplace_back(name.toStdString());
  const QString account = _account;
  if (!config_update([&](ConfigFile& cfg) {
        // An emptied list removes the account's key instead of storing an empty array.
        if (names.empty())
          cfg.erase(SECTION, account);
        else
          cfg.set(SECTION, account, Value(std::move(names)));
        return true;
      }))
    log_warningf("IgnoreList: app.cfg could not be written; the change lasts until the app closes");
}

}  // namespace vorn
