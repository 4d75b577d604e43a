#pragma once

// The replay after an entry: whispers left for a character wait here and go out in one burst
// right after its next entry, behind the entry's own answers (so before anything the app asks
// for next), and join the whisper history from then on. While simulated life runs, present
// simulated players leave such whispers for their friends who are away, so every return to
// the app brings a burst. Runs on the main thread.
//
//   POST /dev/catchup {"character": id or name, "from": id or name, "texts": ["...", ...]}

#include <QString>
#include <map>
#include <vector>

#include "dev_feature.h"

namespace vorn {

class DevCatchUp : public DevFeature {
 public:
  // Whispers kept per character; older ones give way.
  static constexpr size_t QUEUE_MAX = 50;
  // What simulated life leaves for one character at most.
  static constexpr size_t LIFE_MAX = 6;

  explicit DevCatchUp(DevServer& server);

  // A whisper from one character for the other's next entry.
  void queue(int64_t character, int64_t from, const QString& text);
  size_t queued(int64_t character) const;

  void entered(DevSession& session) override;
  void tick() override;

 private:
  struct Waiting {
    int64_t from;
    QString text;
  };
  void _leave_whispers(int64_t from);

  std::map<int64_t, std::vector<Waiting>> queues_;
  size_t next_line_ = 0;
};

}  // namespace vorn
