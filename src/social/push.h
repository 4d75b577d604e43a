#pragma once

// Push registration: while the app is closed the server sends push notifications to the
// phone. This asks the native push plugin (addons/vorn_push) for the push token and for
// permission, gives it the phone's notification channels (one per event, sound and
// vibration), and sends the token with the user's notification choices to the server in an
// "AppPush" packet whenever a character is entered or a choice changes. Without the plugin (or
// with one that is not available) nothing is registered and nothing is shown.
//
// On desktops the plugin also shows the app's own events as system notifications while the
// window is not active; a click on one opens what it is about, and a whisper's notification
// can be answered (the conversation opened to write, or the typed answer sent as a whisper)
// or marked read from there. A player's name titles it as every screen shows names: marked
// where it hides characters or turns the text around, on one line, cut at TITLE_NAME_MAX; so is
// it in the body wherever the body names the player (a friend's notice, a request).
//
// The unread whispers are counted in the window title, "(N) Vorn", and on the desktop's
// launcher where the plugin has one.
//
// Runs on the interface thread.

#include <QObject>
#include <QPointer>
#include <QString>

#include "social/notify.h"
#include "wire/value.h"

namespace vorn {

class App;
class VornPush;

class Push : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* QUIET_CHANNEL = "quiet";
  static constexpr const char* QUIET_NAME = "Тихие часы";
  static constexpr const char* ACTION = "AppPush";
  static constexpr const char* TITLE = "Vorn";
  static constexpr int TITLE_NAME_MAX = 64;

  // Child of the app; subscribes after the app, so the app sees every packet first.
  explicit Push(App& app);

  // The registered native plugin, or null when there is none or it is not available (asked
  // once per plugin object). The resume logic reads notification taps and moves the app to the
  // background through it.
  static VornPush* plugin();

  // "%s_%s_%d": event, sound key (or none), 1 or 0 for vibration.
  static QString channel_id(const QString& event, const Notify::Setting& setting);
  // What a tap on the system notification of an announced event opens, as takeOpened hands it
  // over ("kind<TAB>about"): a whisper its sender's conversation, a channel's line or mention
  // that channel ("party", "guild", "world", "market"), an auction notice its section ("mine",
  // "watch"), a friend's event the friend.
  static QString opened_for(const QString& event, const QString& name, const QString& where);
  // A player's name as a notification's title shows it.
  static QString title_name(const QString& name);
  // A notification's body with the player's name, wherever it stands in it as a word of its
  // own, shown as a title shows it.
  static QString body_names(const QString& body, const QString& name);
  // The window's title with count unread whispers.
  static QString window_title(int count);
  QString channel_id(const QString& event) const;
  // The channel list for the plugin: JSON text, the silent channel first.
  QString channels() const;
  // The push settings record of a registration: events, quiet, tz, mute.
  Value settings() const;
  // During sign-out: removes what the plugin shows, and withdraws the registration (only with a
  // known token and an open connection).
  void forget();

  bool in_app() const { return _in_app; }
  QString token() const { return _token; }
  // The phone's offset of local time from UTC in minutes, east positive; tests replace it.
  int (*utc_offset_minutes)() = &local_utc_offset_minutes;
  static int local_utc_offset_minutes();

 private slots:
  // A notification the plugin showed was clicked: open what it is about.
  void _on_opened();
  // «Ответить» on a whisper's notification: its conversation opens with the field focused.
  void _on_replying();
  // «Прочитано»: the conversation is read, the window stays where it is.
  void _on_marked_read(const QString& opened);
  // A typed answer goes to the conversation's partner as a whisper.
  void _on_replied(const QString& opened, const QString& text);

 private:
  void _connect_plugin();
  void _on_packet(const std::string& action, const Value::Array& payloads);
  void _enter();
  void _on_token(const QString& token);
  void _on_settings_changed();
  void _register();
  void _on_app_state(Qt::ApplicationState state);
  void _send_presence(bool foreground);
  void _on_unread();
  // The desktop plugin's system notification for an announced event.
  void _show_local(const QString& event, const QString& name, const QString& text,
                   const QString& where);

  App& _app;
  QPointer<VornPush> _plugin;
  // The desktop plugin shows the app's own events (showLocal).
  bool _shows_local = false;
  QString _token;
  bool _in_app = false;
  bool _asked = false;
  bool _paused = false;
  // The app was in front once, then left the foreground or its window lost the focus.
  bool _was_active = false;
  bool _away = false;
};

}  // namespace vorn
