#pragma once

// A painted row of a RowList as a user meets it: found by its key, read as the texts it
// shows, and tapped on one of its parts (found by the object name a button there would have)
// with a real mouse click on the list, after scrolling the row into view.

#include <QStringList>
#include <QTest>

#include "kit/row_list.h"

namespace vorn::test {

struct RowProbe {
  RowList* list = nullptr;
  int index = -1;

  explicit operator bool() const { return list && index >= 0; }
  // The row's texts, with the direction isolates that wrap shown names taken out.
  QStringList texts() const {
    if (!*this) return {};
    QString text = list->text_of(index);
    text.remove(QChar(0x2068)).remove(QChar(0x2069));
    return text.split(QLatin1Char('\n'));
  }
  int part(const QString& object_name) const {
    if (!*this) return -1;
    const std::vector<RowPart> parts = list->parts_of(index);
    for (int i = 0; i < int(parts.size()); ++i)
      if (parts[size_t(i)].object_name == object_name) return i;
    return -1;
  }
  bool offers(const QString& object_name) const { return part(object_name) >= 0; }
  // False when the row or the part is not there.
  bool tap(const QString& object_name) const {
    const int p = part(object_name);
    if (p < 0) return false;
    list->scroll_to(index);
    QTest::mouseClick(list, Qt::LeftButton, {}, list->part_rect(index, p).center());
    return true;
  }
};

inline RowProbe probe(RowList* list, const QString& key) {
  return {list, list ? list->find(key) : -1};
}

}  // namespace vorn::test
