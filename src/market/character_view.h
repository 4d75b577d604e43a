#pragma once

// The character page: the sheet of the entered character as the server last sent it. A
// header with portrait, name, job, levels and place; the HP, SP and experience bars; the six
// base stats with free points, money and weight; the worn equipment; the inventory. Read-only:
// App asks for a fresh sheet when the page is selected or pulled. Each show_* call replaces
// what the sheet shows with the texts of the record (the record itself is not kept).
//
// The sheet is one windowed list (RowList) of painted rows: the three top cards, then each
// item list's title, entries and empty line as rows of their own (character_rows.h), so a
// sheet of ten thousand entries builds only the rows on screen.
//
// Runs on the interface thread.

#include <QString>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "kit/row_list.h"
#include "market/character_rows.h"
#include "wire/value.h"

namespace vorn {

class Skins;
class Widgets;

class CharacterView : public RowList {
  Q_OBJECT
 public:
  static constexpr int SPACING = 18;
  static constexpr int PORTRAIT_WIDTH = 200;
  static constexpr int PORTRAIT_HEIGHT = 250;
  static constexpr int PORTRAIT_INSET = 10;
  static constexpr int PORTRAIT_RADIUS = 20;
  static constexpr int SLOT_SIDE = 56;
  static constexpr int BAR_HEIGHT = 18;
  static constexpr int BAR_RADIUS = 10;
  static constexpr int CARD_TITLE_SIZE = 32;
  static constexpr int GRID_COLUMNS = 3;
  static constexpr int GRID_SPACING = 12;
  static constexpr int CELL_RADIUS = 16;
  static constexpr int CELL_MARGIN = 12;
  // Stat key and caption, in the order of the cells.
  static constexpr std::array<std::pair<const char*, const char*>, 6> STAT_NAMES{{{"str", "STR"},
                                                                                  {"agi", "AGI"},
                                                                                  {"vit", "VIT"},
                                                                                  {"int", "INT"},
                                                                                  {"dex", "DEX"},
                                                                                  {"luk", "LUK"}}};
  // Inventory type captions before translation; any other type is "Разное".
  static constexpr std::array<std::pair<const char*, const char*>, 5> ITEM_TYPES{
      {{"equipment", "Снаряжение"},
       {"usable", "Расходники"},
       {"loot", "Добыча"},
       {"resource", "Ресурсы и карты"},
       {"quest", "Квестовые"}}};
  static constexpr const char* OTHER_ITEM_TYPE = "Разное";
  // Shown for a count that cannot be negative and came so.
  static constexpr const char* NO_NUMBER = "—";

  // What a bar shows: its range 0 to maximum, the value clamped into it, the text on its right.
  struct Bar {
    int value = 0;
    int maximum = 1;
    QString text;
  };

  explicit CharacterView(QWidget* parent = nullptr);
  ~CharacterView() override;

  // What is shown, row by row (the rows on screen are widgets of these).
  const std::vector<SheetRow>& rows() const { return _model->rows; }
  const SheetSummary& summary() const { return _model->summary; }
  // The entries of one list (equipment or inventory), in order.
  std::vector<SheetEntry> entries(bool equipment) const;

  // The skin and the name tables (job class as a decimal number -> name, location key ->
  // name); the tables are read, not copied, and must outlive the widget.
  void setup(const Skins& skin, const Value::Map& job_names, const Value::Map& location_names);
  void show_loading();
  void show_character(const Value::Map& record);

  // A framed item icon (a card_alt box with the picture of side × side).
  static QWidget* item_slot(const Skins& skin, qint64 item_id, int side = SLOT_SIDE);
  // Money with digit groups and "-" before a negative amount.
  static QString _num(qint64 amount);
  // HP and SP: value of maximum, "value / maximum" unclamped.
  static Bar gauge(qint64 value, qint64 maximum);
  // An experience bar from [have, need]: a percentage, or full and "максимум" when need <= 0.
  static Bar experience(const Value& progress);
  static QString item_type_caption(const QString& type);

 private:
  struct Model {
    SheetSummary summary;
    std::vector<SheetEntry> entries;
    std::vector<SheetRow> rows;
    int equipment_count = 0;  // the first entries are the equipment's
  };
  CharacterView(std::shared_ptr<Model> model, QWidget* parent);
  void _fill_summary(const Value& record);
  SheetSummary::Bar _bar(const QString& caption, const Bar& bar, const QString& color_key) const;
  void _add_list(const Value& entries, bool equipment);
  QString _name_in(const Value::Map* table, const QString& key, const QString& fallback) const;
  // One per kind; the list owns them.
  RowPainter* _make_painter();
  void _forget_layouts();

  // Shared with the list's source, which is made before this object's members.
  std::shared_ptr<Model> _model;
  std::unique_ptr<SheetLook> _look;
  std::vector<SheetPainter*> _painters;
  const Value::Map* _job_names = nullptr;
  const Value::Map* _location_names = nullptr;
};

}  // namespace vorn
