/*
 * Asks a yes-or-no question over the screen and runs one of two callbacks. The panel is built
 * once; ask() replaces its texts and callbacks and shows it, and both buttons and the cancel
 * action end in _answer(). Calling dismiss() closes the question without running either callback.
 */
#include "admin/admin_confirm.h"

#include <QLabel>
#include <QPushButton>

#include "kit/widgets.h"
#include "platform/l.h"

namespace vorn {

namespace {
constexpr int QUESTION_FONT_SIZE = 28;
}  // namespace

// Static because it runs before the Overlay base is constructed, when no member exists yet. The
// constructor therefore finds the label and buttons again by their object names.
QWidget* AdminConfirm::_make_panel(const Widgets& w) {
  VBox* column = w.vbox(18);
  QLabel* text = w.label(QString(), {}, QUESTION_FONT_SIZE);
  text->setObjectName("admin_confirm_text");
  column->add(text);
  HBox* buttons = w.hbox(12);
  QPushButton* no = w.button(L::t("Отмена"), {}, "FlatButton");
  no->setObjectName("admin_confirm_no");
  // Made with a caption of its own length: the factory sizes one- and two-letter texts as
  // icons.
  QPushButton* yes = w.button(L::t("Подтвердить"), {}, "AccentButton");
  yes->setObjectName("admin_confirm_yes");
  buttons->add(no, 1);
  buttons->add(yes, 1);
  column->add(buttons);
  return w.card(column);
}

AdminConfirm::AdminConfirm(const Widgets& w, QWidget* parent)
    : Overlay(parent, _make_panel(w), "admin_confirm") {
  _text = panel()->findChild<QLabel*>("admin_confirm_text");
  _no = panel()->findChild<QPushButton*>("admin_confirm_no");
  _yes = panel()->findChild<QPushButton*>("admin_confirm_yes");
  connect(_no, &QPushButton::clicked, this, [this] { _answer(false); });
  connect(_yes, &QPushButton::clicked, this, [this] { _answer(true); });
  // The same panel serves later questions, so closing must not delete it.
  delete_when_closed = false;
  set_accept(_yes);
  set_cancel([this] { _answer(false); });
}

void AdminConfirm::ask(const QString& text, const QString& button, std::function<void()> on_yes,
                       std::function<void()> on_no) {
  _text->setText(text);
  _yes->setText(button);
  _on_yes = std::move(on_yes);
  _on_no = std::move(on_no);
  present();
}

void AdminConfirm::dismiss() {
  _on_yes = nullptr;
  _on_no = nullptr;
  close_overlay();
}

void AdminConfirm::_answer(bool yes) {
  // Moved out before dismiss() clears both callbacks. Running it last lets a callback call ask()
  // again without its new question being closed.
  auto answer = std::move(yes ? _on_yes : _on_no);
  dismiss();
  if (answer) answer();
}

}  // namespace vorn
