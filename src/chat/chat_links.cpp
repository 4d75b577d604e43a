#include "chat/chat_links.h"

#include <QDateTime>
#include <QRegularExpression>

#include "kit/wrap_label.h"
#include "platform/l.h"

namespace vorn {

QString ChatLinks::plain(const QString& text) {
  static const QRegularExpression tag(R"(\[/?[a-zA-Z_]+(=[^\]]*)?\])");
  QString out = text;
  out.remove(tag);
  return out;
}

QWidget* ChatLinks::message(const QString& text, bool mine) {
  auto* label = new WrapLabel(text);
  label->setWordWrap(true);
  label->setAlignment(mine ? Qt::AlignRight : Qt::AlignLeft);
  return label;
}

QString ChatLinks::stamp(qint64 at, qint64 now) {
  if (at <= 0) return QString();
  if (now <= 0) now = QDateTime::currentSecsSinceEpoch();
  const qint64 offset = QDateTime::currentDateTime().offsetFromUtc();
  const QDateTime local = QDateTime::fromSecsSinceEpoch(at + offset, Qt::UTC);
  const QDateTime local_now = QDateTime::fromSecsSinceEpoch(now + offset, Qt::UTC);
  const QString hm = local.toString("HH:mm");
  const qint64 days = local.date().daysTo(local_now.date());
  if (days <= 0) return hm;
  if (days == 1) return L::t("вчера, ") + hm;
  static const char* const MONTHS[] = {"янв", "фев", "мар", "апр", "мая", "июн",
                                       "июл", "авг", "сен", "окт", "ноя", "дек"};
  QString out = QString::number(local.date().day()) + " " + L::t(MONTHS[local.date().month() - 1]);
  if (local.date().year() != local_now.date().year())
    out += " " + QString::number(local.date().year());
  return out + ", " + hm;
}

QLabel* ChatLinks::stamp_label(qint64 at) {
  auto* label = new QLabel(stamp(at));
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignRight);
  return label;
}

bool ChatLinks::hide_sheet() {
  const bool was_open = _sheet_open;
  _sheet_open = false;
  return was_open;
}

}  // namespace vorn
