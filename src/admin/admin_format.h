#pragma once

// The administration screen's texts and rules that need no widgets: the tab and caption
// tables, how dates and spans of time are written, the buyers of a request. Money and typed
// numbers follow the auction's rules (AuctionTrade::zeny, parse_number).
//
// Interface thread (the captions pass through L::t).

#include <QString>
#include <QStringList>

class QTimeZone;

#include "wire/value.h"

namespace vorn {

class AdminFormat {
 public:
  // Tab keys in their order, and their titles before translation.
  static const QStringList TABS;
  static QString tab_title(const QString& tab);
  // Caption of a market request's status; an unknown status as sent.
  static QString status_title(const QString& status);
  // Caption of a ban duration key; an unknown key as sent.
  static QString duration_title(const QString& key);
  // Where a character is: "game", "app", "" (offline); anything else gives "".
  static QString where_title(const QString& where);

  // "05.03 14:07" in the device's local time, with the offset the zone had at that instant (a
  // summer date in summer time); 0 or less, or past what a date can hold, gives "—".
  static QString date(qint64 unix_sec);
  static QString date(qint64 unix_sec, const QTimeZone& zone);
  // "1 д 1 ч", "1 ч 2 мин", "10 мин", "59 с"; a negative span counts as 0.
  static QString span(qint64 seconds);
  // "\nкупили: Ann ×2, — ×1" from a request's sales; empty without sales.
  static QString buyers(const Value& sales);
  // A field length the server sets: 1 to INT_MAX characters, otherwise fallback (0 or less
  // would lift the limit, and a larger number would wrap).
  static int length_limit(const Value& value, int fallback);
  // A field the server always sends, shown as text whatever its kind (a number or a string).
  static QString text_of(const Value& value);
};

}  // namespace vorn
