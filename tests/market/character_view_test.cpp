// The character sheet: what each field of the record shows, as a table of records; and the
// page in the app against the development server.
#include "market/character_view.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QScrollBar>
#include <QVBoxLayout>
#include <limits>

#include "kit/bidi_text.h"
#include "kit/pull_scroll.h"
#include "kit/widgets.h"
#include "market/character_items.h"
#include "market/character_rows.h"
#include "platform/logging.h"
#include "shell/app_fixture.h"

namespace vorn::test {
namespace {

// A sheet drawn by itself, with two-entry name tables.
class SheetTest : public ::testing::Test {
 protected:
  // Runs before each test on a fresh fixture, so no test sees a record shown by another.
  void SetUp() override {
    L::reset();
    view.setup(skin, jobs, places);
  }

  // The other helpers read what this call left in the view, so a test shows a record first and
  // asks afterwards.
  void show(const Value& record) { view.show_character(record.as_map()); }
  // The text shown under the old label's name.
  QString text(const QString& name) const {
    const SheetSummary& s = view.summary();
    // Built anew on each call, so it follows the latest record. Of the stats only the first and
    // the sixth are listed, enough to catch a shift in their order.
    const QHash<QString, QString> shown{
        {"sheet_name", s.name},        {"sheet_job", s.job},
        {"sheet_levels", s.levels},    {"sheet_location", s.location},
        {"sheet_zeny", s.zeny},        {"sheet_weight", s.weight},
        {"sheet_points", s.points},    {"stat_str", s.stat_values[0]},
        {"stat_luk", s.stat_values[5]}};
    return shown.value(name, "<none>").replace(QChar(0x00A0), ' ');
  }
  // The pointer leads into the summary's own bars, so use it before the next show(). A caption
  // that isn't there gives null, which callers must check.
  const SheetSummary::Bar* bar(const QString& caption) const {
    for (const SheetSummary::Bar& b : view.summary().bars)
      if (b.caption == caption) return &b;
    return nullptr;
  }
  // The title and empty line of a list, in order.
  QStringList list_lines(bool equipment) const {
    QStringList out;
    // Counts the titles met so far. Equipment comes first in the rows, so a line belongs to it
    // while the count is 1 and to the inventory while it is 2. Entry rows are passed over.
    int lists = 0;
    for (const SheetRow& row : view.rows()) {
      if (row.kind == SheetRow::ListTitle) ++lists;
      if ((row.kind == SheetRow::ListTitle || row.kind == SheetRow::ListEmpty) &&
          lists == (equipment ? 1 : 2))
        out << row.text;
    }
    return out;
  }

  // Declared before the view and therefore destroyed after it: the skin and both name tables
  // outlive the view that was set up with them.
  Skins skin{"dark"};
  // Keyed by the class number written as text, while the record carries a number: job_class 12
  // finds "12", and 99 finds nothing and shows "Novice".
  Value::Map jobs{{"12", "Assassin"}};
  Value::Map places{{"vorn_town", "Ворн"}};
  CharacterView view;
};

TEST_F(SheetTest, HeaderMoneyWeightAndStatsFollowTheRecord) {
  struct Case {
    Value record;
    QString job, place, levels, zeny, weight, points, str, luk;
  };
  // Weights arrive in tenths and are cut, not rounded: 12345 shows as 1234 and 19 as 1. The stat
  // 21.9 becomes 21 the same way. An absent weight reads 0, unlike a negative one, which gets a
  // dash; stats that aren't a map count as absent.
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
      // A negative weight is no weight: -1 tenths would read as 0.
      {Value::map({{"weight", -1}, {"max_weight", -1}}), "Novice", "📍 ", "Base Lv 1 · Job Lv 1",
       "💰 0 z", "⚖ — / —", "Очки статов: 0 · очки умений: 0", "1", "1"},
  };
  // One view serves all the records in turn, so a field left over from the record before shows up
  // here: the second has no free_stats and must read 0, not the 3 of the first.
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
  // Drawn value and text part ways at the edges. 250 of 0 keeps its text, but the maximum is
  // raised to 1 and the value cut to 1. For experience, 1234 of 5000 is 24.68, shown as 24.7 %,
  // and 12 of 10 reads 120.0 % on a bar that stops at 10. An absent pair, a short one or a zero
  // maximum means a full bar.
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
      // A negative count is none: never "максимум".
      {Value::map({{"exp_bar", Value::array({-1, -1})}}), "Base EXP", "—", 0, 1},
      {Value::map({{"exp_bar", Value::array({5, -1})}}), "Base EXP", "—", 0, 1},
      {Value::map({{"job_exp_bar", Value::array({-1, 100})}}), "Job EXP", "—", 0, 1},
  };
  for (const Case& c : cases) {
    show(c.record);
    const SheetSummary::Bar* shown = bar(c.caption);
    // Stops the test here, because the lines below read through the pointer.
    ASSERT_NE(shown, nullptr) << c.caption;
    EXPECT_EQ(shown->text, c.text) << c.caption;
    EXPECT_EQ(shown->value, c.value) << c.caption << " " << c.text.toStdString();
    EXPECT_EQ(shown->maximum, c.maximum) << c.caption;
  }
  // A maximum beyond what a bar counts keeps its share.
  const CharacterView::Bar big = CharacterView::gauge(int64_t(1) << 40, int64_t(1) << 41);
  // 2^40 of 2^41 is one half, and neither fits in 32 bits. The share is compared, not the counts,
  // with a little room for rounding when they are scaled down. The cast keeps the division from
  // being done in whole numbers.
  EXPECT_NEAR(double(big.value) / big.maximum, 0.5, 1e-6);
}

// Numbers as long as 64 bits get stay in their cells, cut with "…": nothing is drawn in the
// gaps between the stat cells, and money and weight keep apart.
TEST_F(SheetTest, TheLargestNumbersStayInTheirCells) {
  // 9223372036854775807, nineteen digits.
  const int64_t top = std::numeric_limits<int64_t>::max();
  Value::Map stats;
  // Fills each stat in the name table, so no cell is left short and both gaps have long numbers
  // beside them.
  for (const auto& [key, caption] : CharacterView::STAT_NAMES) stats.set(key, top);
  QWidget window;
  window.setStyleSheet(skin.make_theme().style_sheet);
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* list = new CharacterView;
  list->setup(skin, jobs, places);
  layout->addWidget(Widgets(skin).pull(list, {}));
  window.resize(1080, 1600);
  window.show();
  // Geometry and pixels are read below, so the window has to be on screen with its layout done
  // first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  list->show_character(Value::map({{"name", "Aria"},
                                   {"level", top},
                                   {"hp", top},
                                   {"max_hp", top},
                                   {"exp_bar", Value::array({top, top})},
                                   {"stats", Value(stats)},
                                   {"free_stats", top},
                                   {"zeny", top},
                                   {"weight", top},
                                   {"max_weight", top}})
                           .as_map());
  const int row = 2;  // header, bars, stats
  // The row number is fixed by hand; this catches a change in the order of the rows before the
  // wrong card is measured.
  ASSERT_EQ(list->rows()[row].kind, SheetRow::Stats);
  // The list draws only what is in sight, so the row is brought into view before its picture is
  // taken.
  list->scroll_to(row);
  ASSERT_TRUE(list->painted(row));
  // Only this row is grabbed, so the picture's y counts from the top of the row and not of the
  // list.
  const QImage shot = list->grab(list->row_rect(row)).toImage();
  const QColor card = skin.color("card");
  const QColor frame = skin.color("card_alt");
  const int inner = shot.width() - 2 * SheetPainter::PADDING;
  const int spacing = CharacterView::GRID_SPACING;
  // Three cells share a line with two gaps between them, so two spacings come off the inner width
  // before it is divided.
  const int cell = (inner - 2 * spacing) / 3;
  int text_in_gaps = 0;
  for (int gap = 1; gap <= 2; ++gap) {
    // The left edge of the gap: the first starts at PADDING + cell, the second at PADDING + 2 *
    // cell + spacing.
    const int left = SheetPainter::PADDING + gap * cell + (gap - 1) * spacing;
    // Only beside the cells: the lines above and below the grid span the card.
    for (int y = 0; y < shot.height(); ++y) {
      // The probe sits inside the cell to the left, a corner radius in from its edge, and tells
      // whether this line of pixels crosses a cell at all.
      if (shot.pixelColor(left - CharacterView::CELL_RADIUS, y) != frame) continue;
      // Two pixels are left out on either side, so the blended edges of the cells aren't counted
      // as text.
      for (int x = left + 2; x < left + spacing - 2; ++x)
        text_in_gaps += shot.pixelColor(x, y) != card;
    }
  }
  EXPECT_EQ(text_in_gaps, 0);
  // The money line: the last text line of the card. Columns without text between its two
  // texts: at least the spacing kept between them.
  const int bottom = shot.height() - SheetPainter::GAP - SheetPainter::PADDING;
  // One font size in height, measured up from the bottom padding, so the band holds the last line
  // of text alone.
  const int band = Skins::FONT_SIZE;
  // One flag per column, set when any pixel of the band differs from the card's colour.
  std::vector<bool> inked(size_t(shot.width()), false);
  for (int x = 0; x < shot.width(); ++x)
    for (int y = bottom - band; y < bottom; ++y)
      if (shot.pixelColor(x, y) != card) inked[size_t(x)] = true;
  const auto first = std::find(inked.begin(), inked.end(), true);
  // Searching from the back and taking base() gives the position just past the last inked column,
  // so first and last form a half-open range.
  const auto last = std::find(inked.rbegin(), inked.rend(), true).base();
  // With no ink at all, first is the end and last the beginning, so a blank line fails here
  // instead of passing the checks below.
  ASSERT_LT(first, last);
  EXPECT_GE(first - inked.begin(), SheetPainter::PADDING - 1);
  EXPECT_LE(last - inked.begin(), shot.width() - SheetPainter::PADDING + 1);
  int widest = 0;
  // Walks from one blank run to the next and keeps the widest. With columns ink, ink, blank,
  // blank, blank, ink, the first step measures 0 and moves to the third column, the second
  // measures 3, and the walk ends. Spaces between digits are runs too, hence the maximum.
  for (auto it = first; it < last;) {
    const auto run_end = std::find(it, last, true);
    widest = std::max(widest, int(run_end - it));
    it = std::find(run_end, last, false);
  }
  EXPECT_GE(widest, SheetPainter::ITEM_SPACING);

  // What fits its room is never cut, emoji and all.
  for (const char* text : {"💰 1 234 567 z", "⚖ 1234 / 2400", "3120 / 4200", "44"}) {
    for (const int px : {24, 30}) {
      QFont font = list->font();
      font.setPixelSize(px);
      const QString whole = QString::fromUtf8(text);
      // The room given is exactly the width of the text, the tightest case in which nothing may be
      // cut.
      EXPECT_EQ(SheetPainter::fit(whole, font, QFontMetrics(font).horizontalAdvance(whole)), whole)
          << text << " at " << px;
    }
  }
  // The opposite case: the largest number written twice, 38 digits, has no chance of fitting in
  // 100 pixels.
  EXPECT_TRUE(
      SheetPainter::fit("92233720368547758079223372036854775807", list->font(), 100).endsWith("…"));
}

TEST_F(SheetTest, ListsShowEntriesInOrderWithTheirSubLineAndOnlyRealQuantities) {
  show(Value::map({}));
  // An empty list keeps its title with a count of 0 and adds a line saying so.
  EXPECT_EQ(list_lines(true), QStringList({"Экипировка (0)", "Ничего не надето"}));
  EXPECT_EQ(list_lines(false), QStringList({"Инвентарь (0)", "Пусто"}));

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
  // Worn things take their second line from slot_name, those in the bag from item_type.
  const std::vector<SheetEntry> worn = view.entries(true);
  ASSERT_EQ(worn.size(), 1u);
  EXPECT_EQ(worn[0].sub, "Правая рука");
  // The record says 4 on purpose, to show that it is dropped.
  EXPECT_EQ(worn[0].quantity, "");  // equipment never shows one
  EXPECT_EQ(worn[0].item_id, 1201);
  const std::vector<SheetEntry> bag = view.entries(false);
  ASSERT_EQ(bag.size(), 4u);
  EXPECT_EQ(bag[0].sub, "Расходники");
  EXPECT_EQ(bag[0].quantity, "× 25");
  // A single piece gets no count, and neither does an entry without a quantity.
  EXPECT_EQ(bag[1].quantity, "");
  // "travel" has no group of its own here and falls under the general one.
  EXPECT_EQ(bag[2].sub, "Разное");
  EXPECT_EQ(bag[3].name, isolate("<b>Карта</b>"));  // shown as typed, never as markup
  EXPECT_EQ(bag[3].sub, "Ресурсы и карты");
  // With entries present only the title is left; the line for an empty bag is gone.
  EXPECT_EQ(list_lines(false), QStringList{"Инвентарь (4)"});
}

TEST_F(SheetTest, LoadingReplacesTheSheet) {
  show(Value::map({{"name", "Aria"}}));
  EXPECT_EQ(text("sheet_name"), visible_name("Aria"));
  view.show_loading();
  // The record shown just before must leave no rows behind: the loading line stands alone.
  ASSERT_EQ(view.rows().size(), 1u);
  EXPECT_EQ(view.rows()[0].kind, SheetRow::Loading);
  EXPECT_EQ(view.rows()[0].text, "Загружаю персонажа…");
}

// Ten thousand entries in a real pull list: only the rows on screen are built, each at its
// measured height, and the list ends on the last entry's card whole.
TEST_F(SheetTest, ALongInventoryBuildsOnlyTheRowsOnScreen) {
  // The names differ by number, so the last entry can be told from its neighbours, while the ids
  // go round from 501 to 540.
  Value::Array items;
  for (int i = 0; i < 10000; ++i)
    items.push_back(Value::map({{"item_id", 501 + i % 40},
                                {"name", QString("Зелье %1").arg(i).toStdString()},
                                {"quantity", 2}}));
  QWidget window;
  window.setStyleSheet(skin.make_theme().style_sheet);
  auto* layout = new QVBoxLayout(&window);
  auto* list = new CharacterView;  // the window owns it
  list->setup(skin, jobs, places);
  // Hides the fixture's view of the same name: from here on, view means the list inside the
  // window.
  CharacterView& view = *list;
  PullScroll* pull = Widgets(skin).pull(list, {});
  layout->addWidget(pull);
  window.resize(1080, 1600);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  view.show_character(Value::map({{"name", "Aria"}, {"items", Value(items)}}).as_map());
  EXPECT_EQ(view.rows_made(), 0);  // the list paints every row itself

  QScrollBar* bar = pull->area()->verticalScrollBar();
  bar->setValue(bar->maximum() / 2);
  // The maximum is read again after the jump to the middle, so a range that changed on the way is
  // taken into account.
  bar->setValue(bar->maximum());
  const int last = int(view.rows().size()) - 1;
  const std::vector<int> visible = view.visible();
  ASSERT_FALSE(visible.empty());
  EXPECT_EQ(visible.back(), last);
  // Name, group and count are joined by line breaks. The record gives no item_type, which lands in
  // the general group.
  EXPECT_EQ(view.text_of(last), isolate("Зелье 9999") + "\nРазное\n× 2");
  // A screen reader hears the count in words, and each row by what it shows.
  EXPECT_EQ(view.spoken_of(last), "Зелье 9999, Разное, 2 шт.");
  EXPECT_EQ(view.key_of(0), "header");
  // QRect::bottom() is the last pixel inside the rectangle, so one more gives the height at which
  // the row ends.
  EXPECT_EQ(view.row_rect(last).bottom() + 1, view.total_height());
  // Scrolled to the end, the lower edge of the viewport meets the end of the content, with no
  // blank strip below it and nothing cut off.
  EXPECT_EQ(bar->value() + pull->area()->viewport()->height(), view.total_height());
  // The strips of a card touch, and the last one is drawn in the card's colour.
  for (size_t k = 1; k < visible.size(); ++k)
    EXPECT_EQ(view.row_rect(visible[k - 1]).bottom() + 1, view.row_rect(visible[k]).top());
  const QImage shot = view.grab(view.row_rect(last)).toImage();
  // Sampled at half the width and four pixels down.
  EXPECT_EQ(shot.pixelColor(shot.width() / 2, 4), skin.color("card"));
}

TEST(ItemSlot, FramesTheIconAtItsSide) {
  const Skins skin("dark");
  // Made without a parent, so the test holds it and frees it.
  std::unique_ptr<QWidget> slot(CharacterView::item_slot(skin, 501));
  EXPECT_EQ(static_cast<ItemSlot*>(slot.get())->side(), 56);
  // The hint is the icon's side plus 12 in both directions, 68 by 68.
  EXPECT_EQ(slot->sizeHint(), QSize(56 + 12, 56 + 12));
}

using CharacterPageTest = AppTest;

TEST_F(CharacterPageTest, SelectingAsksForTheSheetAndABadAnswerKeepsTheLastOne) {
  start_server();
  start_app();
  enter(1001);
  app->_select_page("character");
  // The sheet stays empty until the server's answer arrives, so this wait marks the end of the
  // first request.
  ASSERT_TRUE(wait([&] { return !app->sheet.empty(); }));
  CharacterView& sheet = *app->findChild<CharacterView*>("character");
  EXPECT_EQ(sheet.summary().name, visible_name("Aria"));
  EXPECT_EQ(sheet.entries(false).size(), 7u);
  ASSERT_FALSE(sheet.visible().empty());
  // The header's text runs over several lines, and the name is the first of them.
  EXPECT_EQ(sheet.text_of(0).section('\n', 0, 0), visible_name("Aria"));

  // Taken before the page is selected again, so the wait below sees just the new request.
  const int asked = server.received_count("CompanionCharacter");
  // Has to exist before the bad answer is sent, or the line it looks for could be logged too early
  // to be caught.
  AppLogCapture log;
  server.send("Aria", "CompanionCharacter", {"not a sheet"});
  app->_select_page("character");
  ASSERT_TRUE(wait([&] { return server.received_count("CompanionCharacter") == asked + 1; }));
  // Shows that the bad answer has been received and refused. Without this wait, the checks below
  // could pass merely because it was still on its way.
  ASSERT_TRUE(wait([&] { return log.contains("App: a CompanionCharacter without a sheet"); }));
  EXPECT_EQ(Value(app->sheet)["name"].as_str(""), "Aria");
  EXPECT_EQ(sheet.summary().name, visible_name("Aria"));

  // Another character starts from the loading text.
  app->_change_character();
  ASSERT_TRUE(wait_screen("chars"));
  // Emptied on leaving, before another character is chosen, so the next one can't be shown with
  // Aria's data.
  EXPECT_TRUE(app->sheet.empty());
  click_widget(app->findChild<QWidget*>("char_1002"));
  // The page is asked for only once the app has taken on the new id.
  ASSERT_TRUE(wait([&] { return app->_me_id() == 1002; }));
  app->_select_page("character");
  // Waits for the name and not just for a sheet that isn't empty, so data of the wrong character
  // can't end the wait.
  ASSERT_TRUE(wait([&] { return Value(app->sheet)["name"].as_str("") == "Borin"; }));
}

}  // namespace
}  // namespace vorn::test
