#pragma once

// Vertical and horizontal box widgets: a QWidget with a box layout, no margins, and the
// given spacing between children. Screens add children with add().

#include <QBoxLayout>
#include <QWidget>

namespace vorn {

class Box : public QWidget {
  Q_OBJECT
 public:
  Box(QBoxLayout::Direction direction, int spacing, QWidget* parent = nullptr);

  QBoxLayout* box() const { return layout_; }
  // Appends a child; stretch > 0 lets it take its share of the free space.
  void add(QWidget* child, int stretch = 0, Qt::Alignment alignment = {});
  void add_stretch(int stretch = 1) { layout_->addStretch(stretch); }

 private:
  QBoxLayout* layout_;
};

class VBox : public Box {
  Q_OBJECT
 public:
  static constexpr int SPACING = 14;
  explicit VBox(int spacing = SPACING, QWidget* parent = nullptr)
      : Box(QBoxLayout::TopToBottom, spacing, parent) {}
};

class HBox : public Box {
  Q_OBJECT
 public:
  static constexpr int SPACING = 12;
  explicit HBox(int spacing = SPACING, QWidget* parent = nullptr)
      : Box(QBoxLayout::LeftToRight, spacing, parent) {}
};

}  // namespace vorn
