/*
 * Saves what the user was looking at as one msgpack map when the app pauses, and loads it back
 * into the App's fields for the same character. restore only fills those fields; show_entered
 * later turns them into a screen and a page. A notification tap goes the same way: open_from_push
 * writes its choice into the fields and into _section and _channel, and before a character is
 * entered it stops there. _open_target uses up those two once the page is selected.
 */
#include "shell/resume.h"

#include <QCoreApplication>
#include <QFile>
#include <utility>

#include "chat/channel_screen.h"
#include "chat/chat_store.h"
#include "chat/world_channels.h"
#include "chat/world_screen.h"
#include "kit/avatar.h"
#include "market/auction_view.h"
#include "platform/data_dir.h"
#include "shell/app.h"
#include "social/push.h"
#include "vorn_push/vorn_push.h"
#include "wire/connection.h"
#include "wire/error_log.h"
#include "wire/msgpack.h"
#include "wire/websockets_client.h"  // Connection::transport() needs the full type

namespace vorn {

const char* const Resume::FILE_NAME = "resume.bin";
const char* const Resume::DAMAGED_SUFFIX = ".damaged";
// Screens a snapshot records by name; pause saves any other one as "home".
const QStringList Resume::SCREENS{"home", "chat"};
// Screens show_entered does not replace with home; from any other, it goes to the open
// conversation or to home.
const QStringList Resume::STAY{"home",  "chat",     "party",  "guild",
                               "world", "settings", "notify", "admin"};

namespace {
// A function-local static is built on first use, so it does not depend on the order in which other
// files' globals are initialised. It stays empty until set_background_action fills it.
std::function<void()>& background_action() {
  static std::function<void()> action;
  return action;
}

QString str(const Value& v) {
  return QString::fromStdString(v.as_str());
}
}  // namespace

QString Resume::path() {
  return DataDir::file(FILE_NAME);
}

void Resume::set_background_action(std::function<void()> action) {
  background_action() = std::move(action);
}

// Removing a file that does not exist merely fails, so this can be called when no snapshot was
// written.
void Resume::forget() {
  QFile::remove(path());
}

void Resume::pause() {
  if (!_app._entered()) {
    QFile::remove(path());
  } else {
    Value::Map snap;
    snap.set("actor", _app._me_id());
    snap.set("me", _app.me);
    snap.set("friends", _app.friends);
    snap.set("requests", _app.friend_requests);
    snap.set("sent", _app.friend_sent);
    snap.set("online", _app.online);
    snap.set("screen",
             (SCREENS.contains(_app.screen) ? _app.screen : QString("home")).toStdString());
    snap.set("page", _app.page.toStdString());
    snap.set("chat", _app.chat_with.toStdString());
    const Bytes bytes = msgpack::encode(Value(std::move(snap)));
    // A snapshot that cannot be written is skipped; the connection still closes below.
    const QByteArray raw(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    if (!DataDir::write_private(path(), raw))
      log_warningf("Resume: could not write %s", qPrintable(path()));
  }
  // Reached with or without a character, so a session still wanted at that stage is closed too.
  if (_app._session_wanted) _app.conn->close(true);
}

// Every check comes before the first assignment, so a false result leaves the app's fields as they
// were.
bool Resume::restore(qint64 actor) {
  if (actor <= 0) return false;
  QFile file(path());
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray raw = file.readAll();
  const Value snap =
      msgpack::decode(ByteView(reinterpret_cast<const uint8_t*>(raw.constData()), raw.size()));
  if (!snap.is_map() || !snap["me"].is_map()) {
    _keep_aside();
    return false;
  }
  // A snapshot of another character is readable, so it stays in place rather than being kept
  // aside. A missing id reads as -1, which cannot match because actor is positive here.
  if (snap["actor"].as_int(-1) != actor) return false;
  _app.me = snap["me"].as_map();
  _app.friends = snap["friends"].as_array();
  _app.friend_requests = snap["requests"].as_array();
  _app.friend_sent = snap["sent"].as_array();
  _app.online = snap["online"].as_map();
  // The people shown come back with their pictures, which the cache holds, not with letters.
  for (const char* list : {"friends", "requests", "sent"}) Avatar::learn_rows(snap[list]);
  Avatar::learn_rows(snap["online"]["players"]);
  _app._use_chat_store(actor);
  const QString saved_page = str(snap["page"]);
  _app.page = App::PAGES.contains(saved_page) ? saved_page : QString("online");
  _app.chat_with = str(snap["chat"]);
  // A chat needs a partner: "chat" saved with an empty name comes back as "home".
  _app.screen = (str(snap["screen"]) == "chat" && !_app.chat_with.isEmpty()) ? "chat" : "home";
  return true;
}

void Resume::_keep_aside() {
  // The next suspend writes a new snapshot; the damaged one stays for a look, and so does
  // one kept aside earlier.
  QString aside;
  if (DataDir::keep_aside(path(), DAMAGED_SUFFIX, &aside))
    log_warningf("Resume: %s could not be read; kept as %s", qPrintable(path()), qPrintable(aside));
  else
    log_warningf("Resume: %s could not be read", qPrintable(path()));
}

void Resume::show_entered() {
  // A partner left in chat_with does not pull the user away from a screen in STAY: on "party" the
  // screen stays, while from one outside the list the conversation opens.
  const bool stay = STAY.contains(_app.screen);
  if (_app.screen == "chat" || (!stay && !_app.chat_with.isEmpty()))
    _app._open_chat(_app.chat_with, false);
  else if (!stay)
    _app._show("home");
  _app._select_page(_app.page);
  // After a pause the page is drawn anew once entered again: the section or channel then.
  if (_app.conn->is_open()) _open_target();
}

void Resume::open_from_push(bool focus) {
  VornPush* plugin = Push::plugin();
  if (!plugin) return;
  // Expects a kind, one tab and a non-empty name. An empty string splits into a single part, so it
  // ends here with nothing changed.
  const QStringList parts = plugin->takeOpened().split('\t');
  if (parts.size() != 2 || parts[1].isEmpty()) return;
  const QString& kind = parts[0];
  const QString& about = parts[1];
  // A target left by an earlier tap that was never opened must not be applied to this one.
  _channel.clear();
  _section.clear();
  if (kind == "message") {
    _app.chat_with = about;
  } else {
    _app.chat_with.clear();
    if (kind.startsWith("auction")) {
      _app.page = "auction";
      _section = about;
    } else {
      _app.page = "friends";
    }
    // A channel's line or mention opens that channel.
    if (kind.startsWith("party") || kind.startsWith("guild") || kind == "world_mention")
      _channel = about;
  }
  // Before entering, show_entered applies the choice.
  if (!_app._entered()) return;
  // Only a "message" tap leaves a partner set, and it has no section or channel, so returning
  // before _open_target loses nothing.
  if (!_app.chat_with.isEmpty()) {
    _app._open_chat(_app.chat_with, focus);
    return;
  }
  _app._show("home");
  _app._select_page(_app.page);
  _open_target();
}

// Each target is cleared as it is read, so it is tried once: a section is dropped if the page is
// no longer "auction" or the view is missing, and does not reappear on a later entry.
void Resume::_open_target() {
  const QString section = std::exchange(_section, QString());
  if (!section.isEmpty() && _app.page == "auction" && _app._auction)
    _app._auction->show_section(section);
  const QString channel = std::exchange(_channel, QString());
  if (channel == "party" && _app._party) {
    _app._party->open();
  } else if (channel == "guild" && _app._guild) {
    _app._guild->open();
  } else if ((channel == WorldChannels::WORLD || channel == WorldChannels::MARKET) && _app._world) {
    _app._world->open();
    _app._world->select(channel);
  }
}

// The push plugin comes first, then the registered action, and quitting is the last resort; an
// action set while a plugin exists is therefore not run.
void Resume::to_background(ChatStore* whispers) {
  // Ending the app skips the end of the frame, where a pending write would have happened.
  if (whispers) whispers->flush();
  if (VornPush* plugin = Push::plugin()) {
    plugin->moveToBack();
  } else if (background_action()) {
    // The first call fetches the stored function, the second runs it.
    background_action()();
  } else {
    QCoreApplication::quit();
  }
}

}  // namespace vorn
