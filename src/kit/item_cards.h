#pragma once

// Painted card rows for a RowList (see row_painter.h): a card holding, left to right, an
// optional item picture in its frame, a column of up to three wrapped lines (title, main line
// in the accent colour, muted line; empty lines are left out) and a few buttons at its right.
// No widget and no style sheet: each item's texts are laid out once per width, when the list
// asks for its height, and painted from that layout; the buttons and the picture are the
// row's pressable parts (buttons first, in order, then the picture), named for screen readers
// by their text (a symbol with the card's title) and the item's title. These are the market's and
// the administration's cards; the people and channel lists draw their own shape (card_rows.h:
// avatars, badges, lines).
//
//   auto* cards = new ItemCards(skin, list, {.item_side = 76, .spacing = 16},
//                                 [&](int i) { return content_of(i); },
//                                 [&](int i, int button) { ... });  // button -1: the picture
//   ... the items change: cards->forget(); list->reset();
//
// Interface thread.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QStaticText>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "kit/row_painter.h"
#include "kit/skins.h"
#include "kit/text_block.h"

namespace vorn {

// A picture scaled to fit box in proportion and centred (item and portrait pictures).
QRect fit_picture(const QSize& picture, const QRect& box);

class ItemCards : public RowPainter {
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
  static constexpr int PICTURE = -1;  // the button number of a tap on the picture

  struct Button {
    QString text;
    bool accent = false;  // AccentButton; otherwise FlatButton
    // What a screen reader calls it ("Следить: Белое зелье"); empty: its text, and for a
    // symbol the card's title with it.
    QString spoken = {};
  };
  struct Content {
    QString title;
    QString main;
    QString muted;
    bool has_item = false;
    qint64 item_id = 0;
    std::vector<Button> buttons;
    // What the card shows, as RowPainter::key ("lot:42"); null: known by its texts.
    QString key = {};
  };
  struct Look {
    int item_side = 0;  // the frame of the picture; 0: these rows never show one
    int spacing = 16;   // between the frame, the column and the buttons
  };
  using ContentOf = std::function<Content(int index)>;
  using Tap = std::function<void(int index, int button)>;

  // list: the list the rows are drawn in (repainted when a picture arrives).
  ItemCards(const Skins& skin, QWidget* list, Look look, ContentOf content, Tap tap);

  // The items changed: every layout is made again when next asked for.
  void forget();

  int height(int index, int width) override;
  void paint(QPainter& painter, const QRect& rect, int index, int pressed) override;
  std::vector<RowPart> parts(int index, const QSize& size) override;
  void tap(int index, int part) override;
  QString text(int index) override;
  QString key(int index) override;

 private:
  struct Laid {
    int width = -1;
    Content content;
    TextBlock title, main, muted;
    std::vector<QStaticText> labels;
    std::vector<QFont> fonts;
    int height = 0;
    QRect item;
    QRect column;
    std::vector<QRect> buttons;
  };
  Laid& _laid(int index, int width);
  // The item's content as laid out, or from the owner when not laid out yet.
  Content _content_now(int index) const;
  void _lay_out(Laid& laid, int width) const;
  const QImage* _picture(qint64 item_id);

  QPointer<QWidget> _list;
  Look _look;
  ContentOf _content;
  Tap _tap;
  QColor _card, _frame, _text, _muted, _accent, _on_accent;
  QHash<int, Laid> _laid_out;
  QHash<qint64, QImage> _pictures;
  QSet<qint64> _asked;
};

}  // namespace vorn
