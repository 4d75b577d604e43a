/*
 * Turns a character record from the server into the flat model that the painted list reads: a
 * summary for the top cards, the item entries, and one row per painted strip. Each show_* call
 * refills that model in place, drops the painters' laid-out texts and then resets the list, in
 * that order. The list's callbacks and the painters share ownership of the same model, so a refill
 * reaches them without new wiring. setup has to run first: without a look no rows are added and no
 * painter is made.
 */
#include "market/character_view.h"

#include <algorithm>
#include <climits>

#include "kit/bidi_text.h"
#include "kit/image_cache.h"
#include "kit/skins.h"
#include "market/auction_trade.h"
#include "market/character_items.h"
#include "platform/l.h"
#include "shell/app.h"

namespace vorn {

namespace {

QString str(const Value& v) {
  return QString::fromStdString(v.as_str());
}

qint64 number(const Value& v, qint64 def) {
  return AuctionTrade::int_of(v, def);
}

QString num(qint64 n) {
  return QString::number(n);
}

// A QProgressBar counts in int: a larger range is scaled down, keeping the share.
CharacterView::Bar bar_of(qint64 value, qint64 maximum, const QString& text) {
  // A maximum of 0 or less becomes 1, which keeps the clamp range valid and the divisor below
  // non-zero: value 5 of maximum 0 gives a full bar, 1 of 1.
  const qint64 top = std::max<qint64>(maximum, 1);
  const qint64 clamped = std::clamp<qint64>(value, 0, top);
  CharacterView::Bar bar;
  bar.text = text;
  if (top <= INT_MAX) {
    bar.maximum = int(top);
    bar.value = int(clamped);
  } else {
    bar.maximum = INT_MAX;
    // Divides before scaling, because clamped * INT_MAX could overflow qint64. 3000000000 of
    // 6000000000 gives 0.5 and so 1073741823, half the bar.
    bar.value = int(double(clamped) / double(top) * INT_MAX);
  }
  return bar;
}

// A weight in tenths, shown in whole units (the tenths are dropped); a negative one is no
// weight, where dropping the tenths of -1 would read as 0.
QString whole_weight(qint64 tenths) {
  return tenths < 0 ? QString::fromUtf8(CharacterView::NO_NUMBER) : num(tenths / 10);
}

}  // namespace

CharacterView::CharacterView(QWidget* parent) : CharacterView(std::make_shared<Model>(), parent) {}

// The callbacks capture the parameter, since _model is not constructed until the base class is.
// They hold copies of the pointer by then, so moving the parameter into _model takes nothing from
// them.
CharacterView::CharacterView(std::shared_ptr<Model> model, QWidget* parent)
    : RowList({.count = [model] { return int(model->rows.size()); },
               // The last strip of a card is taller: a kind of its own, so guesses stay close.
               .kind =
                   [model](int i) {
                     const SheetRow& row = model->rows[size_t(i)];
                     // Doubling leaves the low bit for last: a ListItem (6) gives 12 and the
                     // bottom strip of its card 13, so no two combinations share a number.
                     return 2 * int(row.kind) + (row.last ? 1 : 0);
                   },
               .make = {},
               .fill = {},
               .painter = [this](int) { return _make_painter(); }},
              0, parent),
      _model(std::move(model)) {}

CharacterView::~CharacterView() = default;

// Builds no rows itself; names already written into the summary keep their old text until the next
// show_character.
void CharacterView::setup(const Skins& skin, const Value::Map& job_names,
                          const Value::Map& location_names) {
  _look = std::make_unique<SheetLook>(skin);
  // The skin's background between the cards (the window's may still be an earlier skin's).
  set_fill(skin.color("bg"));
  _job_names = &job_names;
  _location_names = &location_names;
}

RowPainter* CharacterView::_make_painter() {
  if (!_look) return nullptr;
  // Captured by value below, so the painter's own callbacks keep the model alive, and with it the
  // summary it holds by reference.
  const std::shared_ptr<Model> model = _model;
  auto* painter = new SheetPainter(
      *_look, this, [model](int i) -> const SheetRow& { return model->rows[size_t(i)]; },
      [model](int i) -> const SheetEntry* {
        // Only item rows carry an index; the others keep -1 and yield null instead of reaching
        // into the vector.
        const int entry = model->rows[size_t(i)].entry;
        return entry >= 0 ? &model->entries[size_t(entry)] : nullptr;
      },
      _model->summary);
  _painters.push_back(painter);
  return painter;
}

// Layouts are cached by row index, so without this row 5 of a new record would be drawn with the
// texts of the old row 5. It has to follow the change of the model and precede the list's next
// request for heights.
void CharacterView::_forget_layouts() {
  for (SheetPainter* painter : _painters) painter->forget();
}

std::vector<SheetEntry> CharacterView::entries(bool equipment) const {
  // Worn items come first, so one count splits the vector: with 2 worn and 3 carried, true copies
  // entries 0 to 1 and false 2 to 4.
  const auto split = _model->entries.begin() + _model->equipment_count;
  return equipment ? std::vector<SheetEntry>(_model->entries.begin(), split)
                   : std::vector<SheetEntry>(split, _model->entries.end());
}

void CharacterView::show_loading() {
  _model->rows.clear();
  _model->entries.clear();
  _model->equipment_count = 0;
  _model->summary = SheetSummary();
  if (_look) _model->rows.push_back({SheetRow::Loading, L::t("Загружаю персонажа…")});
  _forget_layouts();
  reset();
}

void CharacterView::show_character(const Value::Map& map) {
  _model->rows.clear();
  _model->entries.clear();
  if (_look) {
    const Value record(map);
    _fill_summary(record);
    _model->rows.push_back({SheetRow::Header, {}});
    _model->rows.push_back({SheetRow::Bars, {}});
    _model->rows.push_back({SheetRow::Stats, {}});
    _add_list(record["equipment"], true);
    // Taken between the two calls, while entries holds just the worn items; swapping the lists
    // would break the split in entries().
    _model->equipment_count = int(_model->entries.size());
    _add_list(record["items"], false);
  }
  _forget_layouts();
  reset();
}

QWidget* CharacterView::item_slot(const Skins& skin, qint64 item_id, int side) {
  return new ItemSlot(skin, item_id, side);
}

QString CharacterView::_num(qint64 amount) {
  return AuctionTrade::zeny(amount);
}

// Only the bar is clamped: gauge(150, 100) reads "150 / 100" over a bar at 100 of 100.
CharacterView::Bar CharacterView::gauge(qint64 value, qint64 maximum) {
  return bar_of(value, maximum, QStringLiteral("%1 / %2").arg(value).arg(maximum));
}

// [250, 1000] gives "25.0 %". An array with fewer than two elements counts as [0, 0] and ends as a
// full bar.
CharacterView::Bar CharacterView::experience(const Value& progress) {
  const Value::Array& pair = progress.as_array();
  const qint64 have = pair.size() >= 2 ? number(pair[0], 0) : 0;
  const qint64 need = pair.size() >= 2 ? number(pair[1], 0) : 0;
  // A negative count is no count at all: the bar says nothing rather than "максимум".
  if (have < 0 || need < 0) return bar_of(0, 1, QString::fromUtf8(NO_NUMBER));
  // Has to come before the percentage, which divides by need.
  if (need == 0) return bar_of(1, 1, L::t("максимум"));
  const double percent = 100.0 * double(have) / double(need);
  return bar_of(have, need, QString::number(percent, 'f', 1) + QStringLiteral(" %"));
}

QString CharacterView::item_type_caption(const QString& type) {
  for (const auto& [key, caption] : ITEM_TYPES)
    if (type == QLatin1String(key)) return L::t(caption);
  return L::t(OTHER_ITEM_TYPE);
}

QString CharacterView::_name_in(const Value::Map* table, const QString& key,
                                const QString& fallback) const {
  if (!table) return fallback;
  const Value& name = table->get(std::string_view(key.toStdString()));
  return name.is_str() ? str(name) : fallback;
}

// Assigns every field of the summary, which is why show_character need not clear it first. A new
// field has to be set here too, or it would keep the previous record's value.
void CharacterView::_fill_summary(const Value& record) {
  SheetSummary& s = _model->summary;
  s.name = visible_name(str(record["name"]));
  s.job = _name_in(_job_names, num(number(record["job_class"], 0)), "Novice");
  s.levels = QStringLiteral("Base Lv %1 · Job Lv %2")
                 .arg(number(record["level"], 1))
                 .arg(number(record["job_level"], 1));
  const QString location = str(record["location"]);
  // A place without a name in the table shows its key.
  s.location = "📍 " + _name_in(_location_names, location, location);
  s.portrait_path = ImageCache::portrait_path(record);
  s.bars = {_bar("HP", gauge(number(record["hp"], 0), number(record["max_hp"], 1)), "hp"),
            _bar("SP", gauge(number(record["sp"], 0), number(record["max_sp"], 1)), "sp"),
            _bar("Base EXP", experience(record["exp_bar"]), "exp"),
            _bar("Job EXP", experience(record["job_exp_bar"]), "exp")};
  const Value& stats = record["stats"];
  for (size_t i = 0; i < STAT_NAMES.size(); ++i) {
    const auto& [key, caption] = STAT_NAMES[i];
    s.stat_captions[i] = caption;
    s.stat_values[i] = num(number(stats[key], 1));
  }
  s.stats_title = L::t("Характеристики");
  s.points =
      App::fill(L::t("Очки статов: %d · очки умений: %d"),
                {num(number(record["free_stats"], 0)), num(number(record["skill_points"], 0))});
  s.zeny = "💰 " + _num(number(record["zeny"], 0)) + " z";
  s.weight = QStringLiteral("⚖ %1 / %2")
                 .arg(whole_weight(number(record["weight"], 0)),
                      whole_weight(number(record["max_weight"], 0)));
}

SheetSummary::Bar CharacterView::_bar(const QString& caption, const Bar& bar,
                                      const QString& color_key) const {
  // Filled by position: caption, colour key and text are all QString, so a swapped order would
  // still compile.
  return {caption, color_key, bar.text, bar.value, bar.maximum};
}

void CharacterView::_add_list(const Value& entries, bool equipment) {
  const Value::Array& list = entries.as_array();
  const QString title = L::t(equipment ? "Экипировка" : "Инвентарь");
  _model->rows.push_back(
      {SheetRow::ListTitle, QStringLiteral("%1 (%2)").arg(title).arg(list.size())});
  if (list.empty()) {
    _model->rows.push_back({SheetRow::ListEmpty, L::t(equipment ? "Ничего не надето" : "Пусто")});
    return;
  }
  for (const Value& entry : list) {
    SheetEntry e;
    e.item_id = number(entry["item_id"], 0);
    e.name = isolate(str(entry["name"]));
    if (equipment) {
      e.sub = str(entry["slot_name"]);
    } else {
      e.sub = item_type_caption(str(entry["item_type"]));
      const qint64 quantity = number(entry["quantity"], 1);
      if (quantity > 1) e.quantity = QStringLiteral("× %1").arg(quantity);
    }
    // The index is read before the entry is pushed, so size() is the place the entry is about to
    // take. It counts across both lists: the first carried item after 2 worn ones gets 2.
    _model->rows.push_back({SheetRow::ListItem, QString(), int(_model->entries.size())});
    _model->entries.push_back(std::move(e));
  }
  _model->rows.back().last = true;
}

}  // namespace vorn
