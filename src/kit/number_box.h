#pragma once

// A number box in the field look of the theme, with its step buttons stacked on the right in a
// room of their own, STEP_ROOM wide at every size (the field's padding alone leaves them a
// sliver at half scale), each step painted as a chevron.
//
// Interface thread only.

#include <QSpinBox>

namespace vorn {

class Skins;

class NumberBox : public QSpinBox {
  Q_OBJECT
 public:
  static constexpr int STEP_ROOM = 64;

  explicit NumberBox(const Skins& skin, QWidget* parent = nullptr);

  // Where the step up and the step down are, in the box's coordinates.
  QRect step_room(bool up) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor _arrow;
};

}  // namespace vorn
