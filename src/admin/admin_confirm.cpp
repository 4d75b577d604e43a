#include "admin/admin_confirm.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "kit/widgets.h"
#include "platform/l.h"

namespace vorn {

namespace {
constexpr int SIDE_MARGIN = 40;
constexpr int QUESTION_FONT_SIZE = 28;
}  // namespace

AdminConfirm::AdminConfirm(const Widgets& w, QWidget* parent) : QWidget(parent) {
  setObjectName("admin_confirm");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(SIDE_MARGIN, 0, SIDE_MARGIN, 0);
  VBox* column = w.vbox(18);
  _text = w.label(QString(), {}, QUESTION_FONT_SIZE);
  _text->setObjectName("admin_confirm_text");
  column->add(_text);
  HBox* buttons = w.hbox(12);
  _no = w.button(
      L::t("Отмена"),
      [this] {
        auto answer = std::move(_on_no);
        dismiss();
        if (answer) answer();
      },
      "FlatButton");
  _no->setObjectName("admin_confirm_no");
  // Made with a caption of its own length: the factory sizes one- and two-letter texts as
  // icons.
  _yes = w.button(
      L::t("Подтвердить"),
      [this] {
        auto answer = std::move(_on_yes);
        dismiss();
        if (answer) answer();
      },
      "AccentButton");
  _yes->setObjectName("admin_confirm_yes");
  buttons->add(_no, 1);
  buttons->add(_yes, 1);
  column->add(buttons);
  outer->addStretch(1);
  outer->addWidget(w.card(column));
  outer->addStretch(1);
  hide();
}

void AdminConfirm::ask(const QString& text, const QString& button, std::function<void()> on_yes,
                       std::function<void()> on_no) {
  _text->setText(text);
  _yes->setText(button);
  _on_yes = std::move(on_yes);
  _on_no = std::move(on_no);
  if (parentWidget()) setGeometry(parentWidget()->rect());
  show();
  raise();
}

void AdminConfirm::dismiss() {
  _on_yes = nullptr;
  _on_no = nullptr;
  hide();
}

void AdminConfirm::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0, 0, 0, 150));
}

}  // namespace vorn
