#pragma once

// What an entry of a byte-bounded cache (QCache with costs) counts: its key and text, for a
// shaped text its glyphs (an index and a position each, with the layout's share), for a picture
// its pixels. Never more than the cache holds, so an insert keeps what it inserts until the
// next one.

#include <QPixmap>
#include <QString>
#include <algorithm>

namespace vorn {

inline qsizetype text_cost(const QString& key, qint64 bound) {
  return qsizetype(std::min<qint64>(bound, 256 + 50 * qint64(key.size())));
}

inline qsizetype key_cost(const QString& key, qint64 bound) {
  return qsizetype(std::min<qint64>(bound, 48 + 2 * key.size()));
}

inline qsizetype pixmap_cost(const QPixmap& pixmap, const QString& key, qint64 bound) {
  const qint64 pixels = qint64(pixmap.width()) * pixmap.height() * 4;
  return qsizetype(std::min<qint64>(bound, pixels + key_cost(key, bound)));
}

}  // namespace vorn
