/*
 * Draws the accounts tab from what AdminScreen has stored and turns clicks into requests sent
 * through it. The list view shows the search row, one card per found account and a pager that
 * repeats the stored query. The account view shows the account, its characters and logins, and
 * adds the ban controls when the data carries "manage". Drawing only reads replies already in the
 * screen's state. The callbacks hold the screen by reference, so it must outlive the widgets made
 * here, while ids and names are captured by value.
 */
#include "admin/admin_accounts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "admin/admin_format.h"
#include "admin/admin_screen.h"
#include "kit/bidi_text.h"
#include "kit/drop_down.h"
#include "kit/widgets.h"
#include "platform/l.h"
#include "shell/app.h"

namespace vorn {

namespace {

// Used when the server's "reason_max" is not a usable length.
constexpr int REASON_MAX_DEFAULT = 200;
constexpr int LOGINS_FONT_SIZE = 28;
// Names the search field and also goes along with the request that sends its text.
constexpr char SEARCH_KEY[] = "accounts_search";

QString str(const Value& v) {
  return QString::fromStdString(v.as_str());
}
// App::fill is given its arguments as strings here, even for %d, so numbers are turned into text
// first.
QString num(qint64 n) {
  return QString::number(n);
}

// Pages count from 0. A new search asks for page 0, and the pager asks for the neighbour of the
// page it shows.
void search(AdminScreen& screen, const QString& text, qint64 page) {
  // Kept as the shown search only once it went: offline the list still shows the last one.
  if (screen.send({Value("accounts"), Value(text.toStdString()), Value(page)}, {SEARCH_KEY}))
    screen.state().query = text;
}

void search_row(AdminScreen& screen) {
  // The pointer turns null once the field is destroyed, and find checks it because the button
  // holds a copy of the same callback.
  QPointer<QLineEdit> field =
      screen.field(SEARCH_KEY, L::t("Логин, почта или персонаж"), screen.state().query);
  auto find = [&screen, field] {
    if (field) search(screen, field->text().trimmed(), 0);
  };
  QObject::connect(field, &QLineEdit::returnPressed, field, find);
  HBox* row = screen.row();
  row->add(field, 1);
  row->add(screen.button("accounts_find", L::t("Найти"), "AccentButton", find));
  screen.add(row);
}

// A painted card: a search can list thousands of accounts.
void account_row(AdminScreen& screen, const Value& account) {
  // Copied out because the click comes later, when the account value this row was drawn from may
  // have been replaced.
  const qint64 id = account["id"].as_int(0);
  QStringList names;
  for (const Value& name : account["chars"].as_array()) names << visible_name(str(name));
  // With characters Ann and Bob and a ban, the line ends up as "забанен · Ann, Bob".
  QString muted = names.isEmpty() ? L::t("персонажей нет") : names.join(", ");
  if (!account["ban"].is_null()) muted = L::t("забанен · ") + muted;
  screen.add_card(
      App::fill("%s · %s", {visible_name(str(account["username"])), str(account["role"])}),
      str(account["email"]), muted, "›",
      [&screen, id] {
        screen.send({Value("account"), Value(id)});
      },
      App::fill(L::t("Открыть учётную запись %s"), {visible_name(str(account["username"]))}),
      "account:" + QString::number(id));
}

void pager(AdminScreen& screen, const Value& accounts) {
  // Any int64 may arrive: the page is held inside the pages there are.
  const qint64 pages = std::max<qint64>(accounts["pages"].as_whole(1), 1);
  // The order matters: pages is first raised to at least 1, because std::clamp needs its lower
  // bound not to exceed the upper one. Page 9 of 3 becomes index 2 and reads "стр. 3 из 3"; page 0
  // of 0 reads "стр. 1 из 1" with neither button. Adding 1 below cannot overflow, as page stays
  // under pages.
  const qint64 page = std::clamp<qint64>(accounts["page"].as_whole(0), 0, pages - 1);
  HBox* row = screen.row();
  // The pager pages through the last search, whatever the field holds now.
  if (page > 0)
    row->add(screen.button("accounts_prev", L::t("‹ Назад"), "FlatButton",
                           [&screen, page] { search(screen, screen.state().query, page - 1); }));
  QLabel* where = screen.app().w->label(
      App::fill(L::t("Найдено %d · стр. %d из %d"),
                {num(accounts["total"].as_int(0)), num(page + 1), num(pages)}),
      "Muted");
  where->setObjectName("accounts_pages");
  where->setAlignment(Qt::AlignCenter);
  row->add(where, 1);
  if (page + 1 < pages)
    row->add(screen.button("accounts_next", L::t("Дальше ›"), "FlatButton",
                           [&screen, page] { search(screen, screen.state().query, page + 1); }));
  screen.add(row);
}

// Anything but a map means no ban. An end time of 0 stands for a ban without end, so it must be
// tested before formatting: AdminFormat::date would turn it into a dash.
QString ban_line(const Value& ban) {
  if (!ban.is_map()) return L::t("не забанен");
  const qint64 until = ban["until"].as_int(0);
  return App::fill(
      L::t("забанен %s: %s"),
      {until == 0 ? L::t("навсегда") : L::t("до ") + AdminFormat::date(until), str(ban["reason"])});
}

void character_card(AdminScreen& screen, const Value& c) {
  screen.add(
      screen
          .card(
              visible_name(str(c["name"])),
              App::fill("%s · %d / %d", {screen.app().job_name(c["job_class"].as_int(0)),
                                         num(c["level"].as_int(0)), num(c["job_level"].as_int(0))}),
              App::fill("%s · %s", {AdminFormat::where_title(str(c["where"])), str(c["location"])}))
          .frame);
}

// Keeps the order the logins arrive in. The caller leaves the card out for an empty list, so the
// heading does not stand alone.
void logins_card(AdminScreen& screen, const Value& logins) {
  const Widgets& w = *screen.app().w;
  VBox* box = w.vbox(8);
  box->add(w.label(L::t("Последние входы"), {}, LOGINS_FONT_SIZE));
  for (const Value& login : logins.as_array())
    box->add(w.label(App::fill("%s · %s %s", {AdminFormat::date(login["at"].as_int(0)),
                                              str(login["source"]), str(login["method"])}),
                     "Muted"));
  screen.add(w.card(box));
}

// Each item shows a readable title and carries the server's own key as its data. Lookups, drafts
// and the ban command use the key, so translated titles never reach the server.
QComboBox* durations_box(AdminScreen& screen, const QString& key, const Value& durations) {
  // The kit's drop-down: the field look, with a room of its own for the arrow.
  auto* box = new DropDown(screen.app().w->skin);
  box->setObjectName(key);
  for (const Value& d : durations.as_array())
    box->addItem(AdminFormat::duration_title(str(d)), str(d));
  // The second duration is the default: 1h, 1d, 7d preselects 1d, and a list of one preselects its
  // only entry.
  const QString preset = durations.as_array().size() >= 2 ? str(durations[1]) : str(durations[0]);
  const int chosen = box->findData(screen.state().draft(key, preset));
  // A draft may name a duration the list no longer offers; findData then gives -1 and the preset
  // takes over.
  box->setCurrentIndex(chosen >= 0 ? chosen : box->findData(preset));
  // activated fires for the user's choices only, so the setCurrentIndex above does not store the
  // preset as a draft.
  QObject::connect(box, &QComboBox::activated, box, [&screen, key, box](int index) {
    screen.state().set_draft(key, box->itemData(index).toString());
  });
  return box;
}

// The ban controls are drawn for a banned account too, below the button that lifts the ban. Both
// buttons go through screen.ask with the question, the caption of the confirming button and the
// command to send.
void ban_card(AdminScreen& screen, const Value& data, const Value& account) {
  const Widgets& w = *screen.app().w;
  const qint64 id = account["id"].as_int(0);
  const QString name = visible_name(str(account["username"]));  // shown in the questions only
  VBox* box = w.vbox(8);
  box->add(screen.heading(L::t("Бан")));
  if (account["ban"].is_map())
    box->add(screen.button("account_unban", L::t("Снять бан"), "AccentButton", [&screen, id, name] {
      screen.ask(App::fill(L::t("Снять бан с %s? Аккаунт снова сможет входить в игру, на сайт и "
                                "в приложение."),
                           {name}),
                 L::t("Снять бан"), {Value("unban"), Value(id)});
    }));
  // The account id is part of both keys, so a reason typed for one account does not turn up under
  // another.
  const QString duration_key = "ban_duration_" + num(id);
  const QString reason_key = "ban_reason_" + num(id);
  QPointer<QComboBox> durations = durations_box(screen, duration_key, data["durations"]);
  box->add(durations);
  QPointer<QLineEdit> reason =
      screen.field(reason_key, L::t("Причина — её увидит игрок"), QString(),
                   AdminFormat::length_limit(data["reason_max"], REASON_MAX_DEFAULT));
  box->add(reason);
  box->add(screen.button(
      "account_ban", L::t("Забанить"), "FlatButton",
      [&screen, id, name, durations, reason, duration_key, reason_key] {
        // An empty duration list leaves the current index at -1, and there would be no key to
        // send.
        if (!durations || durations->currentIndex() < 0) {
          screen.refuse(L::t("Сервер не прислал сроков бана — забанить нельзя."));
          return;
        }
        // A reason of spaces alone becomes empty: the question then leaves out its line, and the
        // command still carries the empty string in its place.
        const QString why = reason ? reason->text().trimmed() : QString();
        QString question = App::fill(L::t("Забанить %s (срок: %s)? Вход в игру, на сайт и в "
                                          "приложение закроется сразу, на форуме — на тот же "
                                          "срок."),
                                     {name, durations->currentText()});
        if (!why.isEmpty()) question += "\n" + App::fill(L::t("Игрок увидит причину: %s"), {why});
        // The command is put together now, from the same values the question shows, so later edits
        // to the fields cannot change what is confirmed. The question shows the title, "1 день",
        // while the command carries the key, "1d".
        screen.ask(
            question, L::t("Забанить"),
            {Value("ban"), Value(id), Value(durations->currentData().toString().toStdString()),
             Value(why.toStdString())},
            {duration_key, reason_key});
      }));
  box->add(w.label(L::t("Бан закрывает вход в игру, на сайт и в приложение, а на форуме — тот же "
                        "срок."),
                   "Muted"));
  screen.add(w.card(box));
}

}  // namespace

void AdminAccounts::draw_list(AdminScreen& screen) {
  search_row(screen);
  // Read in place: a search may hold thousands of accounts.
  const Value::Map& accounts = screen.state().accounts;
  // An empty map, not an empty "rows", means there is nothing to show yet. A reply without matches
  // goes on to the pager and shows its total.
  if (accounts.empty()) {
    screen.add_line(L::t("Загрузка…"));
    return;
  }
  // The return type is spelled out because a lambda returning plain auto would copy the value,
  // here all the rows.
  const auto field = [&accounts](const char* key) -> const Value& {
    return accounts.get(std::string_view(key));
  };
  for (const Value& row : field("rows").as_array()) account_row(screen, row);
  // The pager gets a small map of its three fields, without the rows.
  pager(
      screen,
      Value::map({{"page", field("page")}, {"pages", field("pages")}, {"total", field("total")}}));
}

void AdminAccounts::draw_account(AdminScreen& screen) {
  const Value data(screen.state().data);
  const Value& account = data["account"];
  // A missing account and an empty map are both treated as not found.
  if (!account.is_map() || account.as_map().empty()) {
    screen.add_line(L::t("Аккаунт не найден."));
    return;
  }
  QString email = str(account["email"]);
  // Without the flag the address counts as not confirmed.
  if (!account["confirmed"].as_bool(false)) email += L::t(" (не подтверждена)");
  screen.add(screen
                 .card(App::fill("%s · %s",
                                 {visible_name(str(account["username"])), str(account["role"])}),
                       email,
                       App::fill(L::t("#%d · с %s · %s"),
                                 {num(account["id"].as_int(0)),
                                  AdminFormat::date(account["created_at"].as_int(0)),
                                  ban_line(account["ban"])}))
                 .frame);
  for (const Value& c : account["chars"].as_array()) character_card(screen, c);
  if (!account["logins"].as_array().empty()) logins_card(screen, account["logins"]);
  // Without "manage" the ban card stays hidden.
  if (account["manage"].as_bool(false)) ban_card(screen, data, account);
}

}  // namespace vorn
