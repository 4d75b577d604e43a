// The world screen against the development server: counts per tab, own lines, mentions,
// missed messages after a restart, rare drops, the line limit, older pages, the mention bar
// and rows drawn anew when their line or look changes.
#include <QAccessible>
#include <QTest>

#include "channel_fixture.h"
#include "chat/chat_lines_accessible.h"
#include "chat/mention_bar.h"
#include "chat/row_pixels.h"
#include "platform/config_file.h"
#include "support/seen_text.h"

namespace vorn::test {
namespace {

using WorldScreenTest = ChannelTest;

QPushButton* find_button(QWidget* root, const QString& name) {
  return root->findChild<QPushButton*>(name);
}

TEST_F(WorldScreenTest, ALiveLineWhileTradeShowsCountsOnTheWorldTabAndTheCard) {
  enter_as();
  world().open();
  click_widget(find_button(&world(), "world_tab_market"));
  EXPECT_EQ(channels().current, "market");
  const size_t before = lines("world");
  dev().say("world", "Alice", "привет всем");
  ASSERT_TRUE(wait([&] { return lines("world") == before + 1; }));
  EXPECT_EQ(channels().unread("world"), 1);
  EXPECT_EQ(find_button(&world(), "world_tab_world")->text(), "Мир (1)");
  EXPECT_EQ(find_button(&world(), "world_tab_market")->text(), "Торговля");

  click_widget(find_button(&world(), "world_back"));
  app->_select_page("online");
  frames();
  const RowProbe card = probe(ui<RowList>("online_list"), "world_card");
  ASSERT_TRUE(card);
  EXPECT_TRUE(card.texts().contains(" 1 ")) << card.texts().join("|").toStdString();

  ASSERT_TRUE(probe(ui<RowList>("online_list"), "world_card").tap("world_open"));
  EXPECT_EQ(app->screen, "world");
  EXPECT_EQ(channels().unread("market"), 0);
  click_widget(find_button(&world(), "world_tab_world"));
  EXPECT_EQ(channels().unread("world"), 0);
  EXPECT_EQ(find_button(&world(), "world_tab_world")->text(), "Мир");
}

TEST_F(WorldScreenTest, OwnLinesNeverCountOrNotifyAndBringTheViewDown) {
  enter_as();
  world().open();
  frames();
  QSignalSpy announced(app->notify, &Notify::announced);
  bar(world().rows)->setValue(400);
  frames();
  ASSERT_LT(bar(world().rows)->value(), bar(world().rows)->maximum());
  const size_t before = lines("world");
  dev().say("world", "Aria", "@Aria это я сам");
  dev().say("market", "Aria", "S> лук");
  ASSERT_TRUE(wait([&] { return lines("world") == before + 1 && lines("market") > 0; }));
  frames();
  EXPECT_TRUE(channel("world").lines.back().mine);
  EXPECT_EQ(channels().total_unread(), 0);
  EXPECT_EQ(announced.count(), 0);
  EXPECT_EQ(bar(world().rows)->value(), bar(world().rows)->maximum());
}

TEST_F(WorldScreenTest, AMentionSoundsWhileShownAndToastsOnlyWhenNot) {
  enter_as();
  QSignalSpy announced(app->notify, &Notify::announced);
  world().open();
  const size_t before = lines("world");
  dev().say("world", "Alice", "@aria, идёшь?");
  ASSERT_TRUE(wait([&] { return lines("world") == before + 1; }));
  ASSERT_EQ(announced.count(), 1);
  EXPECT_EQ(announced[0][0].toString(), "world_mention");
  EXPECT_NE(toast_text(), "Мир · Alice: @aria, идёшь?");

  world().close();
  dev().say("market", "Mirek", "@Aria продам <item=501,0,0,0,0,0,1>Красное зелье</item>");
  dev().say("world", "Sova", "@Arian, это не тебе");
  ASSERT_TRUE(wait([&] { return lines("world") == before + 2; }));
  EXPECT_EQ(announced.count(), 2);
  EXPECT_EQ(toast_text(), "Торговля · Mirek: @Aria продам [Красное зелье]");
}

TEST_F(WorldScreenTest, TheFirstHistoryCountsNothingAndARestartCountsWhatWasMissed) {
  enter_as();
  EXPECT_EQ(channels().total_unread(), 0);
  const qint64 newest = channel("world").lines.back().id;
  EXPECT_EQ(ConfigFile::read().get_int("world_seen", "1001_world"), newest);

  restart_app();
  for (const char* who : {"Alice", "Mirek", "Sova"}) dev().say("world", who, "пока тебя не было");
  dev().say("world", "Aria", "моё с другого устройства");
  dev().rare_drop("Alice", "Карта Поринга", "Поринга", 1);
  ASSERT_TRUE(wait([&] {
    return app->_entered() && !channel("world").lines.empty() &&
           channel("world").lines.back().id > newest;
  }));
  EXPECT_EQ(channels().unread("world"), 3);
  EXPECT_EQ(channels().unread("market"), 0);
}

TEST_F(WorldScreenTest, AfterALiveLineWithoutAnIdHistoriesCountNothing) {
  enter_as();
  app->_change_character();
  ASSERT_TRUE(wait_screen("chars"));
  dev().say("world", "Alice", "раз");
  dev().say("world", "Mirek", "два");
  reenter();
  EXPECT_EQ(channels().unread("world"), 2) << "missed while on the character list";

  server.send("Aria", "WorldChat", {"world", "Bob", "без номера"});
  ASSERT_TRUE(wait([&] { return !channels().live_ids; }));
  EXPECT_EQ(channels().unread("world"), 3) << "a live line counts as it comes";
  app->_change_character();
  ASSERT_TRUE(wait_screen("chars"));
  dev().say("world", "Sova", "три");
  reenter();
  EXPECT_EQ(channels().unread("world"), 3);
}

TEST_F(WorldScreenTest, ARareDropIsAMutedStarLineThatCountsForNothing) {
  enter_as();
  world().open();
  QSignalSpy announced(app->notify, &Notify::announced);
  const size_t before = lines("world");
  dev().rare_drop("Aria", "Карта Поринга", "Поринга", 1);
  ASSERT_TRUE(wait([&] { return lines("world") == before + 1; }));
  world().close();
  dev().rare_drop("Alice", "Составной лук", "Орка-лучника", 25);
  ASSERT_TRUE(wait([&] { return lines("world") == before + 2; }));
  const WorldLine& rare = channel("world").lines.back();
  EXPECT_TRUE(rare.rare);
  EXPECT_TRUE(rare.sender.isEmpty());
  EXPECT_EQ(test::seen(rare.text), "Alice получает Составной лук с Орка-лучника (шанс 0,25 %)");
  EXPECT_EQ(channels().total_unread(), 0);
  EXPECT_EQ(announced.count(), 0) << "a drop by the own character tags nobody";

  world().open();
  frames();
  const int last = int(lines("world")) - 1;
  EXPECT_EQ(world().rows->line(last).look, ChatLine::Look::Notice);
  const QString shown = shown_text(world().rows, last);
  EXPECT_TRUE(
      test::seen(shown).endsWith("★ Alice получает Составной лук с Орка-лучника (шанс 0,25 %)"))
      << shown.toStdString();
  EXPECT_TRUE(shown_text(world().rows, last - 1).contains("(шанс 0,01 %)"));
  // A screen reader hears the notice's words and then its time, without the star.
  const QString spoken = world().rows->spoken(last);
  EXPECT_TRUE(spoken.startsWith("Alice получает Составной лук с Орка-лучника (шанс 0,25 %), "))
      << spoken.toStdString();
}

TEST_F(WorldScreenTest, The601stLineDropsTheOldestAndTheViewKeepsItsPlace) {
  enter_as();
  Value::Array entries;
  for (int id = 1; id <= 600; ++id)
    entries.push_back(
        Value::map({{"id", id}, {"name", "Alice"}, {"text", "строка " + std::to_string(id)}}));
  server.send("Aria", "WorldChatHistory", {"world", Value(entries), false});
  ASSERT_TRUE(
      wait([&] { return lines("world") == 600 && channel("world").lines.front().id == 1; }));
  world().open();
  frames();
  ChatLines* rows = world().rows;
  for (int pages = 0; rows->first() > 0 && pages < 100; ++pages) {
    rows->show_older();
    frames();
  }
  ASSERT_EQ(rows->first(), 0);
  ASSERT_EQ(rows->shown(), 600);
  bar(rows)->setValue(bar(rows)->value() + on_screen(rows, 300) - 200);
  frames();
  const int before = on_screen(rows, 300);
  const QString text = channel("world").lines[300].text;
  // What a screen reader holds: the oldest row and one in view.
  auto* reader = static_cast<ChatLinesAccessible*>(QAccessible::queryAccessibleInterface(rows));
  QAccessibleInterface* oldest = reader->row(0);
  QAccessibleInterface* held = reader->row(300);
  ASSERT_TRUE(oldest && held);
  const QString said = held->text(QAccessible::Name);

  dev().say("world", "Mirek", "шестьсот первая");
  ASSERT_TRUE(wait([&] { return channel("world").lines.back().sender == "Mirek"; }));
  frames();
  EXPECT_EQ(lines("world"), 600u);
  EXPECT_EQ(channel("world").lines.front().id, 2);
  EXPECT_EQ(rows->shown(), 600);
  EXPECT_EQ(rows->first(), 0);
  EXPECT_EQ(channel("world").lines[299].text, text);
  EXPECT_NEAR(on_screen(rows, 299), before, 1);
  // The oldest line went, and its object with it; the held row moved up with its line.
  EXPECT_FALSE(oldest->isValid());
  EXPECT_TRUE(held->isValid());
  EXPECT_EQ(held->text(QAccessible::Name), said);
  EXPECT_EQ(reader->row(299), held);
}

TEST_F(WorldScreenTest, PageKeysHomeAndEndScrollTheChannel) {
  enter_as();
  Value::Array entries;
  for (int id = 1; id <= 120; ++id)
    entries.push_back(
        Value::map({{"id", id}, {"name", "Alice"}, {"text", "строка " + std::to_string(id)}}));
  server.send("Aria", "WorldChatHistory", {"world", Value(entries), false});
  ASSERT_TRUE(wait([&] { return lines("world") == 120; }));
  world().open();
  frames();
  ChatLines* rows = world().rows;
  rows->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(rows->at_bottom());
  // A page up shows rows above the ones in view (older ones come in as the top nears).
  const std::vector<int> seen = rows->on_screen();
  QTest::keyClick(rows, Qt::Key_PageUp);
  frames();
  EXPECT_FALSE(rows->at_bottom());
  EXPECT_LT(rows->on_screen().back(), seen.back());
  EXPECT_LT(rows->on_screen().front(), seen.front());
  QTest::keyClick(rows, Qt::Key_PageDown);
  frames();
  EXPECT_TRUE(rows->at_bottom());
  // Home goes to the top of what is shown, bringing older lines in; End comes back down.
  const int first = rows->first();
  QTest::keyClick(rows, Qt::Key_Home);
  frames();
  EXPECT_LT(rows->first(), first);
  EXPECT_FALSE(rows->at_bottom());
  QTest::keyClick(rows, Qt::Key_End);
  frames();
  EXPECT_TRUE(rows->at_bottom());
}

TEST_F(WorldScreenTest, ABurstPastTheCapWhileScrolledUpNeverDrawsTheOlderButtonOverARow) {
  enter_as();
  world().open();
  frames();
  ChatLines* rows = world().rows;
  ASSERT_NE(find_button(rows, "world_older"), nullptr);
  bar(rows)->setValue(0);
  frames();
  // The button and the first row, as the list shows them, at every frame of the burst.
  int overlaps = 0;
  const auto check = [&] {
    QWidget* above = rows->above();
    if (!above || !above->isVisible() || rows->shown() == 0) return;
    const QRect first = rows->row_rect(rows->first());
    if (above->geometry().intersects(first)) ++overlaps;
  };
  const size_t target = 700;
  for (size_t i = 0; i < target; ++i) dev().say("world", "Alice", QString("пачка %1").arg(i));
  ASSERT_TRUE(wait([&] {
    check();
    return channel("world").lines.back().text == QString("пачка %1").arg(target - 1);
  }));
  for (int i = 0; i < 8; ++i) {
    frames(1);
    check();
  }
  EXPECT_EQ(lines("world"), 600u);
  EXPECT_EQ(overlaps, 0);
  if (QWidget* above = rows->above())
    EXPECT_LE(above->geometry().bottom(), rows->row_rect(rows->first()).top());
}

TEST_F(WorldScreenTest, OlderPagesComeInAboveWithoutMovingTheViewUntilNoneAreLeft) {
  enter_as();
  world().open();
  frames();
  ChatLines* rows = world().rows;
  for (int pages = 0; pages < 10; ++pages) {
    bar(rows)->setValue(0);
    frames();
    if (rows->first() == 0 && bar(rows)->value() == 0) break;
  }
  ASSERT_EQ(rows->first(), 0);
  int asked = 0;
  while (QPushButton* older = find_button(rows, "world_older")) {
    ASSERT_LT(asked, 5);
    bar(rows)->setValue(0);
    frames();
    const qint64 anchor = channel("world").lines.front().id;
    const int before = on_screen(rows, 0);
    const int shown = rows->shown();
    const size_t held = lines("world");
    const qint64 oldest = channels().oldest_id("world");
    click_widget(older);
    ++asked;
    ASSERT_TRUE(wait([&] { return lines("world") > held || !channel("world").more; }));
    frames();
    EXPECT_EQ(server.last_received("WorldChatHistory")->payloads,
              (Value::Array{"world", Value(oldest)}));
    const int moved = int(lines("world") - held);
    EXPECT_EQ(channel("world").lines[size_t(moved)].id, anchor);
    EXPECT_NEAR(on_screen(rows, moved), before, 1) << "page " << asked;
    EXPECT_EQ(rows->shown(), std::min<int>(shown + ChatLines::PAGE, int(lines("world"))));
  }
  EXPECT_GE(asked, 2);
  EXPECT_FALSE(channel("world").more);
  const std::deque<WorldLine>& all = channel("world").lines;
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end(),
                             [](const WorldLine& a, const WorldLine& b) { return a.id < b.id; }));
  EXPECT_EQ(all.front().id, dev().lines("world").front().id) << "every page, none twice";
}

TEST_F(WorldScreenTest, AnEmptyOlderPageOnlyClearsMoreAndAnEmptyHistoryEmptiesTheChannel) {
  enter_as();
  world().open();
  frames();
  const size_t held = lines("world");
  server.set_silence(true);
  click_widget(find_button(world().rows, "world_older"));
  ASSERT_TRUE(server.wait_received("WorldChatHistory"));
  server.send("Aria", "WorldChatHistory", {"world", Value::Array{}, false});
  ASSERT_TRUE(wait([&] { return !channel("world").more; }));
  server.set_silence(false);
  frames();
  EXPECT_EQ(lines("world"), held);
  EXPECT_EQ(find_button(world().rows, "world_older"), nullptr);

  server.send("Aria", "WorldChatHistory", {"world", Value::Array{}, false});
  ASSERT_TRUE(wait([&] { return lines("world") == 0; }));
  frames();
  auto* empty = world().rows->findChild<QLabel*>("world_empty");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->text(), "За последние 7 дней здесь никто не писал.");
  EXPECT_EQ(world().rows->shown(), 0);
}

TEST_F(WorldScreenTest, TheMentionBarSuggestsGamePlayersFirstAndPickCompletesTheTag) {
  enter_as();
  const Value::Array players{Value::map({{"name", "anna10"}, {"app", false}}),
                             Value::map({{"name", "ANNE"}, {"app", true}}),
                             Value::map({{"name", "Anna2"}, {"app", false}}),
                             Value::map({{"name", "???"}, {"app", false}}),
                             Value::map({{"name", "Bob"}, {"app", false}})};
  world().open();
  server.send("Aria", "OnlineList", {Value::map({{"players", Value(players)}})});
  ASSERT_TRUE(wait([&] { return Value(app->online)["players"].as_array().size() == 5; }));
  QLineEdit* edit = world().edit;
  MentionBar* bar = world().mentions;
  edit->setText("привет @an");
  EXPECT_EQ(bar->names(), (QStringList{"Anna2", "anna10", "ANNE"}));
  EXPECT_FALSE(bar->isHidden());
  edit->setText("привет a@an");
  EXPECT_TRUE(bar->names().isEmpty());
  EXPECT_TRUE(bar->isHidden());
  edit->setText("@anne");
  EXPECT_TRUE(bar->names().isEmpty()) << "the one name typed out in full";

  edit->setText("hi @an   rest");
  edit->setCursorPosition(6);
  bar->refresh();
  click_widget(bar->findChild<QPushButton*>("mention_anna10"));
  EXPECT_EQ(edit->text(), "hi @anna10 rest");
  EXPECT_EQ(edit->cursorPosition(), 11);

  const QString almost = QString(196, 'x') + " @a";
  edit->setText(almost);
  bar->pick("anna10");
  EXPECT_EQ(edit->text(), almost);
  EXPECT_EQ(toast_text(), "Сообщение слишком длинное");
}

TEST_F(WorldScreenTest, SendingGoesToTheCurrentChannelAndOfflineKeepsTheText) {
  enter_as();
  world().open();
  click_widget(find_button(&world(), "world_tab_market"));
  world().edit->setText("  S> лук  ");
  click_widget(find_button(&world(), "world_send"));
  ASSERT_TRUE(server.wait_received("WorldChat"));
  EXPECT_EQ(server.last_received("WorldChat")->payloads, (Value::Array{"market", "S> лук"}));
  EXPECT_EQ(world().edit->text(), "  S> лук  ") << "kept until the server shows it";
  ASSERT_TRUE(wait([&] { return lines("market") > 0 && channel("market").lines.back().mine; }));
  EXPECT_TRUE(world().edit->text().isEmpty());

  // Too soon for the market: the server says so, and the line stays to be sent again.
  world().edit->setText("S> ещё лук");
  click_widget(find_button(&world(), "world_send"));
  ASSERT_TRUE(wait([&] { return toast_text().startsWith("Не так часто"); }));
  EXPECT_EQ(world().edit->text(), "S> ещё лук");
  // Accepted on the other tab meanwhile: only its own field empties.
  click_widget(find_button(&world(), "world_tab_world"));
  world().edit->setText("всем привет");
  click_widget(find_button(&world(), "world_send"));
  click_widget(find_button(&world(), "world_tab_market"));
  ASSERT_TRUE(wait([&] { return channel("world").lines.back().text == "всем привет"; }));
  EXPECT_EQ(world().edit->text(), "S> ещё лук");
  click_widget(find_button(&world(), "world_tab_world"));
  EXPECT_TRUE(world().edit->text().isEmpty());

  server.drop("Aria");
  ASSERT_TRUE(wait([&] { return !app->conn->is_open(); }));
  world().edit->clear();
  world().edit->setText("пока нет связи");
  click_widget(find_button(&world(), "world_send"));
  EXPECT_EQ(world().edit->text(), "пока нет связи");
  EXPECT_EQ(toast_text(), "Нет связи — сообщение осталось в поле");
}

// A width change lays every row out anew; a channel read further up stays where it was read,
// even after it had been at its end, and one at its end stays there.
TEST_F(WorldScreenTest, AWidthChangeKeepsTheRowThatWasBeingRead) {
  enter_as();
  world().open();
  frames();
  ChatLines* rows = world().rows;
  QScrollBar* scroll = bar(rows);
  ASSERT_EQ(scroll->value(), scroll->maximum()) << "a channel opens at its end";
  app->resize(app->width() - 120, app->height());
  frames();
  EXPECT_EQ(scroll->value(), scroll->maximum());

  scroll->setValue(scroll->maximum() / 2);
  frames();
  int read = -1;
  for (int i = 0; i < int(lines("world")) && read < 0; ++i) {
    const QRect at = rows->row_rect(i);
    if (!at.isEmpty() && at.top() <= 0 && at.bottom() > 0) read = i;
  }
  ASSERT_GE(read, 0);
  for (const int change : {-240, 360}) {
    SCOPED_TRACE(change);
    app->resize(app->width() + change, app->height());
    frames();
    EXPECT_LT(scroll->value(), scroll->maximum());
    const QRect at = rows->row_rect(read);
    EXPECT_TRUE(at.top() <= 0 && at.bottom() > 0) << at.top() << " " << at.bottom();
  }
}

TEST_F(WorldScreenTest, ARowIsNeverDrawnFromWhatWasKeptForAnOlderLineOrLook) {
  enter_as();
  world().open();
  const size_t before = lines("world");
  dev().say("world", "Сварливый_Кузнец_Из_Пронтеры", "кто в шахту? нужен хил и танк");
  ASSERT_TRUE(wait([&] { return lines("world") == before + 1; }));
  frames();
  const int last = int(lines("world")) - 1;
  ASSERT_TRUE(drawn_as_laid_afresh(*app, world().rows, last));
  WorldLine& line = channels().channel("world").lines.back();
  struct Change {
    const char* what;
    std::function<void()> make;
  };
  const Change changes[] = {
      {"its text edited",
       [&] {
         line.text = "уже нашли, спасибо";
         world().rows->refresh(last);
       }},
      {"its time a day earlier, so the stamp has words",
       [&] {
         line.time -= 24 * 3600;
         world().rows->refresh(last);
       }},
      {"a narrower list", [&] { app->resize(app->width() - 240, app->height()); }},
      {"another skin", [&] { app->_set_skin("white"); }},
      {"another language",
       [&] {
         L::set_language("en");
         app->_build_ui();
       }},
  };
  for (const Change& change : changes) {
    change.make();
    frames();
    ASSERT_EQ(app->screen, "world");
    EXPECT_TRUE(drawn_as_laid_afresh(*app, world().rows, last)) << change.what;
  }
  EXPECT_TRUE(world().rows->laid(last)->footer.startsWith("yesterday")) << "the stamp follows";
}

}  // namespace
}  // namespace vorn::test
