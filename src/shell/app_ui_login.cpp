// The login screen: building it and drawing it from the session state.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "kit/widgets.h"
#include "platform/l.h"
#include "platform/secret_store.h"
#include "shell/app.h"
#include "shell/site_login.h"
#include "wire/connection.h"
#include "wire/websockets_client.h"  // Connection::transport() needs the full type

namespace vorn {

namespace {
// Gives null when the key is absent, the widget has been deleted or its type is not T, so every
// caller tests the result.
template <typename T>
T* named(const QHash<QString, QPointer<QWidget>>& ui, const char* key) {
  return qobject_cast<T*>(ui.value(key).data());
}
}  // namespace

// Creates every field and button regardless of the session state; _render_login() then decides
// which of them are visible.
QWidget* App::_build_login() {
  // One key serves as both object name and _ui entry. _render_login() looks widgets up by these
  // strings, so a key renamed in one place only would silently stop that widget from updating.
  auto keep = [this](const char* key, QWidget* widget) {
    widget->setObjectName(key);
    _ui.insert(key, widget);
  };
  VBox* column = w->vbox(18);
  column->add_stretch(1);
  column->add(w->logo(220), 0, Qt::AlignHCenter);
  QLabel* title = w->label("Vorn", {}, 80, "accent");
  title->setAlignment(Qt::AlignCenter);
  column->add(title);
  QLabel* tagline = w->label(L::t("Друзья, личка и персонаж — с телефона"), "Muted", 26);
  tagline->setAlignment(Qt::AlignCenter);
  column->add(tagline);

  VBox* form = w->vbox(16);
  QLineEdit* login = w->edit(L::t("Логин или почта"));
  // Filled from _login, so the name is there again after a skin or language change rebuilds the
  // screen.
  login->setText(_login);
  keep("login_edit", login);
  form->add(login);

  HBox* password_row = w->hbox(12);
  // The row is kept as well as the field, so that hiding it removes the password and its eye
  // button together.
  keep("password_row", password_row);
  QLineEdit* password = w->edit(L::t("Пароль"));
  password->setEchoMode(QLineEdit::Password);
  keep("password_edit", password);
  password_row->add(password, 1);
  QPushButton* eye = w->button(QString(), {}, "FlatButton");
  eye->setIcon(w->eye_icon(false));
  eye->setIconSize(QSize(Widgets::EYE_PX, Widgets::EYE_PX));
  eye->setCheckable(true);
  eye->setAccessibleName(L::t("Показать пароль"));
  // Guarded pointers turn null when their widget is deleted, so a late toggle touches neither of
  // them.
  QPointer<QLineEdit> password_field = password;
  QPointer<QPushButton> eye_button = eye;
  connect(eye, &QPushButton::toggled, this, [this, password_field, eye_button](bool shown) {
    if (password_field)
      password_field->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    // The icon shows the state: slashed while the password is readable.
    if (eye_button) eye_button->setIcon(w->eye_icon(shown));
  });
  keep("eye", eye);
  password_row->add(eye);
  form->add(password_row);

  QLineEdit* code = w->edit(L::t("Код 2FA из приложения"));
  // This only suggests a digit keyboard to the platform; it does not validate what is entered.
  code->setInputMethodHints(Qt::ImhDigitsOnly);
  keep("code_edit", code);
  form->add(code);

  QPushButton* enter = w->button(
      L::t("Войти"), [this] { _on_login_pressed(); }, "AccentButton");
  keep("login_button", enter);
  form->add(enter);
  // Submitting a field presses "Войти", so it does nothing while the button is disabled
  // (an attempt or a web-site sign-in under way).
  auto submit = [this] {
    // The button is looked up at the moment of submitting, so the lambda holds no pointer to it.
    auto* button = named<QPushButton>(_ui, "login_button");
    if (button && button->isEnabled()) _on_login_pressed();
  };
  connect(password, &QLineEdit::returnPressed, this, submit);
  connect(code, &QLineEdit::returnPressed, this, submit);

  QPushButton* site = w->button(L::t("Войти через Google или сайт"), [this] { _on_site_button(); });
  keep("site_button", site);
  form->add(site);
  QPushButton* other = w->button(
      L::t("Войти в другой аккаунт"), [this] { _forget_account(); }, "FlatButton");
  keep("other_account", other);
  form->add(other);
  QLabel* message = w->label(QString(), {}, 26);
  message->setAlignment(Qt::AlignCenter);
  keep("login_message", message);
  form->add(message);
  column->add(w->card(form));
  column->add_stretch(1);

  const QString host = Connection::server_config().host;
  QLabel* footer =
      w->label(App::fill(L::t("Сервер %s · версия %s"), {host, _version()}), "Muted", 22);
  footer->setAlignment(Qt::AlignCenter);
  column->add(footer);
  return column;
}

// Two flags drive the form. With a stored token the password row and site button are hidden, the
// login is read-only and "Войти в другой аккаунт" appears; without one it is the reverse. The code
// field follows _awaiting_code alone.
void App::_render_login() {
  const bool remembered = SecretStore::instance().has_token();
  if (auto* message = named<QLabel>(_ui, "login_message")) {
    message->setText(_login_message);
    message->setStyleSheet(
        QString("color: %1;").arg(skin->color(_login_message_error ? "error" : "muted").name()));
    // An empty message is hidden, so it takes up no room in the form.
    message->setVisible(!_login_message.isEmpty());
  }
  if (auto* code = _ui.value("code_edit").data()) code->setVisible(_awaiting_code);
  if (auto* row = _ui.value("password_row").data()) row->setVisible(!remembered);
  if (auto* site = named<QPushButton>(_ui, "site_button")) {
    site->setVisible(!remembered);
    // The same button starts and cancels the web-site sign-in, so its text has to follow
    // _site->active().
    site->setText(_site->active() ? L::t("Отменить вход через сайт")
                                  : L::t("Войти через Google или сайт"));
  }
  if (auto* login = named<QLineEdit>(_ui, "login_edit")) {
    login->setReadOnly(remembered);
    // Re-polish so the read-only look of the theme applies at once.
    login->style()->unpolish(login);
    login->style()->polish(login);
  }
  if (auto* other = _ui.value("other_account").data()) other->setVisible(remembered);
}

}  // namespace vorn
