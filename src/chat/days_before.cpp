#include "chat/days_before.h"

#include <algorithm>

#include "chat/chat_markup.h"

namespace vorn {

qint64 DaysBefore::at(int index, const std::function<ChatLine(int index)>& line) {
  if (index < 0) return NONE;
  if (_before.empty()) _before.push_back(Before{});
  while (int(_before.size()) <= index) {
    const int previous = int(_before.size()) - 1;
    const ChatLine shown = line(previous);
    _before.push_back(shown.hidden ? _before.back()
                                   : Before{previous, ChatMarkup::local_day(shown.time)});
  }
  return _before[size_t(index)].day;
}

void DaysBefore::changed(int index) {
  if (index < 0) return forget();
  if (int(_before.size()) > index + 1) _before.resize(size_t(index + 1));
}

void DaysBefore::dropped(int count) {
  if (count <= 0) return;
  if (count >= int(_before.size())) return forget();
  _before.erase(_before.begin(), _before.begin() + count);
  for (Before& before : _before) {
    before.index -= count;
    if (before.index < 0) before = Before{};
  }
}

}  // namespace vorn
