/*
 * Turns a text id and a language into the sentence a connection is sent, and shapes free text for
 * maintenance notices and for places with a byte limit. The enum value is the row in a fixed table
 * and the language picks the column. The functions keep no state and do not call each other.
 */
#include "dev_texts.h"

#include <array>

namespace vorn {

namespace {

struct TextPair {
  const char* ru;
  const char* en;
};

// In the order of DevText.
constexpr std::array<TextPair, 16> TEXTS = {{
    {"Неверный логин или пароль", "Wrong login or password"},
    {"Неверный код 2FA", "Wrong 2FA code"},
    {"Вход устарел — войдите снова", "Your sign-in has expired — please sign in again"},
    {"Такого персонажа нет на аккаунте", "There is no such character on this account"},
    {"Персонаж сейчас в игре", "The character is in the game right now"},
    {"Персонаж %1 не найден", "Character %1 not found"},
    {"Нельзя добавить в друзья самого себя", "You cannot add yourself as a friend"},
    {"%1 уже у вас в друзьях", "%1 is already your friend"},
    {"Запрос для %1 уже отправлен", "A request to %1 has already been sent"},
    {"%1 не в сети — добавить можно того, кто в игре или в приложении",
     "%1 is offline — you can add players who are in the game or in the app"},
    {"Запрос в друзья отправлен: %1", "Friend request sent to %1"},
    {"%1 теперь у вас в друзьях", "%1 is now your friend"},
    {"Друг %1 вошёл в игру", "Friend %1 entered the game"},
    {"Друг %1 зашёл в приложение", "Friend %1 opened the app"},
    {"Друг %1 вышел из игры", "Friend %1 left the game"},
    {"Друг %1 вышел из приложения", "Friend %1 left the app"},
}};

}  // namespace

QString dev_text(DevText id, const QString& language, const QString& arg) {
  // The enum value is the index, so a new DevText needs its row at the same position; at() throws
  // for an id past the end.
  const TextPair& pair = TEXTS.at(static_cast<size_t>(id));
  QString text = QString::fromUtf8(language == QLatin1String("en") ? pair.en : pair.ru);
  // QString::arg logs a warning when the text has no placeholder, so fixed texts skip it.
  if (text.contains(QLatin1String("%1"))) text = text.arg(arg);
  return text;
}

QString maintenance_text(const QString& text) {
  const QString prefix = QString::fromUtf8(MAINTENANCE_PREFIX);
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return QString::fromUtf8(DEFAULT_MAINTENANCE_TEXT);
  // A text that already has the prefix stays as it is, so a second call does not add it again.
  if (trimmed.startsWith(prefix)) return trimmed;
  return prefix + QStringLiteral("… ") + trimmed;
}

QString fit_utf8(const QString& text, int max_bytes) {
  if (text.toUtf8().size() <= max_bytes) return text;
  QString out;
  int used = 0;
  for (int i = 0; i < text.size();) {
    // Keep surrogate pairs together.
    const int len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
    const QString piece = text.mid(i, len);
    const int bytes = static_cast<int>(piece.toUtf8().size());
    // With max_bytes 5, "Привет" gives "Пр": each letter takes 2 bytes and a third would make 6.
    if (used + bytes > max_bytes) break;
    out += piece;
    used += bytes;
    i += len;
  }
  return out;
}

}  // namespace vorn
