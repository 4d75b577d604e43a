#include "social/conversations.h"

#include <QDateTime>
#include <algorithm>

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

}  // namespace

void Conversations::rebuild(const ChatStore& store, const IgnoreList& ignored) {
  _all.clear();
  const QMap<QString, ChatList>& history = store.history();
  _all.reserve(size_t(history.size()));
  for (auto it = history.cbegin(); it != history.cend(); ++it) {
    if (it.value().empty() || it.key().isEmpty()) continue;
    const bool quiet = ignored.contains(it.key());
    const ChatRecord& last = it.value().back();
    _all.push_back(
        {it.key(), last, last->at, quiet ? 0 : std::max(0, store.unread_of(it.key())), quiet});
  }
  std::stable_sort(_all.begin(), _all.end(), [](const Conversation& a, const Conversation& b) {
    if (a.at != b.at) return a.at > b.at;
    return a.peer.compare(b.peer, Qt::CaseInsensitive) < 0;
  });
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
