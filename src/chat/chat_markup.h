#pragma once

// Message text as markup, without any widget: item tags and web links cut out first, name
// tags looked for only outside them, emoji turned into pictures only in the plain words that
// remain; every piece of text escaped so that nothing a user typed becomes markup. Also the
// web-link helpers (short form, host, trusted sites), the item sheet's text, the plain form
// for toasts and the time stamps.
//
// Pure functions of their arguments (the emoji set aside), interface thread.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <array>
#include <optional>
#include <vector>

#include "chat/chat_name_tags.h"
#include "wire/value.h"

namespace vorn {

// What to_bbcode needs from the app.
struct MarkupContext {
  QString accent = "ffffff";  // six hex digits
  KnownNames known;           // known player names
  QString own;                // the own character's name, never tagged
  int font_size = 28;
};

class ChatMarkup {
 public:
  static constexpr const char* ITEM_RE = "<item=([0-9,]+)>(.*?)</item>";
  static constexpr const char* URL_RE = "(https?://|www\\.)[^\\s<>\\[\\]]+";
  static constexpr const char* URL_TAIL = ".,!?:;)»\"'";
  static constexpr int SHORT_MAX = 32;
  static constexpr const char* NICK_META = "nick:";
  static constexpr std::array<const char*, 6> TRUSTED = {"vorn-online.ru", "vornwiki.ru",
                                                         "vorn-db.info",   "vornguide.net",
                                                         "vornforum.ru",   "vorn-calc.com"};
  // An item key of more numbers than this is no item tag.
  static constexpr int ITEM_KEY_MAX = 16;

  static QString to_bbcode(const QString& text, const MarkupContext& context);
  // True when the text holds an item tag, a web link, a known emoji code or a name tag.
  static bool has_links(const QString& text);
  // Item tags replaced by "[" + name + "]".
  static QString plain(const QString& text);

  // The numbers of an item key ("501,0,0,0,0,0,1"); nothing unless every part is a whole
  // number that fits an int32 and there are at most ITEM_KEY_MAX of them.
  static std::optional<std::vector<int64_t>> item_numbers(const QString& key);

  static QString short_form(const QString& address);
  // The host as the address's text reads: lower case, without scheme, user info, port and a
  // leading "www.".
  static QString host_of(const QString& address);
  static bool trusted(const QString& host);
  // The address a "web:" target opens.
  static QString address_of(const QString& target);
  // A "web:" target as the browser will get it. Trust is decided from the host of that very
  // address, and only when the text shows the same host without user info: a backslash, an
  // "@" or a look-alike letter can make the text name a trusted site while the browser goes
  // elsewhere, so any disagreement asks.
  struct WebTarget {
    QUrl url;         // what is opened; invalid when the text is no address
    QString address;  // url in its encoded form, as the browser gets it (else the text)
    QString host;     // the host that will be visited, in its ASCII form, without "www."
    bool trusted = false;
  };
  static WebTarget web_target(const QString& target);
  // A web page a browser can open: a valid http or https address with a host (a port out of
  // range or a host with a NUL in it never opens).
  static bool opens(const QUrl& url);

  // The sheet text for an item description record; muted is six hex digits.
  static QString item_text(const Value& record, const QString& muted);
  // Tenths as shown: 15 -> "1.5", 20 -> "2".
  static QString weight_text(int64_t tenths);
  // A weight outside 0 to this many tenths is no weight: the sheet leaves it out.
  static constexpr int64_t WEIGHT_TENTHS_MAX = 100'000'000;
  // A description without its colour codes (a caret and six hex digits), trimmed.
  static QString strip_colors(const QString& text);
  // Card slots shown at most; a record with more shows this many.
  static constexpr int SLOTS_MAX = 8;

  // The stamp under a message; now 0 or less is the current time.
  static QString stamp(qint64 at, qint64 now = 0);
  // Stamps made at two moments read the same while this stays the same: it moves on at local
  // midnight and when the device's offset from UTC changes. now 0 or less is the current time.
  static qint64 stamp_clock(qint64 now = 0);
  // The marker above the first line of a local day: «Сегодня», «Вчера», else the day and month
  // («3 января»), with the year when it is not the current one; "" for a time that is no time.
  static QString day_label(qint64 at, qint64 now = 0);
  // The local day of a unix time (days since 1970), as the stamps read it; -1 for no time.
  static qint64 local_day(qint64 at);
  static constexpr std::array<const char*, 12> MONTHS_OF = {
      "января", "февраля", "марта",    "апреля",  "мая",    "июня",
      "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
  static constexpr std::array<const char*, 12> MONTHS = {"янв", "фев", "мар", "апр", "мая", "июн",
                                                         "июл", "авг", "сен", "окт", "ноя", "дек"};
};

}  // namespace vorn
