#pragma once

// A list row that paints itself: a card holding, left to right, an optional item picture in
// its frame, a column of up to three wrapped lines (title, main line in the accent colour,
// muted line; empty lines are left out) and up to a few buttons at its right. It is one
// widget with no children and no style sheet of its own: the texts are laid out once per
// width (TextBlock) and the buttons are painted and hit-tested by the row, so a list of
// these costs what painted rows cost.
//
// A press on a button or on the picture is a click when the finger lets go on it without
// having dragged; a drag gives the press up (the list scrolls instead). Each pressable part
// is exposed to accessibility as a push button with its text as its name.
//
// Runs on the interface thread.

#include <QColor>
#include <QImage>
#include <QStaticText>
#include <QString>
#include <QWidget>
#include <vector>

#include "kit/skins.h"
#include "kit/text_block.h"

namespace vorn {

class CardRow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int PADDING = 22;
  static constexpr int RADIUS = 22;
  static constexpr int LINE_SPACING = 4;
  static constexpr int ITEM_RADIUS = 14;
  static constexpr int ITEM_MARGIN = 8;
  static constexpr int BUTTON_RADIUS = 18;
  static constexpr int BUTTON_PADDING = 16;
  static constexpr int TITLE_FONT_SIZE = 28;
  static constexpr int MAIN_FONT_SIZE = 24;
  static constexpr int MUTED_FONT_SIZE = 24;
  // The press a pointer may move before it counts as a drag.
  static constexpr int NO_PART = -2;
  static constexpr int ITEM_PART = -1;

  struct Button {
    QString text;
    bool accent = false;  // AccentButton; otherwise FlatButton
  };
  struct Content {
    QString title;
    QString main;
    QString muted;
    bool has_item = false;
    qint64 item_id = 0;
    std::vector<Button> buttons;
  };

  // item_side: the side of the item's frame (0: rows of this list never show one); spacing:
  // between the frame, the column and the buttons.
  CardRow(const Skins& skin, int item_side, int spacing, QWidget* parent = nullptr);

  void show_content(const Content& content);
  const Content& content() const { return _content; }
  // Where the item's frame and button k are painted, in the row; empty when not shown.
  QRect item_rect() const;
  QRect button_rect(int index) const;
  bool has_picture() const { return !_picture.isNull(); }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  void item_pressed();
  void button_pressed(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  struct Geometry {
    int width = -1;
    int height = 0;
    QRect item;
    QRect column;
    std::vector<QRect> buttons;
  };
  const Geometry& _geometry(int width) const;
  int _part_at(const QPoint& pos) const;
  QRect _part_rect(int part) const;
  void _set_pressed(int part);
  void _fetch_picture();
  int _button_width(int index) const;

  int _item_side;
  int _spacing;
  QColor _card, _frame, _text, _muted, _accent, _on_accent;
  Content _content;
  mutable TextBlock _title, _main, _muted_line;
  std::vector<QStaticText> _button_texts;
  std::vector<QFont> _button_fonts;
  mutable Geometry _laid_out;
  QImage _picture;
  qint64 _picture_id = -1;
  int _pressed = NO_PART;
  QPoint _press_pos;

  friend class CardRowAccessible;
  friend class CardPartAccessible;
};

}  // namespace vorn
