#include "social/person_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "kit/avatar.h"
#include "kit/widgets.h"

namespace vorn {

PersonRow::PersonRow(const Widgets& w, int avatar_side, std::vector<Button> buttons) {
  set_variation(this, "Card");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(SPACING);
  if (avatar_side > 0) {
    _avatar = w.avatar(QString(), avatar_side, {});
    row->addWidget(_avatar);
  }
  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  _title = w.label(QString(), {}, NAME_FONT_SIZE);
  _line = w.label(QString(), "Muted");
  texts->addWidget(_title);
  texts->addWidget(_line);
  row->addLayout(texts, 1);
  _badge = w.badge(0);
  _badge->hide();
  row->addWidget(_badge);
  for (Button& b : buttons) {
    Action action = std::move(b.action);
    QPushButton* button = w.button(
        b.text,
        [this, action] {
          if (action) action(_record);
        },
        b.variation);
    if (!b.object_name.isEmpty()) button->setObjectName(b.object_name);
    row->addWidget(button);
    _buttons.push_back(button);
  }
}

void PersonRow::show_person(const Value& record, const QString& name, const QString& title,
                            const QString& line, const QColor& dot, int unread) {
  _record = record;
  if (_avatar) _avatar->show_player(name, dot);
  if (_title->text() != title) _title->setText(title);
  if (_line->text() != line) _line->setText(line);
  _title->setVisible(!title.isEmpty());
  _line->setVisible(!line.isEmpty());
  if (unread > 0) _badge->setText(QStringLiteral(" %1 ").arg(unread));
  _badge->setVisible(unread > 0);
}

void PersonRow::set_button_shown(int index, bool shown) {
  if (index >= 0 && index < int(_buttons.size())) _buttons[size_t(index)]->setVisible(shown);
}

}  // namespace vorn
