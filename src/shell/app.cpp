/*
 * Holds the app's root widget: it builds the shared services and the interface, and joins
 * connection, timers, packets, keys and layout. The connection's packets pass through _on_packet()
 * to the handler registered for their action, which updates a store and redraws the part of the
 * screen it affects. The string `screen` says what is showing, and the back action, focus,
 * connection bar and incoming whispers all choose by it. The constructor and destructor depend on
 * their order: the token is loaded before the interface is built, the interface exists before the
 * first connect, and the screens go before the services they use.
 */
#include "shell/app.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPixmapCache>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>

#include "admin/admin_screen.h"
#include "chat/bottom_sheet.h"
#include "chat/channel_screen.h"
#include "chat/chat_drafts.h"
#include "chat/chat_screen.h"
#include "chat/chat_search.h"
#include "chat/chat_store.h"
#include "chat/group_channel.h"
#include "chat/unread_marks.h"
#include "chat/world_channels.h"
#include "chat/world_screen.h"
#include "kit/avatar.h"
#include "kit/bidi_text.h"
#include "kit/image_cache.h"
#include "kit/key_focus.h"
#include "kit/net_spinner.h"
#include "kit/overlay.h"
#include "kit/picker_guard.h"
#include "kit/pull_scroll.h"
#include "kit/skins.h"
#include "kit/spoken.h"
#include "kit/widgets.h"
#include "market/auction_view.h"
#include "market/character_view.h"
#include "platform/config_file.h"
#include "platform/frame_loop.h"
#include "platform/json_value.h"
#include "platform/l.h"
#include "platform/secret_store.h"
#include "shell/catch_up.h"
#include "shell/resume.h"
#include "shell/site_login.h"
#include "shell/splash_screen.h"
#include "shell/update_check.h"
#include "social/conversations.h"
#include "social/friend_requests.h"
#include "social/friends_view.h"
#include "social/ignore_list.h"
#include "social/notify.h"
#include "social/online_view.h"
#include "social/push.h"
#include "social/settings_screen.h"
#include "wire/connection.h"
#include "wire/error_log.h"
#include "wire/websockets_client.h"  // Connection::transport() needs the full type

#ifndef VORN_VERSION
#define VORN_VERSION "0"
#endif

namespace vorn {

const QStringList App::PAGES{"online", "friends", "character", "auction"};
// Each title is one symbol, a space and the name. nav_text() cuts the first two characters when it
// shows a count, so a new or translated title has to keep this shape.
const QHash<QString, QString> App::PAGE_TITLES{{"online", "● Онлайн"},
                                               {"friends", "♥ Друзья"},
                                               {"character", "☺ Персонаж"},
                                               {"auction", "⚖ Аукцион"}};
const char* const App::SERVER_VERSION = "0.616";
const char* const App::DENY_MAINTENANCE_PREFIX = "Сервер обновляется";
const char* const App::IN_GAME_REASON = "Персонаж вошёл в игру";
const char* const App::JOB_NAMES_PATH = "data/job_names.json";
const char* const App::LOCATION_NAMES_PATH = "data/location_names.json";

namespace {
QString str(const Value& v) {
  return QString::fromStdString(v.as_str());
}
// A string or an integer becomes text (7 gives "7"); a value of another type gives an empty
// string.
QString text_of(const Value& v) {
  if (v.is_str()) return str(v);
  if (v.is_int()) return QString::number(v.as_int());
  return QString();
}
}  // namespace

App::App(QWidget* parent) : QWidget(parent) {
  setObjectName("app");
  resize(WINDOW_WIDTH, WINDOW_HEIGHT);
  // The system back key reaches event() below instead of closing the window.
  // ClickFocus, not Tab: the root is no stop of its own between the screen's controls.
  setFocusPolicy(Qt::ClickFocus);
  KeyFocus::instance();

  _job_names = _read_json(JOB_NAMES_PATH);
  _reload_location_names();

  const ConfigFile cfg = ConfigFile::read();
  skin = std::make_unique<Skins>(cfg.get_string("ui", "skin", "dark"));
  _login = cfg.get_string("account", "login");
  // Has to come before has_token() below. The wait is bounded: up to 3 seconds for the probe, and
  // up to 3 more when a token has to be moved out of app.cfg.
  SecretStore::instance().start();

  // The routes are filled in before the connection exists, so no packet can meet an empty table.
  _install_routes();
  conn = new Connection(FrameLoop::current(), this);
  connect(conn, &Connection::opened, this, &App::_on_opened);
  connect(conn, &Connection::packet_received, this, &App::_on_packet);
  connect(conn, &Connection::closed, this, &App::_on_closed);

  _online_timer = new FrameTimer(this);
  _online_timer->set_one_shot(false);
  connect(_online_timer, &FrameTimer::timeout, this, &App::_on_online_tick);
  _reconnect_timer = new FrameTimer(this);
  _reconnect_timer->set_one_shot(true);
  connect(_reconnect_timer, &FrameTimer::timeout, this, &App::_reconnect_now);
  _in_game_timer = new FrameTimer(this);
  _in_game_timer->set_one_shot(false);
  connect(_in_game_timer, &FrameTimer::timeout, this, &App::_probe_in_game);
  _sign_in_timer = new FrameTimer(this);
  _sign_in_timer->set_one_shot(true);
  connect(_sign_in_timer, &FrameTimer::timeout, this, &App::_on_sign_in_silent);
  _pending_timer = new FrameTimer(this);
  _pending_timer->set_one_shot(true);
  connect(_pending_timer, &FrameTimer::timeout, this, &App::_send_pending);
  _toast_timer = new FrameTimer(this);
  connect(_toast_timer, &FrameTimer::timeout, this, [this] {
    if (_toast) _toast->hide();
  });

  images = new ImageCache(this);
  notify = new Notify(this);
  _site = new SiteLogin(this);
  connect(_site, &SiteLogin::poll, this, &App::_poll_site_login);
  connect(_site, &SiteLogin::expired, this, [this] {
    _end_session(L::t("Вход через сайт не подтвердили за 10 минут — попробуйте ещё раз"), true);
  });
  _update = new UpdateCheck(_version(), this);
  _resume = new Resume(*this);
  _online_view = new OnlineView(*this);
  _friends_view = new FriendsView(*this);
  // A store without a character serves until _use_chat_store() replaces it. The unread callback is
  // set on the store object itself, so it is attached right after each creation.
  chats = std::make_unique<ChatStore>();
  _watch_unread();
  drafts = std::make_unique<ChatDrafts>();
  conversations = std::make_unique<Conversations>();
  ignored = std::make_unique<IgnoreList>();
  chat_search = std::make_unique<ChatSearch>();
  chat_marks = std::make_unique<UnreadMarks>();
  world_channels = std::make_unique<WorldChannels>();
  party_channel = std::make_unique<GroupChannel>("party");
  guild_channel = std::make_unique<GroupChannel>("guild");

  // The first screen is decided here, before _build_ui(): with a token, either what restore()
  // brings back or the splash.
  const bool has_token = SecretStore::instance().has_token();
  const qint64 saved_actor = cfg.get_int("account", "actor", -1);
  if (has_token) {
    if (!_resume->restore(saved_actor)) screen = "splash";
  }
  PickerGuard::install(this);
  // Whatever a frame handled (a packet, a timer, a deferred call) may have changed the state
  // the connection bar shows.
  connect(FrameLoop::current(), &FrameLoop::frame_finished, this, &App::_follow_connection);
  _follow_safe_area();
  _build_ui();
  // This follows _build_ui() because _start_spinner() does nothing while no spinner exists.
  // _session_wanted is set before connecting; it is also what makes _on_app_state() reconnect
  // after a pause.
  if (has_token) {
    _session_wanted = true;
    _resume_actor = saved_actor;
    if (screen != "splash") _start_spinner();
    _connect();
  }
  _resume->open_from_push();
  connect(qApp, &QGuiApplication::applicationStateChanged, this, &App::_on_app_state);
  // After the app's own subscriptions: it sees packets and state changes after the app.
  push = new Push(*this);
  // After the push registration: its ping follows the requests both send on entering.
  _catch_up = new CatchUp(*this);
}

// Pauses and resumes in pairs through _paused. Hidden followed by Suspended saves once, and a
// desktop window going Inactive and then Active does nothing at all.
void App::_on_app_state(Qt::ApplicationState state) {
  // A desktop window that merely loses focus is "inactive": only a hidden app pauses.
  if (state == Qt::ApplicationSuspended || state == Qt::ApplicationHidden) {
    if (_paused) return;
    _paused = true;
    _resume->pause();
    _catch_up->on_pause();
    // Typed drafts and the seen marks are written now because the system may end a background app
    // without running the destructor.
    drafts->flush();
    world_channels->save_seen();
    // The style's pixmap cache keeps a flush timer running while it holds anything; in the
    // background nothing is drawn, so it goes (and its memory with it).
    QPixmapCache::clear();
    return;
  }
  // Inactive also ends here and leaves _paused as it is, so only a real Active after a pause
  // resumes.
  if (state != Qt::ApplicationActive || !_paused) return;
  _paused = false;
  // A connection that still counts as open is told to check itself; a closed one is reopened at
  // once instead of waiting for the reconnect timer.
  if (_session_wanted) {
    if (conn->is_open())
      conn->check_now();
    else
      _reconnect_now();
  }
  _resume->open_from_push();
  _catch_up->on_resume();
}

App::~App() {
  // Screens reach back into App while they are destroyed; drop them first.
  delete _root;
  // With _root cleared, a late _place_overlays() returns at once instead of touching the deleted
  // widget.
  _root = nullptr;
  if (chats) chats->flush();
  if (drafts) drafts->flush();
  world_channels->save_seen();
  // These are deleted by hand while the unique_ptr members (chats, drafts, conversations and the
  // rest) are still alive; those are released only after this body ends.
  delete _resume;
  delete _online_view;
  delete _friends_view;
}

// Every kind other than "guild" gives the party channel, an unknown or empty one included.
GroupChannel& App::group_channel(const QString& kind) {
  return kind == QLatin1String("guild") ? *guild_channel : *party_channel;
}

// Gives -1 when `me` holds no id, the same value the constructor uses for "no saved character".
qint64 App::_me_id() const {
  return me.get(std::string_view("id")).as_int(-1);
}

// Switches the per-character state to actor. The old store is flushed first because make_unique
// builds the new one before the assignment destroys the old, so unsaved records have to be written
// by then if the same character is chosen again.
void App::_use_chat_store(qint64 actor) {
  if (chats) chats->flush();
  chats = std::make_unique<ChatStore>(actor);
  _watch_unread();
  if (drafts) drafts->flush();  // the same character's new store reads what was just typed
  // Another character's (or a signed-out app's) drafts never show in these fields.
  drafts = std::make_unique<ChatDrafts>(actor);
  conversations->clear();
  _load_ignored(actor);
}

void App::_watch_unread() {
  chats->on_unread = [this] { emit unread_changed(); };
  // Announced once without waiting for a message, so that listeners drop the count of the store
  // just replaced.
  emit unread_changed();
}

// ---- Shared operations -----------------------------------------------------------------

void App::send_whisper(const QString& peer, const QString& text) {
  // Stored before sending, so the message appears in the conversation whether or not there is a
  // connection.
  chats->add(peer, str(me.get(std::string_view("name"))), text, true, "sending");
  // Offline, the record stays "sending": the next entry sends it again (ChatStore::pending).
  if (conn->is_open() && _entered())
    conn->send("Whisper", {Value(peer.toStdString()), Value(text.toStdString())});
  if (screen == "chat" && chat_with == peer && _chat) _chat->add_last();
}

QString App::_version() {
  return QString::fromUtf8(VORN_VERSION);
}

QString App::login_version() {
  // With version "1.2" this gives "app/1.2/0.616".
  return QString("app/%1/%2").arg(_version(), QString::fromLatin1(SERVER_VERSION));
}

// Empties a layout for refilling. It deletes the widgets placed directly in it, so no pointer to
// one of them may be kept across this call.
void App::clear_layout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* old = item->widget()) {
      // Hidden and detached now so that it leaves the screen at once, but deleted only later: the
      // click being handled may come from this very widget.
      old->hide();
      old->setParent(nullptr);
      old->deleteLater();
    }
    // takeAt() hands the item over to the caller; deleting a widget's item does not delete the
    // widget.
    delete item;
  }
}

// Replaces %s and %d from left to right: "%s (%d)" with "Друзья" and "3" gives "Друзья (3)".
// Inserted values are not scanned again, so a chat message that contains "%s" stays as typed. A
// placeholder without a value is left in the text, and surplus values are dropped.
QString App::fill(const QString& pattern, const QStringList& values) {
  QString out;
  int next = 0;
  for (int i = 0; i < pattern.size(); ++i) {
    const bool placeholder = pattern[i] == '%' && i + 1 < pattern.size() &&
                             (pattern[i + 1] == 's' || pattern[i + 1] == 'd');
    if (placeholder && next < values.size()) {
      out += values[next++];
      // Steps over the letter after the percent sign; the loop's own increment covers only the
      // sign.
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

QString App::nav_text(const QString& page_key, int count) const {
  const QString title = L::t(PAGE_TITLES.value(page_key));
  if (count <= 0) return title;
  // mid(2) drops the symbol and the space: "♥ Друзья" with 3 becomes "Друзья (3)", while a count
  // of 0 or less returned the full title above.
  return fill("%s (%d)", {title.mid(2), QString::number(count)});
}

void App::set_nav(const QString& page_key, int count) {
  auto* nav = qobject_cast<QPushButton*>(_ui.value("nav_" + page_key).data());
  // The button exists only while the screen that holds it is built; without it there is nothing to
  // update.
  if (!nav) return;
  nav->setText(nav_text(page_key, count));
  const QString title = spoken_caption(L::t(PAGE_TITLES.value(page_key)));
  // A screen reader gets the count in words, since the visible text only puts a number in
  // brackets.
  nav->setAccessibleName(count > 0 ? title + ", " + unread_words(count) : title);
}

QString App::job_name(qint64 job_class) const {
  // The table's keys are decimal strings, so class 7 is looked up as "7". A class missing from the
  // table, or a file that failed to load, gives "Novice".
  const Value& name = _job_names.get(std::string_view(std::to_string(job_class)));
  return name.is_str() ? str(name) : QString("Novice");
}

QString App::location_name(const QString& code) const {
  const Value& name = _location_names.get(std::string_view(code.toStdString()));
  // An unknown place shows its raw code rather than nothing.
  return name.is_str() ? str(name) : code;
}

// Reads a JSON object from the Qt resources: "data/job_names.json" is opened as
// ":/data/job_names.json". A missing file, bad JSON or a root that is not an object is logged and
// gives an empty map, so lookups fall back to their defaults.
Value::Map App::_read_json(const QString& path) {
  QFile file(path.startsWith(":/") ? path : ":/" + path);
  if (!file.open(QIODevice::ReadOnly)) {
    log_warningf("App: cannot read %s", qPrintable(path));
    return {};
  }
  bool ok = false;
  const Value doc = parse_json(file.readAll(), &ok);
  if (!ok || !doc.is_map()) {
    log_warningf("App: %s is not a JSON object", qPrintable(path));
    return {};
  }
  return doc.as_map();
}

void App::_reload_location_names() {
  _location_names = _read_json(L::data_path(LOCATION_NAMES_PATH));
}

void App::_set_skin(const QString& key) {
  // The new skin has to be in place before _build_ui() creates the widgets again. It is saved
  // under the same key the constructor reads.
  skin = std::make_unique<Skins>(key);
  config_set("ui", "skin", Value(key.toStdString()));
  _build_ui();
}

// Returns a copy of the friend's record, found by the exact name including case, or an empty map
// when nobody matches.
Value::Map App::_friend(const QString& name) const {
  for (const Value& f : friends)
    if (str(f["name"]) == name) return f.as_map();
  return {};
}

void App::_add_friend(const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return;
  // Offline the name stays in the field, to be added once the connection is back.
  if (!FriendRequests::send(*this, "FriendAdd", {Value(trimmed.toStdString())})) return;
  if (auto* edit = qobject_cast<QLineEdit*>(_ui.value("friend_edit").data())) edit->clear();
}

void App::toast(const QString& text) {
  // Starting the timer again gives a new text its full time, even when an older toast was about to
  // go.
  _toast_timer->start(TOAST_SEC);
  _toast_text = text;
  if (auto* shown = qobject_cast<Toast*>(_toast.data())) shown->announce(text);
}

void App::_render_online() {
  _online_view->render();
}

// Gathers requests: several whispers handled together queue a single drawing of the list.
void App::_render_friends() {
  if (_friends_queued) return;
  _friends_queued = true;
  FrameLoop::current()->defer(
      [this] {
        // Cleared before drawing, so a request made while drawing queues another pass instead of
        // being lost.
        _friends_queued = false;
        _draw_friends();
      },
      this);
}

void App::_on_online_tick() {
  conn->send("OnlineList");
}

// ---- Received packets ------------------------------------------------------------------

void App::_on_packet(const std::string& action, const Value::Array& payloads) {
  // Runs for every packet and ahead of its handler, so a handler that draws avatars already has
  // what this packet taught. An action without a route is ignored after this.
  Avatar::learn(QString::fromStdString(action), payloads);
  const auto it = _routes.find(action);
  if (it != _routes.end()) it->second(payloads);
}

void App::route(const std::string& action, PacketHandler handler) {
  // A second registration for the same action replaces the first handler.
  _routes[action] = std::move(handler);
}

void App::_on_auth_config(const Value::Array& payloads) {
  QString site;
  if (payloads.size() > 5)
    site = text_of(payloads[5]);
  else
    site = "https://" + Connection::server_config().host;
  _site->on_auth_config(site);
  ImageCache::set_site(site);
  _update->check(site);
}

void App::_on_whisper(const QString& sender, const QString& text) {
  if (sender.isEmpty()) {
    log_warningf("App: a whisper without a sender was dropped");
    return;
  }
  // Stored before any branch below, because add_last() shows the newest stored record.
  chats->add(sender, sender, text, false);
  // Kept, but never counted, announced or toasted.
  if (_ignores(sender)) {
    // Marked read at once, which keeps an ignored sender out of the unread count.
    chats->mark_read(sender);
    if (screen == "chat" && chat_with == sender && _chat) _chat->add_last();
    _render_friends();
    return;
  }
  // The conversation is on screen, so the message counts as read and raises no notification.
  if (screen == "chat" && chat_with == sender) {
    chats->mark_read(sender);
    if (_chat) _chat->add_last();
    return;
  }
  const QString plain = _chat ? _chat->links->plain(text) : text;
  // fire() decides whether a toast is shown as well; the friends list is redrawn either way.
  if (notify->fire("message", sender, plain))
    toast(fill("%s: %s", {visible_name(sender), isolate(plain)}));
  _render_friends();
}

// ---- Back action ------------------------------------------------------------------------

QWidget* App::overlay_host() {
  // Dialogs share the toast's parent. Until a toast exists, the app widget itself is the host.
  QWidget* host = _toast ? _toast->parentWidget() : nullptr;
  return host ? host : this;
}

void App::_go_back() {
  // Reached when no step inside the app is left: the app goes to the background and is not closed.
  if (!_step_back()) Resume::to_background(chats.get());
}

// Undoes one step, innermost first: dialog, link sheet, search, then the screen. On home with
// "friends" selected, the first call selects "online" and the second returns false, which lets
// _go_back() leave the app while Esc does nothing.
bool App::_step_back() {
  if (Overlay* dialog = Overlay::shown_over(overlay_host())) {
    dialog->cancel();
    return true;
  }
  if (_chat && _chat->links->hide_sheet()) return true;
  // Back from a search leaves the search, not the conversation.
  if (screen == "chat" && _chat && chat_search->open()) {
    _chat->close_search();
    return true;
  }
  if (screen == "chat") {
    _close_chat();
  } else if (screen == "party" && _party) {
    _party->close();
  } else if (screen == "guild" && _guild) {
    _guild->close();
  } else if (screen == "world" && _world) {
    _world->close();
  } else if (screen == "admin" && _admin) {
    _admin->back();
  } else if (screen == "notify") {
    _show("settings");
  } else if (screen == "conversations") {
    _show("home");
  } else if (screen == "settings") {
    // Settings can be opened in three states, so back picks the screen that fits: home with a
    // character entered, the character list when only connected, login otherwise.
    _show(_entered() ? "home" : conn->is_open() ? "chars" : "login");
  } else if (screen == "home" && page != "online") {
    _select_page("online");
  } else {
    return false;
  }
  return true;
}

// Qt passes a key press up to the parent when the focused control ignores it, so a field that uses
// a key itself keeps it. Returning true stops the key here.
bool App::event(QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* press = static_cast<QKeyEvent*>(event);
    // The system's back may leave the app; Esc only goes back inside it (minimising is the
    // window's own control).
    if (press->key() == Qt::Key_Back) {
      _go_back();
      return true;
    }
    if (press->key() == Qt::Key_Escape) {
      _step_back();
      return true;
    }
    const bool presses = press->key() == Qt::Key_Return || press->key() == Qt::Key_Enter ||
                         press->key() == Qt::Key_Space;
    if (presses && _spinner && _spinner->hasFocus()) {
      _on_spinner_pressed();
      return true;
    }
    if (press->matches(QKeySequence::Find) && screen == "chat" && _chat) {
      _chat->open_search();
      return true;
    }
  }
  // Shown at last (the desktop window shows it inside its scene): the screen's first control
  // takes the keys.
  if (event->type() == QEvent::Show) KeyFocus::focus_screen(_screens.value(screen));
  return QWidget::event(event);
}

// The layer that Tab has to stay in: an open dialog first, then a visible bottom sheet, then the
// current screen. Null when the current screen has no widget.
QWidget* App::_focus_layer() {
  if (Overlay* dialog = Overlay::shown_over(overlay_host())) return dialog;
  for (BottomSheet* sheet : findChildren<BottomSheet*>())
    if (sheet->isVisible()) return sheet;
  return _screens.value(screen);
}

// Lets Qt move the focus first and then checks where it landed. From the last button of a dialog,
// Tab could reach a control underneath; that lands outside the layer, so wrap() brings it back
// into the dialog.
bool App::focusNextPrevChild(bool next) {
  QWidget* layer = _focus_layer();
  QWidget* before = focusWidget();
  const bool moved = QWidget::focusNextPrevChild(next);
  QWidget* now = focusWidget();
  if (!layer) return moved;
  // The spinner lies outside the layers' widgets but counts as part of whichever is active, so it
  // stays reachable by keyboard.
  const bool in_layer = now && (layer->isAncestorOf(now) || now == _spinner);
  if (moved && now != before && in_layer) return moved;
  return KeyFocus::wrap(layer, next) || moved;
}

// ---- Frame, overlays, spinner ------------------------------------------------------------

void App::_follow_safe_area() {
#ifdef Q_OS_ANDROID
  // The safe area follows the display and the on-screen keyboard; the window's own size is
  // followed in resizeEvent.
  connect(QGuiApplication::inputMethod(), &QInputMethod::keyboardRectangleChanged, this,
          &App::_fit_safe_area);
  for (QScreen* display : QGuiApplication::screens()) {
    connect(display, &QScreen::availableGeometryChanged, this, &App::_fit_safe_area);
    connect(display, &QScreen::geometryChanged, this, &App::_fit_safe_area);
  }
#endif
}

// Online also stands for "nothing to report", as when no session is wanted. The order of the tests
// matters: maintenance is asked before the connection details and wins over them.
ConnectionBar::State App::_connection_state() const {
  // Waiting for the game to let the character go is no outage: its toast said so.
  if (!_session_wanted || !_entered() || _in_game_actor != -1) return ConnectionBar::State::Online;
  // An open socket is not enough: while the sign-in timer runs, the server has not answered the
  // sign-in yet, and that still counts as Connecting.
  if (conn->is_open() && !_sign_in_timer->active()) return ConnectionBar::State::Online;
  // While the server is being updated, its own words say why the session is down.
  if (!_maintenance.isEmpty()) return ConnectionBar::State::Maintenance;
  if (conn->is_open()) return ConnectionBar::State::Connecting;
  // With the socket closed, an existing transport means an attempt is under way; without one the
  // app is waiting for the next attempt.
  return conn->transport() ? ConnectionBar::State::Connecting : ConnectionBar::State::Waiting;
}

// Runs after every frame, so it has to stay cheap: the header is looked up only when the bar will
// show, and the redraws below happen only on a change of state.
void App::_follow_connection() {
  if (!_connection_bar) return;
  const ConnectionBar::State state = _connection_state();
  // Compared before show_state(), which takes over the new state.
  const bool changed = state != _connection_bar->state();
  // Under the header, or under the update bar when that shows below it.
  const QWidget* above = nullptr;
  if (state != ConnectionBar::State::Online && Resume::STAY.contains(screen))
    if (QWidget* shown = _screens.value(screen)) above = shown->findChild<Header*>();
  if (QWidget* update_bar = _ui.value("update_bar");
      above && screen == "home" && update_bar && update_bar->isVisible())
    above = update_bar;
  // Called even when the state is the same, because the widget above or the maintenance text may
  // have changed.
  _connection_bar->show_state(state, above, _maintenance);
  if (!changed) return;
  // Presence read before the outage is not current any more, and is again once back.
  _render_header();
  _render_chat_presence();
}

void App::_fit_safe_area() {
#ifdef Q_OS_ANDROID
  QScreen* display = this->screen();
  if (!display || display->size().width() <= 0) return;
  // Scale from display units to the app's own. An app 540 wide on a display 360 wide gives 1.5, so
  // a safe top of 24 becomes a margin of 24 * 1.5 + 12 = 48. The check above also keeps this from
  // dividing by zero.
  const double k = double(width()) / display->size().width();
  const QRect safe = display->availableGeometry();
  const int keyboard = int(QGuiApplication::inputMethod()->keyboardRectangle().height());
  const QRect frame = _frame ? _frame->geometry() : QRect();
  // Several signals and each resize lead here, often with the same numbers. Stopping when nothing
  // changed also ends the loop in which new margins cause another layout pass.
  if (frame == _fit_frame && safe == _fit_safe && keyboard == _fit_keyboard &&
      display->size() == _fit_screen && k == _fit_k)
    return;
  _fit_frame = frame;
  _fit_safe = safe;
  _fit_keyboard = keyboard;
  _fit_screen = display->size();
  _fit_k = k;
  if (_frame && _frame->layout()) {
    const int top = int(safe.top() * k) + 12;
    // QRect::bottom() is the last row inside the rectangle; the edge below it is y + height.
    const int below_safe = display->size().height() - (safe.y() + safe.height());
    // Keyboard and system bar both rise from the bottom edge, so the larger counts, not the sum.
    // With 24 below the safe area, a keyboard of 300 and a scale of 1.5, the margin is 300 * 1.5 +
    // 12 = 462.
    const int bottom = int(std::max(keyboard, below_safe) * k) + 12;
    _frame->layout()->setContentsMargins(24, top, 24, bottom);
  }
  _place_spinner(int(safe.top() * k));
  if (keyboard != _logged_keyboard) {
    _logged_keyboard = keyboard;
    std::printf("keyboard %d screen %dx%d safe %d,%d %dx%d\n", keyboard, display->size().width(),
                display->size().height(), safe.x(), safe.y(), safe.width(), safe.height());
    std::fflush(stdout);
  }
#endif
}

// Takes the top inset already scaled to app units. The spinner is centred on the first row, left
// of a space one row height wide at the right margin, with a gap of 8.
void App::_place_spinner(int top) {
  if (!_spinner) return;
  const int side = NetSpinner::SIZE;
  const int right = width() - (24 + Widgets::ROW_HEIGHT + 8);
  _spinner->setGeometry(right - side, top + 12 + (Widgets::ROW_HEIGHT - side) / 2, side, side);
}

// These widgets lie on top of each other outside any layout, so each new window size has to be
// applied by hand.
void App::_place_overlays() {
  if (!_root) return;
  _root->setGeometry(rect());
  if (_splash) _splash->setGeometry(rect());
  if (auto* toast_label = qobject_cast<Toast*>(_toast.data())) toast_label->place();
  // Uses the last measured safe area; without a measured scale the inset is 0.
  _place_spinner(_fit_k > 0.0 ? int(_fit_safe.top() * _fit_k) : 0);
}

void App::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The root gets its new size first, and then the safe area is worked out for that width.
  _place_overlays();
  _fit_safe_area();
}

void App::_start_spinner() {
  if (_spinner) _spinner->start();
}

void App::_stop_spinner() {
  if (_spinner) _spinner->stop();
}

void App::_on_spinner_pressed() {
  const bool long_wait = _spinner && _spinner->is_long();
  toast(long_wait ? L::t("Нет связи с сервером — переподключаюсь") : L::t("Переподключаюсь…"));
  // A press starts the count of attempts afresh before reconnecting at once.
  _reconnects = 0;
  _reconnect_now();
}

}  // namespace vorn
