#include "social/conversations.h"

#include <QDateTime>
#include <algorithm>

#include "chat/chat_drafts.h"
#include "chat/chat_markup.h"
#include "chat/chat_store.h"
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

Conversation entry_of(const QString& peer, const ChatList& list, const ChatStore& store,
                      const ChatDrafts& drafts, bool ignored,
                      const Conversations::Presence& presence) {
  Conversation c;
  c.peer = peer;
  c.is_friend = presence.is_friend;
  c.presence = presence.dot;
  c.status = presence.status;
  c.ignored = ignored;
  c.unread = ignored ? 0 : std::max(0, store.unread_of(peer));
  const ChatRecord& last = list.back();
  c.at = last->at;
  c.last = drafts.preview(ChatDrafts::whisper_key(peer));
  c.draft = !c.last.isEmpty();
  if (!c.draft) {
    // Typed text may hold direction controls: they end with it, not with the line.
    const QString text = isolate(one_line(last->text));
    c.last = last->mine ? L::t("Вы: %1").arg(text) : text;
  }
  return c;
}

}  // namespace

void Conversations::rebuild(const ChatStore& store, const ChatDrafts& drafts,
                            const IgnoreList& ignored, const PresenceOf& presence_of) {
  _all.clear();
  const QMap<QString, ChatList>& history = store.history();
  _all.reserve(size_t(history.size()));
  for (auto it = history.cbegin(); it != history.cend(); ++it) {
    if (it.value().empty() || it.key().isEmpty()) continue;
    _all.push_back(entry_of(it.key(), it.value(), store, drafts, ignored.contains(it.key()),
                            presence_of ? presence_of(it.key()) : Presence{}));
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
  if (_filter.isEmpty()) {
    _shown = _all;
    return;
  }
  for (const Conversation& c : _all)
    if (c.peer.contains(_filter, Qt::CaseInsensitive) ||
        visible_name(c.peer).contains(_filter, Qt::CaseInsensitive))
      _shown.push_back(c);
}

const Conversation* Conversations::find(const QString& peer) const {
  for (const Conversation& c : _shown)
    if (c.peer == peer) return &c;
  return nullptr;
}

void Conversations::clear() {
  _all.clear();
  _shown.clear();
  _filter.clear();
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
