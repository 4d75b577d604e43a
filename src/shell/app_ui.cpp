// Building the widget trees (at start-up and on every skin or language change), showing one
// screen at a time and switching the pages of the home screen.
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

#include "admin/admin_screen.h"
#include "chat/channel_screen.h"
#include "chat/chat_drafts.h"
#include "chat/chat_screen.h"
#include "chat/chat_search.h"
#include "chat/chat_store.h"
#include "chat/unread_marks.h"
#include "chat/world_screen.h"
#include "kit/choice_accessible.h"
#include "kit/key_focus.h"
#include "kit/net_spinner.h"
#include "kit/pull_scroll.h"
#include "kit/skins.h"
#include "kit/widgets.h"
#include "market/auction_view.h"
#include "market/character_view.h"
#include "platform/frame_loop.h"
#include "platform/l.h"
#include "shell/app.h"
#include "shell/connection_bar.h"
#include "shell/splash_screen.h"
#include "shell/update_check.h"
#include "social/conversations_view.h"
#include "social/friends_view.h"
#include "social/notify_screen.h"
#include "social/online_view.h"
#include "social/settings_screen.h"
#include "wire/connection.h"
#include "wire/websockets_client.h"  // Connection::transport() needs the full type

namespace vorn {

namespace {

// A navigation button whose title is cut with an ellipsis when the bar is too narrow.
class NavButton : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  // Draws the ordinary styled button with a shortened copy of its title; text() itself stays
  // whole, so a later, wider paint shows more of it. Eight pixels are kept free, and a button
  // narrower than that gives room 0 instead of a negative width: 5 - 8 = -3 becomes 0.
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const int room = contentsRect().width() - 8;
    option.text = fontMetrics().elidedText(text(), Qt::ElideRight, std::max(room, 0));
    painter.drawControl(QStyle::CE_PushButton, option);
  }
  // A zero width hint lets the row share its space by stretch alone. With the usual hint, a long
  // title would claim more than its share or widen the whole bar.
  QSize minimumSizeHint() const override { return {0, QPushButton::minimumSizeHint().height()}; }
  QSize sizeHint() const override { return {0, QPushButton::sizeHint().height()}; }
};

}  // namespace

// Names the widget after its key ("home" becomes "screen_home"), records it for _show() and leaves
// it hidden. It needs _frame to exist already. The splash is kept out of the frame's layout
// because it covers the root.
void App::_register_screen(const QString& key, QWidget* widget) {
  widget->setObjectName("screen_" + key);
  _screens.insert(key, widget);
  if (key != "splash") _frame->layout()->addWidget(widget);
  widget->hide();
}

// Replaces the whole tree and then draws it from the state App still holds. Only some screens are
// made here; "chars", "settings", "conversations" and "notify" wait until _show() finds no entry
// for them.
void App::_build_ui() {
  // Read before the old tree goes, since _spinner is about to point to a new widget that has to be
  // restarted if the old one was showing.
  const bool spinner_was_showing = _spinner && _spinner->showing();
  if (_root) {
    // The old tree may hold the widget whose click started this rebuild: let it finish first.
    QWidget* old = _root;
    // Hidden before it is detached, because a widget without a parent counts as a window of its
    // own. Deletion waits for the event loop.
    old->hide();
    old->setParent(nullptr);
    old->deleteLater();
  }
  _root = nullptr;
  // An empty table is what makes _show() build the on-demand screens again, in the new skin and
  // language.
  _screens.clear();
  _ui.clear();
  _settings = nullptr;  // built again when next shown
  _conversations = nullptr;

  // The theme and the widget factory come before any screen, because the build methods below take
  // their widgets and colours from them.
  skin->make_theme().apply(this);
  w = std::make_unique<Widgets>(*skin);
  KeyFocus::set_color(skin->color("accent"), skin->color("bg"));

  _root = new QWidget(this);
  _root->setObjectName("app_root");
  _root->setAttribute(Qt::WA_StyledBackground);
  _root->setStyleSheet(QString("#app_root { background: %1; }").arg(skin->color("bg").name()));
  auto* root_box = new QVBoxLayout(_root);
  root_box->setContentsMargins(0, 0, 0, 0);
  _frame = new QWidget(_root);
  _frame->setObjectName("frame");
  auto* frame_box = new QVBoxLayout(_frame);
  frame_box->setContentsMargins(24, 24, 24, 24);
  frame_box->setSpacing(0);
  root_box->addWidget(_frame);
  _fit_frame = QRect();  // the next frame fits the safe area again

  _register_screen("login", _build_login());
  _register_screen("home", _build_home());
  _chat = new ChatScreen(*this);
  _register_screen("chat", _chat);
  _party = new ChannelScreen(*this, "party");
  _register_screen("party", _party);
  _guild = new ChannelScreen(*this, "guild");
  _register_screen("guild", _guild);
  _world = new WorldScreen(*this);
  _register_screen("world", _world);
  // _admin is created inside _build_home(), so the home screen has to be built before this call.
  _register_screen("admin", _admin);

  _splash = new SplashScreen(_root);
  _register_screen("splash", _splash);

  _connection_bar = new ConnectionBar(*w, _root);

  Toast* toast_label = w->toast();
  toast_label->setParent(_root);
  toast_label->setObjectName("toast");
  _ui.insert("toast", toast_label);
  toast_label->place();
  toast_label->hide();
  _toast = toast_label;
  if (_toast_timer->active()) {
    // The same toast, not a new one: its time keeps running.
    _toast->setText(_toast_text);
    _toast->show();
    _toast->raise();
  }

  _spinner = new NetSpinner(_root);
  _spinner->setObjectName("spinner");
  _ui.insert("spinner", _spinner.data());
  _spinner->normal_color = skin->color("muted");
  _spinner->long_color = skin->color("error");
  connect(_spinner, &NetSpinner::pressed, this, &App::_on_spinner_pressed);
  // Tab reaches it while it shows (after the screen's controls); Enter or Space presses it.
  _spinner->setFocusPolicy(Qt::TabFocus);
  _spinner->setAccessibleName(L::t("Переподключиться"));
  if (spinner_was_showing) _spinner->start();

  // Drawing comes before the final _show(): _render_all() may itself show the home or chat screen,
  // while this last call also covers the others, such as login, and builds an on-demand screen
  // that was open.
  _place_overlays();
  _root->show();
  _render_all();
  _show(screen);
  emit rebuilt();
}

Header* App::back_header(const QString& title, const QString& subtitle, const QString& back_name,
                         std::function<void()> back) const {
  QPushButton* button = w->button("‹", std::move(back), "FlatButton");
  button->setObjectName(back_name);
  // The visible text is a bare sign, so the accessible name gives screen readers a word to speak.
  button->setAccessibleName(L::t("Назад"));
  return w->header(title, subtitle, button);
}

void App::_render_all() {
  _render_login();
  _render_chars();
  _render_header();
  _online_view->render();
  _draw_friends();
  _render_character();
  _select_page(page);
  // A chat on screen is opened again, without taking the keyboard focus. When another screen is
  // showing, only the drawing is refreshed, because _open_chat() would switch to the chat.
  if (screen == "chat")
    _open_chat(chat_with, false);
  else if (!chat_with.isEmpty() && _chat)
    _chat->render();
}

QWidget* App::_build_chars() {
  VBox* column = w->vbox(18);
  QPushButton* settings = w->button(
      "⚙", [this] { _show("settings"); }, "FlatButton");
  settings->setObjectName("chars_settings");
  _ui.insert("chars_settings", settings);
  settings->setAccessibleName(L::t("Настройки"));
  column->add(w->header(L::t("Кем войти?"), L::t("Друзья и личка — у каждого персонажа свои"),
                        w->logo(84), settings));
  VBox* list = w->vbox(14);
  list->setObjectName("chars_list");
  _ui.insert("chars_list", list);
  // The empty action means there is nothing to request: with an open connection the pull does
  // nothing, and with a closed one _refresh() reconnects.
  PullScroll* pull = w->pull(list, [this] { _refresh(QString()); });
  pull->setObjectName("pull_chars");
  column->add(pull, 1);
  QLabel* error = w->label(QString(), {}, 26, "error");
  error->setObjectName("chars_error");
  _ui.insert("chars_error", error);
  column->add(error);
  QPushButton* sign_out = w->button(
      L::t("Выйти из аккаунта"), [this] { _sign_out(); }, "FlatButton");
  sign_out->setObjectName("chars_sign_out");
  _ui.insert("chars_sign_out", sign_out);
  column->add(sign_out);
  return column;
}

QWidget* App::_build_home() {
  VBox* column = w->vbox(14);
  // During a rebuild the previous admin screen is still alive here, since _build_ui() has only
  // scheduled the old tree for deletion.
  _admin = new AdminScreen(*this, _admin);  // a rebuild keeps what the old screen held
  QPushButton* settings = w->button(
      "⚙", [this] { _show("settings"); }, "FlatButton");
  settings->setObjectName("home_settings");
  settings->setAccessibleName(L::t("Настройки"));
  QPushButton* talks = w->button(
      "✉", [this] { _show_conversations(); }, "FlatButton");
  talks->setObjectName("home_conversations");
  _ui.insert("home_conversations", talks);
  talks->setAccessibleName(L::t("Переписки"));
  talks->setToolTip(L::t("Переписки"));
  HBox* buttons = w->hbox(6);
  buttons->add(talks);
  buttons->add(_admin->header_buttons(settings));
  Header* header = w->header(QString(), QString(), w->logo(84), buttons);
  header->setObjectName("home_header");
  _ui.insert("home_header", header);
  column->add(header);

  // Shown by the update check while a newer version is published.
  QPushButton* update_bar = _update->bar(*w);
  _ui.insert("update_bar", update_bar);
  column->add(update_bar);

  QWidget* pages = new QWidget;
  auto* pages_box = new QVBoxLayout(pages);
  pages_box->setContentsMargins(0, 0, 0, 0);
  QWidget* online_page = _build_online_page();
  QWidget* friends_page = _build_friends_page();
  QWidget* character_page = _build_character_page();
  _auction = new AuctionView(*this);
  QWidget* built[] = {online_page, friends_page, character_page, _auction};
  // Pages are paired with PAGES by position, so both must keep the same order and PAGES may not
  // outgrow the array. The resulting "page_" names are how _select_page() finds them.
  for (int i = 0; i < PAGES.size(); ++i) {
    built[i]->setObjectName("page_" + PAGES[i]);
    _ui.insert("page_" + PAGES[i], built[i]);
    pages_box->addWidget(built[i]);
  }
  column->add(pages, 1);
  column->add(_build_nav());
  return column;
}

QWidget* App::_build_online_page() {
  return _online_view->build_page();
}

QWidget* App::_build_friends_page() {
  return _friends_view->build_page();
}

QWidget* App::_build_character_page() {
  _character_view = new CharacterView;
  _character_view->setup(*skin, _job_names, _location_names);
  _character_view->setObjectName("character");
  _ui.insert("character", _character_view.data());
  PullScroll* pull = w->pull(_character_view, [this] { _refresh("CompanionCharacter"); });
  pull->setObjectName("pull_CompanionCharacter");
  // The key has to be "pull_" plus the action given to _refresh(), which looks the widget up that
  // way to spin it.
  _ui.insert("pull_CompanionCharacter", pull);
  return pull;
}

void App::_render_character() {
  if (!_character_view) return;
  if (sheet.empty())
    _character_view->show_loading();
  else
    _character_view->show_character(sheet);
  PullScroll::pass_touch(_character_view);
}

QWidget* App::_build_nav() {
  HBox* row = w->hbox(6);
  for (const QString& key : PAGES) {
    auto* button = new NavButton(nav_text(key, 0));
    button->setFocusPolicy(Qt::TabFocus);
    set_choice_kind(button, ChoiceKind::Tab);
    button->setMinimumHeight(Widgets::ROW_HEIGHT);
    button->setStyleSheet("font-size: 22px;");
    set_variation(button, "FlatButton");
    connect(button, &QPushButton::clicked, this, [this, key] {
      // The tab of the page already shown takes its list back to the top, as messengers do.
      if (screen == "home" && page == key) PullScroll::scroll_to_top(_ui.value("page_" + key));
      // Also runs for the tab already shown, so a repeated press sends that page's request again,
      // if it has one.
      _select_page(key);
    });
    button->setObjectName("nav_" + key);
    _ui.insert("nav_" + key, button);
    set_nav(key, 0);
    row->add(button, 1);
  }
  QFrame* bar = w->card(row);
  bar->setObjectName("nav_bar");
  return bar;
}

// Builds a screen on its first showing after each rebuild and leaves registration to _show(). An
// unknown key gives null.
QWidget* App::_build_when_shown(const QString& key) {
  if (key == "chars") {
    QWidget* chars = _build_chars();
    // Filled right away, because nothing else in _show() draws this list.
    _render_chars();
    return chars;
  }
  if (key == "settings") return _settings = new SettingsScreen(*this);
  if (key == "conversations") return _conversations = new ConversationsView(*this);
  if (key == "notify") return new NotifyScreen(*this);
  return nullptr;
}

// The single place that changes the visible screen. The new key is stored first, so whatever is
// called further down already sees it as current.
void App::_show(const QString& key) {
  screen = key;
  if (!_screens.value(key))
    if (QWidget* built = _build_when_shown(key)) _register_screen(key, built);
  // Drawn before it shows: a page laid out while hidden may hold rows of an older list.
  if (key == "home" && page == "online") _online_view->render_if_dirty();
  // Exactly the screen with this key becomes visible. A key that could not be built matches
  // nothing and leaves them all hidden.
  for (auto it = _screens.cbegin(); it != _screens.cend(); ++it)
    if (it.value()) it.value()->setVisible(it.key() == key);
  // The order of raising matters: the splash first, then the toast and the spinner, so that both
  // stay above it.
  if (_splash && key == "splash") _splash->raise();
  if (_toast) _toast->raise();
  if (_spinner) _spinner->raise();
  if (_settings && _settings->change_button) _settings->change_button->setVisible(_entered());
  KeyFocus::focus_screen(_screens.value(key));
  if (key == "home" && page == "online") {
    // A running timer is left alone; restarting it on every repeated _show() would keep pushing
    // the next refresh away. On any other screen or page it stops.
    if (!_online_timer->active()) _online_timer->start(ONLINE_REFRESH_SEC);
  } else {
    _online_timer->stop();
  }
  // A screen shown between frames (a click) gets its connection bar at once.
  _follow_connection();
}

void App::_select_page(const QString& key) {
  // An unknown page name falls back to "online", so one page is always chosen.
  page = PAGES.contains(key) ? key : QString("online");
  if (screen == "home" && page == "online") _online_view->render_if_dirty();
  for (const QString& p : PAGES) {
    if (QWidget* widget = _ui.value("page_" + p).data()) widget->setVisible(p == page);
    if (auto* nav = qobject_cast<QPushButton*>(_ui.value("nav_" + p).data())) {
      restyle(nav, p == page ? "AccentButton" : "FlatButton");
      set_chosen(nav, p == page);
    }
  }
  // Showing home again starts or stops the online timer to suit the new page.
  if (screen == "home") _show("home");
  // Everything above works offline; only the requests below need an open connection and an entered
  // character. The friends page sends none.
  if (!conn->is_open() || !_entered()) return;
  if (page == "character") {
    if (sheet.empty() && _character_view) _character_view->show_loading();
    conn->send("CompanionCharacter");
  } else if (page == "online") {
    conn->send("OnlineList");
  } else if (page == "auction" && _auction) {
    _auction->on_show();
  }
}

// Serves the pull gesture: a closed connection turns it into a reconnect. Otherwise the action is
// sent and its list spins, "CompanionCharacter" finding "pull_CompanionCharacter". The spin starts
// only after a request has really gone out.
void App::_refresh(const QString& action) {
  if (!conn->is_open()) {
    _reconnect_now();
    return;
  }
  if (action.isEmpty() || !_entered()) return;
  conn->send(action.toStdString());
  if (auto* pull = qobject_cast<PullScroll*>(_ui.value("pull_" + action).data())) pull->spin();
}

void App::_open_chat(const QString& name, bool focus) {
  // The same conversation drawn again (a rebuild, a re-entry) keeps its search and divider.
  const bool again = name == chat_with && screen == "chat";
  if (!again) chat_search->close();
  // The way back is recorded only on entering from another screen, so redrawing an open chat keeps
  // it. Coming from "conversations" returns there; any other origin returns to home.
  if (screen != "chat") _chat_return = screen == "conversations" ? "conversations" : "home";
  // Taken before mark_read() below, because the count is needed afterwards to place the divider.
  const int unread = chats->unread_of(name);
  chat_with = name;
  if (!_chat) return;
  _chat->show_peer(name);
  _render_chat_presence();
  chats->mark_read(name);
  // Redrawing the same chat with nothing unread skips this, which leaves the existing divider in
  // place. A newly opened chat passes its count even when it is 0.
  if (!again || unread > 0) _chat->mark_new(unread);
  _chat->load_draft();
  _chat->render();
  _show("chat");
  if (focus && _chat->edit) _chat->edit->setFocus();
}

void App::_render_chat_presence() {
  if (!_chat || !_chat->header || !_chat->header->subtitle) return;
  const Value friend_record(_friend(chat_with));
  QString status;
  // The status stays empty for someone who is not a friend and while the connection is not online,
  // when the stored flags may be stale. If both flags are set, "online" wins and the text is "в
  // игре".
  if (!friend_record.as_map().empty() && _connection_state() == ConnectionBar::State::Online) {
    status = friend_record["online"].as_bool() ? L::t("в игре")
             : friend_record["app"].as_bool()  ? L::t("в приложении")
                                               : L::t("не в сети");
  }
  _chat->header->subtitle->setText(status);
}

// Hands over the whispers queued for each friend who is now in the game or in the app. Only the
// records that changed are refreshed, and only for the chat on screen.
void App::_follow_friends() {
  const bool open = screen == "chat" && _chat;
  for (const Value& f : friends) {
    if (!f["online"].as_bool() && !f["app"].as_bool()) continue;
    const QString name = QString::fromStdString(f["name"].as_str());
    const ChatList changed = chats->deliver_queued(name);
    if (open && name == chat_with) _chat->refresh_records(changed);
  }
  // Done after the loop, so a friend who has just gone offline, and was skipped there, still gets
  // a new status line.
  if (open) _render_chat_presence();
}

void App::_close_chat() {
  // Cleared first, so the drawing that follows no longer sees an open conversation.
  chat_with.clear();
  chat_search->close();
  chat_marks->clear();
  _render_friends();
  // The conversations screen is a valid way back only while a character is entered; otherwise the
  // chat closes to home.
  if (_chat_return == "conversations" && _entered()) {
    _show_conversations();
    return;
  }
  _show("home");
}

void App::_show_conversations() {
  // Showing the screen draws it; one already shown is drawn again.
  const bool shown = screen == "conversations" && _conversations && _conversations->isVisible();
  _show("conversations");
  if (shown) _conversations->render();
}

void App::_forget_conversation(const QString& peer) {
  // History and draft go before any drawing, so the lists are redrawn after the peer has been
  // removed from the store.
  chats->forget(peer);
  drafts->clear(ChatDrafts::whisper_key(peer));
  if (chat_with == peer && screen == "chat") _close_chat();
  _render_friends();
}

void App::_draw_friends() {
  _friends_draws += 1;
  _friends_view->draw();
  // Null until the conversations screen is first shown, and again after each rebuild.
  if (_conversations) _conversations->render();
}

}  // namespace vorn
