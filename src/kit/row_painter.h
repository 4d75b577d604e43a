#pragma once

// A kind of RowList row that the list draws itself: no widget, no style sheet, no polish. The
// list keeps only a height per item; a painter draws an item into the rectangle the list gives
// it, says where its pressable parts are, and hears the taps on them. A list of painted rows
// costs one paint of the visible rows per frame, and a scroll moves pixels and paints only the
// strip that comes into view.
//
//   class LotRows : public RowPainter {
//     int height(int index, int width) override { return 128; }
//     void paint(QPainter& p, const QRect& rect, int index, int pressed) override { ... }
//     std::vector<RowPart> parts(int index, const QSize& size) override {
//       return {{QRect(size.width() - 100, 20, 84, 84), L::t("Купить")}};
//     }
//     void tap(int index, int part) override { buy(index); }
//   };
//   new RowList({.count = ..., .kind = ..., .painter = [](int) { return new LotRows; }});
//
// The list asks for the painter of a kind once and owns it. Everything runs on the interface
// thread, from the list's paint and mouse events.

#include <QRect>
#include <QSize>
#include <QString>
#include <vector>

class QPainter;

namespace vorn {

// A pressable part of a painted row (a button, a name), in row coordinates, with the name a
// screen reader says for it.
struct RowPart {
  QRect rect;
  QString name;
  // What a widget button there would be called (objectName), so tests can find the part.
  QString object_name = {};
};

class RowPainter {
 public:
  virtual ~RowPainter() = default;

  // The item's height at that width. The list keeps it until the item, the width or the
  // style changes (reset, refill, resize), so a variable height is worked out once per width.
  virtual int height(int index, int width) = 0;
  // Draws the item into rect (list coordinates; the background is already filled unless the
  // painter is opaque). pressed: the part held down now, -1 for none.
  virtual void paint(QPainter& painter, const QRect& rect, int index, int pressed) = 0;
  // True when paint covers every pixel of the row, so the list fills no background under it.
  virtual bool opaque() const { return false; }
  // The item's pressable parts in a row of that size, in the order of their part numbers.
  virtual std::vector<RowPart> parts(int /*index*/, const QSize& /*size*/) { return {}; }
  // A press released on the part it began on (-1: the row outside every part).
  virtual void tap(int /*index*/, int /*part*/) {}
  // A press held for RowList::LONG_PRESS_SEC without moving. True: it was taken, and the
  // release taps nothing; false (the default): the release still taps, as a button does.
  virtual bool long_press(int /*index*/, int /*part*/) { return false; }
  // What the row shows: its texts in reading order, one per line.
  virtual QString text(int /*index*/) { return {}; }
  // What a screen reader says for the row, in words: by default its texts, one after another,
  // without the marks that only steer how they are drawn.
  virtual QString spoken(int index);
  // A name for the row that stays while it shows the same thing (a player's name, "world_card");
  // null: the row has none, and the list knows it by its kind and what it says.
  virtual QString key(int /*index*/) { return {}; }
  // What the item shows changed (index -1: every item, at a reset): anything the painter keeps
  // of it goes. The list says so before it measures or paints the item again.
  virtual void changed(int /*index*/) {}
  // The work of drawing the item done ahead, in a frame the list has nothing else to do, so
  // the frame it scrolls into view has less (a card's texts shaped, its picture drawn). size:
  // its row's; dpr: the list's device pixel ratio.
  virtual void prepare(int /*index*/, const QSize& /*size*/, qreal /*dpr*/) {}
};

}  // namespace vorn
