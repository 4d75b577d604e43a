#pragma once

// The demo tour: drives the real app through a sign-in as "demo", enters a character and
// saves a screenshot of every screen it passes, in the dark and the white skin. Used by
// `make run` on machines without a display.
//
// Runs on the interface thread, driven by the frame loop.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace vorn {

class App;

class Tour : public QObject {
  Q_OBJECT
 public:
  // Gives up when one step waits longer than this.
  static constexpr double STEP_TIMEOUT_SEC = 20.0;
  // Lets lists, pictures and spinners settle before a picture is taken.
  static constexpr double SETTLE_SEC = 1.2;

  Tour(App& app, const QString& out_dir, QObject* parent = nullptr);

  // Emitted once at the end; ok is false when a step timed out.
  QStringList saved() const { return _saved; }

 signals:
  void finished(bool ok);

 private:
  struct Step {
    QString what;
    std::function<bool()> ready;
    std::function<void()> run;
  };
  void _build_steps();
  void _frame(double frame_sec);
  void _shot(const QString& name);
  void _click(const QString& ui_key);
  void _type(const QString& ui_key, const QString& text);
  void _add_screens(const QString& skin);
  // The character sheet scrolled down to its equipment and inventory.
  void _add_sheet(const QString& skin);
  // The auction: a search page, the amount dialog, own lots and the black market.
  void _add_market(const QString& skin);
  // The home screen once the update check has answered: with its bar when the site offers a
  // newer version (tools/run.sh sets one for the tour).
  void _add_update_bar(const QString& skin);
  // The home screen while the connection is lost, with the bar that says so.
  void _add_connection_bar(const QString& skin);
  // The world screen on both tabs, then the party and the guild channels.
  void _add_channels(const QString& skin);
  // Message text: a conversation with links and emoji, an item sheet, a link confirmation and
  // the emoji picker (tour_text.cpp).
  void _add_text(const QString& skin);
  // Whispers: a conversation with its history and own messages in each state, and a failed one.
  void _add_conversations(const QString& skin);
  void _whisper(const QString& text);
  // Beyond the basics: a draft on the friends page, the new-messages divider and the jump
  // button, the search, the copy sheet (tour_extras.cpp).
  void _add_extras(const QString& skin);
  // The conversations screen, a player's sheet, a channel hiding an ignored player's lines
  // and the settings screen's list of ignored players (tour_people.cpp).
  void _add_people(const QString& skin);
  // The settings screen, and the notification settings in three parts.
  void _add_settings_screens(const QString& skin);
  // Scrolls a screen's scroll area to a fraction of its length.
  void _scroll(const QString& screen, double fraction);
  // Signs in as the staff account and shows each administration tab (tour_admin.cpp).
  void _add_admin_sign_in();
  void _add_admin(const QString& skin);

  App& _app;
  QString _out;
  std::vector<Step> _steps;
  size_t _next = 0;
  double _waited = 0.0;
  double _settle = 0.0;
  bool _done = false;
  QStringList _saved;
};

}  // namespace vorn
