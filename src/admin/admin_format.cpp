/*
 * Turns server values into the short texts the administration screen shows. Keys go through
 * caption tables, while times, spans, sales and field limits each have a function that puts a
 * fallback in place of unusable input. Nothing is kept between calls; the tables hold untranslated
 * titles, which L::t translates at each lookup.
 */
#include "admin/admin_format.h"

#include <QDateTime>
#include <QTimeZone>
#include <climits>
#include <cmath>

#include "kit/bidi_text.h"
#include "platform/l.h"
#include "platform/local_time.h"
#include "shell/app.h"

namespace vorn {

namespace {

// The size is passed along because an array parameter is only a pointer. A key without an entry
// comes back untranslated.
QString caption(const char* const table[][2], size_t size, const QString& key) {
  for (size_t i = 0; i < size; ++i)
    if (key == QLatin1String(table[i][0])) return L::t(table[i][1]);
  return key;
}

constexpr const char* TAB_TITLES[][2] = {
    {"market", "Рынок"}, {"server", "Сервер"}, {"accounts", "Аккаунты"}};
constexpr const char* STATUS_TITLES[][2] = {{"pending", "ждёт"},       {"listed", "на рынке"},
                                            {"sold", "раскуплено"},    {"expired", "срок вышел"},
                                            {"rejected", "отклонена"}, {"cancelled", "отозвана"}};
constexpr const char* DURATION_TITLES[][2] = {{"1h", "1 час"},
                                              {"1d", "1 день"},
                                              {"7d", "7 дней"},
                                              {"30d", "30 дней"},
                                              {"forever", "навсегда"}};

}  // namespace

// Each key here needs a row in TAB_TITLES, or the tab shows the bare key.
const QStringList AdminFormat::TABS = {"market", "server", "accounts"};

QString AdminFormat::tab_title(const QString& tab) {
  return caption(TAB_TITLES, std::size(TAB_TITLES), tab);
}

QString AdminFormat::status_title(const QString& status) {
  return caption(STATUS_TITLES, std::size(STATUS_TITLES), status);
}

QString AdminFormat::duration_title(const QString& key) {
  return caption(DURATION_TITLES, std::size(DURATION_TITLES), key);
}

QString AdminFormat::where_title(const QString& where) {
  if (where == QLatin1String("game")) return L::t("в игре");
  if (where == QLatin1String("app")) return L::t("в приложении");
  if (where.isEmpty()) return L::t("не в сети");
  return QString();
}

QString AdminFormat::date(qint64 unix_sec) {
  return date(unix_sec, QTimeZone::systemTimeZone());
}

QString AdminFormat::date(qint64 unix_sec, const QTimeZone& zone) {
  // The range is checked before the conversion, so no out-of-range time reaches QDateTime.
  if (unix_sec <= 0 || unix_sec > LOCAL_TIME_MAX) return QStringLiteral("—");
  const QDateTime local = QDateTime::fromSecsSinceEpoch(unix_sec, zone);
  // An invalid time zone also gives an invalid date.
  if (!local.isValid()) return QStringLiteral("—");
  return QString::asprintf("%02d.%02d %02d:%02d", local.date().day(), local.date().month(),
                           local.time().hour(), local.time().minute());
}

int AdminFormat::length_limit(const Value& value, int fallback) {
  const int64_t limit = value.as_int(fallback);
  // Compared as 64 bits before narrowing: 4294967297 cast straight to int would typically become a
  // limit of 1.
  return limit > 0 && limit <= INT_MAX ? int(limit) : fallback;
}

QString AdminFormat::span(qint64 seconds) {
  auto n = [](qint64 v) { return QString::number(v); };
  // Only the two largest units are shown and the rest is cut off, not rounded: 90061 seconds give
  // "1 д 1 ч", losing a minute and a second.
  if (seconds >= 86400)
    return App::fill(L::t("%d д %d ч"), {n(seconds / 86400), n(seconds % 86400 / 3600)});
  if (seconds >= 3600)
    return App::fill(L::t("%d ч %d мин"), {n(seconds / 3600), n(seconds % 3600 / 60)});
  if (seconds >= 60) return App::fill(L::t("%d мин"), {n(seconds / 60)});
  // Negative spans fail every test above and end here, where they are raised to 0.
  return App::fill(L::t("%d с"), {n(std::max<qint64>(seconds, 0))});
}

QString AdminFormat::buyers(const Value& sales) {
  QStringList parts;
  for (const Value& sale : sales.as_array()) {
    const QString buyer = QString::fromStdString(sale["buyer"].as_str(""));
    parts << App::fill("%s ×%d", {buyer.isEmpty() ? QStringLiteral("—") : visible_name(buyer),
                                  QString::number(sale["qty"].as_int(0))});
  }
  if (parts.isEmpty()) return QString();
  // The text brings its own line break, so it can be appended to another line, and without sales
  // nothing is added.
  return L::t("\nкупили: ") + parts.join(QStringLiteral(", "));
}

QString AdminFormat::text_of(const Value& value) {
  if (value.is_str()) return QString::fromStdString(value.as_str());
  if (value.is_int()) return QString::number(value.as_int());
  // NaN and infinities are no number to show.
  if (value.is_real() && std::isfinite(value.as_real())) return QString::number(value.as_real());
  return QString();
}

}  // namespace vorn
