#include "chat/days_before.h"

#include <vector>

#include "chat/chat_markup.h"

namespace vorn {

qint64 DaysBefore::at(int index, const std::function<ChatLine(int index)>& line) {
  if (index <= 0) return NONE;
  const auto answer = [this](const Before& before) {
    // Only hidden lines lay between a line and a shown one now gone: none is shown before it.
    return before.line < _first ? NONE : before.day;
  };
  if (const auto known = _before.find(_first + index); known != _before.end())
    return answer(known->second);
  // Back from the line to the nearest shown one, or to a line whose answer is known: every
  // line passed on the way (a hidden one before it) shares the answer.
  std::vector<qint64> passed;
  Before found;
  for (int i = index; i > 0; --i) {
    if (const auto known = _before.find(_first + i); known != _before.end()) {
      found = known->second;
      break;
    }
    passed.push_back(_first + i);
    const ChatLine previous = line(i - 1);
    if (!previous.hidden) {
      found = Before{_first + i - 1, ChatMarkup::local_day(previous.time)};
      break;
    }
  }
  for (qint64 i : passed) _before[i] = found;
  return answer(found);
}

void DaysBefore::changed(int index) {
  if (index < 0) return forget();
  _before.erase(_before.upper_bound(_first + index), _before.end());
}

void DaysBefore::dropped(int count) {
  if (count <= 0) return;
  _first += count;
  // Line 0 needs no answer: the lines before it are gone.
  _before.erase(_before.begin(), _before.upper_bound(_first));
}

}  // namespace vorn
