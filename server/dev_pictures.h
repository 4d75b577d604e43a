#pragma once

// Pictures of the web site, drawn on request as pixel-art PNGs: item icons from the item id,
// player heads and character portraits from the look numbers (and worn items).
//
//   img/item/<id>.png
//   img/char/<job>-<gender>-<hairstyle>-<haircolor>.png?portrait=1&scale=2   (a head)
//   img/char/<job>-<gender>-<hairstyle>-<haircolor>.png?scale=3&items=1201,501 (a portrait)
//
// Pure functions of their input, safe on any thread.

#include <QByteArray>
#include <QString>
#include <QUrlQuery>
#include <optional>
#include <vector>

namespace vorn {

struct DevLook {
  int job_class = 0;
  int gender = 0;
  int hairstyle = 1;
  int haircolor = 0;
};

namespace dev_pictures {

inline constexpr int MAX_ITEM_ID = 99999;
inline constexpr int MAX_SCALE = 8;
inline constexpr int MAX_ITEMS = 16;

QByteArray item_icon(int item_id);
QByteArray head(const DevLook& look, int scale);
QByteArray portrait(const DevLook& look, const std::vector<int>& items, int scale);

// The PNG for a site path (without the leading "/") and its query; nothing for a path that
// names no picture or numbers out of range.
std::optional<QByteArray> for_path(const QString& path, const QUrlQuery& query);

}  // namespace dev_pictures
}  // namespace vorn
