/*
 * Holds the administration texts as Russian and English pairs and builds a finished message from
 * them. admin_text() takes the pair by the number of its AdminText value, picks the language and
 * lets fill() put the values in. The table and the enum are tied by position alone, so they must
 * change together.
 */
#include "dev_admin_texts.h"

#include <array>

namespace vorn {

namespace {

// One message in both languages, as UTF-8. A new AdminText value needs its pair at the same
// position in the table and a larger array size; a pair put elsewhere shifts the messages after
// it. With too few pairs the table still compiles, and the last entries hold null pointers.
struct TextPair {
  const char* ru;
  const char* en;
};

// In the order of AdminText.
constexpr std::array<TextPair, 32> TEXTS = {{
    {"Нет доступа: раздел только для ГМ и администраторов",
     "No access: this section is for game masters and administrators only"},
    {"Неизвестная операция", "Unknown operation"},
    {"Заявки #%1 нет или она уже решена", "Request #%1 does not exist or has been decided"},
    {"Цена за штуку должна быть больше нуля", "The price per piece must be above zero"},
    {"Количество должно быть больше нуля", "The number of pieces must be above zero"},
    {"Заявка просит только %1 шт.", "The request asks for only %1 pieces"},
    {"Причина длиннее %1 символов", "The reason is longer than %1 characters"},
    {"Одобрено: %1 ×%2 по %3 z", "Approved: %1 ×%2 at %3 z"},
    {"Заявка #%1 отклонена", "Request #%1 rejected"},
    {"Новая цена %1: %2 z за шт.", "New price of %1: %2 z per piece"},
    {"Минуты — от 1 до %1", "Minutes must be from 1 to %1"},
    {"Сообщение длиннее %1 символов", "The message is longer than %1 characters"},
    {"Обновление уже объявлено — сначала отмените его",
     "An update is already announced — cancel it first"},
    {"Обновление объявлено: все выйдут через %1 мин",
     "Update announced: everyone leaves in %1 min"},
    {"Обновление не объявлено", "No update is announced"},
    {"Обновление отменено", "The update was cancelled"},
    {"Через %1 мин сервер уходит на обновление, все выйдут с сохранением. %2",
     "In %1 min the server goes down for an update; everyone is logged out with progress saved. "
     "%2"},
    {"Пустое оповещение не отправить", "An empty announcement cannot be sent"},
    {"Оповещение длиннее %1 символов", "The announcement is longer than %1 characters"},
    {"Оповещение отправлено: подключений %1", "Announcement sent: %1 connections"},
    {"Сообщение дня — не больше %1 строк", "The message of the day has at most %1 lines"},
    {"Сообщение дня сохранено", "Message of the day saved"},
    {"Аккаунт не найден", "Account not found"},
    {"Этот аккаунт вам банить нельзя", "You may not ban this account"},
    {"Такого срока бана нет", "There is no such ban duration"},
    {"Укажите причину — её увидит игрок", "Give a reason — the player will see it"},
    {"%1 забанен", "%1 is banned"},
    {"Бан с %1 снят", "%1 is no longer banned"},
    {"%1 не забанен", "%1 is not banned"},
    {"Аккаунт заблокирован до %1. Причина: %2", "The account is banned until %1. Reason: %2"},
    {"Аккаунт заблокирован навсегда. Причина: %1", "The account is banned for good. Reason: %1"},
    {"Аккаунт заблокирован", "The account is banned"},
}};

// Copies the pattern into a new string and replaces each marker that has a value. Inserted values
// are not scanned again: "%1: %2" with "a%2" and "5" gives "a%2: 5".
QString fill(const QString& pattern, const QStringList& args) {
  QString out;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    // The bounds check keeps a percent sign at the very end from reading past the pattern. Only
    // one digit is read, so "%10" means the first value followed by a 0, and nine values are the
    // most a text can use.
    const bool digit = i + 1 < pattern.size() && pattern[i + 1].isDigit();
    const int n = digit ? pattern[i + 1].digitValue() : 0;
    // A marker without a value, such as "%3" with two values given, stays in the text as written.
    if (pattern[i] == '%' && n >= 1 && n <= args.size()) {
      out += args[n - 1];
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

}  // namespace

QString admin_text(AdminText id, const QString& language, const QStringList& args) {
  // at() throws for a number outside the table. The language must be exactly "en"; "EN" gives
  // Russian.
  const TextPair& pair = TEXTS.at(static_cast<size_t>(id));
  return fill(QString::fromUtf8(language == QLatin1String("en") ? pair.en : pair.ru), args);
}

}  // namespace vorn
