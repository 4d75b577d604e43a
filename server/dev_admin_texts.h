#pragma once

// The administration answers' own texts (refusals, notices, the ban refusal at sign-in) in
// the two languages a connection can ask for. "%1", "%2" ... are filled in one pass, so a
// value that itself holds "%2" stays as it is.

#include <QString>
#include <QStringList>

namespace vorn {

enum class AdminText {
  NotStaff,
  UnknownOperation,
  NoSuchRequest,
  BadPrice,
  BadPieces,
  TooManyPieces,
  ReasonTooLong,
  Approved,
  Rejected,
  Repriced,
  BadMinutes,
  MessageTooLong,
  AlreadyAnnounced,
  Announced,
  NothingAnnounced,
  AnnouncementCancelled,
  MaintenanceSoon,
  BroadcastEmpty,
  BroadcastTooLong,
  BroadcastSent,
  MotdTooLong,
  MotdSaved,
  NoSuchAccount,
  MayNotBan,
  BadDuration,
  ReasonEmpty,
  Banned,
  Unbanned,
  NotBanned,
  BannedUntil,
  BannedForever,
  BanClosed,
};

// "en" or anything else (Russian).
QString admin_text(AdminText id, const QString& language, const QStringList& args = {});

}  // namespace vorn
