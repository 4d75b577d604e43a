/*
 * Draws the server tab from the stored answer: status, broadcast, maintenance and message of the
 * day, one card each. The cards are built at drawing time and given to the screen, which keeps
 * them until the next drawing. Broadcasts and the message of the day are sent at once, while
 * announcing or cancelling maintenance goes through a confirmation first. Typed text is kept by
 * the screen under fixed keys, and the buttons pass those keys along so the drafts are given up
 * once the server accepts.
 */
#include "admin/admin_server.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include "admin/admin_format.h"
#include "admin/admin_screen.h"
#include "kit/widgets.h"
#include "market/auction_trade.h"
#include "platform/l.h"
#include "shell/app.h"
#include "wire/checked_math.h"

namespace vorn {

namespace {

// Stands in for both limits, broadcast and maintenance message, when the answer does not give one.
constexpr int TEXT_MAX_DEFAULT = 200;
constexpr int MINUTES_WIDTH = 140;
constexpr int MOTD_MIN_HEIGHT = 220;
constexpr int NOTE_FONT_SIZE = 24;
constexpr char DEFAULT_MINUTES[] = "10";

QString str(const Value& v) {
  return QString::fromStdString(v.as_str());
}
QString num(qint64 n) {
  return QString::number(n);
}

// Shows figures from the answer as they were when it was made; nothing here counts on by itself,
// so a refresh is needed for new ones.
void status_card(AdminScreen& screen, const Value& data) {
  const qint64 started = data["started_at"].as_whole(0);
  // The subtraction is checked, since both times come from the answer and could overflow. With now
  // 1000 and started_at 400 the span is 600; a start of 0 or less, or an overflow, shows that
  // there is no status.
  const std::optional<qint64> running = checked_sub(data["now"].as_whole(0), started);
  const QString uptime = started > 0 && running
                             ? App::fill(L::t("работает %s"), {AdminFormat::span(*running)})
                             : L::t("статуса нет");
  const Value& mail = data["mail"];
  QString mail_line = App::fill(
      L::t("письма: ждут %d · не ушли %d · за сутки %d"),
      {num(mail["waiting"].as_int(0)), num(mail["failed"].as_int(0)), num(mail["sent"].as_int(0))});
  const QString mail_error = str(mail["error"]);
  // A missing min_app shows as a dash. The mail error, when there is one, goes on a line of its
  // own under the mail counts.
  screen.add(
      screen
          .card(App::fill(L::t("Версия %s · %s"), {str(data["version"]), uptime}),
                App::fill(L::t("в игре %d · в приложении %d"),
                          {num(data["online_game"].as_int(0)), num(data["online_app"].as_int(0))}),
                App::fill(
                    L::t("клиенты от %s · приложение от %s · %s%s"),
                    {str(data["min_client"]), QString::fromStdString(data["min_app"].as_str("—")),
                     mail_line, mail_error.isEmpty() ? QString() : "\n" + mail_error}))
          .frame);
}

// Puts the input and its button first and the earlier broadcasts below, in the order the answer
// lists them.
void broadcast_card(AdminScreen& screen, const Value& data) {
  const Widgets& w = *screen.app().w;
  VBox* box = w.vbox(8);
  box->add(screen.heading(L::t("Оповещение всем")));
  const QString key = "server_broadcast";
  QPointer<QLineEdit> text =
      screen.field(key, L::t("Строка в чат и баннер — всем в игре и в приложении"), QString(),
                   AdminFormat::length_limit(data["broadcast_max"], TEXT_MAX_DEFAULT));
  box->add(text);
  box->add(screen.button(
      "server_broadcast_send", L::t("Отправить"), "AccentButton", [&screen, text, key] {
        // The pointer turns null if the field is destroyed, and then nothing is sent. The text
        // goes out as typed, without trimming or a question.
        if (!text) return;
        screen.send({Value("broadcast"), Value(text->text().toStdString())}, {key});
      }));
  for (const Value& sent : data["broadcasts"].as_array())
    box->add(w.label(App::fill("%s · %s: %s", {AdminFormat::date(sent["at"].as_int(0)),
                                               str(sent["author"]), str(sent["message"])}),
                     "Muted"));
  screen.add(w.card(box));
}

// Replaces the form while maintenance is announced. The time left is the value from the answer and
// stays still until the tab is drawn again.
void announced(AdminScreen& screen, VBox* box, const Value& maintenance) {
  const Widgets& w = *screen.app().w;
  QLabel* line = w.label(
      App::fill(L::t("Объявлено (%s): все выйдут через %s. %s"),
                {str(maintenance["author"]), AdminFormat::span(maintenance["left"].as_int(0)),
                 str(maintenance["message"])}),
      {}, NOTE_FONT_SIZE, "accent");
  line->setObjectName("server_maint_line");
  box->add(line);
  box->add(
      screen.button("server_maint_clear", L::t("Отменить обновление"), "FlatButton", [&screen] {
        // No draft keys are passed, because cancelling uses no typed text.
        screen.ask(L::t("Отменить объявленное обновление? Отсчёт остановится, игроки останутся "
                        "в игре, вход не закроется."),
                   L::t("Отменить обновление"), {Value("maint_clear")});
      }));
}

// The button does not send anything itself: it checks the minutes, then asks, and the screen sends
// the payload after the user confirms.
void announce_form(AdminScreen& screen, VBox* box, const Value& data) {
  const Widgets& w = *screen.app().w;
  box->add(w.label(L::t("Через сколько минут все выйдут из игры с сохранением; вход закрыт до "
                        "запуска сервера."),
                   "Muted"));
  const QString minutes_key = "server_maint_minutes";
  const QString message_key = "server_maint_message";
  // The default is just the fallback, so a typed number comes back after a redraw instead of 10.
  QPointer<QLineEdit> minutes = screen.number_field(minutes_key, L::t("Минут"), DEFAULT_MINUTES);
  minutes->setFixedWidth(MINUTES_WIDTH);
  QPointer<QLineEdit> message =
      screen.field(message_key, L::t("Что скажем игрокам (можно пусто)"), QString(),
                   AdminFormat::length_limit(data["maint_message_max"], TEXT_MAX_DEFAULT));
  HBox* row = screen.row();
  row->add(minutes);
  row->add(message, 1);
  box->add(row);
  box->add(screen.button(
      "server_maint_announce", L::t("Объявить обновление"), "AccentButton",
      [&screen, minutes, message, minutes_key, message_key] {
        // A destroyed field and a wrong number end alike: the refusal appears and no question is
        // asked.
        const auto count = minutes ? AuctionTrade::positive_number(minutes->text()) : std::nullopt;
        if (!count) {
          screen.refuse(L::t("Минуты — целое число больше нуля."));
          return;
        }
        // The payload is built together with the question, so the minutes shown are the minutes
        // sent, even if the field is edited before the answer. The message may be empty.
        screen.ask(App::fill(L::t("Объявить обновление сервера? Через %d мин все выйдут из игры "
                                  "с сохранением, вход закроется до запуска сервера."),
                             {num(*count)}),
                   L::t("Объявить"),
                   {Value("maint"), Value(*count),
                    Value(message ? message->text().toStdString() : std::string())},
                   {minutes_key, message_key});
      }));
}

void maintenance_card(AdminScreen& screen, const Value& data) {
  VBox* box = screen.app().w->vbox(8);
  box->add(screen.heading(L::t("Обновление сервера")));
  // A map under "maintenance" means an announcement is in force, so the card offers cancelling;
  // with anything else there it offers the announcement form.
  if (data["maintenance"].is_map())
    announced(screen, box, data["maintenance"]);
  else
    announce_form(screen, box, data);
  screen.add(screen.app().w->card(box));
}

void motd_card(AdminScreen& screen, const Value& data) {
  const Widgets& w = *screen.app().w;
  VBox* box = w.vbox(8);
  box->add(screen.heading(L::t("Сообщение дня")));
  box->add(w.label(L::t("Строки в чат при входе в мир, до 10 строк."), "Muted"));
  const QString key = "server_motd";
  // Starts from the server's current text, but an unsaved draft wins, so a refresh does not
  // overwrite what is being written.
  QPointer<QPlainTextEdit> text = screen.text_area(key, str(data["motd"]), MOTD_MIN_HEIGHT);
  text->setAccessibleName(L::t("Сообщение дня"));
  box->add(text);
  box->add(
      screen.button("server_motd_save", L::t("Сохранить"), "AccentButton", [&screen, text, key] {
        // Line breaks stay in the plain text that is sent. The draft key goes along, so once the
        // text is accepted the field follows the server's version again.
        if (!text) return;
        screen.send({Value("motd"), Value(text->toPlainText().toStdString())}, {key});
      }));
  screen.add(w.card(box));
}

}  // namespace

// Expects data to hold the server view, which _render_tab checks before calling. The order of the
// calls is the order of the cards in the list.
void AdminServer::draw(AdminScreen& screen) {
  const Value data(screen.state().data);
  status_card(screen, data);
  broadcast_card(screen, data);
  maintenance_card(screen, data);
  motd_card(screen, data);
}

}  // namespace vorn
