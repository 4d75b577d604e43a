/*
 * Keeps whispers for characters until their next entry and then sends them in one go. They come
 * from the control route or, while simulated life runs, from tick(), and both go through queue().
 * entered() empties the character's queue, records each whisper in the history if that feature
 * exists, and sends it.
 */
#include "dev_catchup.h"

#include <QDateTime>
#include <QStringList>

#include "dev_control.h"
#include "dev_life.h"
#include "dev_server.h"
#include "dev_session.h"
#include "dev_texts.h"
#include "dev_whispers.h"
#include "platform/json_value.h"

namespace vorn {

namespace {

const QStringList LIFE_LINES{
    QStringLiteral("Ты где? Зайди, как будешь в сети"),
    QStringLiteral("Собираем группу на босса в 20:00, ты с нами?"),
    QStringLiteral("Продам [Меч рассвета], если ещё нужен"),
    QStringLiteral("Спасибо за помощь в подземелье!"),
};

DevControlReply reply(int status, Value body) {
  return {status, to_json(body)};
}

}  // namespace

// The route's answer gives all whispers now waiting for the character, not just those added. Array
// items that are not texts are skipped.
DevCatchUp::DevCatchUp(DevServer& server) : DevFeature(server) {
  server.add_control(
      true, QStringLiteral("/dev/catchup"), [this](const Value& body, const QUrlQuery&) {
        const int64_t id = server_.resolve_character(body["character"]);
        if (id == 0) return reply(404, Value::map({{"error", "unknown character"}}));
        const int64_t from = server_.resolve_character(body["from"]);
        if (from == 0) return reply(404, Value::map({{"error", "\"from\" names no character"}}));
        if (!body["texts"].is_array())
          return reply(400, Value::map({{"error", "\"texts\" must be an array of texts"}}));
        for (const Value& text : body["texts"].as_array())
          if (text.is_str()) queue(id, from, dev_qstring(text));
        return reply(200, Value::map({{"queued", int64_t(queued(id))}}));
      });
}

void DevCatchUp::queue(int64_t character, int64_t from, const QString& text) {
  std::vector<Waiting>& waiting = queues_[character];
  waiting.push_back({from, text});
  // One whisper is added per call, so dropping one keeps the limit: the 51st pushes out the
  // oldest.
  if (waiting.size() > QUEUE_MAX) waiting.erase(waiting.begin());
}

size_t DevCatchUp::queued(int64_t character) const {
  const auto it = queues_.find(character);
  return it == queues_.end() ? 0 : it->second.size();
}

void DevCatchUp::entered(DevSession& session) {
  const auto it = queues_.find(session.character());
  if (it == queues_.end()) return;
  // Taken out of the map before sending, so each whisper is delivered for one entry only.
  const std::vector<Waiting> burst = std::move(it->second);
  queues_.erase(it);
  DevWhispers* history = server_.feature<DevWhispers>();
  for (const Waiting& w : burst) {
    // The name is looked up at delivery; whispers whose sender no longer exists are dropped.
    const DevCharacter* sender = server_.world().character(w.from);
    if (!sender) continue;
    if (history)
      history->store(w.from, session.character(), w.text, QDateTime::currentSecsSinceEpoch());
    session.send(Packet("Whisper", {dev_value(sender->name), dev_value(w.text)}));
  }
}

void DevCatchUp::tick() {
  // Only the running demo: a test's tick() must not fill anyone's next entry.
  if (!server_.life().running()) return;
  DevWorld& world = server_.world();
  const std::vector<int64_t> ids = world.simulated_ids();
  if (ids.empty()) return;
  const int64_t from = ids[next_line_ % ids.size()];
  if (world.presence(from) != Presence::Offline) _leave_whispers(from);
  ++next_line_;
}

// Leaves the same line for each friend who is a real character, is not in the app and has fewer
// than LIFE_MAX whispers waiting. Whispers from the control route count too, so six of those keep
// simulated ones out.
void DevCatchUp::_leave_whispers(int64_t from) {
  DevWorld& world = server_.world();
  for (int64_t id : world.friends_of(from)) {
    const DevCharacter* friend_record = world.character(id);
    if (!friend_record || friend_record->simulated() || world.presence(id) == Presence::App ||
        queued(id) >= LIFE_MAX)
      continue;
    queue(id, from, LIFE_LINES[int(next_line_ % LIFE_LINES.size())]);
  }
}

}  // namespace vorn
