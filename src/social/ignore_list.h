#pragma once

// The players the user does not want to hear from, per account, in app.cfg ("ignore", one key
// per account). An ignored player's whispers are kept but never announced nor counted as
// unread, their channel lines are hidden until the user asks to see them, their names are not
// suggested for tags and their friend requests are not announced. The list is the app's own:
// nothing about it goes to the server.
//
// Names compare ignoring case, as the game's names do; the list keeps them as first written.
//
// Runs on the interface thread.

#include <QSet>
#include <QString>
#include <QStringList>

namespace vorn {

class IgnoreList {
 public:
  static constexpr const char* SECTION = "ignore";
  // The key of an account whose login the app does not know (a sign-in through the web site).
  static constexpr const char* UNKNOWN_ACCOUNT = "~";

  // The key of an account's list: its login in lower case, escaped so any login is a key.
  static QString account_key(const QString& login);
  // Whether a player can be ignored at all: not the own character, not a hidden or blank name.
  static bool ignorable(const QString& name, const QString& own);

  // Reads the account's list (an empty key: no account, an empty list that is never saved).
  void load(const QString& account);
  const QString& account() const { return _account; }
  bool contains(const QString& name) const {
    return !_lower.isEmpty() && _lower.contains(name.toLower());
  }
  bool empty() const { return _names.isEmpty(); }
  const QStringList& names() const { return _names; }
  // Adds and saves; false (nothing changes) for a name that is listed or cannot be ignored.
  bool add(const QString& name, const QString& own);
  // Removes and saves; false when the name is not listed.
  bool remove(const QString& name);
  // Changes whenever the list does, so what is drawn from it can tell it is stale.
  quint64 revision() const { return _revision; }

  // The channels whose hidden lines the user asked to see, until the list or the session
  // changes.
  bool revealed(const QString& channel) const { return _revealed.contains(channel); }
  void set_revealed(const QString& channel, bool shown);

 private:
  void _save() const;
  void _changed();

  QString _account;
  QStringList _names;
  QSet<QString> _lower;
  QSet<QString> _revealed;
  quint64 _revision = 1;
};

}  // namespace vorn
