// The character sheet: what each field of the record shows, as a table of records; and the
// page in the app against the development server.
#include "market/character_view.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>

#include "market/character_items.h"
#include "platform/logging.h"
#include "shell/app_fixture.h"

namespace vorn::test {
namespace {

// A sheet drawn by itself, with two-entry name tables.
class SheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    L::reset();
    view.setup(skin, jobs, places);
  }

  void show(const Value& record) { view.show_character(record.as_map()); }
  QString text(const char* name) const {
    auto* label = view.findChild<QLabel*>(name);
    return label ? label->text().replace(QChar(0x00A0), ' ') : QString("<none>");
  }
  // Caption text and the bar of the block "bar_<caption>".
  std::pair<QString, QProgressBar*> bar(const QString& caption) const {
    QWidget* block = view.findChild<QWidget*>("bar_" + caption);
    if (!block) return {"<none>", nullptr};
    return {block->findChild<QLabel*>("bar_text")->text(),
            block->findChild<QProgressBar*>("bar_progress")};
  }
  std::vector<ItemRow*> items(const char* list) const {
    std::vector<ItemRow*> out;
    if (QWidget* box = view.findChild<QWidget*>(list))
      for (ItemRow* row : box->findChildren<ItemRow*>()) out.push_back(row);
    return out;
  }
  QStringList muted_texts(const char* list) const {
    QStringList out;
    if (QWidget* box = view.findChild<QWidget*>(list))
      for (QLabel* label : box->findChildren<QLabel*>()) out << label->text();
    return out;
  }

  Skins skin{"dark"};
  Value::Map jobs{{"12", "Assassin"}};
  Value::Map places{{"vorn_town", "Ворн"}};
  CharacterView view;
};

TEST_F(SheetTest, HeaderMoneyWeightAndStatsFollowTheRecord) {
  struct Case {
    Value record;
    QString job, place, levels, zeny, weight, points, str, luk;
  };
  const std::vector<Case> cases = {
      {Value::map({{"job_class", 12},
                   {"location", "vorn_town"},
                   {"level", 55},
                   {"job_level", 40},
                   {"zeny", 1234567},
                   {"weight", 12345},
                   {"max_weight", 24000},
                   {"free_stats", 3},
                   {"skill_points", 1},
                   {"stats", Value::map({{"str", 44}, {"luk", 21.9}})}}),
       "Assassin", "📍 Ворн", "Base Lv 55 · Job Lv 40", "💰 1 234 567 z", "⚖ 1234 / 2400",
       "Очки статов: 3 · очки умений: 1", "44", "21"},
      // Unknown class and place, a negative purse; missing stats count 1.
      {Value::map({{"job_class", 99},
                   {"location", "deep_cave"},
                   {"zeny", -5000},
                   {"weight", 19},
                   {"max_weight", 8000}}),
       "Novice", "📍 deep_cave", "Base Lv 1 · Job Lv 1", "💰 -5 000 z", "⚖ 1 / 800",
       "Очки статов: 0 · очки умений: 0", "1", "1"},
      {Value::map({{"zeny", 999}, {"stats", "none"}}), "Novice", "📍 ", "Base Lv 1 · Job Lv 1",
       "💰 999 z", "⚖ 0 / 0", "Очки статов: 0 · очки умений: 0", "1", "1"},
  };
  for (const Case& c : cases) {
    show(c.record);
    EXPECT_EQ(text("sheet_job"), c.job);
    EXPECT_EQ(text("sheet_location"), c.place);
    EXPECT_EQ(text("sheet_levels"), c.levels);
    EXPECT_EQ(text("sheet_zeny"), c.zeny);
    EXPECT_EQ(text("sheet_weight"), c.weight);
    EXPECT_EQ(text("sheet_points"), c.points);
    EXPECT_EQ(text("stat_str"), c.str);
    EXPECT_EQ(text("stat_luk"), c.luk);
  }
}

TEST_F(SheetTest, BarsClampTheirValueButShowTheNumbersAsSent) {
  struct Case {
    Value record;
    const char* caption;
    QString text;
    int value, maximum;
  };
  const std::vector<Case> cases = {
      {Value::map({{"hp", 250}, {"max_hp", 0}}), "HP", "250 / 0", 1, 1},
      {Value::map({{"hp", -20}, {"max_hp", 100}}), "HP", "-20 / 100", 0, 100},
      {Value::map({{"sp", 310}, {"max_sp", 520}}), "SP", "310 / 520", 310, 520},
      {Value::map({}), "SP", "0 / 1", 0, 1},
      {Value::map({{"exp_bar", Value::array({1234, 5000})}}), "Base EXP", "24.7 %", 1234, 5000},
      {Value::map({}), "Base EXP", "максимум", 1, 1},
      {Value::map({{"exp_bar", Value::array({5})}}), "Base EXP", "максимум", 1, 1},
      {Value::map({{"job_exp_bar", Value::array({7, 0})}}), "Job EXP", "максимум", 1, 1},
      {Value::map({{"job_exp_bar", Value::array({12, 10})}}), "Job EXP", "120.0 %", 10, 10},
  };
  for (const Case& c : cases) {
    show(c.record);
    const auto [shown, progress] = bar(c.caption);
    ASSERT_NE(progress, nullptr) << c.caption;
    EXPECT_EQ(shown, c.text) << c.caption;
    EXPECT_EQ(progress->value(), c.value) << c.caption << " " << c.text.toStdString();
    EXPECT_EQ(progress->maximum(), c.maximum) << c.caption;
    EXPECT_EQ(progress->minimum(), 0);
  }
  // A maximum beyond what a bar counts keeps its share.
  const CharacterView::Bar big = CharacterView::gauge(int64_t(1) << 40, int64_t(1) << 41);
  EXPECT_NEAR(double(big.value) / big.maximum, 0.5, 1e-6);
}

TEST_F(SheetTest, ListsShowEntriesInOrderWithTheirSubLineAndOnlyRealQuantities) {
  show(Value::map({}));
  EXPECT_TRUE(muted_texts("sheet_equipment").contains("Экипировка (0)"));
  EXPECT_TRUE(muted_texts("sheet_equipment").contains("Ничего не надето"));
  EXPECT_TRUE(muted_texts("sheet_items").contains("Инвентарь (0)"));
  EXPECT_TRUE(muted_texts("sheet_items").contains("Пусто"));

  show(Value::map(
      {{"equipment",
        Value::array({Value::map(
            {{"item_id", 1201}, {"name", "Нож"}, {"slot_name", "Правая рука"}, {"quantity", 4}})})},
       {"items",
        Value::array(
            {Value::map(
                 {{"item_id", 501}, {"name", "Зелье"}, {"item_type", "usable"}, {"quantity", 25}}),
             Value::map({{"name", "Письмо"}, {"item_type", "quest"}, {"quantity", 1}}),
             Value::map({{"name", "Крылья"}, {"item_type", "travel"}}),
             Value::map({{"name", "<b>Карта</b>"}, {"item_type", "resource"}})})}}));
  const std::vector<ItemRow*> worn = items("sheet_equipment");
  ASSERT_EQ(worn.size(), 1u);
  EXPECT_EQ(worn[0]->sub(), "Правая рука");
  EXPECT_EQ(worn[0]->quantity(), "");  // equipment never shows one
  EXPECT_EQ(worn[0]->item_id(), 1201);
  const std::vector<ItemRow*> bag = items("sheet_items");
  ASSERT_EQ(bag.size(), 4u);
  EXPECT_EQ(bag[0]->sub(), "Расходники");
  EXPECT_EQ(bag[0]->quantity(), "× 25");
  EXPECT_EQ(bag[1]->quantity(), "");
  EXPECT_EQ(bag[2]->sub(), "Разное");
  EXPECT_EQ(bag[3]->name(), "<b>Карта</b>");
  EXPECT_EQ(bag[3]->sub(), "Ресурсы и карты");
  EXPECT_TRUE(muted_texts("sheet_items").contains("Инвентарь (4)"));
}

TEST_F(SheetTest, LoadingReplacesTheSheet) {
  show(Value::map({{"name", "Aria"}}));
  EXPECT_EQ(text("sheet_name"), "Aria");
  view.show_loading();
  QStringList shown;
  for (QLabel* label : view.findChildren<QLabel*>())
    if (!label->isHidden()) shown << label->text();
  EXPECT_EQ(shown, QStringList{"Загружаю персонажа…"});
}

TEST(ItemSlot, FramesTheIconAtItsSide) {
  const Skins skin("dark");
  std::unique_ptr<QWidget> slot(CharacterView::item_slot(skin, 501));
  EXPECT_EQ(static_cast<ItemSlot*>(slot.get())->side(), 56);
  EXPECT_EQ(slot->sizeHint(), QSize(56 + 12, 56 + 12));
}

using CharacterPageTest = AppTest;

TEST_F(CharacterPageTest, SelectingAsksForTheSheetAndABadAnswerKeepsTheLastOne) {
  start_server();
  start_app();
  enter(1001);
  app->_select_page("character");
  ASSERT_TRUE(wait([&] { return !app->sheet.empty(); }));
  auto* name = app->findChild<QLabel*>("sheet_name");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(), "Aria");
  EXPECT_EQ(app->findChild<QWidget*>("sheet_items")->findChildren<ItemRow*>().size(), 7u);

  const int asked = server.received_count("CompanionCharacter");
  AppLogCapture log;
  server.send("Aria", "CompanionCharacter", {"not a sheet"});
  app->_select_page("character");
  ASSERT_TRUE(wait([&] { return server.received_count("CompanionCharacter") == asked + 1; }));
  ASSERT_TRUE(wait([&] { return log.contains("App: a CompanionCharacter without a sheet"); }));
  EXPECT_EQ(Value(app->sheet)["name"].as_str(""), "Aria");
  ASSERT_NE(app->findChild<QLabel*>("sheet_name"), nullptr);

  // Another character starts from the loading text.
  app->_change_character();
  ASSERT_TRUE(wait_screen("chars"));
  EXPECT_TRUE(app->sheet.empty());
  click_widget(app->findChild<QWidget*>("char_1002"));
  ASSERT_TRUE(wait([&] { return app->_me_id() == 1002; }));
  app->_select_page("character");
  ASSERT_TRUE(wait([&] { return Value(app->sheet)["name"].as_str("") == "Borin"; }));
}

}  // namespace
}  // namespace vorn::test
