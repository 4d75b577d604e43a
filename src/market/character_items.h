#pragma once

// The framed item icon of the character sheet, as a widget of its own and as the painting the
// sheet's list rows share. Item pictures are pixel art: they are scaled with nearest-neighbour
// filtering, kept in proportion and centred. Pictures come from the image cache and arrive later;
// one that arrives after its widget is gone is dropped.
//
// Runs on the interface thread.

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

namespace vorn {

class Skins;

// A framed item icon: a rounded box in the skin's card_alt with the picture of side × side.
class ItemSlot : public QWidget {
  Q_OBJECT
 public:
  static constexpr int RADIUS = 14;
  static constexpr int MARGIN = 6;

  ItemSlot(const Skins& skin, qint64 item_id, int side, QWidget* parent = nullptr);
  int side() const { return _side; }
  qint64 item_id() const { return _item_id; }
  bool has_picture() const { return !_picture.isNull(); }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  // Draws a frame with its picture (null: the empty frame) into box.
  static void paint_frame(QPainter& painter, const QRect& box, const QColor& fill,
                          const QImage& picture);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  qint64 _item_id;
  int _side;
  QColor _fill;
  QImage _picture;
};

}  // namespace vorn
