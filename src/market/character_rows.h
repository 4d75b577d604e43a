#pragma once

// The rows of the character sheet's list. The sheet is one long list (only the rows on screen
// exist): the header card, the bars card, the stats card, and the equipment and inventory
// cards, whose title, entries and empty line are rows of their own. Every row paints itself
// from texts laid out once per width, with no child widgets and no style sheet; the rows of
// an item card each paint their strip of the card, so the strips read as one card.
//
// Runs on the interface thread.

#include <QColor>
#include <QImage>
#include <QStaticText>
#include <QString>
#include <QWidget>
#include <array>
#include <vector>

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

// A row of the sheet. fill() shows one row of the model; rows are reused for others.
class SheetRowWidget : public QWidget {
  Q_OBJECT
 public:
  static constexpr int PADDING = 22;
  static constexpr int RADIUS = 22;
  static constexpr int GAP = 18;  // between cards
  static constexpr int LIST_SPACING = 12;
  static constexpr int FRAME_MARGIN = 6;
  static constexpr int ITEM_SPACING = 14;

  SheetRowWidget(const SheetLook& look, QWidget* parent = nullptr);

  void show_row(const SheetRow& row, const SheetSummary* summary, const SheetEntry* entry);
  const SheetRow& row() const { return _row; }
  bool has_picture() const { return !_picture.isNull(); }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QFont _font(int pixels) const;
  int _measure(int width) const;
  void _fetch(const QString& path);
  // The part of the row the card covers (the gap below the last strip is not the card's).
  QRect _card_rect() const;
  void _paint_card(QPainter& painter) const;
  void _paint_header(QPainter& painter) const;
  void _paint_bars(QPainter& painter) const;
  void _paint_stats(QPainter& painter) const;
  void _paint_entry(QPainter& painter) const;
  int _bar_head_height() const;
  int _cell_height() const;
  void _elide_entry(int width);

  const SheetLook& _look;
  SheetRow _row;
  const SheetSummary* _summary = nullptr;
  SheetEntry _entry;
  // Header: name, job, levels, place; stats: title, points; lines: the row's text.
  mutable std::vector<TextBlock> _blocks;
  // Bars: caption and text of each; stats: the captions, the values, money and weight.
  std::vector<QStaticText> _statics;
  // Entry: name, sub-line and quantity, elided to the width shown.
  QStaticText _name, _sub, _quantity;
  int _elided_width = -1;
  QImage _picture;
  QString _picture_path;
  mutable int _measured_width = -1;
  mutable int _measured_height = 0;
};

}  // namespace vorn
