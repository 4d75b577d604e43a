#pragma once

// The application root: owns the connection, the stores, the skin and every screen; shows one
// screen at a time, routes received packets, shows toasts and answers the back action.
// The login session lives in app_session.cpp, the character list in app_characters.cpp, the
// widget trees in app_ui.cpp and app_ui_login.cpp.
//
// Everything here runs on the interface thread.

#include <QHash>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "chat/chat_store.h"
#include "shell/connection_bar.h"
#include "wire/value.h"

class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;

namespace vorn {

class AdminScreen;
class AuctionView;
class CatchUp;
class ChannelScreen;
class CharacterView;
class ChatDrafts;
class ChatScreen;
class ChatSearch;
class ChatStore;
class Connection;
class Conversations;
class ConversationsView;
class FrameTimer;
class FriendsView;
class GroupChannel;
class Header;
class IgnoreList;
class ImageCache;
class NetSpinner;
class Notify;
class OnlineView;
class PullScroll;
class Push;
class Resume;
class SettingsScreen;
class SiteLogin;
class Skins;
class SplashScreen;
class UnreadMarks;
class UpdateCheck;
class Widgets;
class WorldChannels;
class WorldScreen;

class App : public QWidget {
  Q_OBJECT
 public:
  static constexpr double ONLINE_REFRESH_SEC = 15.0;
  static constexpr double TOAST_SEC = 3.5;
  static constexpr double IN_GAME_CHECK_SEC = 15.0;
  static constexpr std::array<double, 6> RECONNECT_DELAYS{1.0, 2.0, 5.0, 10.0, 20.0, 30.0};
  // The sign-out packets get this long to leave before the connection closes.
  static constexpr double SIGN_OUT_WAIT_SEC = 0.3;
  // Messages still on their way wait this long at most for the entry's whisper history.
  static constexpr double PENDING_WAIT_SEC = 5.0;
  static constexpr int WINDOW_WIDTH = 1080;
  static constexpr int WINDOW_HEIGHT = 2340;
  static const QStringList PAGES;
  // Navigation titles by page key, before translation.
  static const QHash<QString, QString> PAGE_TITLES;
  static const char* const SERVER_VERSION;
  static const char* const DENY_MAINTENANCE_PREFIX;
  static const char* const IN_GAME_REASON;
  // Shown when app.cfg's "network" section names no usable server address.
  static constexpr const char* BAD_SERVER_ADDRESS =
      "Адрес сервера в app.cfg (раздел [network]) неверен: исправьте его и запустите приложение "
      "снова";
  static const char* const JOB_NAMES_PATH;
  static const char* const LOCATION_NAMES_PATH;

  explicit App(QWidget* parent = nullptr);
  ~App() override;

  // Shared state that the screens read and write.
  Connection* conn = nullptr;
  std::unique_ptr<ChatStore> chats;
  // What was typed and not sent, per conversation and channel of the entered character.
  std::unique_ptr<ChatDrafts> drafts;
  // The open conversation's search and its new-messages marks; a rebuild keeps them, closing
  // the conversation ends them.
  std::unique_ptr<ChatSearch> chat_search;
  std::unique_ptr<UnreadMarks> chat_marks;
  // Every conversation of the store as the conversations screen lists it, with its filter.
  std::unique_ptr<Conversations> conversations;
  // The players the account ignores (app.cfg "ignore"); empty while no character is entered.
  std::unique_ptr<IgnoreList> ignored;
  std::unique_ptr<Skins> skin;
  std::unique_ptr<Widgets> w;
  Notify* notify = nullptr;
  Push* push = nullptr;
  // The channels' lines, counts and records; they outlive every rebuild of the screens.
  std::unique_ptr<WorldChannels> world_channels;
  std::unique_ptr<GroupChannel> party_channel;
  std::unique_ptr<GroupChannel> guild_channel;
  // "guild" gives the guild's, anything else the party's.
  GroupChannel& group_channel(const QString& kind);
  ImageCache* images = nullptr;
  Value::Map me;
  Value::Array characters;
  Value::Array friends;
  Value::Array friend_requests;
  Value::Array friend_sent;
  Value::Map online;
  Value::Map sheet;
  QString chat_with;
  QString page = "online";
  QString screen = "login";

  // Received packets go to the handler registered for their action (after the avatars have
  // learned from them); an action without one is ignored. Runs on the interface thread.
  using PacketHandler = std::function<void(const Value::Array& payloads)>;
  void route(const std::string& action, PacketHandler handler);

  // Navigation and shared operations.
  void toast(const QString& text);
  // Where dialogs go: over the screens and under the toast (the app itself before any).
  QWidget* overlay_host();
  void _show(const QString& key);
  void _select_page(const QString& key);
  void _refresh(const QString& action);
  void _open_chat(const QString& name, bool focus = true);
  // An own whisper to peer, stored as "sending" and sent at once while the character is in
  // (offline it waits for the next entry); the open conversation with peer shows it.
  void send_whisper(const QString& peer, const QString& text);
  void _close_chat();
  // The conversations screen, drawn from the store.
  void _show_conversations();
  // Deletes the conversation with peer from this device (its draft too).
  void _forget_conversation(const QString& peer);
  // app_ignore.cpp: whether the account ignores the player, and the switch on the player's
  // sheets and rows (a toast says what changed; nothing goes to the server).
  bool _ignores(const QString& name) const;
  void _set_ignored(const QString& name, bool on);
  // The list changed: what is counted, hidden or drawn from it follows.
  void _follow_ignored();
  // The account's list for the entered character (none: actor 0 or less).
  void _load_ignored(qint64 actor);
  // The open conversation's subtitle: where the peer is, from the friend record.
  void _render_chat_presence();
  // Whether the session is there, down or coming back, as the connection bar and the
  // presence texts tell it.
  ConnectionBar::State _connection_state() const;
  void _follow_connection();
  // A new friend list: friends now present have what was queued for them, and the open
  // conversation shows both.
  void _follow_friends();
  void _go_back();
  // The back action inside the app: false (and nothing done) where only leaving the app is left.
  bool _step_back();
  void _render_online();
  void _render_friends();
  // Draws the sheet, or the loading text while none has arrived.
  void _render_character();
  QString nav_text(const QString& page_key, int count) const;
  // Puts nav_text on the page's navigation button and its name in words for screen readers.
  void set_nav(const QString& page_key, int count);
  QString job_name(qint64 job_class) const;
  QString location_name(const QString& code) const;
  static QString _version();
  static QString login_version();
  // Empties a list: the rows leave the tree at once and are deleted once the event that
  // redraws them (often a click on one of them) has finished.
  static void clear_layout(QLayout* layout);
  // Fills the "%s" and "%d" placeholders of a translated pattern, in order.
  static QString fill(const QString& pattern, const QStringList& values);
  // A screen's header with the back button "‹" (object name back_name) on its left.
  Header* back_header(const QString& title, const QString& subtitle, const QString& back_name,
                      std::function<void()> back) const;
  void _set_skin(const QString& key);
  void _build_ui();
  static Value::Map _read_json(const QString& path);
  void _add_friend(const QString& name);
  Value::Map _friend(const QString& name) const;
  void _place_spinner(int top);
  // The language switch reloads the place names before it rebuilds.
  void _reload_location_names();

  // The phone sends the app to the background (suspended/hidden) and brings it back (active).
  void _on_app_state(Qt::ApplicationState state);

  // Session (app_session.cpp).
  void _on_login_pressed();
  void _connect();
  void _sign_out();
  void _end_session(const QString& reason, bool is_error = true);
  // Another character or no account: the channels' lines, counts and seen ids of the one
  // before go (a rebuild of the screens keeps them).
  void _forget_character_state();
  // The character whose channel state is held; -1 when none.
  qint64 _state_actor = -1;
  void _forget_account();
  void _reconnect_now();
  void _start_site_login();
  void _change_character();
  void _enter(qint64 id);
  static qint64 _saved_actor();
  bool _entered() const { return !me.empty(); }
  qint64 _me_id() const;
  // Flushes the current whisper store and drafts and opens those of that character (0: none).
  void _use_chat_store(qint64 actor);
  // The store in chats tells unread_changed, and says it once now.
  void _watch_unread();

  // Named widgets of the screens App builds itself, and every screen by key.
  QHash<QString, QPointer<QWidget>> _ui;
  QHash<QString, QPointer<QWidget>> _screens;
  QPointer<ChatScreen> _chat;
  QPointer<ChannelScreen> _party;
  QPointer<ChannelScreen> _guild;
  QPointer<WorldScreen> _world;
  QPointer<SettingsScreen> _settings;
  QPointer<ConversationsView> _conversations;
  // Where closing the conversation goes back to: "home" or "conversations".
  QString _chat_return = "home";
  QPointer<AdminScreen> _admin;
  QPointer<AuctionView> _auction;
  QPointer<CharacterView> _character_view;
  QPointer<SplashScreen> _splash;
  QPointer<NetSpinner> _spinner;
  QPointer<QLabel> _toast;
  QPointer<ConnectionBar> _connection_bar;
  OnlineView* _online_view = nullptr;
  FriendsView* _friends_view = nullptr;
  SiteLogin* _site = nullptr;
  UpdateCheck* _update = nullptr;
  CatchUp* _catch_up = nullptr;
  Resume* _resume = nullptr;

  Value::Map _job_names;
  Value::Map _location_names;

  // Session state; the password is held in memory only and never shown or logged.
  QString _login;
  QString _password;
  bool _session_wanted = false;
  bool _token_login = false;
  bool _in_lobby = false;
  bool _awaiting_code = false;
  int _reconnects = 0;
  // The server's words while it is being updated (a refusal or close reason); empty otherwise.
  QString _maintenance;
  QString _login_message;
  bool _login_message_error = false;
  qint64 _resume_actor = -1;

  // Characters.
  QString _chars_error;
  qint64 _in_game_actor = -1;
  bool _in_game_probe = false;
  // Sends the messages that were on their way at the entry, once: after the entry's whisper
  // history (which claims those the server already holds) or PENDING_WAIT_SEC without it.
  void _send_pending();
  std::vector<PendingWhisper> _pending;
  bool _pending_owed = false;
  FrameTimer* _pending_timer = nullptr;

  // How often the friends page was drawn (redraw requests in one frame draw once).
  int _friends_draws = 0;

  FrameTimer* _online_timer = nullptr;
  FrameTimer* _reconnect_timer = nullptr;
  FrameTimer* _in_game_timer = nullptr;
  FrameTimer* _sign_in_timer = nullptr;
  // The character of an unanswered "CompanionEnter" (-1: none), entered after the reconnect.
  qint64 _sign_in_actor = -1;

 signals:
  // The interface was rebuilt (start-up, skin or language change).
  void rebuilt();
  // A sign-out is under way: the push registration withdraws itself (sends its packet now).
  void signing_out();
  // The unread whispers changed: one came, a conversation was read, another store took over.
  void unread_changed();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;
  // Tab goes round the top layer (a dialog, a sheet, else the shown screen) and comes back
  // to its first control after its last.
  bool focusNextPrevChild(bool next) override;

 private:
  // app_routes.cpp: the table of every action App routes.
  void _install_routes();
  std::unordered_map<std::string, PacketHandler> _routes;

  // app.cpp
  void _on_packet(const std::string& action, const Value::Array& payloads);
  void _on_whisper(const QString& sender, const QString& text);
  void _on_auth_config(const Value::Array& payloads);
  void _follow_safe_area();
  void _fit_safe_area();
  void _on_spinner_pressed();
  void _place_overlays();
  void _start_spinner();
  void _stop_spinner();
  void _draw_friends();
  void _on_online_tick();

  // app_ui.cpp / app_ui_login.cpp
  QWidget* _build_login();
  QWidget* _build_chars();
  QWidget* _build_home();
  QWidget* _build_online_page();
  QWidget* _build_friends_page();
  QWidget* _build_character_page();
  QWidget* _build_nav();
  void _register_screen(const QString& key, QWidget* screen);
  // The screens that nothing reads while they are hidden (the character list, the settings and
  // the notification settings) are built the first time they are shown, drawn from the state,
  // so a start-up or a rebuild neither builds nor lays out their trees; nullptr for the others,
  // which every build makes.
  QWidget* _build_when_shown(const QString& key);
  void _render_login();
  void _order_chars_for_tab(const QList<QWidget*>& rows);
  // What Tab goes round now: a dialog, an open sheet, else the shown screen.
  QWidget* _focus_layer();
  void _render_header();
  void _render_all();

  // app_session.cpp
  void _on_opened();
  void _on_deny(const QString& text);
  void _on_closed(const QString& reason);
  void _on_two_factor(const QString& text);
  void _on_token(const QString& token);
  void _schedule_reconnect(const QString& text = QString());
  void _forget_token();
  void _save_account(const QString& key, const Value& value);
  void _poll_site_login();
  void _on_site_button();
  void _set_login_message(const QString& text, bool is_error);
  void _set_login_enabled(bool enabled);
  void _finish_sign_out();
  // A sign-in step ("Login", "AppLogin", the code, "CompanionEnter") waits at most as long as
  // the connection waits for a silent server; then it counts as a lost connection.
  void _send_sign_in(const char* action, Value::Array payloads);
  void _sign_in_answered();
  void _on_sign_in_silent();

  // app_characters.cpp
  void _on_characters(const Value::Map& data);
  void _on_entered(const Value::Map& record);
  void _render_chars();
  void _probe_in_game();
  void _begin_in_game_wait();
  void _show_chars_error(const QString& text);

  QWidget* _root = nullptr;   // background + frame + overlays; replaced on every rebuild
  QWidget* _frame = nullptr;  // holds the screens, 24 px margins
  bool _friends_queued = false;
  FrameTimer* _toast_timer = nullptr;
  QString _toast_text;  // shown again when a rebuild replaces the toast label
  bool _signing_out = false;
  bool _paused = false;
  // Last safe-area fit, so an unchanged screen costs nothing.
  QRect _fit_safe;
  QSize _fit_screen;
  int _fit_keyboard = -1;
  double _fit_k = 0.0;
  QRect _fit_frame;
  int _logged_keyboard = -1;
};

}  // namespace vorn
