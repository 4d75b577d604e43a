/*
 * Builds the rows for incoming and sent friend requests, turns taps on them into server messages,
 * and runs the removal dialog and the announcement of a new request. Every operation leaves
 * through send(), which checks the connection and the entered character first. No state is kept
 * between calls: names and ids are read from the record the caller passes in.
 */
#include "social/friend_requests.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "kit/bidi_text.h"
#include "kit/overlay.h"
#include "kit/widgets.h"
#include "platform/l.h"
#include "shell/app.h"
#include "social/notify.h"
#include "social/person_row.h"
#include "wire/connection.h"
#include "wire/error_log.h"
#include "wire/websockets_client.h"  // Connection::transport() needs the full type

namespace vorn {

namespace {

QString str(const Value& v) {
  return QString::fromStdString(v.as_str());
}

}  // namespace

Card FriendRequests::request_card(App& app, const Value& request) {
  const QString name = str(request["name"]);
  // The level goes in as text although its placeholder is %d, because the filler takes strings:
  // level 12 ends the line with "Lv 12".
  const QString line = App::fill(
      L::t("хочет в друзья · %s · Lv %d"),
      {app.job_name(request["job_class"].as_int()), QString::number(request["level"].as_int())});
  // The transparent colour and the zero stand where a friend row passes its status dot and unread
  // count; a request has neither.
  return PersonRow::card(
      request_key(name),
      PersonRow::line(name, {}, line, QColor(0, 0, 0, 0), 0,
                      {PersonRow::button(L::t("Принять"), ACCEPT_BUTTON, true, "request_accept",
                                         "Принять заявку %s", name),
                       PersonRow::button(L::t("Отказать"), DECLINE_BUTTON, false, "request_decline",
                                         "Отказать %s", name)}));
}

void FriendRequests::tap_request(App& app, const Value& request, int button) {
  // The request is answered by its id. The second value is the answer: the accept button sends
  // true, and every other button number sends false.
  send(app, "FriendReply", {Value(request["id"].as_int()), Value(button == ACCEPT_BUTTON)});
}

Card FriendRequests::sent_card(const Value& sent) {
  const QString name = str(sent["name"]);
  CardLine line;
  line.line = App::fill(L::t("%s — ждёт ответа"), {visible_name(name)});
  line.buttons = {PersonRow::button("✕", 0, false, "sent_cancel", "Отменить заявку %s", name)};
  return PersonRow::card(sent_key(name), line);
}

void FriendRequests::tap_sent(App& app, const Value& sent) {
  send(app, "FriendCancel", {Value(sent["id"].as_int())});
}

// Nothing is sent until the confirm button is clicked. The returned pointer is good only while the
// dialog is open.
Overlay* FriendRequests::confirm_remove(App& app, qint64 id, const QString& name) {
  const Widgets& w = *app.w;
  VBox* column = w.vbox(18);
  column->add(w.label(L::t("Удалить из друзей"), "DialogTitle"));
  QLabel* text =
      w.label(App::fill(L::t("Удалить %s из друзей? Он пропадёт и из ваших друзей, и вы — из его."),
                        {visible_name(name)}));
  text->setObjectName("remove_text");
  column->add(text);
  HBox* buttons = w.hbox(12);
  buttons->add_stretch(1);
  QPushButton* cancel = w.button(L::t("Отмена"), {}, "FlatButton");
  cancel->setObjectName("remove_cancel");
  QPushButton* confirm = w.button(L::t("Удалить"), {}, "AccentButton");
  confirm->setObjectName("remove_confirm");
  buttons->add(cancel);
  buttons->add(confirm);
  column->add(buttons);

  auto* dialog = new Overlay(app.overlay_host(), w.card(column), "remove_dialog");
  dialog->set_accept(confirm);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &Overlay::close_overlay);
  // The dialog is the context object, so Qt drops this connection with it and the captured pointer
  // is not used after that. The app is captured by reference and has to outlive the dialog.
  QObject::connect(confirm, &QPushButton::clicked, dialog, [&app, dialog, id] {
    // Offline nothing leaves: the dialog stays with the toast, for another try.
    if (send(app, "FriendRemove", {Value(id)})) dialog->close_overlay();
  });
  dialog->present();
  return dialog;
}

void FriendRequests::notice(App& app, const Value::Array& payloads) {
  // An empty payload list falls back to the null value, so it meets the same name check as a
  // record without a name.
  const Value& request = payloads.empty() ? Value::null_value() : payloads[0];
  const QString name = str(request["name"]);
  if (name.isEmpty()) {
    log_warningf("FriendRequests: a FriendRequest without a name was dropped");
    return;
  }
  // The request still waits in the list; an ignored player is just not announced.
  if (app._ignores(name)) return;
  const QString form = L::t("%s хочет добавить вас в друзья — ответ во вкладке «Друзья»");
  // The notification marks the name as its title does; the toast shows it as screens do.
  app.notify->fire("friend_request", name, App::fill(form, {name}));
  // The toast shows even while notifications are held or the event is off.
  app.toast(App::fill(form, {visible_name(name)}));
}

bool FriendRequests::send(App& app, const std::string& action, Value::Array payload) {
  if (!app.conn->is_open() || !app._entered()) {
    app.toast(L::t("Нет связи с сервером — попробуйте ещё раз"));
    return false;
  }
  // True means the message was handed to the connection, not that the server agreed. The remove
  // dialog closes on this alone.
  app.conn->send(action, std::move(payload));
  return true;
}

}  // namespace vorn
