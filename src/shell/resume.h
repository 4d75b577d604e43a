#pragma once

// Suspend and resume: a snapshot of what the user was looking at is written when the app goes
// to the background and shown at once after a cold start while the connection is made; after
// (re-)entering a character the user stays where they were.
//
// Runs on the interface thread.

#include <QString>
#include <QStringList>
#include <functional>

namespace vorn {

class App;
class ChatStore;

class Resume {
 public:
  static const char* const FILE_NAME;
  // A snapshot that cannot be read is moved next to it under this suffix.
  static const char* const DAMAGED_SUFFIX;
  static const QStringList SCREENS;
  static const QStringList STAY;

  explicit Resume(App& app) : _app(app) {}

  static QString path();
  // The app goes to the background: snapshot (or delete it without a character), then close.
  void pause();
  // The session ended: no snapshot of it is left for the next start.
  static void forget();
  // True when a snapshot of that character was loaded into the app.
  bool restore(qint64 actor);
  // After a character was entered: the screen to show, then the page again.
  void show_entered();
  // A notification tap that opened the app; nothing without the push plugin. focus: a
  // conversation opens with its message field focused («Ответить»).
  void open_from_push(bool focus = false);
  // The outermost back action: to the background with the push plugin, else quit, after the
  // whisper store's pending write.
  static void to_background(ChatStore* whispers);

  // Tests watch the quit of the outermost back action through this.
  static void set_background_action(std::function<void()> action);

 private:
  void _keep_aside();
  // What a tap asked for beyond the page, opened once entered: an auction section ("mine",
  // "watch") or a channel ("party", "guild", "world", "market").
  void _open_target();

  App& _app;
  QString _section;
  QString _channel;
};

}  // namespace vorn
