#include "social/conversations.h"

#include <QDateTime>
#include <algorithm>
#include <numeric>

#include "chat/chat_drafts.h"
#include "chat/chat_emoji.h"
#include "chat/chat_markup.h"
#include "kit/bidi_text.h"
#include "platform/l.h"
#include "platform/local_time.h"
#include "social/ignore_list.h"

namespace vorn {

namespace {

// A message on one line, cut to PREVIEW_MAX characters.
QString one_line(const QString& text) {
  const QString plain = ChatMarkup::plain(text).simplified();
  QString shown = plain.left(Conversations::PREVIEW_MAX);
  if (shown.size() < plain.size()) shown += QStringLiteral("…");
  return shown;
}

// The name with each character folded as a comparison that ignores case folds it (a pair of
// surrogates as the one character it makes).
QString folded(const QString& name) {
  QString out(name.size(), Qt::Uninitialized);
  const char16_t* from = reinterpret_cast<const char16_t*>(name.constData());
  char16_t* to = reinterpret_cast<char16_t*>(out.data());
  for (qsizetype i = 0; i < name.size(); ++i) {
    if (QChar::isHighSurrogate(from[i]) && i + 1 < name.size() &&
        QChar::isLowSurrogate(from[i + 1])) {
      const char32_t c = QChar::toCaseFolded(QChar::surrogateToUcs4(from[i], from[i + 1]));
      to[i] = QChar::highSurrogate(c);
      to[++i] = QChar::lowSurrogate(c);
    } else {
      to[i] = char16_t(QChar::toCaseFolded(char32_t(from[i])));
    }
  }
  return out;
}

}  // namespace

void Conversations::rebuild(const ChatStore& store, const IgnoreList& ignored) {
  std::vector<Conversation> read;
  const QMap<QString, ChatList>& history = store.history();
  read.reserve(size_t(history.size()));
  // Both maps are in the order of their partners' names: the unread counts are read in the
  // same walk, with no lookup per partner.
  const QMap<QString, int>& unread = store.unread();
  auto count = unread.cbegin();
  for (auto it = history.cbegin(); it != history.cend(); ++it) {
    while (count != unread.cend() && count.key() < it.key()) ++count;
    if (it.value().empty() || it.key().isEmpty()) continue;
    const bool quiet = ignored.contains(it.key());
    const int unread_here = count != unread.cend() && count.key() == it.key() ? count.value() : 0;
    const ChatRecord& last = it.value().back();
    read.push_back({it.key(), last, last->at, quiet ? 0 : std::max(0, unread_here), quiet});
  }
  // Names of the same time go in the order of their case-folded forms, each folded once: a
  // case-insensitive comparison folds both names again at every step of the sort.
  std::vector<QString> names;
  names.reserve(read.size());
  for (const Conversation& c : read) names.push_back(folded(c.peer));
  std::vector<size_t> order(read.size());
  std::iota(order.begin(), order.end(), size_t(0));
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (read[a].at != read[b].at) return read[a].at > read[b].at;
    return names[a] < names[b];
  });
  _all.clear();
  _all.reserve(read.size());
  for (size_t i : order) _all.push_back(std::move(read[i]));
  _apply_filter();
}

bool Conversations::set_filter(const QString& filter) {
  const QString trimmed = filter.trimmed();
  if (trimmed == _filter) return false;
  _filter = trimmed;
  _apply_filter();
  return true;
}

void Conversations::_apply_filter() {
  _shown.clear();
  _shown.reserve(_all.size());
  for (size_t i = 0; i < _all.size(); ++i)
    if (_filter.isEmpty() || _all[i].peer.contains(_filter, Qt::CaseInsensitive) ||
        visible_name(_all[i].peer).contains(_filter, Qt::CaseInsensitive))
      _shown.push_back(i);
}

void Conversations::clear() {
  _all.clear();
  _shown.clear();
  _filter.clear();
}

ConversationRow Conversations::row(const Conversation& c, const ChatDrafts& drafts,
                                   const Presence& presence) {
  ConversationRow out;
  out.is_friend = presence.is_friend;
  out.presence = presence.dot;
  if (presence.dot == QLatin1String("game")) out.status = L::t("в игре");
  if (presence.dot == QLatin1String("app")) out.status = L::t("в приложении");
  if (presence.dot == QLatin1String("off")) out.status = L::t("не в сети");
  out.last = drafts.preview(ChatDrafts::whisper_key(c.peer));
  out.draft = !out.last.isEmpty();
  if (!out.draft && c.last) {
    // Typed text may hold direction controls: they end with it, not with the line.
    const QString text = isolate(one_line(ChatEmoji::in_words(c.last->text)));
    out.last = c.last->mine ? L::t("Вы: %1").arg(text) : text;
  }
  return out;
}

QString Conversations::when(qint64 at, qint64 now) {
  const std::optional<QDateTime> shown = local_time(at);
  if (!shown) return QString();
  if (now <= 0) now = QDateTime::currentSecsSinceEpoch();
  const QDate day = shown->date();
  const QDate today = local_time(now).value_or(*shown).date();
  const qint64 days = day.daysTo(today);
  if (days <= 0) return shown->toString("HH:mm");
  if (days == 1) return L::t("вчера");
  QString out = QString::number(day.day()) + " " + L::t(ChatMarkup::MONTHS[day.month() - 1]);
  if (day.year() != today.year()) out += " " + QString::number(day.year());
  return out;
}

}  // namespace vorn
