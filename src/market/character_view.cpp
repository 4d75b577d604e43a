#include "market/character_view.h"

#include <QLabel>
#include <QVBoxLayout>

#include "kit/widgets.h"
#include "platform/l.h"
#include "shell/app.h"

namespace vorn {

namespace {
QString str(const Value& v) {
  return QString::fromStdString(v.as_str());
}
}  // namespace

CharacterView::CharacterView(App& app, QWidget* parent) : QWidget(parent), _app(app) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  _box = _app.w->vbox(14);
  outer->addWidget(_box);
  outer->addStretch(1);
  render();
}

void CharacterView::_clear() {
  App::clear_layout(_box->box());
}

void CharacterView::show_loading() {
  _clear();
  _box->add(_app.w->label(L::t("Загружаю персонажа…"), "Muted"));
}

void CharacterView::render() {
  _clear();
  const Value sheet(_app.sheet);
  if (_app.sheet.empty()) {
    _box->add(_app.w->label(L::t("Потяните вниз, чтобы загрузить персонажа"), "Muted"));
    return;
  }
  const Value me(_app.me);
  VBox* card = _app.w->vbox(8);
  card->add(_app.w->label(str(me["name"]), "Title"));
  card->add(_app.w->label(App::fill("%s · Lv %d", {_app.job_name(me["job_class"].as_int()),
                                                   QString::number(me["level"].as_int(1))}),
                          "Muted"));
  const QString place =
      str(sheet["location"]).isEmpty() ? str(me["location"]) : str(sheet["location"]);
  if (!place.isEmpty()) card->add(_app.w->label("📍 " + _app.location_name(place)));
  card->add(_app.w->label(App::fill(
      L::t("HP %d / %d · SP %d / %d"),
      {QString::number(sheet["hp"].as_int()), QString::number(sheet["max_hp"].as_int()),
       QString::number(sheet["sp"].as_int()), QString::number(sheet["max_sp"].as_int())})));
  if (sheet["zeny"].is_int())
    card->add(_app.w->label("💰 " + QString::number(sheet["zeny"].as_int()) + " z"));
  _box->add(_app.w->card(card));
}

}  // namespace vorn
