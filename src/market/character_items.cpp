/*
 * Draws an item picture in a rounded frame, either as a widget or through paint_frame, which needs
 * no widget. The constructor asks the image cache for the picture, and the answer stores it and
 * schedules a repaint. Until then the paint event draws the bare frame.
 */
#include "market/character_items.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "kit/image_cache.h"
#include "kit/item_cards.h"
#include "kit/skins.h"

namespace vorn {

ItemSlot::ItemSlot(const Skins& skin, qint64 item_id, int side, QWidget* parent)
    : QWidget(parent), _item_id(item_id), _side(std::max(1, side)), _fill(skin.color("card_alt")) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  ImageCache::fetch(ImageCache::item_path(item_id), this, [this](const QImage& picture) {
    _picture = picture;
    update();
  });
}

QSize ItemSlot::sizeHint() const {
  return QSize(_side + 2 * MARGIN, _side + 2 * MARGIN);
}

void ItemSlot::paint_frame(QPainter& painter, const QRect& box, const QColor& fill,
                           const QImage& picture) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(box, RADIUS, RADIUS);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  if (!picture.isNull())
    painter.drawImage(fit_picture(picture.size(), box.adjusted(MARGIN, MARGIN, -MARGIN, -MARGIN)),
                      picture);
  painter.restore();
}

void ItemSlot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QSize frame = sizeHint();
  // The frame keeps its hinted size at the left edge and is centred in height: side 76 gives 88
  // pixels, so in a widget 100 high it starts at y = 6.
  const QRect box(0, (height() - frame.height()) / 2, frame.width(), frame.height());
  paint_frame(painter, box, _fill, _picture);
}

}  // namespace vorn
