// Ignoring a player, against the development server: the online row's switch, the player's
// sheet in a channel and in the conversation header, what an ignored player's whispers,
// channel lines, mentions and friend requests still do (kept, shown on request) and no longer
// do (announce, toast, count as unread, get suggested), the list kept per account across a
// restart and managed on the settings screen.
#include <QLabel>
#include <QLineEdit>

#include "chat/bottom_sheet.h"
#include "chat/channel_screen.h"
#include "chat/chat_lines.h"
#include "chat/chat_links.h"
#include "chat/chat_screen.h"
#include "chat/mention_bar.h"
#include "chat/press_detector.h"
#include "chat/world_channels.h"
#include "chat/world_screen.h"
#include "kit/widgets.h"
#include "kit/wrap_label.h"
#include "platform/config_file.h"
#include "social/ignore_list.h"
#include "social/notify.h"
#include "social_fixture.h"
#include "support/seen_text.h"

namespace vorn::test {
namespace {

class IgnoreTest : public SocialTest {
 protected:
  void watch_announcements() {
    QObject::connect(
        app->notify, &Notify::announced, app.get(),
        [this](const QString& event, const QString& name) { announced << event + ":" + name; });
  }
  QString toast() const {
    auto* label = ui<QLabel>("toast");
    return label && label->isVisible() ? test::seen(label->text()) : QString();
  }
  void world_line(const QString& sender, const QString& text, int id) {
    server.send("Aria", "WorldChat",
                {"world", Value(sender.toStdString()), Value(text.toStdString()), 0,
                 Value::array({0, 1, 1}), id});
  }
  BottomSheet* sheet() const { return app->_chat->links->sheet(); }
  QPushButton* sheet_button(const QString& name) const {
    return sheet() ? sheet()->findChild<QPushButton*>(name) : nullptr;
  }

  QStringList announced;
};

TEST_F(IgnoreTest, AnIgnoredPlayerIsKeptButNeverAnnouncedCountedOrSuggested) {
  enter_aria();
  ASSERT_TRUE(wait([&] { return !app->notify->held; }));
  watch_announcements();
  // The online row's switch; the own row has none.
  EXPECT_FALSE(online_person("Aria").offers("online_ignore"));
  Person nox = online_person("Nox");
  ASSERT_TRUE(nox.tap("online_ignore"));
  ASSERT_TRUE(app->_ignores("Nox"));
  EXPECT_EQ(toast(), "Nox в игноре: его сообщения не приходят в уведомления");
  settle();
  EXPECT_TRUE(online_person("Nox").line().buttons.back().accent) << "the switch shows it is on";
  EXPECT_EQ(test::seen(online_list()->parts_of(online_person("Nox").index).back().name),
            "Не игнорировать Nox");

  const int game_nav_before = app->chats->unread_of("Nox");
  // Whisper: stored, not counted, not announced, no toast. A control whisper from Tarn is.
  app->toast(QString());
  server.send("Aria", "Whisper", {"Nox", "купи-продай"});
  server.send("Aria", "Whisper", {"Tarn", "привет"});
  ASSERT_TRUE(wait([&] { return app->chats->unread_of("Tarn") == 1; }));
  ASSERT_EQ(app->chats->messages("Nox").size(), 1u);
  EXPECT_EQ(app->chats->unread_of("Nox"), game_nav_before);
  EXPECT_EQ(app->_online_view->strangers_unread(), 1);
  EXPECT_EQ(announced, QStringList{"message:Tarn"});

  // Friend request: waits in the list, but is not announced, toasted nor counted on the tab.
  auto friend_list = [&](Value::Array requests) {
    Value::Map list;
    list.set("friends", Value(app->friends));
    list.set("requests", Value(std::move(requests)));
    server.send("Aria", "FriendList", {Value(std::move(list))});
  };
  friend_list({});
  ASSERT_TRUE(wait([&] { return app->friend_requests.empty(); }));
  settle();
  const QString tab_without = nav("friends");
  app->toast(QString());
  server.send("Aria", "FriendRequest", {Value::map({{"name", "Nox"}, {"id", 77}})});
  friend_list({Value::map({{"name", "Nox"}, {"id", 77}})});
  ASSERT_TRUE(wait([&] { return app->friend_requests.size() == 1; }));
  app->_select_page("friends");
  settle();
  EXPECT_EQ(announced, QStringList{"message:Tarn"});
  EXPECT_EQ(toast(), "");
  EXPECT_TRUE(friends_person("request:Nox")) << "the request is listed";
  EXPECT_EQ(nav("friends"), tab_without);
  app->_select_page("online");

  // Channel line and mention: not counted, not announced; hidden until asked for.
  world_line("Nox", "@Aria смотри сюда", 9001);
  world_line("Borin", "обычная строка", 9002);
  WorldChannels& channels = *app->world_channels;
  ASSERT_TRUE(wait([&] { return channels.unread(WorldChannels::WORLD) == 1; }));
  EXPECT_EQ(announced, QStringList{"message:Tarn"});
  app->_world->open();
  settle();
  ChatLines& rows = *app->_world->rows;
  const int nox_line = int(channels.channel(WorldChannels::WORLD).lines.size()) - 2;
  EXPECT_EQ(rows.row_rect(nox_line).height(), 0);
  EXPECT_GT(rows.row_rect(nox_line + 1).height(), 0);
  EXPECT_TRUE(rows.spoken(nox_line).isEmpty());
  auto* hidden = app->_world->findChild<QPushButton*>("world_hidden");
  ASSERT_TRUE(hidden);
  EXPECT_TRUE(hidden->isVisible());
  int from_nox = 0;
  for (const WorldLine& l : channels.channel(WorldChannels::WORLD).lines)
    from_nox += l.sender == "Nox";
  ASSERT_GE(from_nox, 1);
  const QString n = QString::number(from_nox);
  EXPECT_EQ(hidden->text(), "Скрыто: " + n);
  // Beside the button the header's subtitle keeps one line, cut, its whole text still read.
  auto* subtitle = qobject_cast<WrapLabel*>(app->_world->header->subtitle);
  ASSERT_TRUE(subtitle);
  EXPECT_LT(subtitle->height(), 2 * subtitle->fontMetrics().lineSpacing());
  EXPECT_TRUE(subtitle->shown_text().endsWith("…")) << qPrintable(subtitle->shown_text());
  EXPECT_TRUE(subtitle->text().endsWith("раз в 30 с"));
  QTest::mouseClick(hidden, Qt::LeftButton);
  settle();
  EXPECT_GT(rows.row_rect(nox_line).height(), 0);
  EXPECT_EQ(hidden->text(), "Скрыть: " + n);
  QTest::mouseClick(hidden, Qt::LeftButton);
  settle();
  EXPECT_EQ(rows.row_rect(nox_line).height(), 0);

  // A party line naming the user: not counted nor announced from Nox, from Alice it is.
  ASSERT_TRUE(wait([&] { return app->_party->member(); }));
  const int party_unread = app->_party->unread();
  server.send("Aria", "PartyChat", {"Nox", "Aria, дай денег"});
  server.send("Aria", "PartyChat", {"Alice", "Aria, мы у ворот"});
  ASSERT_TRUE(wait([&] { return app->_party->unread() == party_unread + 1; }));
  ASSERT_TRUE(round_trip());
  EXPECT_EQ(announced, (QStringList{"message:Tarn", "party_mention:Alice"}));
  EXPECT_EQ(app->_party->unread(), party_unread + 1);

  // Tags: the ignored player is never suggested.
  QLineEdit* edit = app->_world->edit;
  edit->setFocus();
  QTest::keyClicks(edit, "@No");
  EXPECT_FALSE(app->_world->mentions->names().contains("Nox"));
  EXPECT_TRUE(
      MentionBar::matches(app->online.get(std::string_view("players")).as_array(), "No", "Aria")
          .contains("Nox"))
      << "only the ignore list keeps it out";
  edit->clear();

  // The sheet of a name in the channel undoes it.
  app->_chat->links->open_player_sheet("Nox");
  ASSERT_TRUE(sheet_button("sheet_unignore"));
  QTest::mouseClick(sheet_button("sheet_unignore"), Qt::LeftButton);
  EXPECT_FALSE(app->_ignores("Nox"));
  settle();
  EXPECT_GT(rows.row_rect(nox_line).height(), 0);
  EXPECT_FALSE(hidden->isVisible());
}

TEST_F(IgnoreTest, TheOwnCharacterAndHiddenNamesCannotBeIgnored) {
  enter_aria();
  for (const QString name : {QString("Aria"), QString("aria"), QString("???"), QString("  "),
                             QString(QChar(0x2800)), QString(QChar(0x3000))}) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_FALSE(IgnoreList::ignorable(name, "Aria"));
    app->_set_ignored(name, true);
    EXPECT_FALSE(app->_ignores(name));
  }
  EXPECT_EQ(toast(), "Этого игрока нельзя игнорировать");
  app->_chat->links->open_player_sheet("Aria");
  EXPECT_TRUE(sheet_button("sheet_write"));
  EXPECT_FALSE(sheet_button("sheet_ignore"));
  EXPECT_TRUE(app->ignored->empty());
  EXPECT_FALSE(ConfigFile::read().has(IgnoreList::SECTION, app->ignored->account()));
  // A conversation with a hidden name has no player's sheet to open.
  app->_chat->links->hide_sheet();
  app->_open_chat("???");
  EXPECT_FALSE(app->_chat->findChild<QPushButton*>("chat_player")->isVisible());
  app->_open_chat("Tarn");
  EXPECT_TRUE(app->_chat->findChild<QPushButton*>("chat_player")->isVisible());
}

TEST_F(IgnoreTest, TheListIsKeptPerAccountAcrossARestartAndManagedInTheSettings) {
  enter_aria();
  // The conversation header's sheet has no «Написать»: the conversation is open.
  app->_open_chat("Tarn");
  // A long press on the header's name opens the sheet, as ⋮ does.
  QWidget* title = app->_chat->header->title;
  ASSERT_TRUE(title);
  QTest::mousePress(title, Qt::LeftButton, {}, QPoint(5, 5));
  loop->advance(PressDetector::LONG_PRESS_SEC + 0.1);
  QTest::mouseRelease(title, Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_TRUE(app->_chat->links->sheet_open());
  app->_chat->links->hide_sheet();
  click_widget(app->_chat->findChild<QPushButton*>("chat_player"));
  EXPECT_FALSE(sheet_button("sheet_write"));
  ASSERT_TRUE(sheet_button("sheet_ignore"));
  QTest::mouseClick(sheet_button("sheet_ignore"), Qt::LeftButton);
  app->_set_ignored("Borin", true);
  EXPECT_EQ(ConfigFile::read().get(IgnoreList::SECTION, "demo"), Value::array({"Tarn", "Borin"}));

  restart_app();
  ASSERT_TRUE(wait([&] { return app->_entered(); }));
  EXPECT_TRUE(app->_ignores("tarn")) << "names compare ignoring case";
  EXPECT_TRUE(app->_ignores("Borin"));
  // Whispers that came while it was closed are not counted either.
  server.send("Aria", "Whisper", {"Tarn", "ещё"});
  ASSERT_TRUE(wait([&] { return !app->chats->messages("Tarn").empty(); }));
  EXPECT_EQ(app->chats->unread_of("Tarn"), 0);

  app->_show("settings");
  auto* list = app->findChild<QWidget*>("settings_ignore");
  ASSERT_TRUE(list);
  QList<QPushButton*> stops = list->findChildren<QPushButton*>("ignore_stop");
  ASSERT_EQ(stops.size(), 2);
  EXPECT_EQ(test::seen(stops.front()->accessibleName()), "Не игнорировать Tarn");
  QTest::mouseClick(stops.front(), Qt::LeftButton);
  EXPECT_FALSE(app->_ignores("Tarn"));
  EXPECT_EQ(ConfigFile::read().get(IgnoreList::SECTION, "demo"), Value::array({"Borin"}));
  ASSERT_TRUE(wait([&] { return list->findChildren<QPushButton*>("ignore_stop").size() == 1; }));

  // Another account has a list of its own; signing out keeps nothing in memory.
  IgnoreList other;
  other.load(IgnoreList::account_key("Twofa"));
  EXPECT_TRUE(other.empty());
  app->_end_session(QString(), false);
  EXPECT_TRUE(app->ignored->empty());
  EXPECT_EQ(ConfigFile::read().get(IgnoreList::SECTION, "demo"), Value::array({"Borin"}));
}

}  // namespace
}  // namespace vorn::test
