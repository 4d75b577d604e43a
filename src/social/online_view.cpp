#include "social/online_view.h"

#include <QLabel>
#include <QPushButton>
#include <QSet>

#include "chat/world_screen.h"
#include "kit/avatar.h"
#include "kit/pull_scroll.h"
#include "kit/widgets.h"
#include "platform/l.h"
#include "shell/app.h"

namespace vorn {

namespace {
QString str(const Value& v) {
  return QString::fromStdString(v.as_str());
}
}  // namespace

QString OnlineView::marks(const Value& player, bool is_friend) {
  QString out;
  if (is_friend) out += "  ♥";
  if (player["invisible"].as_bool()) out += "  🕶";
  if (player["incognito"].as_bool()) out += "  ?";
  return out;
}

void OnlineView::render() {
  if (_app.screen != "home" || _app.page != "online") {
    _dirty = true;
    return;
  }
  _draw();
}

void OnlineView::render_if_dirty() {
  if (_dirty) _draw();
}

void OnlineView::_draw() {
  _dirty = false;
  const Value record(_app.online);
  if (auto* game = qobject_cast<QLabel*>(_app._ui.value("count_game").data()))
    game->setText(QString::number(record["online"].as_int(0)));
  if (auto* app = qobject_cast<QLabel*>(_app._ui.value("count_app").data()))
    app->setText(QString::number(record["app"].as_int(0)));
  auto* list = qobject_cast<VBox*>(_app._ui.value("online_list").data());
  if (!list) return;
  App::clear_layout(list->box());
  if (_app._world) _app._world->add_card(list);
  const Value::Array& players = record["players"].as_array();
  if (players.empty()) list->add(_app.w->label(L::t("Сейчас никого нет в сети"), "Muted"));
  // Looked up once per draw, not once per row.
  const QString own = str(Value(_app.me)["name"]);
  QSet<QString> friend_names;
  for (const Value& f : _app.friends)
    if (f.is_map()) friend_names.insert(str(f["name"]));
  for (const Value& player : players) {
    const QString name = str(player["name"]);
    const bool in_app = player["app"].as_bool();
    const bool is_friend = friend_names.contains(name);
    HBox* row = _app.w->hbox(14);
    row->add(_app.w->avatar(name, Widgets::AVATAR_ROW, in_app ? "app" : "game"));
    VBox* texts = _app.w->vbox(0);
    texts->add(_app.w->label(name + marks(player, is_friend)));
    texts->add(_app.w->label(App::fill("%s · Lv %d", {_app.job_name(player["job_class"].as_int()),
                                                      QString::number(player["level"].as_int(1))}),
                             "Muted"));
    row->add(texts, 1);
    if (!is_friend && name != own)
      row->add(_app.w->button(
          "+", [this, name] { _app._add_friend(name); }, "FlatButton"));
    row->add(_app.w->button(
        "✉", [this, name] { _app._open_chat(name); }, "FlatButton"));
    list->add(row);
  }
  list->add_stretch();
  PullScroll::pass_touch(list);
}

}  // namespace vorn
