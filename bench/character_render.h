/*
 * Builds one fixed character record and times a CharacterView showing it, from the handover of the
 * record to the finished painting. The window, theme and view are made once, outside the clock,
 * and the same view takes the same record in each run, so runs after the first start from a page
 * already filled. Each run keeps one order: show the record, deliver posted events, paint into an
 * image, read the clock, then delete discarded widgets.
 */
#pragma once

// The character sheet with a hundred inventory items, as the character page draws it: the
// record turned into cards, the layout that causes and a paint, in a themed, shown window.
// Header-only, for the market benchmark: character_render_ms() needs a QApplication (the
// offscreen platform) and returns the median milliseconds of several drawings.

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "kit/pull_scroll.h"
#include "kit/skins.h"
#include "kit/widgets.h"
#include "market/character_view.h"

namespace vorn::bench {

inline Value character_sheet(int items) {
  Value::Array equipment, inventory;
  const char* slot_names[] = {"Правая рука", "Броня", "Голова", "Обувь", "Плащ", "Левая рука"};
  const char* types[] = {"usable", "loot", "resource", "quest", "equipment", "travel"};
  for (int i = 0; i < 6; ++i)
    equipment.push_back(Value::map({{"item_id", 1201 + i},
                                    {"name", "Предмет экипировки " + std::to_string(i)},
                                    {"slot_name", slot_names[i]}}));
  // Types repeat every six items and quantities run from 1 to 40: item 45 is a "quest" with
  // quantity 6.
  for (int i = 0; i < items; ++i)
    inventory.push_back(Value::map({{"item_id", 500 + i},
                                    {"name", "Вещь из сумки номер " + std::to_string(i)},
                                    {"item_type", types[i % 6]},
                                    {"quantity", 1 + i % 40}}));
  return Value::map(
      {{"name", "Aria"},
       {"job_class", 12},
       {"level", 55},
       {"job_level", 40},
       {"location", "vorn_town"},
       {"hp", 3120},
       {"max_hp", 4200},
       {"sp", 310},
       {"max_sp", 520},
       {"exp_bar", Value::array({1234, 5000})},
       {"job_exp_bar", Value::array({880, 1000})},
       {"stats",
        Value::map({{"str", 44}, {"agi", 80}, {"vit", 30}, {"int", 9}, {"dex", 52}, {"luk", 21}})},
       {"free_stats", 3},
       {"skill_points", 1},
       {"zeny", 1234567},
       {"weight", 12345},
       {"max_weight", 24000},
       {"equipment", Value(std::move(equipment))},
       {"items", Value(std::move(inventory))}});
}

// runs must be at least 1, as the median is read out of the list of times.
inline double character_render_ms(int items = 100, int runs = 9) {
  const Skins skin("dark");
  const Widgets w(skin);
  const Value::Map jobs{{"12", "Assassin"}};
  const Value::Map places{{"vorn_town", "Ворн"}};
  QWidget root;
  skin.make_theme().apply(&root);
  auto* frame = new QVBoxLayout(&root);
  auto* view = new CharacterView;
  view->setup(skin, jobs, places);
  PullScroll* pull = w.pull(view, {});
  frame->addWidget(pull);
  root.resize(1080, 2340);
  root.show();
  const Value record = character_sheet(items);
  QImage canvas(root.size(), QImage::Format_ARGB32_Premultiplied);
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    QElapsedTimer timer;
    timer.start();
    view->show_character(record.as_map());
    // No event loop runs here, so posted layout requests are delivered by hand, inside the timed
    // part.
    QApplication::sendPostedEvents();
    QPainter painter(&canvas);
    root.render(&painter);
    painter.end();
    times.push_back(double(timer.nsecsElapsed()) / 1e6);
    // The plain call above leaves deleteLater() requests queued when no event loop runs. Asking
    // for them by type keeps old widgets from piling up, after the clock was read.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  std::sort(times.begin(), times.end());
  // Nine runs give index 4, the fifth smallest; an even count gives the upper of the two middle
  // times.
  return times[times.size() / 2];
}

}  // namespace vorn::bench
