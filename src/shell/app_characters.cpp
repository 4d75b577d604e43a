// Characters and entering: the character list, entering one, re-entering the last one after a
// login or reconnect, and waiting for a character that went into the game.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "chat/channel_screen.h"
#include "chat/chat_store.h"
#include "kit/bidi_text.h"
#include "kit/pull_scroll.h"
#include "kit/spoken.h"
#include "kit/widgets.h"
#include "platform/frame_loop.h"
#include "platform/l.h"
#include "platform/logging.h"
#include "platform/secret_store.h"
#include "shell/app.h"
#include "shell/resume.h"
#include "shell/site_login.h"
#include "social/friends_view.h"
#include "wire/connection.h"
#include "wire/websockets_client.h"  // Connection::transport() needs the full type

namespace vorn {

namespace {
QString str(const Value& v) {
  return QString::fromStdString(v.as_str());
}
bool listed(const Value::Array& rows, qint64 id) {
  for (const Value& row : rows)
    if (row[0].as_int(-1) == id) return true;
  return false;
}
}  // namespace

void App::_on_characters(const Value::Map& data) {
  // The answer to a sign-out's "Logout": the session is ending, the list must not come back.
  if (_signing_out) return;
  _sign_in_answered();
  _site->stop();
  _awaiting_code = false;
  _token_login = false;
  _in_lobby = true;
  _session_wanted = true;
  if (auto* edit = _ui.value("password_edit").data()) qobject_cast<QLineEdit*>(edit)->clear();
  conn->set_keepalive(true);
  if (!SecretStore::instance().has_token()) conn->send("AppLogin");
  _login_message.clear();
  _login_message_error = false;
  _chars_error.clear();
  _set_login_enabled(true);
  _render_login();

  const Value::Map kept = me;
  me = Value::Map();
  _render_header();
  characters = Value(data)["character_data"].as_array();
  // A character the list no longer holds (another account signed in) cannot come back from
  // the game here: probing for it would only be refused, every time.
  if (_in_game_actor != -1 && !listed(characters, _in_game_actor)) {
    _in_game_actor = -1;
    _in_game_timer->stop();
  }
  _render_chars();

  const qint64 actor = _resume_actor;
  _resume_actor = -1;
  if (actor >= 0 && listed(characters, actor)) {
    if (Value(kept)["id"].as_int(-1) != actor) {
      sheet = Value::Map();
      _friends_view->forget();
    }
    _enter(actor);
    return;
  }
  sheet = Value::Map();
  _friends_view->forget();
  _stop_spinner();
  _show("chars");
  if (_in_game_actor != -1) _in_game_timer->start(IN_GAME_CHECK_SEC);
}

void App::_enter(qint64 id) {
  if (id != _in_game_actor) _in_game_actor = -1;
  _chars_error.clear();
  _render_chars();
  _send_sign_in("CompanionEnter", {Value(id)});
}

void App::_on_entered(const Value::Map& record) {
  const Value rec(record);
  if (!rec["id"].is_int()) {
    log_warningf("App: CompanionEnter without a character id; ignored");
    return;
  }
  _sign_in_answered();
  me = record;
  _reconnects = 0;
  _maintenance.clear();
  const qint64 id = rec["id"].as_int();
  const QString name = str(rec["name"]);
  if (id == _in_game_actor)
    toast(fill(L::t("%s вышел из игры — снова в приложении"), {visible_name(name)}));
  _in_game_actor = -1;
  _in_game_probe = false;
  _in_game_timer->stop();
  _stop_spinner();
  _save_account("actor", Value(id));

  if (_state_actor != id) _forget_character_state();
  _state_actor = id;
  _use_chat_store(id);
  if (chats->last_id() > 0)
    conn->send("WhisperHistory", {Value(chats->last_id())});
  else
    conn->send("WhisperHistory");
  if (_party) _party->request();
  if (_guild) _guild->request();
  // A message whose answer was lost with the connection may be on the server already: the
  // history claims it before the rest go out.
  _pending = chats->pending();
  _pending_owed = true;
  _pending_timer->start(PENDING_WAIT_SEC);

  _render_header();
  _render_chars();
  _resume->show_entered();
}

void App::_send_pending() {
  if (!_pending_owed) return;
  _pending_owed = false;
  _pending_timer->stop();
  const std::vector<PendingWhisper> waiting = std::move(_pending);
  _pending.clear();
  // Offline again: they stay "sending" for the next entry.
  if (!conn->is_open() || !_entered()) return;
  for (const PendingWhisper& whisper : waiting)
    if (whisper.still_waiting())
      conn->send("Whisper", {Value(whisper.peer.toStdString()), Value(whisper.text.toStdString())});
}

void App::_render_header() {
  auto* header = qobject_cast<Header*>(_ui.value("home_header").data());
  if (!header) return;
  QLabel* title = header->title;
  QLabel* subtitle = header->subtitle;
  const Value rec(me);
  if (title) title->setText(visible_name(str(rec["name"])));
  if (subtitle) {
    // Offline the character is not in the app for anyone: no presence is claimed then.
    const bool online = _connection_state() == ConnectionBar::State::Online;
    subtitle->setText(_entered() ? fill(online ? L::t("%s · Lv %d · в приложении") : "%s · Lv %d",
                                        {job_name(rec["job_class"].as_int()),
                                         QString::number(rec["level"].as_int(1))})
                                 : QString());
  }
}

void App::_render_chars() {
  auto* error = qobject_cast<QLabel*>(_ui.value("chars_error").data());
  if (error) {
    error->setText(_chars_error);
    error->setVisible(!_chars_error.isEmpty());
  }
  QWidget* list = _ui.value("chars_list").data();
  if (!list) return;
  QLayout* box = list->layout();
  App::clear_layout(box);
  if (characters.empty()) {
    box->addWidget(w->label(L::t("На аккаунте нет персонажей — создайте его в игре."), "Muted"));
  }
  QList<QWidget*> rows;
  for (const Value& row : characters) {
    const qint64 id = row[0].as_int(-1);
    QString text =
        fill("%s\n%s · Lv %d", {visible_name(str(row[1])).replace('&', "&&"),
                                job_name(row[4].as_int()), QString::number(row[2].as_int(1))});
    if (id == _in_game_actor && id != -1) text += L::t(" · в игре, жду выхода");
    QPushButton* button = w->button(text, [this, id] { _enter(id); });
    button->setObjectName(QString("char_%1").arg(id));
    button->setAccessibleName(spoken_caption(QString(text).replace("&&", "&")));
    button->setMinimumHeight(110);
    button->setStyleSheet("text-align: left;");
    box->addWidget(button);
    rows << button;
  }
  static_cast<VBox*>(list)->add_stretch();  // rows stay at the top however few there are
  _order_chars_for_tab(rows);
  PullScroll::pass_touch(list);
}

void App::_order_chars_for_tab(const QList<QWidget*>& rows) {
  // The rows are made after the sign-out button: Tab goes through them in between.
  QWidget* previous = _ui.value("chars_settings").data();
  QWidget* sign_out = _ui.value("chars_sign_out").data();
  if (!previous || !sign_out) return;
  for (QWidget* row : rows) {
    QWidget::setTabOrder(previous, row);
    previous = row;
  }
  QWidget::setTabOrder(previous, sign_out);
}

void App::_begin_in_game_wait() {
  _in_game_actor = _me_id();
  toast(fill(L::t("%s в игре — вернусь, когда выйдешь из игры"),
             {visible_name(str(Value(me)["name"]))}));
  me = Value::Map();
  _render_header();
  _reconnect_now();
}

void App::_probe_in_game() {
  if (_in_game_actor == -1 || !_in_lobby || _entered() || !conn->is_open()) {
    _in_game_timer->stop();
    return;
  }
  _in_game_probe = true;
  conn->send("CompanionEnter", {Value(_in_game_actor)});
}

void App::_show_chars_error(const QString& text) {
  _chars_error = text;
  _render_chars();
  _stop_spinner();
  _show("chars");
}

void App::_change_character() {
  conn->send("Logout");
}

}  // namespace vorn
