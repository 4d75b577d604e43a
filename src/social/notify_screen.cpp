/*
 * Builds the notification settings as cards in a scrolling column and wires each control straight
 * to a Notify setter. Controls take their starting values from Notify while the cards are built
 * and are not refreshed afterwards, except the friend switches, which render_friends() makes anew.
 * The constructor leaves the friend box empty; showEvent() fills it, and a FriendList packet
 * refills it while the screen is visible. The control callbacks hold the Notify pointer and copied
 * keys rather than the screen, so Notify has to outlive the controls.
 */
#include "social/notify_screen.h"

#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "kit/bidi_text.h"
#include "kit/pull_scroll.h"
#include "kit/widgets.h"
#include "platform/frame_loop.h"
#include "platform/l.h"
#include "shell/app.h"
#include "social/notify.h"
#include "social/settings_controls.h"
#include "wire/connection.h"
#include "wire/websockets_client.h"  // Connection::transport() needs the full type

namespace vorn {

NotifyScreen::NotifyScreen(App& app, QWidget* parent) : QWidget(parent), _app(app) {
  const Widgets& w = *_app.w;
  setStyleSheet(SettingsPicker::style_sheet(w.skin));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(18);
  column->addWidget(_app.back_header(L::t("Уведомления"),
                                     L::t("В открытом приложении и push на закрытый телефон"),
                                     "notify_back", [this] { _app._go_back(); }));
  VBox* content = w.vbox(18);
  content->add(_events_card());
  content->add(_quiet_card());
  content->add(_friends_card());
  content->add_stretch(1);
  PullScroll::pass_touch(content);
  column->addWidget(w.pull(content, {}), 1);

  // The screen is the context: a rebuilt tree leaves no subscription of the old one behind.
  connect(_app.conn, &Connection::packet_received, this,
          [this](const std::string& action, const Value::Array&) {
            // A hidden screen needs no refresh, since showEvent() rebuilds the friends on the next
            // show. The flag lets several FriendList packets that arrive before the deferred call
            // share one rebuild.
            if (action != "FriendList" || !isVisible() || _friends_queued) return;
            _friends_queued = true;
            FrameLoop::current()->defer(
                [this] {
                  // Cleared before drawing, so a later packet can queue again. Visibility is
                  // tested anew because the screen may have been hidden since the packet came.
                  _friends_queued = false;
                  if (isVisible()) render_friends();
                },
                this);
          });
}

void NotifyScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  render_friends();
}

// ---- Events -------------------------------------------------------------------------------

QWidget* NotifyScreen::_events_card() {
  const Widgets& w = *_app.w;
  VBox* box = w.vbox(14);
  box->add(w.label(L::t("События"), {}, 32));
  for (int i = 0; i < Notify::EVENT_COUNT; ++i) box->add(_event_block(i));
  return w.card(box);
}

// One index serves both DEFAULTS and settings, which share their order; changes go to Notify under
// the event's name, not the index.
QWidget* NotifyScreen::_event_block(int index) {
  const Widgets& w = *_app.w;
  const Notify::Setting& s = _app.notify->settings[index];
  const QString event = Notify::DEFAULTS[index].name;
  Notify* notify = _app.notify;
  VBox* block = w.vbox(6);

  auto* on = new SettingsSwitch(w.skin, L::t(Notify::DEFAULTS[index].title), s.on, 28,
                                [notify, event](bool v) { notify->set_value(event, "on", v); });
  on->setObjectName("notify_on_" + event);
  block->add(on);

  HBox* row = w.hbox(12);
  QStringList names;
  // Entry 0 of SOUNDS is the empty key, so a stored sound that matches no entry shows as silent. A
  // stored "poring_move" selects 3.
  int current = 0;
  for (int k = 0; k < int(Notify::SOUNDS.size()); ++k) {
    names << L::t(Notify::SOUNDS[k].name);
    if (s.sound == QLatin1String(Notify::SOUNDS[k].key)) current = k;
  }
  auto* sound = new SettingsPicker(names, current, [notify, event](int k) {
    // The picker's index is an index into SOUNDS because names was filled in that order; anything
    // outside the table changes nothing.
    if (k >= 0 && k < int(Notify::SOUNDS.size()))
      notify->set_value(event, "sound", Value(Notify::SOUNDS[k].key));
  });
  sound->setObjectName("notify_sound_" + event);
  const QString title = L::t(Notify::DEFAULTS[index].title);
  sound->setAccessibleName(App::fill(L::t("Звук: %s"), {title}));
  row->add(sound, 1);
  auto* vibrate =
      new SettingsSwitch(w.skin, L::t("Вибрация"), s.vibrate, 24,
                         [notify, event](bool v) { notify->set_value(event, "vibrate", v); });
  vibrate->setObjectName("notify_vibrate_" + event);
  // The visible caption is the same in every event's block, so the spoken name adds the event's
  // title to tell the switches apart.
  vibrate->setAccessibleName(App::fill(L::t("Вибрация: %s"), {title}));
  vibrate->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  row->add(vibrate);
  block->add(row);
  return block;
}

// ---- Quiet hours --------------------------------------------------------------------------

QWidget* NotifyScreen::_quiet_card() {
  const Widgets& w = *_app.w;
  Notify* notify = _app.notify;
  VBox* box = w.vbox(6);
  auto* on = new SettingsSwitch(w.skin, L::t("Тихие часы — без звука и вибрации"), notify->quiet.on,
                                28, [notify](bool v) { notify->set_quiet("on", v); });
  on->setObjectName("quiet_on");
  box->add(on);

  HBox* row = w.hbox(12);
  for (const auto& [caption, key] : {std::pair{"с", "from"}, std::pair{"до", "to"}}) {
    QLabel* label = w.label(L::t(caption), "Muted");
    label->setWordWrap(false);
    row->add(label);
    // key is a plain char pointer here; QLatin1String makes the test compare the text, where two
    // bare pointers would compare addresses.
    row->add(
        _hour_picker(key, key == QLatin1String("from") ? notify->quiet.from : notify->quiet.to));
  }
  row->add_stretch(1);
  box->add(row);
  return w.card(box);
}

QWidget* NotifyScreen::_hour_picker(const QString& key, int hour) {
  QStringList hours;
  // Row number and hour are the same, 0 to 23, so the picked index goes to set_quiet()
  // unconverted: row 23 reads "23:00" and is saved as 23.
  for (int h = 0; h < 24; ++h) hours << QString::asprintf("%02d:00", h);
  Notify* notify = _app.notify;
  auto* picker = new SettingsPicker(hours, hour, [notify, key](int h) {
    if (h >= 0) notify->set_quiet(key, Value(h));
  });
  picker->setObjectName("quiet_" + key);
  picker->setAccessibleName(key == QLatin1String("from") ? L::t("Тихие часы: с")
                                                         : L::t("Тихие часы: до"));
  picker->setMinimumWidth(160);
  picker->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  return picker;
}

// ---- Friends ------------------------------------------------------------------------------

QWidget* NotifyScreen::_friends_card() {
  const Widgets& w = *_app.w;
  VBox* box = w.vbox(14);
  box->add(w.label(L::t("Вход друзей"), {}, 32));
  box->add(w.label(L::t("Выключите тех, о ком знать не нужно: ни уведомлений, ни push, когда они "
                        "заходят в игру или в приложение и выходят. Общие переключатели «Друг "
                        "зашёл…» — выше."),
                   "Muted"));
  // Stays empty until render_friends() fills it. The pointer is kept so that a refresh replaces
  // the switches alone and leaves the rest of the card standing.
  _friends = w.vbox(6);
  _friends->setObjectName("notify_friends");
  box->add(_friends);
  return w.card(box);
}

// Walks both names together: where both stand at a digit, the whole digit runs are compared as
// numbers, otherwise one case-folded character each. "Bob2" against "bob10" matches through "bob",
// then 2 against 10 puts Bob2 first.
bool NotifyScreen::natural_less(const QString& a, const QString& b) {
  qsizetype i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i].isDigit() && b[j].isDigit()) {
      qsizetype ei = i, ej = j;
      while (ei < a.size() && a[ei].isDigit()) ++ei;
      while (ej < b.size() && b[ej].isDigit()) ++ej;
      // Compare the runs by value: drop leading zeros, then the longer run is larger.
      QStringView ra = QStringView(a).mid(i, ei - i), rb = QStringView(b).mid(j, ej - j);
      while (ra.size() > 1 && ra[0] == u'0') ra = ra.mid(1);
      while (rb.size() > 1 && rb[0] == u'0') rb = rb.mid(1);
      // Working on length and then digits, never on a converted integer, means a run of any length
      // cannot overflow. "007" shrinks to "7" and sorts before "12" because one digit is fewer
      // than two.
      if (ra.size() != rb.size()) return ra.size() < rb.size();
      if (const int c = ra.compare(rb); c != 0) return c < 0;
      i = ei;
      j = ej;
      continue;
    }
    const QChar ca = a[i].toCaseFolded(), cb = b[j].toCaseFolded();
    if (ca != cb) return ca < cb;
    ++i;
    ++j;
  }
  // At least one name is used up here, and the one with less left goes first: "bob" before "bob2".
  // Names that match to the end, such as "a01" and "a1", give false both ways, as std::sort
  // requires of equal elements.
  return a.size() - i < b.size() - j;
}

void NotifyScreen::render_friends() {
  if (!_friends) return;
  // Clearing first keeps a repeated call from adding a second set of switches or leaving the "no
  // friends" label above a filled list.
  App::clear_layout(_friends->box());
  const Widgets& w = *_app.w;
  QStringList names;
  for (const Value& f : _app.friends) {
    const QString name = QString::fromStdString(f["name"].as_str());
    if (!name.isEmpty()) names << name;
  }
  std::sort(names.begin(), names.end(), &NotifyScreen::natural_less);
  if (names.isEmpty()) {
    QLabel* none = w.label(L::t("Друзей пока нет."), "Muted");
    none->setObjectName("notify_no_friends");
    _friends->add(none);
    return;
  }
  Notify* notify = _app.notify;
  for (const QString& name : names) {
    // A friend's name is shown as plain text: the switch paints it, never as markup.
    auto* item = new SettingsSwitch(w.skin, visible_name(name), notify->friend_on(name), 28,
                                    [notify, name](bool v) { notify->set_friend(name, v); });
    item->setObjectName("notify_friend_" + name);
    _friends->add(item);
  }
  // Repeated here because the constructor's call ran while this box was still empty, before these
  // switches existed.
  PullScroll::pass_touch(_friends);
}

}  // namespace vorn
