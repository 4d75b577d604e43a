// What a phone messenger's users expect beyond the basics, through the development server and
// the real widgets: drafts that outlive screens, rebuilds, a pause and a restart; the
// new-messages divider; the jump-to-newest button; copying a message; search in a
// conversation.

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>

#include "chat/bottom_sheet.h"
#include "chat/channel_screen.h"
#include "chat/chat_drafts.h"
#include "chat/chat_lines.h"
#include "chat/chat_screen.h"
#include "chat/chat_search_bar.h"
#include "chat/chat_store.h"
#include "chat/world_channels.h"
#include "chat/world_screen.h"
#include "dev_whispers.h"
#include "kit/bidi_text.h"
#include "kit/jump_button.h"
#include "kit/row_list.h"
#include "shell/app_fixture.h"
#include "social/friends_view.h"
#include "support/file_probe.h"

namespace vorn::test {
namespace {

// Runs the app's real widgets against the development server. The helpers put messages into the
// stored history or send them live, then read back what the lists show by row index.
class ChatExtrasTest : public AppTest {
 protected:
  // The base sets up first, and the server runs before the app starts, so the app has something to
  // connect to.
  void SetUp() override {
    AppTest::SetUp();
    start_server();
    start_app();
  }

  // Looked up on each call, so a test that changes the skin or restarts the app does not go on
  // with a screen that has been replaced.
  ChatScreen& chat() { return *app->_chat; }
  DevWhispers& whispers() { return *server.server().feature<DevWhispers>(); }

  // A failed ASSERT_ in a helper ends the helper, not the test that called it.
  void open(const QString& peer) {
    app->_open_chat(peer);
    ASSERT_TRUE(wait([&] { return app->screen == "chat"; }));
  }
  ChatLines* lines() { return chat().lines(); }
  QScrollBar* bar() { return lines()->verticalScrollBar(); }
  ChatList rows() { return chat().shown_records(); }
  // The index in the store, not among the shown rows; -1 for an empty conversation.
  int last_index() { return int(app->chats->messages(chat().shown_peer()).size()) - 1; }
  // Messages between Aria and the peer in the server's history, "line 0" the oldest.
  void store_conversation(const QString& peer, int count) {
    const int64_t aria = server.character_id("Aria"), other = server.character_id(peer);
    for (int i = 0; i < count; ++i)
      whispers().store(i % 3 == 0 ? aria : other, i % 3 == 0 ? other : aria,
                       QString("line %1").arg(i), 1700000000 + i);
  }
  // Live whispers from the peer, each through the server.
  void whisper_from(const QString& peer, int count, const QString& prefix) {
    // The text is the prefix with a number from 0 put after it. The wait is for the old size plus
    // the count, at most 200: with 30 there and 60 sent it ends at 90.
    const size_t before = app->chats->messages(peer).size();
    for (int i = 0; i < count; ++i)
      server.send("Aria", "Whisper",
                  {Value(peer.toStdString()), Value((prefix + QString::number(i)).toStdString())});
    ASSERT_TRUE(wait([&] {
      return app->chats->messages(peer).size() >= std::min<size_t>(before + count, 200);
    }));
    // The condition is never true, so this just lets the app run for 0.05 s and bring the widgets
    // up to date.
    wait([] { return false; }, 0.05);
  }
  // One frame, enough for layout and scrolling that wait for the frame loop.
  void settle() { loop->step(1.0 / 60.0); }
  // The store index of the shown row with that text; -1 when none.
  int row_of(const QString& text) {
    const ChatList& all = app->chats->messages(chat().shown_peer());
    // Starts at the first shown row: a message whose page is not built yet gives -1 even though
    // the store has it. With equal texts the oldest shown one is returned.
    for (int i = chat().first_shown(); i < int(all.size()); ++i)
      if (all[size_t(i)]->text == text) return i;
    return -1;
  }
  bool in_view(int index) {
    // A row counts as in view when any part of it is; a row without a place has an empty
    // rectangle.
    const QRect row = lines()->row_rect(index);
    return !row.isEmpty() && row.intersects(lines()->viewport()->rect());
  }
  // Where the row's text is painted, in the list's viewport.
  static QPoint text_point(ChatLines* list, int index) {
    const PaintedLine* laid = list->laid(index);
    if (!laid) return QPoint(-1, -1);
    // The text rectangle is relative to its row, so the row's corner is added. A row not laid out
    // gives (-1, -1), which long_press() then rejects.
    return laid->text_rect.center() + list->row_rect(index).topLeft();
  }
  // Holds the primary button at a point of the list past the long-press time, then lets go.
  void long_press(ChatLines* list, const QPoint& at) {
    // A press outside the viewport would hit nothing, and a check that no button appears would
    // pass for the wrong reason.
    ASSERT_TRUE(list->viewport()->rect().contains(at));
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
    wait([] { return false; }, 0.6);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
  }
  // The jump button leaves the list's scroll bar free to grab.
  static bool clear_of_the_scroll_bar(ChatLines* list) {
    const QScrollBar* bar = list->verticalScrollBar();
    if (!bar->isVisible()) return true;
    // The bar is mapped into the list's coordinates, the ones the jump button's geometry is given
    // in; a hidden bar cannot be covered.
    const QRect bar_rect(bar->mapTo(list, QPoint(0, 0)), bar->size());
    return !list->jump()->geometry().intersects(bar_rect);
  }
  QPushButton* sheet_button(const char* name) {
    // Null both when no sheet is open and when the open sheet lacks the button, so a test that
    // expects null should first find another button on the same sheet.
    BottomSheet* sheet = chat().links->sheet();
    return sheet && sheet->isVisible() ? sheet->findChild<QPushButton*>(name) : nullptr;
  }

  // What the friends page says under a friend's name, once its row is drawn.
  QString friend_line(const QString& name) {
    QString line;
    // The page draws its rows over some frames, so this waits for a visible row with text; it
    // returns an empty string when the time runs out.
    wait([&] {
      auto* list = ui<RowList>("friends_list");
      const int index = list->find(name);
      if (list->isVisible() && index >= 0)
        line = app->_friends_view->card(index).lines.front().line;
      return !line.isEmpty();
    });
    return line;
  }
};

// Two drafts, one in a whisper and one in the party, are followed through each event that drops
// the text fields: another conversation, a new skin, the background and a restart. Sending then
// clears the one that was sent.
TEST_F(ChatExtrasTest, DraftsOutliveScreensRebuildsAPauseAndARestartAndSendingClearsThem) {
  enter(1001);
  open("Alice");
  chat().edit->insert("до встречи у ворот");
  open("Mirek");
  EXPECT_EQ(chat().edit->text(), "") << "another conversation has its own field";
  app->_party->open();
  app->_party->edit->insert("кто со мной?");
  app->_close_chat();
  app->_select_page("friends");
  EXPECT_EQ(friend_line("Alice"), "Черновик: " + isolate("до встречи у ворот"));
  // Checked as not empty first, since an empty line would also pass the check that it does not
  // start with the draft's label.
  EXPECT_NE(friend_line("Mirek"), "") << "no draft: the usual line";
  EXPECT_FALSE(friend_line("Mirek").startsWith("Черновик"));

  // The rebuild makes new fields, so the text found in them afterwards has to come from the draft
  // store.
  app->_set_skin("white");
  open("Alice");
  EXPECT_EQ(chat().edit->text(), "до встречи у ворот");
  app->_party->open();
  EXPECT_EQ(app->_party->edit->text(), "кто со мной?");

  // Sent to the background: the drafts are on disk before the app may be killed.
  app->_on_app_state(Qt::ApplicationHidden);
  const QString file = data.file("drafts_1001.json");
  // Read right after the call with no frame in between: the write has to be finished inside the
  // state change, because a hidden app may get no further frame.
  EXPECT_TRUE(test::file_bytes(file).contains("до встречи у ворот"));
  EXPECT_EQ(test::file_mode(file), 0600);
  app->_on_app_state(Qt::ApplicationActive);

  restart_app();
  ASSERT_TRUE(wait([&] { return app->_entered(); }));
  open("Alice");
  EXPECT_EQ(chat().edit->text(), "до встречи у ворот");
  click_widget(chat().findChild<QPushButton*>("chat_send"));
  ASSERT_TRUE(wait([&] { return server.sent("WhisperResult").size() >= 1; }));
  EXPECT_EQ(chat().edit->text(), "");
  // The store is checked besides the field, or the sent text could come back the next time the
  // conversation is opened.
  EXPECT_EQ(app->drafts->text(ChatDrafts::whisper_key("Alice")), "");
  app->_party->open();
  EXPECT_EQ(app->_party->edit->text(), "кто со мной?");
}

// Signing out must empty the drafts in memory while the file of the first character stays, and a
// second account then opens a conversation with the same peer.
TEST_F(ChatExtrasTest, ASignOutKeepsNoDraftsAndTheNextAccountSeesNoneOfThem) {
  enter(1001);
  open("Alice");
  chat().edit->insert("личное");
  app->_sign_out();
  ASSERT_TRUE(wait_screen("login"));
  // Owner 0 stands for nobody being signed in.
  EXPECT_EQ(app->drafts->owner(), 0);
  EXPECT_EQ(app->drafts->text(ChatDrafts::whisper_key("Alice")), "");
  type("login_edit", "twofa");
  type("password_edit", "twofa");
  click("login_button");
  // This account is asked for a code after its password, so the same button is pressed twice, the
  // second time with the code filled in.
  ASSERT_TRUE(wait([&] { return app->_awaiting_code; }));
  type("code_edit", "123456");
  click("login_button");
  ASSERT_TRUE(wait_screen("chars"));
  click_widget(app->findChild<QWidget*>("char_1101"));
  ASSERT_TRUE(wait([&] { return app->_entered(); }));
  // The peer has the same name as before, so the draft's key is the same and just the owner keeps
  // the two apart.
  open("Alice");
  EXPECT_EQ(chat().edit->text(), "") << "the first account's draft never shows here";
  EXPECT_TRUE(test::file_bytes(data.file("drafts_1001.json")).contains("личное"))
      << "it stays with its own character";
}

// Reads the pixels instead of the row's data, because a row with a divider can hold the right text
// and still paint it in the wrong place.
TEST_F(ChatExtrasTest, AFirstUnreadMessageShowsItsTextUnderTheDivider) {
  store_conversation("Tarn", 5);
  enter(1001);
  ASSERT_TRUE(wait([&] { return app->chats->messages("Tarn").size() == 5; }));
  whisper_from("Tarn", 1, "новое сообщение ");
  open("Tarn");
  settle();
  const int index = row_of("новое сообщение 0");
  ASSERT_GE(index, 0);
  ASSERT_TRUE(lines()->line(index).divider);
  // Moved from the row's coordinates to those of the viewport, which is what gets grabbed below.
  const QRect text = lines()->laid(index)->text_rect.translated(lines()->row_rect(index).topLeft());
  const QImage shown = lines()->viewport()->grab().toImage();
  const QColor bubble = app->skin->color("theirs");
  int inked = 0;  // pixels of the text's place that are not the bubble's fill
  // bottom() and right() of a QRect are the last pixels inside it, hence the inclusive bounds. A
  // place filled with the bubble's colour alone adds up to 0.
  for (int y = text.top(); y <= text.bottom(); ++y)
    for (int x = text.left(); x <= text.right(); ++x) inked += shown.pixelColor(x, y) != bubble;
  EXPECT_GT(inked, 100) << "the words are drawn, not only the bubble";
}

// Thirty old and sixty new messages put the divider at index 30 of 90. The view has to open there,
// stay there while more arrive below, and let the button count just those.
TEST_F(ChatExtrasTest, SixtyUnreadOpenAtTheDividerAndTheJumpButtonCountsWhatArrivesBelow) {
  store_conversation("Tarn", 30);
  enter(1001);
  ASSERT_TRUE(wait([&] { return app->chats->messages("Tarn").size() == 30; }));
  whisper_from("Tarn", 60, "new ");
  ASSERT_EQ(app->chats->unread_of("Tarn"), 60);
  open("Tarn");
  settle();
  const int divider = row_of("new 0");
  ASSERT_GE(divider, 0);
  EXPECT_TRUE(lines()->line(divider).divider);
  int dividers = 0;
  // Adds up over all shown rows, so a second divider anywhere among them fails the test.
  for (int i = chat().first_shown(); i <= last_index(); ++i) dividers += lines()->line(i).divider;
  EXPECT_EQ(dividers, 1);
  // An opening usually builds the newest 40, which would start at 90 - 40 = 50 and leave the
  // divider out, so here the rows go back to 30.
  EXPECT_EQ(chat().first_shown(), 30) << "the rows reach up to the divider";
  EXPECT_EQ(lines()->row_rect(divider).top(), 0)
      << "sixty do not fit: the view opens at the divider";
  EXPECT_LT(bar()->value(), bar()->maximum());
  EXPECT_TRUE(chat().jump_button()->isVisible());
  // The button is there because the view is not at the end, but the sixty that were waiting are
  // not counted on it.
  EXPECT_EQ(chat().jump_button()->count(), 0);
  EXPECT_TRUE(clear_of_the_scroll_bar(lines()));

  whisper_from("Tarn", 3, "later ");
  EXPECT_EQ(chat().jump_button()->count(), 3);
  EXPECT_EQ(lines()->row_rect(divider).top(), 0) << "what arrives below does not move the view";
  click_widget(chat().jump_button());
  ASSERT_TRUE(wait([&] { return bar()->value() == bar()->maximum(); }));
  EXPECT_EQ(chat().jump_button()->count(), 0);
  EXPECT_FALSE(chat().jump_button()->isVisible());

  // Up by hand, two more, and down again by hand: the count goes as the newest comes in view.
  bar()->setValue(bar()->maximum() / 2);
  settle();
  whisper_from("Tarn", 2, "more ");
  EXPECT_EQ(chat().jump_button()->count(), 2);
  bar()->setValue(bar()->maximum());
  // Checked without a frame after the scroll: the count has to go as part of the bar's move.
  EXPECT_EQ(chat().jump_button()->count(), 0);
  EXPECT_FALSE(chat().jump_button()->isVisible());

  // The divider stays through a skin rebuild, and is gone once the conversation is left.
  app->_set_skin("blue");
  // The row is looked up again after the rebuild instead of trusting the old index.
  settle();
  ASSERT_GE(row_of("new 0"), 0);
  EXPECT_TRUE(lines()->line(row_of("new 0")).divider);
  app->_close_chat();
  open("Tarn");
  settle();
  // The conversation was read to its end, so opening it again finds nothing unread: no divider,
  // and the view starts at the newest message.
  for (int i = chat().first_shown(); i <= last_index(); ++i) EXPECT_FALSE(lines()->line(i).divider);
  EXPECT_EQ(bar()->value(), bar()->maximum());
}

TEST_F(ChatExtrasTest, ALongPressOnATextCopiesItsPlainFormAndRetriesAFailedOne) {
  enter(1001);
  // whisper_from() adds "0" to the prefix, which is why the copied text ends in "за 0". The item's
  // tag is copied as its name in square brackets.
  whisper_from("Tarn", 1, "смотри <item=501,0,0,0,0,0,1>Красное зелье</item> за ");
  open("Tarn");
  settle();
  // Cleared first, so text left from another test cannot pass for the copy.
  QApplication::clipboard()->clear();
  long_press(lines(), text_point(lines(), last_index()));
  ASSERT_NE(sheet_button("sheet_copy"), nullptr);
  EXPECT_EQ(sheet_button("sheet_retry"), nullptr) << "nothing to retry on a received message";
  click_widget(sheet_button("sheet_copy"));
  EXPECT_EQ(QApplication::clipboard()->text(), "смотри [Красное зелье] за 0");
  EXPECT_FALSE(chat().links->sheet_open());

  // A failed own message offers "Повторить", which sends it again.
  whispers().set_refusing(server.character_id("Tarn"), true);
  // Refused by the server, so the message stays in the list in the state "failed", the one that
  // gets the retry button.
  chat().edit->insert("не дошло");
  click_widget(chat().findChild<QPushButton*>("chat_send"));
  ASSERT_TRUE(wait([&] { return rows().back()->state == "failed"; }));
  wait([] { return false; }, 0.05);
  // Accepting again has to come before the retry, or the second sending would fail like the first.
  whispers().set_refusing(server.character_id("Tarn"), false);
  long_press(lines(), text_point(lines(), last_index()));
  ASSERT_NE(sheet_button("sheet_retry"), nullptr);
  click_widget(sheet_button("sheet_retry"));
  EXPECT_FALSE(chat().links->sheet_open());
  // An empty state is what a delivered message has.
  ASSERT_TRUE(wait([&] { return rows().back()->state.isEmpty(); })) << "sent again and delivered";

  // A short press, or a press that scrolls, opens nothing.
  QTest::mouseClick(lines()->viewport(), Qt::LeftButton, {}, text_point(lines(), last_index()));
  EXPECT_FALSE(chat().links->sheet_open());
}

TEST_F(ChatExtrasTest, AChannelLineCopiesToo) {
  enter(1001);
  app->_party->open();
  // Lines of a party reach its list for members, so membership is waited for before the line is
  // sent.
  ASSERT_TRUE(wait([&] { return app->_party->member(); }));
  server.send("Aria", "PartyChat", {"Borin", "сбор у ворот в девять"});
  ASSERT_TRUE(
      wait([&] { return app->party_channel->lines().back().text == "сбор у ворот в девять"; }));
  settle();
  ChatLines* party = app->_party->rows;
  long_press(party, text_point(party, int(app->party_channel->lines().size()) - 1));
  // The button is looked for on the sheet that the whisper screen also uses; the channel has no
  // sheet of its own here.
  ASSERT_NE(sheet_button("sheet_copy"), nullptr);
  EXPECT_EQ(sheet_button("sheet_retry"), nullptr);
  click_widget(sheet_button("sheet_copy"));
  EXPECT_EQ(QApplication::clipboard()->text(), "сбор у ворот в девять");
}

TEST_F(ChatExtrasTest, TheWorldChannelOpensAtItsDividerAndCountsWhatArrivesBelow) {
  enter(1001);
  // Sends a world line by Borin straight from the server. The ids rise from call to call, 5000 to
  // 5029 and then 6000 and 6001, so each line is newer than the last.
  auto world_line = [&](const QString& text, int id) {
    server.send("Aria", "WorldChat",
                {"world", "Borin", Value(text.toStdString()), 0, Value::array({0, 1, 1}), id});
  };
  for (int i = 0; i < 30; ++i) world_line(QString("мир %1").arg(i), 5000 + i);
  WorldChannels& channels = *app->world_channels;
  ASSERT_TRUE(wait([&] { return channels.unread(WorldChannels::WORLD) == 30; }));
  // Worked out before the screen opens, since opening it is what starts to change the unread
  // count.
  const int first_unread = int(channels.channel(WorldChannels::WORLD).lines.size()) - 30;
  app->_world->open();
  ChatLines& rows = *app->_world->rows;
  QScrollBar* world_bar = rows.verticalScrollBar();
  settle();
  std::vector<int> dividers;
  // Collects the index of each divider in the shown rows, so one comparison checks both its place
  // and that there is a single one.
  for (int i = rows.first(); i < rows.first() + rows.shown(); ++i)
    if (rows.line(i).divider) dividers.push_back(i);
  ASSERT_EQ(dividers, std::vector<int>{first_unread});
  EXPECT_EQ(rows.row_rect(first_unread).top(), 0) << "thirty lines do not fit: opened there";
  EXPECT_LT(world_bar->value(), world_bar->maximum());

  world_line("ещё один", 6000);
  world_line("и ещё", 6001);
  ASSERT_TRUE(wait([&] { return rows.jump()->count() == 2; }));
  EXPECT_TRUE(rows.jump()->isVisible());
  EXPECT_TRUE(clear_of_the_scroll_bar(&rows));
  click_widget(rows.jump());
  ASSERT_TRUE(wait([&] { return world_bar->value() == world_bar->maximum(); }));
  EXPECT_EQ(rows.jump()->count(), 0);
  EXPECT_FALSE(rows.jump()->isVisible());
  // Reaching the end by the button also marks the lines as read in the store, not just on the
  // button.
  EXPECT_EQ(channels.unread(WorldChannels::WORLD), 0);
}

// Of 120 messages the newest 40 are built, from index 80 on. All the matches lie in older pages,
// so each one shown proves that the search builds rows back to it.
TEST_F(ChatExtrasTest, SearchStepsThroughMatchesAndBuildsTheOlderPagesTheyAreIn) {
  store_conversation("Tarn", 120);
  enter(1001);
  ASSERT_TRUE(wait([&] { return app->chats->messages("Tarn").size() == 120; }));
  open("Tarn");
  settle();
  ASSERT_EQ(chat().first_shown(), 80);
  // Emptied before the search begins, so whatever the server gets from here on can be checked as a
  // whole.
  server.clear_log();
  click_widget(chat().findChild<QPushButton*>("chat_search"));
  ASSERT_TRUE(chat().search_bar()->isVisible());
  auto* count = chat().search_bar()->findChild<QLabel*>("chat_search_count");

  chat().search_bar()->field()->setText("LINE 5");  // "line 5" and "line 50" to "line 59"
  settle();
  EXPECT_EQ(count->text(), "1 из 11");
  EXPECT_LE(chat().first_shown(), 59) << "the page holding the newest match came in";
  const int current = row_of("line 59");
  ASSERT_GE(current, 0);
  EXPECT_EQ(lines()->line(current).mark, ChatLine::Mark::Current);
  EXPECT_EQ(lines()->line(row_of("line 58")).mark, ChatLine::Mark::Match);
  EXPECT_EQ(lines()->line(row_of("line 60")).mark, ChatLine::Mark::None);
  EXPECT_TRUE(in_view(current));

  // Ten steps lead from match 1 to match 11, with a frame after each so that the older rows are in
  // place before the next click.
  for (int step = 0; step < 10; ++step) {
    click_widget(chat().search_bar()->findChild<QPushButton*>("chat_search_older"));
    settle();
  }
  EXPECT_EQ(count->text(), "11 из 11");
  EXPECT_LE(chat().first_shown(), 5);
  EXPECT_EQ(lines()->line(row_of("line 5")).mark, ChatLine::Mark::Current);
  EXPECT_TRUE(in_view(row_of("line 5")));
  // The oldest match is the end of the way: the button goes dead instead of starting over at the
  // newest.
  EXPECT_FALSE(chat().search_bar()->findChild<QPushButton*>("chat_search_older")->isEnabled());
  click_widget(chat().search_bar()->findChild<QPushButton*>("chat_search_newer"));
  settle();
  EXPECT_EQ(count->text(), "10 из 11");
  EXPECT_TRUE(in_view(row_of("line 50")));
  // Nothing of the search left the device: the one request after it is all the server saw.
  app->conn->send("OnlineList");
  ASSERT_TRUE(wait([&] { return server.sent_count("OnlineList") > 0; }));
  std::vector<std::string> asked;
  for (const std::string& action : received_actions())
    if (action != "CompanionPing") asked.push_back(action);  // the keep-alive
  EXPECT_EQ(asked, std::vector<std::string>{"OnlineList"});

  // The search survives a skin rebuild, and closing it takes every mark away.
  app->_set_skin("pink");
  settle();
  ASSERT_TRUE(chat().search_bar()->isVisible());
  EXPECT_EQ(chat().search_bar()->field()->text(), "LINE 5");
  // One press of the back key closes the search bar and leaves the conversation open.
  app->_go_back();  // the back key leaves the search first
  EXPECT_EQ(app->screen, "chat");
  EXPECT_FALSE(chat().search_bar()->isVisible());
  for (int i = chat().first_shown(); i <= last_index(); ++i)
    EXPECT_EQ(lines()->line(i).mark, ChatLine::Mark::None);
  click_widget(chat().findChild<QPushButton*>("chat_search"));
  EXPECT_EQ(chat().search_bar()->field()->text(), "") << "a new search starts empty";
  chat().search_bar()->field()->setText("line 7");
  // The bar's own button has to clear the marks just as the back key did.
  click_widget(chat().search_bar()->findChild<QPushButton*>("chat_search_close"));
  EXPECT_FALSE(chat().search_bar()->isVisible());
  for (int i = chat().first_shown(); i <= last_index(); ++i)
    EXPECT_EQ(lines()->line(i).mark, ChatLine::Mark::None);
}

}  // namespace
}  // namespace vorn::test
