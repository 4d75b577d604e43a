#include "chat/channel_screen.h"

#include <QDateTime>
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
}  // namespace

ChannelScreen::ChannelScreen(App& app, const QString& kind, QWidget* parent)
    : QWidget(parent), _app(app), _kind(kind) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  _header = _app.back_header(_title(), QString(), _kind + "_back", [this] { close(); });
  column->addWidget(_header);
  _list = _app.w->vbox(10);
  column->addWidget(_app.w->scroll(_list), 1);
  render();
}

QString ChannelScreen::_title() const {
  const QString title = _kind == "guild" ? L::t("Гильдия") : L::t("Группа");
  if (!member()) return title;
  return App::fill("%s «%s»", {title, str(Value(_party)["name"])});
}

void ChannelScreen::request() {
  if (_app.conn->is_open() && _app._entered())
    _app.conn->send("ChannelHistory", {Value(_kind.toStdString())});
}

void ChannelScreen::on_packet(const std::string& action, const Value::Array& payloads) {
  if (action == "ChannelHistory") {
    _party = !payloads.empty() && payloads[0].is_map() ? payloads[0].as_map() : Value::Map();
  } else if (payloads.size() >= 2 && member()) {
    const QString sender = str(payloads[0]);
    const bool mine = sender == str(Value(_app.me)["name"]);
    Value messages = Value(_party)["messages"];
    messages.mut_array().push_back(Value::array(
        {payloads[0], payloads[1], Value(QDateTime::currentSecsSinceEpoch()), Value(mine)}));
    _party.set("messages", std::move(messages));
    if (!mine && _app.screen != _kind) unread += 1;
  }
  if (_app.screen == _kind) render();  // hidden, it is drawn when it opens
  _app._render_friends();
}

void ChannelScreen::render() {
  if (_header && _header->title) _header->title->setText(_title());
  App::clear_layout(_list->box());
  _list->add_stretch();  // the newest messages sit at the bottom
  const Value party(_party);
  const Value::Array& messages = party["messages"].as_array();
  if (!member()) {
    _list->add(_app.w->label(
        _kind == "guild" ? L::t("Вы не состоите в гильдии") : L::t("Вы не состоите в группе"),
        "Muted"));
  } else if (messages.empty()) {
    _list->add(_app.w->label(L::t("Сообщений пока нет"), "Muted"));
  }
  for (const Value& m : messages)
    _list->add(_app.w->label(App::fill("%s: %s", {str(m[0]), str(m[1])})));
}

int ChannelScreen::add_card(VBox* list) {
  if (!member()) return 0;
  HBox* row = _app.w->hbox(14);
  row->add(_app.w->status_dot("accent"));
  row->add(_app.w->label(_title(), {}, 28), 1);
  if (unread > 0) row->add(_app.w->badge(unread));
  row->add(_app.w->button(
      "✉", [this] { open(); }, "FlatButton"));
  list->add(_app.w->card(row));
  return unread;
}

void ChannelScreen::open() {
  unread = 0;
  request();
  render();
  _app._show(_kind);
}

void ChannelScreen::close() {
  _app._show("home");
  _app._render_friends();
}

}  // namespace vorn
