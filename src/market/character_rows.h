#pragma once

// The rows of the character sheet's list. The sheet is one long list (only the rows on screen
// exist): the header card, the bars card, the stats card, and the equipment and inventory
// cards, whose title, entries and empty line are rows of their own. The list paints every
// row (SheetPainter) from texts laid out once per width: no widget and no style sheet per row;
// the rows of an item card each paint their strip of the card, so the strips read as one card.
//
// Runs on the interface thread.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QStaticText>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "kit/row_painter.h"
#include "kit/text_block.h"

namespace vorn {

class Skins;

// What the sheet shows above its item lists, as texts.
struct SheetSummary {
  struct Bar {
    QString caption;
    QString color_key;
    QString text;  // the right-hand text
    int value = 0;
    int maximum = 1;
  };
  QString name, job, levels, location;
  QString portrait_path;
  std::array<Bar, 4> bars;
  std::array<QString, 6> stat_captions, stat_values;
  QString stats_title, points, zeny, weight;
};

// One entry of an item list.
struct SheetEntry {
  qint64 item_id = 0;
  QString name;
  QString sub;
  QString quantity;  // "× 25", or empty
};

struct SheetRow {
  enum Kind { Loading, Header, Bars, Stats, ListTitle, ListEmpty, ListItem };
  Kind kind = Loading;
  QString text;       // the loading, title or empty line
  int entry = -1;     // ListItem: index into the entries
  bool last = false;  // the bottom strip of its card
};

// The colours and fonts the sheet paints with, read once per skin.
struct SheetLook {
  explicit SheetLook(const Skins& skin);
  QColor card, frame, text, muted, hp, sp, exp;
  QColor bar(const QString& key) const;
};

// Paints the sheet's rows for its RowList: no widget per row. Each row's texts are laid out
// once per width, when the list asks for its height, and drawn from that layout.
class SheetPainter : public RowPainter {
 public:
  static constexpr int PADDING = 22;
  static constexpr int RADIUS = 22;
  static constexpr int GAP = 18;  // between cards
  static constexpr int LIST_SPACING = 12;
  static constexpr int FRAME_MARGIN = 6;
  static constexpr int ITEM_SPACING = 14;

  // The text on one line: whole when it fits room pixels, else cut with "…" to them.
  static QString fit(const QString& text, const QFont& font, int room);

  using RowOf = std::function<const SheetRow&(int index)>;
  using EntryOf = std::function<const SheetEntry*(int index)>;

  // The rows, their entries and the summary are the sheet's; list is repainted when a
  // picture arrives.
  SheetPainter(const SheetLook& look, QWidget* list, RowOf row_of, EntryOf entry_of,
               const SheetSummary& summary);

  // The sheet shows another record: every layout is made again when next asked for.
  void forget() { _laid_out.clear(); }

  int height(int index, int width) override;
  void paint(QPainter& painter, const QRect& rect, int index, int pressed) override;
  QString text(int index) override;
  // The sheet's cards by what they are ("bars"), its entries by their item and name.
  QString key(int index) override;
  // The same in words: the place, money, weight and counts without their signs.
  QString spoken(int index) override;

 private:
  struct Laid {
    int width = -1;
    int height = 0;
    SheetRow row;
    SheetEntry entry;
    // Header: name, job, levels, place; stats: title, points; lines: the row's text.
    std::vector<TextBlock> blocks;
    // Bars: caption and text of each; stats: the captions, the values, money and weight.
    std::vector<QStaticText> statics;
    // Entry: name, sub-line and quantity, elided to the width.
    QStaticText name, sub, quantity;
    QString picture;  // the picture's path; empty: none
  };
  Laid& _laid(int index, int width);
  void _prepare(Laid& laid, int index) const;
  int _measure(Laid& laid, int width) const;
  void _elide_entry(Laid& laid, int width) const;
  void _fit_bars(Laid& laid, int width) const;
  void _fit_stats(Laid& laid, int width) const;
  static int _cell_width(int inner);
  QFont _font(int pixels) const;
  int _bar_head_height() const;
  int _cell_height() const;
  const QImage* _picture(const QString& path);
  void _paint_card(QPainter& painter, const Laid& laid, const QSize& size) const;
  void _paint_header(QPainter& painter, Laid& laid, const QSize& size);
  void _paint_bars(QPainter& painter, const Laid& laid, const QSize& size) const;
  void _paint_stats(QPainter& painter, Laid& laid, const QSize& size) const;
  void _paint_entry(QPainter& painter, const Laid& laid, const QSize& size);

  const SheetLook& _look;
  QPointer<QWidget> _list;
  RowOf _row_of;
  EntryOf _entry_of;
  const SheetSummary& _summary;
  QHash<int, Laid> _laid_out;
  QHash<QString, QImage> _pictures;
  QSet<QString> _asked;
};

}  // namespace vorn
