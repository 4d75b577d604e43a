#pragma once

// The chat channels of the development server: "world" and "market" with their histories
// (ids, older pages on request), simulated players talking there at a bounded rate, rare-drop
// announcements, and one party and one guild whose members are in the game, in the app or
// offline, chatting with each other and with real connections. The server's refusals of the
// public channels (below the level, too soon after the last line) come back as "PartyNotice".
// Runs on the main thread.

#include <QString>
#include <QTimer>
#include <deque>
#include <map>
#include <vector>

#include "dev_feature.h"
#include "dev_world.h"
#include "wire/packet.h"

namespace vorn {

class DevChannels : public DevFeature {
 public:
  static constexpr int MIN_LEVEL = 10;
  static constexpr double WORLD_GAP_SEC = 10.0;
  static constexpr double MARKET_GAP_SEC = 30.0;
  static constexpr int TEXT_MAX = 200;
  static constexpr int GROUP_TEXT_MAX = 255;
  static constexpr int PAGE = 50;
  static constexpr size_t KEEP = 2000;
  static constexpr size_t GROUP_KEEP = 300;
  // While simulated life runs, one step of chatter this often.
  static constexpr double CHATTER_SEC = 4.0;

  struct Line {
    int64_t id = 0;
    QString name;
    QString text;
    int64_t time = 0;  // unix seconds
    Value look;
    // A rare drop: the item, the monster and the chance in hundredths of a percent.
    QString item;
    QString mob;
    int64_t rate = 0;
  };
  struct Group {
    QString kind;  // "party" or "guild"
    int64_t id = 0;
    QString name;
    std::vector<int64_t> members;
    std::deque<Line> messages;
  };

  explicit DevChannels(DevServer& server);

  void entered(DevSession& session) override;
  void tick() override;

  // What tests and demos drive: a line from a player (any name), a rare drop, a group line.
  // They go out live to every entered connection and into the history; the id is returned.
  int64_t say(const QString& channel, const QString& name, const QString& text);
  int64_t rare_drop(const QString& player, const QString& item, const QString& mob, int64_t rate);
  void group_say(const QString& kind, const QString& name, const QString& text);
  const std::deque<Line>& lines(const QString& channel) const;
  // [channel, entries, more]: the newest PAGE before the id (0: the newest of all).
  Value history(const QString& channel, int64_t before) const;
  // The party or guild of the character, or null.
  const Group* group_of(const QString& kind, int64_t character) const;
  // The "ChannelHistory" record of that kind for the character.
  Value record(const QString& kind, int64_t character) const;

 private:
  void _on_world_chat(DevSession& session, const Value::Array& p);
  void _on_world_history(DevSession& session, const Value::Array& p);
  void _on_channel_history(DevSession& session, const Value::Array& p);
  void _on_group_chat(DevSession& session, const QString& kind, const Value::Array& p);
  void _refuse(DevSession& session, const char* ru, const char* en);
  int64_t _add(const QString& channel, Line line);
  void _to_entered(const Packet& packet);
  Group* _group(const QString& kind, int64_t character);
  void _seed();
  void _step();
  // The next simulated player present (in the game or the app), or null.
  const DevCharacter* _next_speaker();

  std::map<QString, std::deque<Line>> lines_;
  std::vector<Group> groups_;
  std::map<std::pair<int64_t, QString>, double> last_said_;  // (character, channel) -> now
  int64_t next_id_ = 1;
  size_t step_ = 0;
  size_t speaker_ = 0;
  QTimer chatter_;
};

}  // namespace vorn
