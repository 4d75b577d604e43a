#include "chat/days_before.h"

#include <vector>

#include "chat/chat_markup.h"

namespace vorn {

qint64 DaysBefore::at(int index, const std::function<ChatLine(int index)>& line) {
  if (index <= 0) return NONE;
  if (const auto known = _before.find(index); known != _before.end()) return known->second.day;
  // Back from the line to the nearest shown one, or to a line whose answer is known: every
  // line passed on the way (a hidden one before it) shares the answer.
  std::vector<int> passed;
  Before found;
  for (int i = index; i > 0; --i) {
    if (const auto known = _before.find(i); known != _before.end()) {
      found = known->second;
      break;
    }
    passed.push_back(i);
    const ChatLine previous = line(i - 1);
    if (!previous.hidden) {
      found = Before{i - 1, ChatMarkup::local_day(previous.time)};
      break;
    }
  }
  for (int i : passed) _before[i] = found;
  return found.day;
}

void DaysBefore::changed(int index) {
  if (index < 0) return forget();
  _before.erase(_before.upper_bound(index), _before.end());
}

void DaysBefore::dropped(int count) {
  if (count <= 0) return;
  std::map<int, Before> moved;
  for (const auto& [index, before] : _before) {
    if (index - count <= 0) continue;
    // Only hidden lines lay between a line and a shown one now gone: none is shown before it.
    const bool gone = before.index < count;
    moved.emplace_hint(moved.end(), index - count,
                       gone ? Before{} : Before{before.index - count, before.day});
  }
  _before = std::move(moved);
}

}  // namespace vorn
