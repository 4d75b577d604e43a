/*
 * Fills a vertical layout with one row per ignored name, or with a single note when there is
 * nothing to list. Each render() clears the layout and rebuilds it whole, and records the list's
 * revision so that showEvent() can skip the work when nothing changed.
 */
#include "social/ignore_settings.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "kit/bidi_text.h"
#include "kit/widgets.h"
#include "platform/l.h"
#include "shell/app.h"
#include "social/ignore_list.h"
#include "social/person_row.h"

namespace vorn {

IgnoreSettings::IgnoreSettings(App& app, QWidget* parent) : QWidget(parent), _app(app) {
  _rows = new QVBoxLayout(this);
  _rows->setContentsMargins(0, 0, 0, 0);
  _rows->setSpacing(10);
  render();
}

void IgnoreSettings::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (_drawn != _app.ignored->revision()) render();
}

void IgnoreSettings::render() {
  _drawn = _app.ignored->revision();
  App::clear_layout(_rows);
  const Widgets& w = *_app.w;
  // Tested before the empty list, because without an account the list is empty too and the wrong
  // note would appear.
  if (_app.ignored->account().isEmpty()) {
    _rows->addWidget(w.label(L::t("Список появится, когда вы войдёте персонажем."), "Muted"));
    return;
  }
  if (_app.ignored->empty()) {
    QLabel* none = w.label(L::t("Вы никого не игнорируете. Игрока можно добавить долгим нажатием "
                                "на его имя в чате или кнопкой ⊘ в списке «Онлайн»."),
                           "Muted");
    none->setObjectName("ignore_none");
    _rows->addWidget(none);
    return;
  }
  for (const QString& name : _app.ignored->names()) {
    HBox* row = w.hbox(12);
    QLabel* label = w.label(visible_name(name));
    // QLabel otherwise guesses the format, and a name that looks like HTML would be rendered as
    // such.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    row->add(label, 1);
    // The action holds its own copy of the name, since removing the player erases the list entry
    // it came from.
    QPushButton* stop = w.button(
        L::t("Не игнорировать"),
        [this, name] {
          _app._set_ignored(name, false);
          render();
        },
        "FlatButton");
    stop->setObjectName("ignore_stop");
    stop->setAccessibleName(PersonRow::spoken("Не игнорировать %s", name));
    row->add(stop);
    _rows->addWidget(row);
  }
}

}  // namespace vorn
