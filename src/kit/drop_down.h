#pragma once

// A drop-down in the field look of the theme. The field's padding alone leaves the arrow a
// sliver (a few pixels once the desktop draws the app at half scale), so the drop-down keeps a
// room of its own on the right, ARROW_ROOM wide at every size, and paints its chevron there.
//
// Interface thread only.

#include <QComboBox>

class QPainter;

namespace vorn {

class Skins;

class DropDown : public QComboBox {
  Q_OBJECT
 public:
  static constexpr int ARROW_ROOM = 64;
  static constexpr double CHEVRON_HALF = 9.0;  // half the chevron's width
  static constexpr int TEXT_INDENT = 18;

  explicit DropDown(const Skins& skin, QWidget* parent = nullptr);

  // Where the arrow is painted, in the drop-down's coordinates.
  QRect arrow_room() const;
  // A chevron pointing down (or up) with its tip at tip, in the pen's colour.
  static void paint_chevron(QPainter& painter, const QPointF& tip, bool down, const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor _arrow;
};

}  // namespace vorn
