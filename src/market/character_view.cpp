#include "market/character_view.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "kit/image_cache.h"
#include "kit/skins.h"
#include "kit/widgets.h"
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
  const qint64 top = std::max<qint64>(maximum, 1);
  const qint64 clamped = std::clamp<qint64>(value, 0, top);
  CharacterView::Bar bar;
  bar.text = text;
  if (top <= INT_MAX) {
    bar.maximum = int(top);
    bar.value = int(clamped);
  } else {
    bar.maximum = INT_MAX;
    bar.value = int(double(clamped) / double(top) * INT_MAX);
  }
  return bar;
}

}  // namespace

CharacterView::CharacterView(QWidget* parent) : VBox(SPACING, parent) {}

CharacterView::~CharacterView() = default;

void CharacterView::setup(const Skins& skin, const Value::Map& job_names,
                          const Value::Map& location_names) {
  _w = std::make_unique<Widgets>(skin);
  _job_names = &job_names;
  _location_names = &location_names;
  box()->setSpacing(SPACING);
}

void CharacterView::_clear() {
  App::clear_layout(box());
}

void CharacterView::show_loading() {
  _clear();
  if (!_w) return;
  add(_w->label(L::t("Загружаю персонажа…"), "Muted"));
  add_stretch();
}

void CharacterView::show_character(const Value::Map& map) {
  _clear();
  if (!_w) return;
  const Value record(map);
  add(_header_card(record));
  add(_bars_card(record));
  add(_stats_card(record));
  add(_list_card(record["equipment"], true));
  add(_list_card(record["items"], false));
  add_stretch();
}

QWidget* CharacterView::item_slot(const Skins& skin, qint64 item_id, int side) {
  return new ItemSlot(skin, item_id, side);
}

QString CharacterView::_num(qint64 amount) {
  return AuctionTrade::zeny(amount);
}

CharacterView::Bar CharacterView::gauge(qint64 value, qint64 maximum) {
  return bar_of(value, maximum, QStringLiteral("%1 / %2").arg(value).arg(maximum));
}

CharacterView::Bar CharacterView::experience(const Value& progress) {
  const Value::Array& pair = progress.as_array();
  const qint64 have = pair.size() >= 2 ? number(pair[0], 0) : 0;
  const qint64 need = pair.size() >= 2 ? number(pair[1], 0) : 0;
  if (need <= 0) return bar_of(1, 1, L::t("максимум"));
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

QWidget* CharacterView::_header_card(const Value& record) {
  HBox* row = _w->hbox(18);
  row->add(_portrait(record));
  VBox* info = _w->vbox(6);
  info->box()->setAlignment(Qt::AlignVCenter);
  QLabel* name = _w->label(str(record["name"]), "Title");
  name->setObjectName("sheet_name");
  info->add(name);
  QLabel* job = _w->label(_name_in(_job_names, num(number(record["job_class"], 0)), "Novice"));
  job->setObjectName("sheet_job");
  info->add(job);
  QLabel* levels = _w->label(QStringLiteral("Base Lv %1 · Job Lv %2")
                                 .arg(number(record["level"], 1))
                                 .arg(number(record["job_level"], 1)),
                             "Muted");
  levels->setObjectName("sheet_levels");
  info->add(levels);
  const QString location = str(record["location"]);
  QLabel* place = _w->label("📍 " + _name_in(_location_names, location, location), "Muted");
  place->setObjectName("sheet_location");
  info->add(place);
  row->add(info, 1, Qt::AlignVCenter);
  return _w->card(row);
}

QWidget* CharacterView::_portrait(const Value& record) {
  auto* frame = new QFrame;
  frame->setObjectName("sheet_portrait");
  // The theme draws the frame ("Portrait", PORTRAIT_RADIUS): a sheet of its own costs a restyle.
  set_variation(frame, "Portrait");
  frame->setFixedSize(PORTRAIT_WIDTH, PORTRAIT_HEIGHT);
  auto* column = new QVBoxLayout(frame);
  column->setContentsMargins(0, PORTRAIT_INSET, 0, PORTRAIT_INSET);
  auto* picture = new PixelPicture;
  picture->setObjectName("sheet_picture");
  picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  column->addWidget(picture);
  ImageCache::into(picture, ImageCache::portrait_path(record));
  return frame;
}

QWidget* CharacterView::_bars_card(const Value& record) {
  VBox* column = _w->vbox(14);
  column->add(_bar("HP", gauge(number(record["hp"], 0), number(record["max_hp"], 1)), "hp"));
  column->add(_bar("SP", gauge(number(record["sp"], 0), number(record["max_sp"], 1)), "sp"));
  column->add(_bar("Base EXP", experience(record["exp_bar"]), "exp"));
  column->add(_bar("Job EXP", experience(record["job_exp_bar"]), "exp"));
  return _w->card(column);
}

QWidget* CharacterView::_bar(const QString& caption, const Bar& bar, const QString& color_key) {
  VBox* block = _w->vbox(6);
  block->setObjectName("bar_" + caption);
  HBox* head = _w->hbox(12);
  head->add(_w->label(caption, "Muted"), 1);
  QLabel* text = _w->label(bar.text);
  text->setWordWrap(false);
  text->setObjectName("bar_text");
  head->add(text);
  block->add(head);
  auto* progress = new QProgressBar;
  progress->setObjectName("bar_progress");
  progress->setTextVisible(false);
  progress->setFixedHeight(BAR_HEIGHT);
  progress->setRange(0, bar.maximum);
  progress->setValue(bar.value);
  // The theme fills the chunk in the bar's colour (BAR_RADIUS corners).
  progress->setProperty("bar", color_key);
  block->add(progress);
  return block;
}

QWidget* CharacterView::_stats_card(const Value& record) {
  VBox* column = _w->vbox(14);
  column->add(_w->label(L::t("Характеристики"), {}, CARD_TITLE_SIZE));
  auto* grid_box = new QWidget;
  auto* grid = new QGridLayout(grid_box);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(GRID_SPACING);
  const Value& stats = record["stats"];
  for (size_t i = 0; i < STAT_NAMES.size(); ++i) {
    const auto& [key, caption] = STAT_NAMES[i];
    auto* cell = new QFrame;
    cell->setObjectName("stat_cell");
    set_variation(cell, "StatCell");  // CELL_RADIUS and CELL_MARGIN, drawn by the theme
    auto* texts = new QVBoxLayout(cell);
    texts->setSpacing(0);
    QLabel* name = _w->label(caption, "Muted");
    name->setAlignment(Qt::AlignCenter);
    QLabel* value = _w->label(num(number(stats[key], 1)));
    value->setObjectName(QStringLiteral("stat_%1").arg(key));
    value->setAlignment(Qt::AlignCenter);
    texts->addWidget(name);
    texts->addWidget(value);
    grid->addWidget(cell, int(i) / GRID_COLUMNS, int(i) % GRID_COLUMNS);
  }
  for (int c = 0; c < GRID_COLUMNS; ++c) grid->setColumnStretch(c, 1);
  column->add(grid_box);
  QLabel* points = _w->label(
      App::fill(L::t("Очки статов: %d · очки умений: %d"),
                {num(number(record["free_stats"], 0)), num(number(record["skill_points"], 0))}),
      "Muted");
  points->setObjectName("sheet_points");
  column->add(points);
  HBox* money = _w->hbox(12);
  QLabel* zeny = _w->label("💰 " + _num(number(record["zeny"], 0)) + " z");
  zeny->setObjectName("sheet_zeny");
  money->add(zeny, 1);
  QLabel* weight = _w->label(QStringLiteral("⚖ %1 / %2")
                                 .arg(number(record["weight"], 0) / 10)
                                 .arg(number(record["max_weight"], 0) / 10));
  weight->setWordWrap(false);
  weight->setObjectName("sheet_weight");
  money->add(weight);
  column->add(money);
  return _w->card(column);
}

QWidget* CharacterView::_list_card(const Value& entries, bool equipment) {
  const Value::Array& list = entries.as_array();
  VBox* column = _w->vbox(12);
  column->setObjectName(equipment ? "sheet_equipment" : "sheet_items");
  const QString title = L::t(equipment ? "Экипировка" : "Инвентарь");
  QLabel* heading =
      _w->label(QStringLiteral("%1 (%2)").arg(title).arg(list.size()), {}, CARD_TITLE_SIZE);
  heading->setObjectName("list_title");
  column->add(heading);
  if (list.empty()) column->add(_w->label(L::t(equipment ? "Ничего не надето" : "Пусто"), "Muted"));
  for (const Value& entry : list) {
    const qint64 quantity = number(entry["quantity"], 1);
    const QString sub =
        equipment ? str(entry["slot_name"]) : item_type_caption(str(entry["item_type"]));
    const QString count =
        !equipment && quantity > 1 ? QStringLiteral("× %1").arg(quantity) : QString();
    column->add(new ItemRow(_w->skin, number(entry["item_id"], 0), str(entry["name"]), sub, count,
                            SLOT_SIDE));
  }
  return _w->card(column);
}

}  // namespace vorn
