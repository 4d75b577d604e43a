#include "admin/admin_screen.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "kit/widgets.h"
#include "platform/l.h"
#include "shell/app.h"
#include "wire/connection.h"
#include "wire/websockets_client.h"  // Connection::transport() needs the full type

namespace vorn {

AdminScreen::AdminScreen(App& app, QWidget* parent) : QWidget(parent), _app(app) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  column->addWidget(
      _app.back_header(L::t("Администрирование"), QString(), "admin_back", [this] { back(); }));
  column->addWidget(
      _app.w->card(_app.w->label(L::t("Разделы администрирования появятся здесь."), "Muted")));
  column->addStretch(1);
  connect(_app.conn, &Connection::packet_received, this, &AdminScreen::_on_packet);
}

QWidget* AdminScreen::header_buttons(QPushButton* settings) {
  HBox* row = _app.w->hbox(6);
  _button = _app.w->button(
      "⚒", [this] { open(); }, "FlatButton");
  _button->setObjectName("admin_button");
  row->add(_button);
  row->add(settings);
  _update_button();
  return row;
}

void AdminScreen::_update_button() {
  if (!_button) return;
  const Value me(_app.me);
  _button->setVisible(!me["staff"].as_str().empty());
  const qint64 pending = me["market_pending"].as_int(0);
  _button->setText(pending > 0 ? QString("⚒ %1").arg(pending) : QString("⚒"));
}

void AdminScreen::_on_packet(const std::string& action, const Value::Array&) {
  if (action == "CompanionEnter") _update_button();
}

void AdminScreen::open() {
  _app._show("admin");
  refresh();
}

void AdminScreen::refresh() {
  _app.conn->send("AppAdmin", {Value("market")});
}

void AdminScreen::back() {
  _app._show("home");
}

}  // namespace vorn
