#include "chat/chat_screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "chat/chat_store.h"
#include "kit/avatar.h"
#include "kit/widgets.h"
#include "platform/l.h"
#include "shell/app.h"
#include "wire/connection.h"
#include "wire/websockets_client.h"  // Connection::transport() needs the full type

namespace vorn {

ChatScreen::ChatScreen(App& app, QWidget* parent)
    : QWidget(parent), links(std::make_unique<ChatLinks>(app)), _app(app) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  header = _app.back_header(QString(), QString(), "chat_back", [this] { _app._close_chat(); });
  column->addWidget(header);
  _list = _app.w->vbox(10);
  _list->setObjectName("chat_list");
  column->addWidget(_app.w->scroll(_list), 1);
  HBox* bottom = _app.w->hbox(12);
  edit = _app.w->edit(L::t("Сообщение"));
  edit->setObjectName("chat_edit");
  edit->setMaxLength(MAX_LENGTH);
  connect(edit, &QLineEdit::returnPressed, this, &ChatScreen::send);
  bottom->add(edit, 1);
  QPushButton* send_button = _app.w->button(
      "➤", [this] { send(); }, "AccentButton");
  send_button->setObjectName("chat_send");
  bottom->add(send_button);
  column->addWidget(bottom);
}

ChatScreen::~ChatScreen() = default;

void ChatScreen::show_peer(const QString& name) {
  if (header && header->title) header->title->setText(name);
  if (_avatar) {
    _avatar->setParent(nullptr);
    _avatar->deleteLater();
  }
  QWidget* avatar = _app.w->avatar(name, Widgets::AVATAR_CHAT);
  header->box()->insertWidget(1, avatar);  // right after the back button
  _avatar = avatar;
}

QWidget* ChatScreen::_row(const ChatRecord& record) {
  const bool mine = record->mine;
  QString text = record->text;
  const QString state = record->state;
  if (state == "sending") text += "\n" + L::t("доставляется");
  QLabel* bubble = _app.w->label(ChatLinks::plain(text));
  bubble->setStyleSheet(_app.skin->box(mine ? "mine" : "theirs", 22, 16).css());
  HBox* row = _app.w->hbox(12);
  if (mine) row->box()->addSpacing(90);
  row->add(bubble, 1);
  if (!mine) row->box()->addSpacing(90);
  return row;
}

void ChatScreen::render() {
  _peer = _app.chat_with;
  App::clear_layout(_list->box());
  _shown = 0;
  _list->add_stretch();  // short conversations sit at the bottom, next to the field
  const ChatList& rows = _app.chats->messages(_peer);
  if (rows.empty()) {
    QLabel* empty = _app.w->label(L::t("Сообщений пока нет — напишите первым"), "Muted");
    empty->setAlignment(Qt::AlignCenter);
    empty->setObjectName("chat_empty");
    _list->add(empty);
  }
  add_last();
}

void ChatScreen::add_last() {
  const ChatList& rows = _app.chats->messages(_peer);
  if (_shown == 0 && !rows.empty()) {
    if (QWidget* empty = _list->findChild<QWidget*>("chat_empty")) {
      empty->setParent(nullptr);
      empty->deleteLater();
    }
  }
  for (; _shown < rows.size(); ++_shown) _list->add(_row(rows[_shown]));
}

void ChatScreen::send() {
  const QString text = edit->text().trimmed();
  if (text.isEmpty() || _peer.isEmpty()) return;
  const QString own = QString::fromStdString(Value(_app.me)["name"].as_str());
  _app.chats->add(_peer, own, text, true, "sending");
  _app.conn->send("Whisper", {Value(_peer.toStdString()), Value(text.toStdString())});
  edit->clear();
  add_last();
}

void ChatScreen::on_packet(const std::string& action, const Value::Array& payloads) {
  // Delivery answers and history merging belong to the conversation's full implementation;
  // until then the shown rows follow the store.
  (void)payloads;
  if (action == "WhisperHistory" && _app.screen == "chat") render();
}

}  // namespace vorn
