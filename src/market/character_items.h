#pragma once

// The painted pieces of the character sheet: item icons in their frames, the rows of the
// equipment and inventory lists, and the portrait picture. They paint themselves instead of
// being built from labels and style sheets, so a sheet with a hundred items draws at once.
// Item pictures are pixel art: they are scaled with nearest-neighbour filtering, kept in
// proportion and centred. Pictures come from the image cache and arrive later; one that
// arrives after its widget is gone is dropped.
//
// Runs on the interface thread.

#include <QColor>
#include <QImage>
#include <QLabel>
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

// One entry of an item list: the framed icon, the name over a muted sub-line, and on the
// right an optional quantity text ("× 25").
class ItemRow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int SPACING = 14;
  static constexpr int SUB_FONT_SIZE = 24;

  ItemRow(const Skins& skin, qint64 item_id, const QString& name, const QString& sub,
          const QString& quantity, int side, QWidget* parent = nullptr);
  QString name() const { return _name; }
  QString sub() const { return _sub; }
  QString quantity() const { return _quantity; }
  qint64 item_id() const { return _item_id; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int _frame_side() const { return _side + 2 * ItemSlot::MARGIN; }
  QFont _sub_font() const;

  qint64 _item_id;
  QString _name;
  QString _sub;
  QString _quantity;
  int _side;
  QColor _fill;
  QColor _text;
  QColor _muted;
  QImage _picture;
};

// A label that shows its pixmap scaled to fit inside its margins, in proportion, centred,
// with nearest-neighbour filtering.
class PixelPicture : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace vorn
