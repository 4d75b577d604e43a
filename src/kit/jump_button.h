#pragma once

// The round "to the newest" button of a chat list: it floats over the lower right of the list
// while the view is scrolled up, with the number of lines that came in meanwhile on a badge
// at its top. A tap emits pressed(); what the list does then is its owner's. It paints itself
// (card disc, accent arrow, accent badge), so it costs no style pass.
//
// Interface thread only.

#include <QAbstractButton>
#include <QColor>

class QAbstractScrollArea;

namespace vorn {

class Skins;

class JumpButton : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int SIDE = 104;
  static constexpr int MARGIN = 24;  // from the list's right and bottom edges
  static constexpr int BADGE_HEIGHT = 44;
  static constexpr int BADGE_FONT_SIZE = 24;
  static constexpr int ARROW_FONT_SIZE = 44;

  // Floats over area (its child), hidden until shown.
  JumpButton(const Skins& skin, QAbstractScrollArea* area);

  // 0 hides the badge.
  void set_count(int count);
  int count() const { return _count; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _place();

  QColor _disc, _line, _accent, _on_accent;
  int _count = 0;
};

}  // namespace vorn
