/*
 * Builds the settings page, a column of cards under a header, and carries out the choices made on
 * it. Each card has its own builder, which reads the current state while the screen is constructed
 * and wraps its controls with _section. Choosing a skin or a language ends in a rebuild of the
 * interface, put off until the click has finished; the emoji switch and the image cache button act
 * at once and leave the screen standing.
 */
#include "social/settings_screen.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "chat/chat_screen.h"
#include "chat/emoji_ticker.h"
#include "kit/choice_accessible.h"
#include "kit/image_cache.h"
#include "kit/pull_scroll.h"
#include "kit/widgets.h"
#include "platform/config_file.h"
#include "platform/frame_loop.h"
#include "platform/l.h"
#include "shell/app.h"
#include "social/ignore_settings.h"
#include "social/settings_controls.h"
#include "wire/connection.h"
#include "wire/websockets_client.h"  // Connection::transport() needs the full type

namespace vorn {

namespace {
// Pairs of language code and the language's own name, which is not translated. The buttons are
// built from this table and choose_language walks it again, so a new row reaches both.
constexpr const char* LANGUAGES[][2] = {{"ru", "Русский"}, {"en", "English"}};
}

SettingsScreen::SettingsScreen(App& app, QWidget* parent) : QWidget(parent), _app(app) {
  const Widgets& w = *_app.w;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(18);
  // The header goes into the outer column, not into the content, so it stays in place while the
  // cards scroll.
  column->addWidget(_app.back_header(L::t("Настройки"), L::t("Уведомления, оформление и аккаунт"),
                                     "settings_back", [this] { _app._go_back(); }));

  VBox* content = w.vbox(18);
  content->add(_notify_card());
  content->add(_ignore_card());
  content->add(_skin_card());
  content->add(_emoji_card());
  content->add(_images_card());
  content->add(_language_card());
  content->add(_account_card());
  const QString host = Connection::server_config().host;
  QLabel* footer =
      w.label(App::fill(L::t("Vorn %s · сервер %s"), {App::_version(), host}), "Muted");
  // The host comes from the configuration; as plain text, nothing in it can be read as markup,
  // which a label would otherwise detect by itself.
  footer->setTextFormat(Qt::PlainText);
  footer->setObjectName("settings_footer");
  content->add(footer);
  // Takes up the spare height on a tall window, so the cards stay together at the top.
  content->add_stretch(1);
  PullScroll::pass_touch(content);
  column->addWidget(w.pull(content, {}), 1);
}

// The common frame of the cards here: a title of size 32 above the body, both inside one card.
QWidget* SettingsScreen::_section(const QString& title, QWidget* body) {
  VBox* box = _app.w->vbox(14);
  box->add(_app.w->label(title, {}, 32));
  box->add(body);
  return _app.w->card(box);
}

QWidget* SettingsScreen::_ignore_card() {
  auto* list = new IgnoreSettings(_app);
  list->setObjectName("settings_ignore");
  return _section(L::t("Игнорируемые игроки"), list);
}

QWidget* SettingsScreen::_notify_card() {
  const Widgets& w = *_app.w;
  VBox* body = w.vbox(14);
  body->add(w.label(L::t("События, звуки, тихие часы и о чьём входе в игру сообщать."), "Muted"));
  // The notification choices have a screen of their own; this card only leads to it.
  QPushButton* configure = w.button(L::t("Настроить ›"), [this] { _app._show("notify"); });
  configure->setObjectName("settings_notify");
  body->add(configure);
  return _section(L::t("Уведомления"), body);
}

QWidget* SettingsScreen::_skin_card() {
  QWidget* swatches = new QWidget;
  auto* grid = new QGridLayout(swatches);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(14);
  // Two swatches to a row, in the order of Skins::ORDER: index 3 lands in row 1, column 1, and
  // index 4 starts row 2.
  for (int i = 0; i < int(Skins::ORDER.size()); ++i) {
    const QString key = Skins::ORDER[i];
    // The key is captured by value, because the loop's variable is gone when the click comes.
    QPushButton* swatch = _app.w->skin_swatch(key, [this, key] { choose_skin(key); });
    swatch->setObjectName("skin_" + key);
    grid->addWidget(swatch, i / 2, i % 2);
  }
  return _section(L::t("Скин"), swatches);
}

QWidget* SettingsScreen::_emoji_card() {
  const Widgets& w = *_app.w;
  VBox* body = w.vbox(14);
  // The ticker of the message renderer holds the choice and stores it.
  EmojiTicker* ticker = _app._chat ? _app._chat->links->emoji() : nullptr;
  // Without a chat screen there is no ticker to ask, so the stored choice is read directly, and
  // animation counts as on when nothing was stored.
  const bool playing =
      ticker ? ticker->playing()
             : ConfigFile::read().get_bool(EmojiTicker::SECTION, EmojiTicker::KEY, true);
  auto* animate = new SettingsSwitch(w.skin, L::t("Анимация смайликов"), playing, 28,
                                     [this](bool on) { _set_emoji_animation(on); });
  animate->setObjectName("settings_emoji_anim");
  body->add(animate);
  body->add(w.label(L::t("Пока смайлик на экране, анимация расходует чуть больше заряда. "
                         "Выключена — смайлики стоят картинкой."),
                    "Muted"));
  return _section(L::t("Смайлики"), body);
}

QWidget* SettingsScreen::_images_card() {
  const Widgets& w = *_app.w;
  VBox* body = w.vbox(14);
  body->add(
      w.label(L::t("Иконки вещей и персонажи скачиваются с сайта один раз и хранятся на телефоне."),
              "Muted"));
  QPushButton* clear = w.button(L::t("Очистить кэш картинок"), [this] { clear_images(); });
  clear->setObjectName("settings_clear_images");
  body->add(clear);
  return _section(L::t("Картинки"), body);
}

QWidget* SettingsScreen::_language_card() {
  const Widgets& w = *_app.w;
  VBox* body = w.vbox(14);
  HBox* buttons = w.hbox(14);
  const QString current = Connection::language();
  for (const auto& [code, name] : LANGUAGES) {
    const QString key = code;
    QPushButton* button = w.button(
        name, [this, key] { choose_language(key); }, key == current ? "AccentButton" : QString());
    // choose_language finds the button again by this object name, so the prefix must stay the same
    // in both places.
    button->setObjectName("language_" + key);
    set_choice_kind(button, ChoiceKind::Option);
    // Records the current language as the chosen option in addition to the accent look, which only
    // the eye can tell.
    set_chosen(button, key == current);
    buttons->add(button, 1);
  }
  body->add(buttons);
  body->add(w.label(L::t("На этом языке и экраны приложения, и сообщения сервера: отказы, "
                         "системные строки, имена НПС, вещи и задания."),
                    "Muted"));
  // The title names both languages and stays as it is in either.
  return _section("Язык / Language", body);
}

QWidget* SettingsScreen::_account_card() {
  const Widgets& w = *_app.w;
  VBox* body = w.vbox(14);
  // Kept in a member, unlike the sign-out button, so it can be reached after the card is built.
  change_button = w.button(L::t("Сменить персонажа"), [this] { _app._change_character(); });
  change_button->setObjectName("change_character");
  body->add(change_button);
  QPushButton* sign_out = w.button(L::t("Выйти из аккаунта"), [this] { _app._sign_out(); });
  sign_out->setObjectName("settings_sign_out");
  body->add(sign_out);
  return _section(L::t("Аккаунт"), body);
}

// ---- Choices ------------------------------------------------------------------------------

void SettingsScreen::choose_skin(const QString& key) {
  // The rebuild deletes this screen and the swatch being clicked: let the click finish first.
  App* app = &_app;
  // The deferred call captures the app and a copy of the key, never this: the screen may be gone
  // by the time it runs.
  FrameLoop::current()->defer([app, key] { app->_set_skin(key); }, app);
}

void SettingsScreen::choose_language(const QString& code) {
  // Moves the accent to the picked button right away, ahead of the deferred rebuild.
  for (const auto& [lang, name] : LANGUAGES) {
    if (auto* button = findChild<QPushButton*>(QString("language_") + lang)) {
      set_variation(button, code == QLatin1String(lang) ? "AccentButton" : QString());
      // Style sheet rules that depend on a property are matched when a widget is polished, so
      // without this pair the button could keep its old look.
      button->style()->unpolish(button);
      button->style()->polish(button);
    }
  }
  // The connection and the texts switch language before the location names are reloaded and the
  // interface is rebuilt, so both of those already work in the new language.
  _app.conn->set_language(code);
  L::set_language(code);
  _app._reload_location_names();
  App* app = &_app;
  FrameLoop::current()->defer([app] { app->_build_ui(); }, app);
}

// Mirrors the two cases in _emoji_card: a living ticker takes the new state and stores it itself;
// without one the choice is written under the same section and key the card reads.
void SettingsScreen::_set_emoji_animation(bool on) {
  if (_app._chat && _app._chat->links->emoji())
    _app._chat->links->emoji()->set_playing(on);
  else
    config_set(EmojiTicker::SECTION, EmojiTicker::KEY, Value(on));
}

// The cache reports how many bytes it freed, and the toast shows that amount as text.
void SettingsScreen::clear_images() {
  const qint64 freed = ImageCache::clear();
  _app.toast(App::fill(L::t("Кэш очищен: %s"), {freed_size_text(freed)}));
}

QString SettingsScreen::freed_size_text(qint64 bytes) {
  // A small amount gets words instead of a figure that could round to 0.0.
  if (bytes < SHOWN_BYTES_MIN) return L::t("меньше 0,1 МБ");
  // A megabyte is 1048576 bytes here, so 2621440 bytes give 2.5 before L::decimal adapts the
  // number.
  const QString number = L::decimal(QString::asprintf("%.1f", double(bytes) / 1048576.0));
  // The translated text is not used as a format: its %.1f is replaced as plain characters with the
  // finished number, so a translation has to keep that marker exactly.
  return L::t("%.1f МБ").replace(QLatin1String("%.1f"), number);
}

}  // namespace vorn
