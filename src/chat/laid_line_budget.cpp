#include "chat/laid_line_budget.h"

#include "chat/chat_line.h"

namespace vorn {

LaidLineBudget::State& LaidLineBudget::_state() {
  static State state;
  return state;
}

void LaidLineBudget::note(const std::shared_ptr<PaintedLine>& line, qint64 bytes) {
  if (!line) return;
  State& state = _state();
  const auto found = state.where.find(line.get());
  if (found != state.where.end()) {
    state.held -= found->second->bytes;
    state.order.erase(found->second);
  }
  // A line at the address of one that is gone takes its entry's place.
  state.order.push_front(Held{line.get(), line, bytes});
  state.where[line.get()] = state.order.begin();
  state.held += bytes;
  // The line just noted stays, however large.
  while (state.held > state.bound && state.order.size() > 1) _release_oldest(state);
}

void LaidLineBudget::_release_oldest(State& state) {
  const Held oldest = state.order.back();
  state.order.pop_back();
  state.where.erase(oldest.key);
  state.held -= oldest.bytes;
  // A record that is gone took its layout with it; only the entry was left.
  if (const std::shared_ptr<PaintedLine> line = oldest.line.lock()) line->release_body();
}

qint64 LaidLineBudget::held() {
  return _state().held;
}

void LaidLineBudget::reset_for_tests(qint64 bytes) {
  State& state = _state();
  state.order.clear();
  state.where.clear();
  state.held = 0;
  state.bound = bytes > 0 ? bytes : BYTES;
}

}  // namespace vorn
