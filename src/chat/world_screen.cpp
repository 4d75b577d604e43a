#include "chat/world_screen.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "kit/widgets.h"
#include "platform/l.h"
#include "shell/app.h"
#include "wire/connection.h"
#include "wire/websockets_client.h"  // Connection::transport() needs the full type

namespace vorn {

namespace {
QString str(const Value& v) {
  return QString::fromStdString(v.as_str());
}
constexpr size_t KEEP = 200;
}  // namespace

WorldScreen::WorldScreen(App& app, QWidget* parent) : QWidget(parent), _app(app) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  column->addWidget(
      _app.back_header(L::t("Общий чат"), QString(), "world_back", [this] { close(); }));
  _list = _app.w->vbox(10);
  column->addWidget(_app.w->scroll(_list), 1);
  _render();
}

void WorldScreen::on_packet(const std::string& action, const Value::Array& payloads) {
  if (action == "WorldChatHistory") return;  // the channel history arrives with the full screen
  if (payloads.size() < 2) return;
  _messages.push_back(Value::array({payloads[0], payloads[1]}));
  if (_messages.size() > KEEP) _messages.erase(_messages.begin());
  if (_app.screen != "world") {
    _unread += 1;  // hidden, it is drawn when it opens
    return;
  }
  _render();
}

void WorldScreen::_render() {
  App::clear_layout(_list->box());
  _list->add_stretch();  // the newest messages sit at the bottom
  if (_messages.empty()) _list->add(_app.w->label(L::t("Сообщений пока нет"), "Muted"));
  for (const Value& m : _messages)
    _list->add(_app.w->label(App::fill("%s: %s", {str(m[0]), str(m[1])})));
}

void WorldScreen::add_card(VBox* list) {
  HBox* row = _app.w->hbox(14);
  row->add(_app.w->status_dot("accent"));
  VBox* texts = _app.w->vbox(0);
  texts->add(_app.w->label(L::t("Общий чат"), {}, 28));
  texts->add(_app.w->label(L::t("«Мир» и «Торговля» — со всеми на сервере"), "Muted"));
  row->add(texts, 1);
  if (_unread > 0) row->add(_app.w->badge(_unread));
  row->add(_app.w->button(
      "✉", [this] { open(); }, "FlatButton"));
  list->add(_app.w->card(row));
}

void WorldScreen::open() {
  _unread = 0;
  _render();
  _app.conn->send("OnlineList");
  _app._show("world");
}

void WorldScreen::close() {
  _app._show("home");
  _app._render_online();
}

}  // namespace vorn
