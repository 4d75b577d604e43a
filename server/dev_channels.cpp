/*
 * Runs the two public channels and the party and guild chats over stored histories. A client's
 * public line passes the checks in _on_world_chat, then goes through say, which stores it with
 * _add and sends it to each session that has a character; group lines go through group_say to
 * members alone. Simulated talk enters through the same say, rare_drop and group_say, driven by
 * _step from either the timer or tick. The world must already hold its characters when the
 * constructor runs, because _seed reads their names and looks.
 */
#include "dev_channels.h"

#include <QDateTime>
#include <algorithm>

#include "dev_life.h"
#include "dev_server.h"
#include "dev_session.h"
#include "dev_texts.h"

namespace vorn {

namespace {

constexpr char WORLD[] = "world";
constexpr char MARKET[] = "market";

int64_t unix_now() {
  return QDateTime::currentSecsSinceEpoch();
}

// Gates say and both public request handlers. _add indexes lines_ with operator[], which would
// create a new channel for any key that got that far.
bool known_channel(const QString& key) {
  return key == QLatin1String(WORLD) || key == QLatin1String(MARKET);
}

const char* const WORLD_TALK[] = {
    "Кто идёт в старую шахту? Нужен хил",       "Продам карту Поринга недорого, пишите в личку",
    "Ребята, где фармить желе на 30 уровне?",   "Собираю группу на небесную башню, нужны двое",
    "Гавань сегодня полна пиратов, осторожно",  "Всем привет! Я снова в игре",
    "Подскажите, как дойти до северного поля?", "Кто-нибудь видел босса в сосновом лесу?",
};
const char* const MARKET_TALK[] = {
    "S> Красное зелье x50, 40z за штуку", "B> Карта Поринга, плачу хорошо",
    "S> Составной лук +4, торг",          "B> Синий камень x20",
    "S> Крылья бабочки x10, дёшево",      "S> Хлопковая рубашка [1], 2k",
};
struct Drop {
  const char* item;
  const char* mob;
  int64_t rate;
};
const Drop DROPS[] = {
    {"Карта Поринга", "Поринга", 1},
    {"Составной лук", "Орка-лучника", 25},
    {"Жезл смотрителя", "Стража башни", 5},
};
const char* const PARTY_TALK[] = {
    "Я у входа в шахту, подходите",
    "%1, ты с нами сегодня?",
    "Хил на мне, танк — Мирек",
    "Отойду на пять минут",
};
const char* const GUILD_TALK[] = {
    "Осада в субботу в 20:00, не опаздывайте",
    "@%1 загляни в гильдейский склад",
    "Кому нужны зелья — пишите",
    "Поздравляем нового участника!",
};

template <size_t N>
const char* pick(const char* const (&pool)[N], size_t step) {
  return pool[step % N];
}

// The id stays 0 here. _add assigns one for the public channels, while group messages keep 0 and
// are not paged.
DevChannels::Line talk(const QString& name, const QString& text, int64_t time, Value look = {}) {
  DevChannels::Line line;
  line.name = name;
  line.text = text;
  line.time = time;
  line.look = std::move(look);
  return line;
}

// A non-empty item decides the shape: such a line is sent as a drop with item, mob and rate, any
// other with text and look. A drop's own text is therefore left out.
Value entry_of(const DevChannels::Line& line) {
  Value::Map entry;
  entry.set("id", line.id);
  entry.set("name", dev_value(line.name));
  entry.set("t", line.time);
  if (!line.item.isEmpty()) {
    entry.set("item", dev_value(line.item));
    entry.set("mob", dev_value(line.mob));
    entry.set("rate", line.rate);
  } else {
    entry.set("text", dev_value(line.text));
    entry.set("look", line.look);
  }
  return Value(std::move(entry));
}

}  // namespace

DevChannels::DevChannels(DevServer& server) : DevFeature(server) {
  server.add_route("WorldChat", DevNeed::Character,
                   [this](DevSession& s, const Value::Array& p) { _on_world_chat(s, p); });
  server.add_route("WorldChatHistory", DevNeed::Character,
                   [this](DevSession& s, const Value::Array& p) { _on_world_history(s, p); });
  server.add_route("ChannelHistory", DevNeed::Character,
                   [this](DevSession& s, const Value::Array& p) { _on_channel_history(s, p); });
  server.add_route("PartyChat", DevNeed::Character,
                   [this](DevSession& s, const Value::Array& p) { _on_group_chat(s, "party", p); });
  server.add_route("GuildChat", DevNeed::Character,
                   [this](DevSession& s, const Value::Array& p) { _on_group_chat(s, "guild", p); });
  _seed();
  // Runs on the main thread while the server lives; quiet unless simulated life runs.
  QObject::connect(&chatter_, &QTimer::timeout, &chatter_, [this] {
    if (server_.life().running()) _step();
  });
  chatter_.start(int(CHATTER_SEC * 1000));
}

void DevChannels::_seed() {
  // Indexing creates an empty history for the key, so both channels exist before the first line
  // arrives.
  lines_[WORLD];
  lines_[MARKET];
  groups_.push_back({"party", 1, QStringLiteral("Искатели"), {1001, 2001, 2003, 2002, 1101}, {}});
  groups_.push_back({"guild",
                     7,
                     QStringLiteral("Северный ветер"),
                     {1001, 1002, 1101, 2001, 2002, 2003, 2004, 2005},
                     {}});
  // Three days of earlier talk, so the app has older pages to ask for.
  const int64_t start = unix_now() - 3 * 24 * 3600;
  const std::vector<int64_t> speakers = server_.world().simulated_ids();
  // Lines stand 1500 s apart, so the last of the 160 lies 238500 s after start, nearly six hours
  // before now. Times thus rise with the ids and stay in the past.
  for (int i = 0; i < 160; ++i) {
    const DevCharacter* c = server_.world().character(speakers[size_t(i) % speakers.size()]);
    const bool market = i % 3 == 2;
    const char* text = market ? pick(MARKET_TALK, size_t(i)) : pick(WORLD_TALK, size_t(i));
    Line line = talk(c->name, QString::fromUtf8(text), start + i * 1500, c->look());
    // True for i = 10, 35, 60, 85, 110 and 135, which makes six drops.
    if (i % 25 == 10) {
      const Drop& d = DROPS[size_t(i) % std::size(DROPS)];
      line.item = d.item;
      line.mob = d.mob;
      line.rate = d.rate;
    }
    // Drops go to the world channel even on a market turn, as with i = 35 and 110. That leaves 109
    // world lines and 51 market lines, both more than one PAGE of 50, so each channel has an older
    // page to fetch.
    _add(market && line.item.isEmpty() ? MARKET : WORLD, std::move(line));
  }
  // Six lines per group, ten minutes apart, from an hour ago to ten minutes ago. Speakers start at
  // the second member and wrap round: in the party of five, i = 4 comes back to the first.
  for (Group& g : groups_)
    for (int i = 0; i < 6; ++i) {
      const DevCharacter* c =
          server_.world().character(g.members[size_t(i + 1) % g.members.size()]);
      const char* text =
          g.kind == "party" ? pick(PARTY_TALK, size_t(i)) : pick(GUILD_TALK, size_t(i));
      g.messages.push_back(talk(c->name,
                                QString::fromUtf8(text).replace("%1", QStringLiteral("Aria")),
                                unix_now() - (6 - i) * 600));
    }
}

// One counter numbers both channels, so ids have gaps within a channel but still rise along its
// deque. The binary search in history depends on that order, so lines must be appended here and
// nowhere else.
int64_t DevChannels::_add(const QString& channel, Line line) {
  line.id = next_id_++;
  std::deque<Line>& list = lines_[channel];
  list.push_back(std::move(line));
  // The oldest line leaves once the size passes KEEP. The new line is at the other end, so back()
  // below still refers to it.
  if (list.size() > KEEP) list.pop_front();
  return list.back().id;
}

// Uses find because operator[] would insert and is not available on a const map. The static empty
// deque gives an unknown channel something that can be returned by reference.
const std::deque<DevChannels::Line>& DevChannels::lines(const QString& channel) const {
  static const std::deque<Line> none;
  const auto it = lines_.find(channel);
  return it == lines_.end() ? none : it->second;
}

void DevChannels::_to_entered(const Packet& packet) {
  for (DevSession* s : server_.sessions())
    if (s->character() != 0) s->send(packet);
}

// Level, length and waiting time are checked in _on_world_chat, not here, so simulated players and
// tests are not held to them. A name the world does not know still speaks, with a fallback look
// and level 1. The result is the line's id, or 0 for an unknown channel.
int64_t DevChannels::say(const QString& channel, const QString& name, const QString& text) {
  if (!known_channel(channel)) return 0;
  const DevCharacter* c = server_.world().character_by_name(name);
  const Value look = c ? c->look() : Value::array({0, 1, 0});
  const int64_t level = c ? c->level : 1;
  const int64_t id = _add(channel, talk(name, text, unix_now(), look));
  _to_entered(
      Packet("WorldChat", {dev_value(channel), dev_value(name), dev_value(text), level, look, id}));
  return id;
}

// The line carries no text or look. The item must not be empty, since entry_of recognises a drop
// by it.
int64_t DevChannels::rare_drop(const QString& player, const QString& item, const QString& mob,
                               int64_t rate) {
  Line line = talk(player, {}, unix_now());
  line.item = item;
  line.mob = mob;
  line.rate = rate;
  const int64_t id = _add(WORLD, std::move(line));
  _to_entered(
      Packet("RareDrop", {dev_value(player), dev_value(item), dev_value(mob), Value(rate)}));
  return id;
}

// Pages backwards through the ids. If a channel held ids 1 to 120, before = 71 would give 21 to 70
// with more = true, and before = 21 would then give 1 to 20 with more = false. An id older than
// everything kept gives an empty page.
Value DevChannels::history(const QString& channel, int64_t before) const {
  const std::deque<Line>& list = lines(channel);
  auto end = list.end();
  // Finds the first line whose id is not below before; that line is excluded, so a client can pass
  // the oldest id it has without getting it twice.
  if (before > 0)
    end = std::lower_bound(list.begin(), list.end(), before,
                           [](const Line& line, int64_t id) { return line.id < id; });
  // The distance is capped by what lies before end, which keeps begin from running past the front
  // of a short history.
  const auto begin = end - std::min<std::ptrdiff_t>(PAGE, end - list.begin());
  Value::Array entries;
  for (auto it = begin; it != end; ++it) entries.push_back(entry_of(*it));
  return Value::array({dev_value(channel), Value(std::move(entries)), begin != list.begin()});
}

// Sends the newest page of both channels unasked. _on_world_history ignores before <= 0, so a
// client's own requests reach older pages only.
void DevChannels::entered(DevSession& session) {
  for (const char* channel : {WORLD, MARKET}) {
    const Value answer = history(channel, 0);
    session.send(Packet("WorldChatHistory", answer.as_array()));
  }
}

void DevChannels::_refuse(DevSession& session, const char* ru, const char* en) {
  const QString text =
      session.language() == QLatin1String("en") ? QString::fromUtf8(en) : QString::fromUtf8(ru);
  session.send(Packet("PartyNotice", {dev_value(text)}));
}

// Malformed input, an unknown channel and blank text are dropped silently; breaking a chat rule
// gets a notice. The waiting time is tested last, so a line refused for length or level does not
// touch it.
void DevChannels::_on_world_chat(DevSession& session, const Value::Array& p) {
  if (p.size() < 2) return;
  const QString channel = dev_qstring(p[0]);
  const QString text = dev_qstring(p[1]).trimmed();
  const DevCharacter* c = server_.world().character(session.character());
  if (!known_channel(channel) || text.isEmpty() || !c) return;
  // The size counts UTF-16 units after trimming: 200 pass, 201 are refused, and a character
  // outside the basic plane counts as two.
  if (text.size() > TEXT_MAX) {
    _refuse(session, "Слишком длинное сообщение", "The message is too long");
    return;
  }
  if (c->level < MIN_LEVEL) {
    _refuse(session, "Писать в «Мир» и «Торговлю» можно с 10 уровня",
            "World and trade chat opens at level 10");
    return;
  }
  const double gap = channel == QLatin1String(MARKET) ? MARKET_GAP_SEC : WORLD_GAP_SEC;
  // The wait is kept per character and channel, so a world line does not delay a market line, and
  // reconnecting with the same character does not reset it.
  const auto key = std::make_pair(c->id, channel);
  const auto last = last_said_.find(key);
  // With a last world line at 100.0, one at 109.9 is refused and one at 110.0 passes.
  if (last != last_said_.end() && server_.now() - last->second < gap) {
    _refuse(session, "Не так часто: «Мир» — раз в 10 с, «Торговля» — раз в 30 с",
            "Not so often: world once in 10 s, trade once in 30 s");
    return;
  }
  // Stored only for an accepted line, so repeated early attempts do not prolong the wait.
  last_said_[key] = server_.now();
  say(channel, c->name, text);
}

void DevChannels::_on_world_history(DevSession& session, const Value::Array& p) {
  if (p.size() < 2) return;
  const QString channel = dev_qstring(p[0]);
  const int64_t before = p[1].as_int(0);
  if (!known_channel(channel) || before <= 0) return;
  session.send(Packet("WorldChatHistory", history(channel, before).as_array()));
}

// The returned pointer points into groups_, which is filled in _seed and not resized afterwards;
// adding groups later could leave such pointers dangling.
DevChannels::Group* DevChannels::_group(const QString& kind, int64_t character) {
  for (Group& g : groups_)
    if (g.kind == kind && std::count(g.members.begin(), g.members.end(), character) > 0) return &g;
  return nullptr;
}

// The cast only shares the lookup: _group changes nothing, and the result is const again for the
// caller.
const DevChannels::Group* DevChannels::group_of(const QString& kind, int64_t character) const {
  return const_cast<DevChannels*>(this)->_group(kind, character);
}

// Any kind other than "guild" is treated as "party", including the empty one from a request
// without payload. A character without such a group gets a record holding just "kind".
Value DevChannels::record(const QString& kind, int64_t character) const {
  const QString k = kind == QLatin1String("guild") ? kind : QStringLiteral("party");
  Value::Map out;
  out.set("kind", dev_value(k));
  const Group* g = group_of(k, character);
  if (!g) return Value(std::move(out));
  const DevWorld& world = server_.world();
  const DevCharacter* me = world.character(character);
  Value::Array members;
  for (int64_t id : g->members) {
    const DevCharacter* c = world.character(id);
    if (!c) continue;
    members.push_back(Value::map({{"name", dev_value(c->name)},
                                  {"where", presence_name(world.presence(id))},
                                  {"look", c->look()}}));
  }
  Value::Array messages;
  // The last element marks the asker's own lines. It compares names because a Line stores no
  // character id.
  for (const Line& line : g->messages)
    messages.push_back(Value::array(
        {dev_value(line.name), dev_value(line.text), line.time, me && line.name == me->name}));
  out.set("id", g->id);
  out.set("name", dev_value(g->name));
  out.set("members", Value(std::move(members)));
  out.set("messages", Value(std::move(messages)));
  return Value(std::move(out));
}

void DevChannels::_on_channel_history(DevSession& session, const Value::Array& p) {
  const QString kind = p.empty() ? QString() : dev_qstring(p[0]);
  session.send(Packet("ChannelHistory", {record(kind, session.character())}));
}

// An unknown name or a non-member is dropped without notice; _on_group_chat checks membership
// first so that a real player gets an answer. The speaker is a member too, so the line also comes
// back to the speaker's own sessions.
void DevChannels::group_say(const QString& kind, const QString& name, const QString& text) {
  const DevCharacter* c = server_.world().character_by_name(name);
  Group* g = c ? _group(kind, c->id) : nullptr;
  if (!g) return;
  g->messages.push_back(talk(c->name, text, unix_now()));
  if (g->messages.size() > GROUP_KEEP) g->messages.pop_front();
  const Packet packet(kind == QLatin1String("guild") ? "GuildChat" : "PartyChat",
                      {dev_value(c->name), dev_value(text)});
  for (int64_t member : g->members)
    for (DevSession* s : server_.sessions_of(member)) s->send(packet);
}

void DevChannels::_on_group_chat(DevSession& session, const QString& kind, const Value::Array& p) {
  const QString text = p.empty() ? QString() : dev_qstring(p[0]).trimmed();
  const DevCharacter* c = server_.world().character(session.character());
  if (text.isEmpty() || !c) return;
  if (!_group(kind, c->id)) {
    if (kind == QLatin1String("guild"))
      _refuse(session, "Вы не в гильдии", "You are not in a guild");
    else
      _refuse(session, "Вы не в группе", "You are not in a party");
    return;
  }
  // Long group text is cut to 255 units, unlike public text, which is refused.
  group_say(kind, c->name, text.left(GROUP_TEXT_MAX));
}

// speaker_ persists between calls, so turns rotate through the simulated players. One full round
// without anyone present gives null, and an empty list never reaches the modulo.
const DevCharacter* DevChannels::_next_speaker() {
  const std::vector<int64_t> ids = server_.world().simulated_ids();
  for (size_t tries = 0; tries < ids.size(); ++tries) {
    const int64_t id = ids[speaker_++ % ids.size()];
    if (server_.world().presence(id) != Presence::Offline) return server_.world().character(id);
  }
  return nullptr;
}

// One step of simulated talk: a world line every step, a trade line every second, a rare
// drop every fifth, a party line every third and a guild line every fourth.
void DevChannels::_step() {
  // Counting starts at 0, where only the world line is due. Step 11 brings world, market, party
  // and guild lines but no drop, since 11 % 5 is 1.
  const size_t step = step_++;
  if (const DevCharacter* c = _next_speaker()) say(WORLD, c->name, pick(WORLD_TALK, step));
  if (step % 2 == 1)
    if (const DevCharacter* c = _next_speaker()) say(MARKET, c->name, pick(MARKET_TALK, step));
  if (step % 5 == 4)
    if (const DevCharacter* c = _next_speaker()) {
      const Drop& d = DROPS[step % std::size(DROPS)];
      rare_drop(c->name, d.item, d.mob, d.rate);
    }
  for (const Group& g : groups_) {
    const bool party = g.kind == QLatin1String("party");
    if (step % (party ? 3 : 4) != (party ? 2 : 3)) continue;
    const DevWorld& world = server_.world();
    QStringList speakers;
    // The first present member who is not simulated is the one addressed; with none present, the
    // speaker's own name fills the %1.
    QString addressee;
    for (int64_t id : g.members) {
      const DevCharacter* c = world.character(id);
      if (!c || world.presence(id) == Presence::Offline) continue;
      if (c->simulated()) speakers << c->name;
      if (!c->simulated() && addressee.isEmpty()) addressee = c->name;
    }
    if (speakers.isEmpty()) continue;
    const QString speaker = speakers[qsizetype(step % size_t(speakers.size()))];
    // Dividing by the period turns the due steps into consecutive indexes: guild steps 3, 7, 11
    // give 0, 1, 2. Using step itself would pick the same guild line every time, as each of them
    // is 3 modulo 4.
    const char* pattern = party ? pick(PARTY_TALK, step / 3) : pick(GUILD_TALK, step / 4);
    const QString text =
        QString::fromUtf8(pattern).replace("%1", addressee.isEmpty() ? speaker : addressee);
    group_say(g.kind, speaker, text);
  }
}

// Steps at once without asking whether simulated life is running, and advances the same counters
// as the timer.
void DevChannels::tick() {
  _step();
}

}  // namespace vorn
