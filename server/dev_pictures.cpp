/*
 * Draws item icons, character heads and full portraits as PNG bytes, working from numbers alone
 * with no image files. A request enters through for_path, which matches the path, checks every
 * number against its range and yields nothing if one is out of bounds. It then calls item_icon,
 * head or portrait, each of which paints on a small transparent canvas and passes it to png_of for
 * enlarging and encoding. Colours and shapes are computed from the ids, so equal requests give the
 * same picture.
 */
#include "dev_pictures.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

namespace vorn::dev_pictures {

namespace {

constexpr int ICON_SIDE = 24;
constexpr int ICON_SCALE = 2;
constexpr int HEAD_SIDE = 32;
constexpr int PORTRAIT_W = 64;
constexpr int PORTRAIT_H = 80;
constexpr int MAX_LOOK_NUMBER = 9999;

const QColor SKIN(242, 204, 170);
const QColor OUTLINE(40, 32, 36);

// A stable, well-spread colour for a number (the same id always gets the same colour).
QColor colour_of(int n, int saturation = 170, int value = 220) {
  // The product wraps modulo 2^32, which scatters neighbouring numbers around the colour wheel: 1
  // gives hue 241 and 3 gives 107. Staying unsigned until after the remainder keeps the hue within
  // 0–359.
  const unsigned h = static_cast<unsigned>(n) * 2654435761u;
  return QColor::fromHsv(static_cast<int>(h % 360), saturation, value);
}

QColor hair_colour(int haircolor) {
  static const QColor palette[] = {{60, 40, 30},    {230, 200, 120}, {170, 60, 40},  {40, 40, 50},
                                   {200, 200, 210}, {120, 70, 40},   {90, 120, 200}, {200, 90, 160},
                                   {90, 170, 90},   {240, 150, 60}};
  // Numbers past the ten colours wrap around, so 13 uses entry 3. The cast keeps a negative number
  // from producing a negative index.
  return palette[static_cast<unsigned>(haircolor) % std::size(palette)];
}

QByteArray png_of(const QImage& image, int scale) {
  // Fast transformation repeats pixels instead of blending them, so the small drawings keep hard
  // edges when enlarged.
  const QImage big = scale == 1 ? image
                                : image.scaled(image.width() * scale, image.height() * scale,
                                               Qt::IgnoreAspectRatio, Qt::FastTransformation);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  big.save(&buffer, "PNG");
  return bytes;
}

QImage blank(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32);
  // A new QImage has uninitialised pixels, so without this fill the background would be garbage.
  image.fill(Qt::transparent);
  return image;
}

enum class ItemKind { Potion, Loot, Weapon, Shield, Hat, Armor, Shoes, Card, Gem };

// Sorts ids into shapes by half-open ranges; 1201 is a weapon and 5012 a hat. Ids in the gaps or
// above the ranges, such as 12016, become gems.
ItemKind kind_of(int id) {
  if (id >= 500 && id < 600) return ItemKind::Potion;
  if (id >= 600 && id < 1100) return ItemKind::Loot;
  if (id >= 1100 && id < 2100) return ItemKind::Weapon;
  if (id >= 2100 && id < 2200) return ItemKind::Shield;
  if ((id >= 2200 && id < 2300) || (id >= 5000 && id < 6000)) return ItemKind::Hat;
  if (id >= 2300 && id < 2400) return ItemKind::Armor;
  if (id >= 2400 && id < 2500) return ItemKind::Shoes;
  if (id >= 4000 && id < 5000) return ItemKind::Card;
  return ItemKind::Gem;
}

void draw_item(QPainter& p, int id) {
  const QColor c = colour_of(id);
  p.setPen(OUTLINE);
  p.setBrush(c);
  switch (kind_of(id)) {
    case ItemKind::Potion:
      p.drawRect(10, 3, 4, 4);
      p.drawEllipse(5, 7, 14, 14);
      break;
    case ItemKind::Loot:
      p.drawEllipse(4, 8, 16, 12);
      break;
    case ItemKind::Weapon:
      p.drawRect(11, 2, 3, 14);
      p.setBrush(c.darker(160));
      p.drawRect(7, 15, 11, 2);
      p.drawRect(11, 17, 3, 5);
      break;
    case ItemKind::Shield:
      p.drawRoundedRect(5, 3, 14, 18, 5, 5);
      p.setBrush(c.lighter(140));
      p.drawRect(11, 6, 2, 12);
      break;
    case ItemKind::Hat:
      p.drawEllipse(2, 13, 20, 6);
      p.drawRect(7, 6, 10, 9);
      break;
    case ItemKind::Armor:
      p.drawRect(6, 6, 12, 15);
      p.drawRect(2, 6, 4, 7);
      p.drawRect(18, 6, 4, 7);
      break;
    case ItemKind::Shoes:
      p.drawRect(3, 12, 7, 8);
      p.drawRect(14, 12, 7, 8);
      break;
    case ItemKind::Card:
      // The card face has a fixed colour; the id's own colour returns for the circle, which tells
      // cards apart.
      p.setBrush(QColor(250, 240, 210));
      p.drawRect(5, 2, 14, 20);
      p.setBrush(c);
      p.drawEllipse(8, 6, 8, 8);
      break;
    case ItemKind::Gem:
      p.drawPolygon(QPolygon({QPoint(12, 3), QPoint(20, 11), QPoint(12, 21), QPoint(4, 11)}));
      break;
  }
}

// Hair drawn over a head whose top-left is (x, y) and side is s.
void draw_hair(QPainter& p, const DevLook& look, int x, int y, int s) {
  // Without a pen, rectangles cover exactly their given size; an outline would widen each by a
  // pixel and close the gaps between spikes.
  p.setPen(Qt::NoPen);
  p.setBrush(hair_colour(look.haircolor));
  p.drawRect(x, y, s, s / 4);
  // Gives 2 to 6 spikes. The style must not be negative, which for_path ensures.
  const int spikes = 2 + look.hairstyle % 5;
  for (int i = 0; i < spikes; ++i) {
    const int w = s / spikes;
    // s must be at least 5 or the remainder is by zero; the callers pass 20 and 24, giving heights
    // of 2 to 5. Style 7 on a 20-pixel head has four spikes of 5, 4, 3 and 2 pixels.
    const int h = 2 + (look.hairstyle + i * 3) % (s / 5);
    p.drawRect(x + i * w, y - h, w - 1, h);
  }
  // Longer hair falls along the sides.
  const int side = look.gender == 1 ? s * 3 / 4 : s / 3;
  // Strands overlap the face edge by one pixel and hang two outside it. At side 20 they are 15
  // long for gender 1 and 6 otherwise.
  p.drawRect(x - 2, y, 3, side);
  p.drawRect(x + s - 1, y, 3, side);
}

void draw_face(QPainter& p, const DevLook& look, int x, int y, int s) {
  p.setPen(OUTLINE);
  p.setBrush(SKIN);
  p.drawRect(x, y, s, s);
  p.setPen(Qt::NoPen);
  p.setBrush(OUTLINE);
  const int eye_y = y + s / 2;
  p.drawRect(x + s / 4, eye_y, 2, 3);
  // Subtracting the eye's width of 2 mirrors the left eye: on a 20-pixel face both sit 5 pixels
  // from their edge.
  p.drawRect(x + s * 3 / 4 - 2, eye_y, 2, 3);
  p.setBrush(QColor(200, 110, 110));
  p.drawRect(x + s / 2 - 2, y + s * 3 / 4 + 1, 4, 1);
  draw_hair(p, look, x, y, s);
}

// Positions are fixed to the body drawn by portrait on its 64 × 80 canvas, so moving the body
// there means moving these too.
void draw_worn(QPainter& p, int id) {
  const QColor c = colour_of(id);
  p.setPen(OUTLINE);
  p.setBrush(c);
  switch (kind_of(id)) {
    case ItemKind::Weapon:
      p.drawRect(54, 30, 3, 30);
      break;
    case ItemKind::Shield:
      p.drawRoundedRect(2, 40, 12, 16, 4, 4);
      break;
    case ItemKind::Hat:
      p.drawRect(18, 4, 28, 6);
      break;
    case ItemKind::Armor:
      p.drawRect(20, 38, 24, 20);
      break;
    case ItemKind::Shoes:
      p.drawRect(20, 74, 10, 5);
      p.drawRect(34, 74, 10, 5);
      break;
    default:
      p.drawEllipse(29, 40, 6, 6);  // worn as an amulet
      break;
  }
}

bool in_range(int v, int lo, int hi) {
  return v >= lo && v <= hi;
}

// "1201,501" -> ids; nothing when any part is not an id.
std::optional<std::vector<int>> parse_items(const QString& text) {
  std::vector<int> ids;
  // An empty list is valid and means nothing worn. It must be caught before the split, which would
  // yield one empty part and fail as a number.
  if (text.isEmpty()) return ids;
  const QStringList parts = text.split(QLatin1Char(','));
  if (parts.size() > MAX_ITEMS) return std::nullopt;
  for (const QString& part : parts) {
    bool ok = false;
    const int id = part.toInt(&ok);
    // One bad part rejects the whole list, so "1201,,501" gives nothing. Zero passes here, though
    // the icon path starts at 1.
    if (!ok || !in_range(id, 0, MAX_ITEM_ID)) return std::nullopt;
    ids.push_back(id);
  }
  return ids;
}

}  // namespace

QByteArray item_icon(int item_id) {
  QImage image = blank(ICON_SIDE, ICON_SIDE);
  QPainter p(&image);
  draw_item(p, item_id);
  // The painter is closed before the image is read, so that all drawing is finished.
  p.end();
  return png_of(image, ICON_SCALE);
}

QByteArray head(const DevLook& look, int scale) {
  QImage image = blank(HEAD_SIDE, HEAD_SIDE);
  QPainter p(&image);
  // The offsets leave room for hair: spikes reach up to 5 pixels above the face and strands 2
  // beyond each side.
  draw_face(p, look, 6, 8, 20);
  p.end();
  return png_of(image, scale);
}

QByteArray portrait(const DevLook& look, const std::vector<int>& items, int scale) {
  QImage image = blank(PORTRAIT_W, PORTRAIT_H);
  QPainter p(&image);
  const QColor outfit = colour_of(look.job_class * 7 + 3, 120, 200);
  p.setPen(OUTLINE);
  p.setBrush(outfit);
  p.drawRect(18, 34, 28, 28);  // body
  p.drawRect(10, 36, 8, 20);   // arms
  p.drawRect(46, 36, 8, 20);
  p.setBrush(outfit.darker(150));
  p.drawRect(20, 62, 10, 14);  // legs
  p.drawRect(34, 62, 10, 14);
  draw_face(p, look, 20, 10, 24);
  // Items go on after the face and in list order, so a hat covers the hair spikes and a later item
  // covers an earlier one where they overlap.
  for (int id : items) draw_worn(p, id);
  p.end();
  return png_of(image, scale);
}

std::optional<QByteArray> for_path(const QString& path, const QUrlQuery& query) {
  static const QRegularExpression item_re(QStringLiteral("^img/item/(\\d{1,6})\\.png$"));
  static const QRegularExpression char_re(
      QStringLiteral("^img/char/(\\d{1,5})-(\\d{1,5})-(\\d{1,5})-(\\d{1,5})\\.png$"));
  if (const auto m = item_re.match(path); m.hasMatch()) {
    const int id = m.captured(1).toInt();
    if (!in_range(id, 1, MAX_ITEM_ID)) return std::nullopt;
    return item_icon(id);
  }
  const auto m = char_re.match(path);
  if (!m.hasMatch()) return std::nullopt;
  // Captures fill the look by position, so the order in the path has to follow the order of its
  // fields.
  const DevLook look{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                     m.captured(4).toInt()};
  if (!in_range(look.job_class, 0, MAX_LOOK_NUMBER) || !in_range(look.gender, 0, MAX_LOOK_NUMBER) ||
      !in_range(look.hairstyle, 0, MAX_LOOK_NUMBER) ||
      !in_range(look.haircolor, 0, MAX_LOOK_NUMBER))
    return std::nullopt;
  // Starts true because a missing scale skips toInt and falls back to 1, while a scale that is
  // present but not a number clears it and is refused.
  bool ok = true;
  const int scale = query.hasQueryItem(QStringLiteral("scale"))
                        ? query.queryItemValue(QStringLiteral("scale")).toInt(&ok)
                        : 1;
  if (!ok || !in_range(scale, 1, MAX_SCALE)) return std::nullopt;
  // The item list is read only for portraits, so a malformed one does not stop a head from being
  // drawn.
  if (query.queryItemValue(QStringLiteral("portrait")) == QLatin1String("1"))
    return head(look, scale);
  const auto items = parse_items(query.queryItemValue(QStringLiteral("items")));
  if (!items) return std::nullopt;
  return portrait(look, *items, scale);
}

}  // namespace vorn::dev_pictures
