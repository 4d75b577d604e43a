#include "social/settings_screen.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "kit/pull_scroll.h"
#include "kit/widgets.h"
#include "platform/config_file.h"
#include "platform/l.h"
#include "shell/app.h"
#include "wire/connection.h"
#include "wire/websockets_client.h"  // Connection::transport() needs the full type

namespace vorn {

SettingsScreen::SettingsScreen(App& app, QWidget* parent) : QWidget(parent), _app(app) {
  const Widgets& w = *_app.w;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(18);
  column->addWidget(_app.back_header(L::t("Настройки"), L::t("Уведомления, оформление и аккаунт"),
                                     "settings_back", [this] { _app._go_back(); }));

  VBox* content = w.vbox(18);

  VBox* notify = w.vbox(14);
  notify->add(w.label(L::t("События, звуки, тихие часы и о чьём входе в игру сообщать."), "Muted"));
  QPushButton* configure = w.button(L::t("Настроить ›"), [this] { _app._show("notify"); });
  configure->setObjectName("settings_notify");
  notify->add(configure);
  content->add(_section(L::t("Уведомления"), notify));

  QWidget* swatches = new QWidget;
  auto* grid = new QGridLayout(swatches);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(14);
  for (int i = 0; i < int(Skins::ORDER.size()); ++i) {
    const QString key = Skins::ORDER[i];
    QPushButton* swatch = w.skin_swatch(key, [this, key] { _app._set_skin(key); });
    swatch->setObjectName("skin_" + key);
    grid->addWidget(swatch, i / 2, i % 2);
  }
  content->add(_section(L::t("Скин"), swatches));

  VBox* language = w.vbox(14);
  HBox* buttons = w.hbox(14);
  const QString current = Connection::language();
  const std::pair<const char*, const char*> languages[] = {{"ru", "Русский"}, {"en", "English"}};
  for (const auto& [code, name] : languages) {
    const QString key = code;
    QPushButton* button = w.button(
        name, [this, key] { choose_language(key); }, key == current ? "AccentButton" : QString());
    button->setObjectName("language_" + key);
    buttons->add(button, 1);
  }
  language->add(buttons);
  language->add(w.label(L::t("На этом языке и экраны приложения, и сообщения сервера: отказы, "
                             "системные строки, имена НПС, вещи и задания."),
                        "Muted"));
  content->add(_section("Язык / Language", language));

  VBox* account = w.vbox(14);
  change_button = w.button(L::t("Сменить персонажа"), [this] { _app._change_character(); });
  change_button->setObjectName("change_character");
  account->add(change_button);
  QPushButton* sign_out = w.button(L::t("Выйти из аккаунта"), [this] { _app._sign_out(); });
  sign_out->setObjectName("settings_sign_out");
  account->add(sign_out);
  content->add(_section(L::t("Аккаунт"), account));

  const QString host = Connection::server_config().host;
  content->add(w.label(App::fill(L::t("Vorn %s · сервер %s"), {App::_version(), host}), "Muted"));
  content->add_stretch(1);
  PullScroll::pass_touch(content);
  column->addWidget(w.scroll(content), 1);
}

QWidget* SettingsScreen::_section(const QString& title, QWidget* body) {
  VBox* box = _app.w->vbox(14);
  box->add(_app.w->label(title, {}, 32));
  box->add(body);
  return _app.w->card(box);
}

void SettingsScreen::choose_language(const QString& code) {
  _app.conn->set_language(code);
  L::set_language(code);
  _app._reload_location_names();
  _app._build_ui();
}

}  // namespace vorn
