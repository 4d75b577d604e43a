/*
 * Lays child widgets out in one row or column, with no outer margins and a fixed gap between them.
 */
#include "kit/boxes.h"

namespace vorn {

Box::Box(QBoxLayout::Direction direction, int spacing, QWidget* parent)
    : QWidget(parent), layout_(new QBoxLayout(direction, this)) {
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(spacing);
}

void Box::add(QWidget* child, int stretch, Qt::Alignment alignment) {
  layout_->addWidget(child, stretch, alignment);
}

}  // namespace vorn
