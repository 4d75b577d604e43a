#pragma once

// A byte bound on the chat lines kept laid out. Every conversation and channel keeps its
// lines' layouts with the records (so scrolling back does not shape them again), which would
// grow with every line ever shown. Each layout made or used is noted here with its estimated
// size; once the total passes BYTES, the layouts used longest ago give back their text body
// (the bulk of it) and are laid out again when next shown. The lines on screen are always the
// ones used last, so they keep theirs.
//
// Interface thread only.

#include <QtGlobal>
#include <list>
#include <memory>
#include <unordered_map>

namespace vorn {

struct PaintedLine;

class LaidLineBudget {
 public:
  static constexpr qint64 BYTES = 16 * 1024 * 1024;

  // The line was laid out or drawn now; bytes: what its layout holds.
  static void note(const std::shared_ptr<PaintedLine>& line, qint64 bytes);
  // What the kept layouts hold, by their estimates.
  static qint64 held();
  // Tests: another bound (0: the default) and nothing held.
  static void reset_for_tests(qint64 bytes = 0);

 private:
  struct Held {
    const PaintedLine* key = nullptr;
    std::weak_ptr<PaintedLine> line;
    qint64 bytes = 0;
  };
  struct State {
    std::list<Held> order;  // used last first
    std::unordered_map<const PaintedLine*, std::list<Held>::iterator> where;
    qint64 held = 0;
    qint64 bound = BYTES;
  };
  static State& _state();
  static void _release_oldest(State& state);
};

}  // namespace vorn
