/*
 * Carries whispers between characters and keeps them in messages_, which serves as offline mailbox
 * and history at once. A whisper is first judged by code_for, then stored, then either sent to the
 * addressee's connections or marked as waiting. entered() empties the mailbox of the character
 * that comes in, and tick() that of simulated players who are present. Their answers are collected
 * in answers_ and sent by the timer or by the next tick, whichever comes first. Messages are only
 * appended, with rising ids, so vector order is id order, and history() relies on that.
 */
#include "dev_whispers.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <map>

#include "dev_chatter.h"
#include "dev_life.h"
#include "dev_server.h"
#include "dev_session.h"
#include "dev_texts.h"
#include "platform/json_value.h"

Q_DECLARE_LOGGING_CATEGORY(lc_devserver)

namespace vorn {

namespace {

int64_t now_sec() {
  return QDateTime::currentSecsSinceEpoch();
}

// A demo conversation between friends, oldest first; even lines come from the first of the two.
const char* const DEMO_LINES[] = {
    "Привет! Ты сегодня в игре?",
    "Привет) Вечером зайду, сейчас с телефона",
    "Идём в старую шахту? Нужен ещё один человек",
    "Давай, только зелья докуплю",
    "У торговца в порту <item=501>Красное зелье</item> дешевле",
    "Спасибо, гляну",
    "Ты видел, что на аукционе продают карту Поринга?",
    "Видел, дорого просят",
    "Собираемся у ворот в девять",
    "Буду вовремя 👍",
    "Как прошёл поход?",
    "Отлично, выпала пара редких вещей",
    "Поздравляю! Покажешь потом",
    "Конечно. Завтра снова пойдём?",
    "Если получится — напишу с утра",
    "Хорошо, до связи",
};
constexpr int DEMO_LINE_COUNT = int(sizeof(DEMO_LINES) / sizeof(DEMO_LINES[0]));
constexpr int DEMO_FEW = 4;
constexpr int64_t DEMO_STEP_SEC = 97 * 60;

const char* const ANSWERS_RU[] = {"Привет! Сейчас занят, отвечу чуть позже", "Ага, понял тебя",
                                  "Звучит хорошо 🙂", "Давай попозже, я в бою"};
const char* const ANSWERS_EN[] = {"Hi! Busy right now, will answer a bit later", "Got it",
                                  "Sounds good 🙂", "Later, please, I'm in a fight"};
// The same index is used for both languages, so ANSWERS_EN must have as many entries as
// ANSWERS_RU.
constexpr int ANSWER_COUNT = int(sizeof(ANSWERS_RU) / sizeof(ANSWERS_RU[0]));

DevControlReply reply_json(const Value& body, int status = 200) {
  return {status, to_json(body)};
}

}  // namespace

// The handlers registered here capture this, so the object must live for as long as the server can
// call them.
DevWhispers::DevWhispers(DevServer& server) : DevFeature(server) {
  server.add_route("Whisper", DevNeed::Character,
                   [this](DevSession& s, const Value::Array& p) { _on_whisper(s, p); });
  server.add_route("WhisperHistory", DevNeed::Character,
                   [this](DevSession& s, const Value::Array& p) { _on_history(s, p); });
  server.add_control(true, "/dev/whisper/refuse", [this](const Value& body, const QUrlQuery&) {
    const int64_t id = server_.resolve_character(body["character"]);
    if (id == 0) return reply_json(Value::map({{"error", "unknown character"}}), 404);
    // A missing "on" counts as false, here and in the block route, so it lifts the setting.
    set_refusing(id, body["on"].as_bool(false));
    return reply_json(Value::map({{"character", id}, {"refusing", refusing_.count(id) > 0}}));
  });
  server.add_control(true, "/dev/whisper/block", [this](const Value& body, const QUrlQuery&) {
    const int64_t id = server_.resolve_character(body["character"]);
    const int64_t sender = server_.resolve_character(body["sender"]);
    if (id == 0 || sender == 0)
      return reply_json(Value::map({{"error", "unknown character"}}), 404);
    set_blocked(id, sender, body["on"].as_bool(false));
    return reply_json(Value::map({{"character", id}, {"sender", sender}}));
  });
  server.add_control(false, "/dev/whispers",
                     [this](const Value&, const QUrlQuery&) { return reply_json(state()); });
  // One shot answers the whole batch, and _plan_answer starts the timer again for the next. The
  // timer is also the context object of the connection below, so the lambda cannot run once the
  // timer is gone.
  answer_timer_.setSingleShot(true);
  // Runs on the main thread.
  QObject::connect(&answer_timer_, &QTimer::timeout, &answer_timer_, [this] { _answer_due(); });
}

bool DevWhispers::_present(int64_t id) const {
  return server_.world().presence(id) != Presence::Offline;
}

int DevWhispers::_waiting_from(int64_t from, int64_t to) const {
  int n = 0;
  for (const Message& m : messages_) n += (m.waiting && m.from == from && m.to == to) ? 1 : 0;
  return n;
}

// The first check that fits decides, so their order matters: a refusing character that whispers
// itself gets SELF, and even a friend of a refusing one gets REFUSING. size() counts UTF-16 units,
// so an emoji such as 👍 uses two of the 255.
int DevWhispers::code_for(int64_t from, const QString& to_name, const QString& text) const {
  if (text.trimmed().isEmpty() || text.size() > MAX_TEXT) return NOT_DELIVERED;
  const DevWorld& world = server_.world();
  const DevCharacter* to = world.character_by_name(to_name.trimmed());
  if (!to) return OFFLINE;
  if (to->id == from) return SELF;
  if (refusing_.count(to->id)) return REFUSING;
  if (blocked_.count({to->id, from})) return BLOCKED;
  // Incognito players take whispers from their friends only.
  if (to->incognito && !world.are_friends(to->id, from)) return BLOCKED;
  if (_present(to->id)) return DELIVERED;
  // The new whisper is not counted yet: with 19 waiting it is queued as the 20th, with 20 waiting
  // the sender gets OFFLINE.
  return _waiting_from(from, to->id) < MAILBOX_PER_SENDER ? QUEUED : OFFLINE;
}

// The message is stored as delivered. A caller whose addressee is absent sets waiting on
// messages_.back() right afterwards, because a later store may move the elements and invalidate
// references to them.
int64_t DevWhispers::store(int64_t from, int64_t to, const QString& text, int64_t at) {
  messages_.push_back({next_id_++, from, to, text, at, false});
  return messages_.back().id;
}

void DevWhispers::set_refusing(int64_t character, bool on) {
  if (on)
    refusing_.insert(character);
  else
    refusing_.erase(character);
}

void DevWhispers::set_blocked(int64_t character, int64_t sender, bool on) {
  if (on)
    blocked_.insert({character, sender});
  else
    blocked_.erase({character, sender});
}

void DevWhispers::_on_whisper(DevSession& session, const Value::Array& p) {
  if (p.empty() || !p[0].is_str()) {
    qCWarning(lc_devserver, "session %d: Whisper without a peer name ignored", session.id());
    return;
  }
  const QString name = dev_qstring(p[0]);
  const QString text = p.size() > 1 ? dev_qstring(p[1]) : QString();
  // Judged before storing, because code_for counts what already waits. The lookup below uses the
  // same trimmed name, so to is not null when the code is DELIVERED or QUEUED.
  const int code = code_for(session.character(), name, text);
  const DevCharacter* to = server_.world().character_by_name(name.trimmed());
  if (code == DELIVERED || code == QUEUED) {
    store(session.character(), to->id, text, now_sec());
    messages_.back().waiting = code == QUEUED;
    if (code == DELIVERED) _deliver(messages_.back());
  }
  // The answer names the peer as the server spells it.
  session.send(Packet("WhisperResult", {dev_value(to ? to->name : name), dev_value(text), code}));
}

// Adds nothing to messages_ itself, so callers can pass a reference into that vector and go on
// looping over it. The waiting flag is the caller's business. An id the world does not know ends
// the delivery quietly.
void DevWhispers::_deliver(const Message& message) {
  const DevWorld& world = server_.world();
  const DevCharacter* from = world.character(message.from);
  const DevCharacter* to = world.character(message.to);
  if (!from || !to) return;
  for (DevSession* s : server_.sessions_of(message.to))
    s->send(Packet("Whisper", {dev_value(from->name), dev_value(message.text)}));
  if (to->simulated()) _plan_answer(to->id, from->id);
}

void DevWhispers::_plan_answer(int64_t simulated, int64_t to) {
  // Simulated players do not answer each other.
  const DevCharacter* peer = server_.world().character(to);
  if (!peer || peer->simulated()) return;
  answers_.push_back({simulated, to});
  // A running timer is not restarted: whispers at 0 and 1000 ms are both answered at 1500 ms.
  // While the simulated life is not running, the answers wait for tick().
  if (server_.life().running() && !answer_timer_.isActive()) answer_timer_.start(ANSWER_MS);
}

void DevWhispers::_answer_due() {
  // The batch is taken out first, so answers_ is empty before anything is sent and no entry is
  // answered twice.
  const std::vector<std::pair<int64_t, int64_t>> due = std::move(answers_);
  answers_.clear();
  for (const auto& [simulated, to] : due) {
    const std::vector<DevSession*> sessions = server_.sessions_of(to);
    const bool english = !sessions.empty() && sessions.front()->language() == QLatin1String("en");
    // Every other answer is chatter: item tags, links, name tags and emoji.
    const int turn = answered_++;
    const int pick = (turn / 2) % ANSWER_COUNT;
    const DevCharacter* listener = server_.world().character(to);
    const QString text = turn % 2 && listener
                             ? DevChatter::line(turn / 2, listener->name)
                             : QString::fromUtf8(english ? ANSWERS_EN[pick] : ANSWERS_RU[pick]);
    store(simulated, to, text, now_sec());
    Message& answer = messages_.back();
    // The addressee may have left since the answer was planned; it then goes to the mailbox and
    // arrives at the next entry.
    answer.waiting = !_present(to);
    if (!answer.waiting) _deliver(answer);
  }
}

void DevWhispers::entered(DevSession& session) {
  // Demo rows are stored as not waiting, so they show up in the history but are not sent as live
  // whispers by the loop below.
  _seed_demo();
  // The mailbox comes first, as live whispers; the history the app asks for next numbers them.
  for (Message& m : messages_) {
    if (!m.waiting || m.to != session.character()) continue;
    m.waiting = false;
    _deliver(m);
  }
}

void DevWhispers::tick() {
  // Simulated players that came online read their mailbox.
  for (Message& m : messages_) {
    const DevCharacter* to = server_.world().character(m.to);
    if (!m.waiting || !to || !to->simulated() || !_present(m.to)) continue;
    m.waiting = false;
    _plan_answer(m.to, m.from);
  }
  // The answers planned above and those the timer was waiting for all go out now, so its pending
  // shot has nothing left to do.
  answer_timer_.stop();
  _answer_due();
}

void DevWhispers::_on_history(DevSession& session, const Value::Array& p) {
  std::optional<int64_t> after;
  // Without an integer as the first element, after stays empty and the full history is sent.
  if (!p.empty() && p[0].is_int()) after = p[0].as_int();
  session.send(Packet("WhisperHistory", history(session.character(), after)));
}

Value::Array DevWhispers::history(int64_t character, std::optional<int64_t> after_id) const {
  const DevWorld& world = server_.world();
  std::map<int64_t, std::vector<const Message*>> by_peer;
  for (const Message& m : messages_) {
    if (m.from != character && m.to != character) continue;
    if (after_id && m.id <= *after_id) continue;
    // The key is the other side of the conversation, so sent and received rows share one list.
    by_peer[m.from == character ? m.to : m.from].push_back(&m);
  }
  Value::Map peers, looks;
  for (const auto& [peer_id, list] : by_peer) {
    const DevCharacter* peer = world.character(peer_id);
    if (!peer) continue;
    Value::Array rows;
    // Keeps the newest rows: a list of 250 starts at index 50.
    const size_t first =
        list.size() > size_t(HISTORY_PER_PEER) ? list.size() - HISTORY_PER_PEER : 0;
    for (size_t i = first; i < list.size(); ++i) {
      const Message& m = *list[i];
      rows.push_back(Value::array({m.from == character, dev_value(m.text), m.at, m.id}));
    }
    peers.set(dev_value(peer->name), Value(std::move(rows)));
    looks.set(dev_value(peer->name), peer->look());
  }
  // The second element tells the app whether these are rows above an id or the full history.
  return {Value(std::move(peers)), Value(after_id.has_value()), Value(std::move(looks))};
}

void DevWhispers::_seed_demo() {
  if (seeded_) return;
  seeded_ = true;
  const DevWorld& world = server_.world();
  const int64_t now = now_sec();
  for (const DevAccount& account : world.accounts()) {
    for (const DevCharacter* me : world.characters_of(account.login)) {
      const std::vector<int64_t> friends = world.friends_of(me->id);
      for (size_t f = 0; f < friends.size(); ++f) {
        // A pair of two real characters is seeded once, from the smaller id.
        if (!world.character(friends[f])->simulated() && friends[f] < me->id) continue;
        // f counts skipped friends too: if character 10 has the real friends 3 and 20 in that
        // order, 3 is skipped and 20 gets the short talk of 4 messages.
        const int count = f == 0 ? DEMO_MESSAGES : DEMO_FEW;
        // Times run up to the present: 48 messages go three times through the 16 lines, the first
        // 48 steps of 97 minutes ago (a little over three days), the last 97 minutes ago.
        for (int i = 0; i < count; ++i) {
          const bool mine = i % 2 == 0;
          store(mine ? me->id : friends[f], mine ? friends[f] : me->id,
                QString::fromUtf8(DEMO_LINES[i % DEMO_LINE_COUNT]),
                now - int64_t(count - i) * DEMO_STEP_SEC);
        }
      }
    }
  }
}

Value DevWhispers::state() const {
  const DevWorld& world = server_.world();
  // Messages keep ids, not names, so an id that the current world does not know is shown as a
  // number.
  auto name_of = [&](int64_t id) {
    const DevCharacter* c = world.character(id);
    return c ? dev_value(c->name) : Value(id);
  };
  Value::Array list;
  for (const Message& m : messages_)
    list.push_back(Value::map({{"id", m.id},
                               {"from", name_of(m.from)},
                               {"to", name_of(m.to)},
                               {"text", dev_value(m.text)},
                               {"at", m.at},
                               {"waiting", m.waiting}}));
  return Value::map({{"messages", Value(std::move(list))}});
}

}  // namespace vorn
