#include "market/character_items.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "kit/image_cache.h"
#include "kit/skins.h"

namespace vorn {

namespace {

// The picture scaled to fit box in proportion, centred.
QRect fitted(const QSize& picture, const QRect& box) {
  if (picture.isEmpty() || box.isEmpty()) return {};
  const QSize size = picture.scaled(box.size(), Qt::KeepAspectRatio);
  return QRect(box.x() + (box.width() - size.width()) / 2,
               box.y() + (box.height() - size.height()) / 2, size.width(), size.height());
}

}  // namespace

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
    painter.drawImage(fitted(picture.size(), box.adjusted(MARGIN, MARGIN, -MARGIN, -MARGIN)),
                      picture);
  painter.restore();
}

void ItemSlot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QSize frame = sizeHint();
  const QRect box(0, (height() - frame.height()) / 2, frame.width(), frame.height());
  paint_frame(painter, box, _fill, _picture);
}

ItemRow::ItemRow(const Skins& skin, qint64 item_id, const QString& name, const QString& sub,
                 const QString& quantity, int side, QWidget* parent)
    : QWidget(parent),
      _item_id(item_id),
      _name(name),
      _sub(sub),
      _quantity(quantity),
      _side(std::max(1, side)),
      _fill(skin.color("card_alt")),
      _text(skin.color("text")),
      _muted(skin.color("muted")) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  ImageCache::fetch(ImageCache::item_path(item_id), this, [this](const QImage& picture) {
    _picture = picture;
    update();
  });
}

QFont ItemRow::_sub_font() const {
  QFont small = font();
  small.setPixelSize(SUB_FONT_SIZE);
  return small;
}

QSize ItemRow::sizeHint() const {
  const int texts = fontMetrics().height() + QFontMetrics(_sub_font()).height();
  return QSize(_frame_side() * 4, std::max(_frame_side(), texts));
}

QSize ItemRow::minimumSizeHint() const {
  return QSize(_frame_side(), sizeHint().height());
}

void ItemRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int frame = _frame_side();
  ItemSlot::paint_frame(painter, QRect(0, (height() - frame) / 2, frame, frame), _fill, _picture);

  const QFontMetrics name_metrics = fontMetrics();
  const QFont sub_font = _sub_font();
  const QFontMetrics sub_metrics(sub_font);
  int right = width();
  if (!_quantity.isEmpty()) {
    const int room = name_metrics.horizontalAdvance(_quantity);
    painter.setPen(_text);
    painter.drawText(QRect(right - room, 0, room, height()), Qt::AlignRight | Qt::AlignVCenter,
                     _quantity);
    right -= room + SPACING;
  }
  const int left = frame + SPACING;
  const int room = std::max(0, right - left);
  const int top = (height() - name_metrics.height() - sub_metrics.height()) / 2;
  painter.setPen(_text);
  painter.drawText(QRect(left, top, room, name_metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   name_metrics.elidedText(_name, Qt::ElideRight, room));
  painter.setFont(sub_font);
  painter.setPen(_muted);
  painter.drawText(QRect(left, top + name_metrics.height(), room, sub_metrics.height()),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   sub_metrics.elidedText(_sub, Qt::ElideRight, room));
}

void PixelPicture::paintEvent(QPaintEvent*) {
  const QPixmap shown = pixmap();
  if (shown.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawPixmap(fitted(shown.size(), contentsRect()), shown);
}

}  // namespace vorn
