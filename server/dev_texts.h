#pragma once

// The server's own texts in the two languages a connection can ask for. Refusals and friend
// notices are sent in the connection's language; close reasons are always Russian because the
// app recognises them by their Russian wording and translates them itself.

#include <QString>

#include "wire/value.h"

namespace vorn {

inline constexpr char MAINTENANCE_PREFIX[] = "Сервер обновляется";
inline constexpr char DEFAULT_MAINTENANCE_TEXT[] =
    "Сервер обновляется… Зайдите через несколько минут";
inline constexpr char IN_GAME_REASON[] = "Персонаж вошёл в игру";
inline constexpr char REPLACED_REASON[] = "Вход с другого устройства";

enum class DevText {
  WrongLogin,
  WrongCode,
  TokenRefused,
  NoSuchCharacter,
  CharacterInGame,
  FriendNotFound,
  FriendSelf,
  FriendAlready,
  FriendPending,
  FriendOffline,
  FriendRequestSent,
  FriendAccepted,
  FriendEnteredGame,
  FriendOpenedApp,
  FriendLeftGame,
  FriendLeftApp,
};

// "ru" or "en"; anything else counts as "ru". %1 in the text is replaced by arg.
QString dev_text(DevText id, const QString& language, const QString& arg = {});

// A server text made to begin with the maintenance prefix, so the app treats it as maintenance.
QString maintenance_text(const QString& text);

// Cut to at most max_bytes of UTF-8 without splitting a character (WebSocket close reasons
// hold 123 bytes).
QString fit_utf8(const QString& text, int max_bytes);

inline Value dev_value(const QString& text) {
  return Value(text.toStdString());
}
inline QString dev_qstring(const Value& value) {
  return QString::fromStdString(value.as_str(""));
}

}  // namespace vorn
