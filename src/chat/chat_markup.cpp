/*
 * Turns raw chat text into BBCode, and item records, web targets and unix times into the strings
 * shown with it. A message passes through three layers: next_link picks out item tags and web
 * links, the text between them is searched for name tags, and the remaining words are escaped
 * before emoji codes become pictures. Rejected link candidates stay in that text, so no character
 * is lost. The day labels and stamps compare local calendar dates, not elapsed seconds. Between
 * calls the code here keeps only constant tables and compiled expressions.
 */
#include "chat/chat_markup.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <optional>

#include "chat/chat_emoji.h"
#include "chat/chat_name_tags.h"
#include "kit/bbcode.h"
#include "platform/l.h"
#include "platform/local_time.h"

namespace vorn {

namespace {

QString str(const Value& v) {
  return QString::fromStdString(v.as_str());
}

const QRegularExpression& tag_or_link_re() {
  static const QRegularExpression re(QString("%1|%2").arg(ChatMarkup::ITEM_RE, ChatMarkup::URL_RE));
  return re;
}

// The name part is lazy, so it ends at the first closing tag and two tags in one message stay
// separate.
const QRegularExpression& item_re() {
  static const QRegularExpression re(ChatMarkup::ITEM_RE);
  return re;
}

// Plain words: escaped, then the known emoji codes as pictures.
QString words(const QString& text, const MarkupContext& context) {
  if (text.isEmpty()) return text;
  // Escaping has to come first; done afterwards it would also escape the picture markup.
  return ChatEmoji::bbcode(BBCode::escape(text), ChatEmoji::size_for(context.font_size));
}

// Only the shown text is escaped. The target goes in as it is, which works because item keys hold
// digits and commas and URL_RE admits no square brackets.
QString link(const QString& target, const QString& shown, const QString& accent) {
  return QString("[url=%1][color=#%2][u]%3[/u][/color][/url]")
      .arg(target, accent, BBCode::escape(shown));
}

// Words with the name tags in them.
QString tagged(const QString& text, const MarkupContext& context) {
  if (!text.contains(ChatNameTags::MARK)) return words(text, context);
  QString out;
  int last = 0;
  // The loop needs the tags in text order and without overlap, since last only marks where the
  // previous one ended.
  for (const NameTag& tag : ChatNameTags::find(text, context.known, {context.own})) {
    out += words(text.mid(last, tag.start - last), context);
    // Percent encoding keeps brackets in a name from ending the url tag; whoever reads the target
    // must decode it.
    out += QString("[url=%1%2][color=#%3]%4[/color][/url]")
               .arg(ChatMarkup::NICK_META, QString::fromLatin1(QUrl::toPercentEncoding(tag.name)),
                    context.accent, BBCode::escape(text.mid(tag.start, tag.length)));
    last = tag.start + tag.length;
  }
  return out + words(text.mid(last), context);
}

// The pattern alone also accepts keys such as "1,,2" or ones with too many numbers, so the key is
// parsed as well.
bool valid_item(const QRegularExpressionMatch& match) {
  return ChatMarkup::item_numbers(match.captured(1)).has_value();
}

// A web link without the punctuation that follows it in the sentence.
void cut_tail(QString* address, QString* tail) {
  static const QString chars = QString::fromUtf8(ChatMarkup::URL_TAIL);
  while (!address->isEmpty() && chars.contains(address->back())) {
    tail->prepend(address->back());
    address->chop(1);
  }
}

// The part between the scheme and the first slash, question mark, hash or backslash, with user
// info and port still in it.
QString authority_of(const QString& address) {
  QString rest = address;
  const int scheme = rest.indexOf("://");
  if (scheme >= 0) rest = rest.mid(scheme + 3);
  static const QRegularExpression end("[/?#\\\\]");
  const int cut = rest.indexOf(end);
  return cut < 0 ? rest : rest.left(cut);
}

QString without_www(const QString& host) {
  return host.startsWith("www.") ? host.mid(4) : host;
}

const QHash<QString, const char*>& types() {
  static const QHash<QString, const char*> captions = {{"equipment", "Экипировка"},
                                                       {"usable", "Расходуемое"},
                                                       {"loot", "Добыча"},
                                                       {"resource", "Материал"},
                                                       {"quest", "Квестовый предмет"}};
  return captions;
}

// A missing maximum falls back to the minimum, so 30 alone reads "30", while 30 and 50 read
// "30–50". No positive minimum means no line.
QString heal_line(const Value& record) {
  const int64_t least = record["heal_hp"].as_int(0);
  if (least <= 0) return QString();
  const int64_t most = record["heal_hp_max"].as_int(least);
  const QString value =
      most != least ? QString("%1–%2").arg(least).arg(most) : QString::number(least);
  return L::t("Лечит %s HP").replace("%s", value);
}

// Empty slots are padded with dashes: three slots and one card X give "X, —, —". The cap also
// bounds the padding loop when the record's count is huge.
QString slots_line(const Value& record) {
  const int64_t slot_count = std::min<int64_t>(record["slots"].as_int(0), ChatMarkup::SLOTS_MAX);
  if (slot_count <= 0) return QString();
  QStringList names;
  const Value& cards = record["cards"];
  if (cards.is_array()) {
    for (const Value& card : cards.as_array()) {
      const QString name = str(card["name"]);
      names.append(name.isEmpty() ? L::t("Карта") : BBCode::escape(name));
    }
  }
  while (names.size() < slot_count) names.append("—");
  return L::t("Слоты: ") + names.join(", ");
}

}  // namespace

namespace {

// An item tag or a web link of a message, as it becomes a link.
struct LinkPiece {
  // Covers the whole matched stretch, tail included, so its end is where the search goes on.
  QRegularExpressionMatch match;
  bool item = false;
  QString address;  // a web link without the punctuation that ends the sentence
  QString tail;     // that punctuation
};

// The first link at or after pos. A malformed item tag stays text, and a web link inside it
// is still a link; an address that is only a scheme is none.
std::optional<LinkPiece> next_link(const QString& text, int pos) {
  while (pos < text.size()) {
    LinkPiece piece;
    piece.match = tag_or_link_re().match(text, pos);
    if (!piece.match.hasMatch()) return std::nullopt;
    if (piece.match.capturedStart(1) >= 0) {
      if (valid_item(piece.match)) {
        piece.item = true;
        return piece;
      }
      // Moves on by one character instead of past the tag, so that a web link within it can still
      // be found.
      pos = int(piece.match.capturedStart()) + 1;
      continue;
    }
    piece.address = piece.match.captured(0);
    cut_tail(&piece.address, &piece.tail);
    if (piece.address.size() > piece.match.captured(3).size()) return piece;
    pos = int(piece.match.capturedEnd());
  }
  return std::nullopt;
}

}  // namespace

// text_start is the end of the last accepted link. The tail of a web link lies before that point,
// so it must be added with the link or it would vanish.
QString ChatMarkup::to_bbcode(const QString& text, const MarkupContext& context) {
  QString out;
  int text_start = 0;
  while (const std::optional<LinkPiece> found = next_link(text, text_start)) {
    const QRegularExpressionMatch& match = found->match;
    const QString piece =
        found->item
            ? link("item:" + match.captured(1), "[" + match.captured(2) + "]", context.accent)
            : link("web:" + found->address, short_form(found->address), context.accent) +
                  words(found->tail, context);
    const int start = int(match.capturedStart());
    out += tagged(text.mid(text_start, start - text_start), context) + piece;
    text_start = int(match.capturedEnd());
  }
  return out + tagged(text.mid(text_start), context);
}

bool ChatMarkup::has_links(const QString& text) {
  // Both patterns need one of these substrings, so ordinary text avoids the regular expression
  // search.
  if ((text.contains('<') || text.contains("http") || text.contains("www.")) && next_link(text, 0))
    return true;
  if (ChatEmoji::has_any(text)) return true;
  return text.contains(ChatNameTags::MARK) && !ChatNameTags::find(text).empty();
}

QString ChatMarkup::plain(const QString& text) {
  if (!text.contains("<item=")) return text;
  QString out;
  int last = 0;
  auto it = item_re().globalMatch(text);
  while (it.hasNext()) {
    const QRegularExpressionMatch match = it.next();
    // Leaving last where it is makes the next copy include the malformed tag unchanged.
    if (!valid_item(match)) continue;
    out += text.mid(last, match.capturedStart() - last) + "[" + match.captured(2) + "]";
    last = int(match.capturedEnd());
  }
  return out + text.mid(last);
}

// One bad part rejects the whole key: "501,,1" has an empty part and "2147483648" overflows toInt.
std::optional<std::vector<int64_t>> ChatMarkup::item_numbers(const QString& key) {
  const QStringList parts = key.split(',');
  if (parts.size() > ITEM_KEY_MAX) return std::nullopt;
  std::vector<int64_t> numbers;
  for (const QString& part : parts) {
    bool ok = false;
    const int value = part.toInt(&ok);
    if (!ok || part.isEmpty() || value < 0) return std::nullopt;
    numbers.push_back(value);
  }
  return numbers;
}

QString ChatMarkup::short_form(const QString& address) {
  QString rest = address;
  if (rest.startsWith("https://"))
    rest = rest.mid(8);
  else if (rest.startsWith("http://"))
    rest = rest.mid(7);
  // 31 characters and the ellipsis make exactly SHORT_MAX.
  if (rest.size() > SHORT_MAX) rest = rest.left(SHORT_MAX - 1) + "…";
  return rest;
}

QString ChatMarkup::host_of(const QString& address) {
  QString host = authority_of(address);
  const int user = host.lastIndexOf('@');
  if (user >= 0) host = host.mid(user + 1);
  const int port = host.indexOf(':');
  if (port >= 0) host = host.left(port);
  return without_www(host.toLower());
}

ChatMarkup::WebTarget ChatMarkup::web_target(const QString& target) {
  const QString text = address_of(target);
  WebTarget web;
  web.url = QUrl(text);
  if (!web.url.isValid() || web.url.host().isEmpty()) {
    // Drops whatever was parsed, so opens() refuses the result; trusted keeps its default of
    // false.
    web.url = QUrl();
    web.address = text;
    web.host = host_of(text);
    return web;
  }
  web.address = web.url.toString(QUrl::FullyEncoded);
  web.host = without_www(web.url.host(QUrl::FullyEncoded).toLower());
  web.trusted = opens(web.url) && web.url.userInfo().isEmpty() && web.host == host_of(text) &&
                trusted(web.host);
  return web;
}

bool ChatMarkup::opens(const QUrl& url) {
  return url.isValid() && !url.host().isEmpty() &&
         (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

bool ChatMarkup::trusted(const QString& host) {
  for (const char* site : TRUSTED) {
    const QLatin1String name(site);
    if (host == name) return true;
    // Accepts subdomains only: the character before the site name must be a dot, with at least one
    // more before it. The comparison is case-sensitive, so host must come in lower case.
    if (host.size() > name.size() + 1 && host.endsWith(name) &&
        host[host.size() - name.size() - 1] == '.')
      return true;
  }
  return false;
}

QString ChatMarkup::address_of(const QString& target) {
  return target.contains("://") ? target : "https://" + target;
}

QString ChatMarkup::weight_text(int64_t tenths) {
  if (tenths % 10 == 0) return QString::number(tenths / 10);
  return QString::number(tenths / 10.0, 'f', 1);
}

QString ChatMarkup::strip_colors(const QString& text) {
  static const QRegularExpression code("\\^[0-9a-fA-F]{6}");
  QString out = text;
  return out.remove(code).trimmed();
}

QString ChatMarkup::item_text(const Value& record, const QString& muted) {
  QStringList lines;
  lines.append(
      QString("[font_size=36][b]%1[/b][/font_size]").arg(BBCode::escape(str(record["name"]))));
  QStringList facts;
  // A type without a caption is left out; the captions are looked up in L::t only here, when
  // shown.
  const auto type = types().constFind(str(record["item_type"]));
  if (type != types().constEnd()) facts.append(L::t(type.value()));
  const qint64 weight = record["weight"].as_whole(0);
  if (weight >= 0 && weight <= WEIGHT_TENTHS_MAX)
    facts.append(L::t("вес %s").replace("%s", weight_text(weight)));
  lines.append(QString("[color=#%1]%2[/color]").arg(muted, facts.join(" · ")));
  const QString heal = heal_line(record);
  if (!heal.isEmpty()) lines.append(heal);
  const QString slot_line = slots_line(record);
  if (!slot_line.isEmpty()) lines.append(slot_line);
  for (const char* key : {"description", "extra_description"}) {
    const QString text = strip_colors(str(record[key]));
    // The extra newline, added to the one from join, puts a blank line above each description.
    if (!text.isEmpty()) lines.append("\n" + BBCode::escape(text));
  }
  return QString("[font_size=26]%1[/font_size]").arg(lines.join("\n"));
}

QString ChatMarkup::stamp(qint64 at, qint64 now) {
  const std::optional<QDateTime> shown = local_time(at);
  if (!shown) return QString();
  const QDateTime& local = *shown;
  if (now <= 0) now = wall_now();
  // If now cannot be converted, the message's own day stands in for today and only the time is
  // shown.
  const QDateTime local_now = local_time(now).value_or(local);
  const QString hm = local.toString("HH:mm");
  // Counts midnights: a message from 23:50 read at 00:10 gives 1 and reads as yesterday.
  const qint64 days = local.date().daysTo(local_now.date());
  if (days == 0) return hm;
  if (days == 1) return L::t("вчера, ") + hm;
  // Any other day, a later one included (a server clock that runs ahead, a made-up stamp),
  // shows its date: a time alone would read as today.
  QString out = QString::number(local.date().day()) + " " + L::t(MONTHS[local.date().month() - 1]);
  if (local.date().year() != local_now.date().year())
    out += " " + QString::number(local.date().year());
  return out + ", " + hm;
}

QString ChatMarkup::day_label(qint64 at, qint64 now) {
  const std::optional<QDateTime> shown = local_time(at);
  if (!shown) return QString();
  const QDate day = shown->date();
  if (now <= 0) now = wall_now();
  const QDate today = local_time(now).value_or(*shown).date();
  // Counted as in stamp(), so the marker and the stamps below it change day together.
  const qint64 days = day.daysTo(today);
  if (days == 0) return L::t("Сегодня");
  if (days == 1) return L::t("Вчера");
  QString out = QString::number(day.day()) + " " + L::t(MONTHS_OF[day.month() - 1]);
  if (day.year() != today.year()) out += " " + QString::number(day.year());
  return out;
}

qint64 ChatMarkup::local_day(qint64 at) {
  constexpr qint64 DAY = 24 * 3600;
  if (at <= 0 || at > LOCAL_TIME_MAX) return -1;
  // With an offset of 10800, the time 75600 (21:00 UTC) becomes 86400 and falls on day 1.
  return (at + utc_offset()) / DAY;
}

// Offset plus DAY lies between 0 and 2 * DAY, so days spaced 2 * DAY apart cannot collide. Day 2
// with offset 10800 gives 345600 + 97200 = 442800.
qint64 ChatMarkup::stamp_clock(qint64 now) {
  constexpr qint64 DAY = 24 * 3600;
  if (now <= 0) now = wall_now();
  const qint64 offset = utc_offset();
  const qint64 local = now + offset;
  // Division truncates toward zero, so a negative remainder takes one day off: -3600 belongs to
  // day -1, not 0.
  const qint64 day = local / DAY - (local % DAY < 0 ? 1 : 0);
  // The day and the offset (less than a day either way) in one number.
  return day * 2 * DAY + offset + DAY;
}

}  // namespace vorn
