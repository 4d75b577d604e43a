// The conversations screen against the development server: every conversation of the whisper
// store, newest first, with its partner, last line, draft, time and unread count; the name
// filter; and deleting one from this device, which a restart and the server's full history
// do not undo.
#include "social/conversations.h"

#include <QDateTime>
#include <QLineEdit>
#include <algorithm>

#include "chat/chat_drafts.h"
#include "chat/chat_screen.h"
#include "kit/overlay.h"
#include "platform/local_time.h"
#include "social/conversations_view.h"
#include "social/ignore_list.h"
#include "social_fixture.h"

namespace vorn::test {
namespace {

class ConversationsTest : public SocialTest {
 protected:
  static QString peer(int i) { return QString("Peer%1").arg(i, 2, 10, QChar('0')); }

  // 60 partners, Peer00 the newest; the server's own demo conversations forgotten first, so
  // the list holds exactly these. Every even one ends with an own reply, every seventh has a
  // draft, every third has been read.
  void fill_sixty() {
    for (const QString& name : app->chats->history().keys()) app->chats->forget(name);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (int i = 59; i >= 0; --i) {
      const QString name = peer(i);
      app->chats->add(name, name, QString("вопрос %1").arg(i), false)->at = now - 600 * i - 65;
      if (i % 2 == 0)
        app->chats->add(name, "Aria", QString("ответ %1").arg(i), true)->at = now - 600 * i - 60;
      if (i % 7 == 0)
        app->drafts->set(ChatDrafts::whisper_key(name), QString("черновик %1").arg(i));
      if (i % 3 == 0) app->chats->mark_read(name);
    }
  }
  void open_list() {
    click("home_conversations");
    ASSERT_TRUE(wait_screen("conversations"));
    settle();
  }
  ConversationsView* view() const { return app->_conversations; }
  RowList* list() const { return view() ? view()->list() : nullptr; }
  CardLine line(int index) const {
    const Card card = view()->card(index);
    return card.lines.empty() ? CardLine{} : card.lines.front();
  }
  static QString plain(QString text) { return text.remove(QChar(0x2068)).remove(QChar(0x2069)); }
};

TEST_F(ConversationsTest, SixtyPartnersNewestFirstWithLastLineDraftAndUnread) {
  enter_aria();
  fill_sixty();
  open_list();
  ASSERT_TRUE(list());
  ASSERT_EQ(list()->count(), 60);
  // Only the rows on screen exist, and the last one is reached by scrolling.
  ASSERT_TRUE(list()->area());
  EXPECT_LT(int(list()->visible().size()), 20);
  EXPECT_EQ(list()->visible().front(), 0);
  list()->scroll_to(59);
  settle();
  const std::vector<int> shown = list()->visible();
  EXPECT_NE(std::find(shown.begin(), shown.end(), 59), shown.end());
  list()->scroll_to_top();
  settle();
  for (int i = 0; i < 60; ++i) {
    SCOPED_TRACE(peer(i).toStdString());
    EXPECT_EQ(view()->card(i).key, peer(i));
    const CardLine row = line(i);
    EXPECT_EQ(plain(row.title), peer(i));
    const QString text = plain(row.line);
    if (i % 7 == 0)
      EXPECT_TRUE(text.endsWith(QString("Черновик: черновик %1").arg(i))) << qPrintable(text);
    else if (i % 2 == 0)
      EXPECT_TRUE(text.endsWith(QString("Вы: ответ %1").arg(i))) << qPrintable(text);
    else
      EXPECT_TRUE(text.endsWith(QString("вопрос %1").arg(i))) << qPrintable(text);
    EXPECT_EQ(row.badge, i % 3 == 0 ? 0 : 1);
  }
  // The newest row's time is today's hh:mm, and the row is known by what it shows.
  EXPECT_TRUE(plain(line(0).line)
                  .startsWith(Conversations::when(app->chats->messages(peer(0)).back()->at)));
  EXPECT_EQ(list()->find(peer(7)), 7);

  // The filter keeps the partners whose name holds it, ignoring case, in the same order.
  QTest::keyClicks(view()->filter(), "peer1");
  ASSERT_EQ(list()->count(), 10);
  EXPECT_EQ(view()->card(0).key, "Peer10");
  EXPECT_EQ(view()->card(9).key, "Peer19");
  // A rebuild of the screens keeps the filter.
  app->_build_ui();
  settle();
  ASSERT_TRUE(view());
  EXPECT_EQ(view()->filter()->text(), "peer1");
  EXPECT_EQ(list()->count(), 10);
  // No match: a note says so, and nothing is offered.
  view()->filter()->setText("zzz");
  ASSERT_EQ(list()->count(), 1);
  EXPECT_EQ(view()->card(0).key, "no_conversations");
  EXPECT_TRUE(list()->parts_of(0).empty());
  view()->filter()->clear();
  EXPECT_EQ(list()->count(), 60);

  // ✉ opens the conversation, and back comes to the list.
  ASSERT_TRUE(probe(list(), peer(4)).tap("conversation_open"));
  ASSERT_TRUE(wait_screen("chat"));
  EXPECT_EQ(app->chat_with, peer(4));
  click_widget(app->_chat->findChild<QPushButton*>("chat_back"));
  EXPECT_EQ(app->screen, "conversations");
  // A whisper that arrives brings its partner to the top.
  server.send("Aria", "Whisper", {peer(30).toStdString(), "снова я"});
  ASSERT_TRUE(wait([&] { return view()->card(0).key == peer(30); }));
  EXPECT_EQ(line(0).badge, 1) << "it had been read";
}

// The store alone: the newest first, names of the same time by their letters whatever their
// case (Latin, Cyrillic and a letter beyond the basic plane; a name that differs only in case
// after the other).
TEST(ConversationsOrder, NewestFirstThenByNameIgnoringCase) {
  ChatStore store;
  const IgnoreList none;
  const qint64 now = 1800000000;
  const QStringList names = {"bob",  "Ёжик", "Alice", "ёлка", "BOB",
                             "Carl", "anna", "Дима",  "𐐀x",   "𐐨w"};
  for (const QString& name : names) store.add(name, name, "привет", false)->at = now;
  store.add("Zed", "Zed", "позже", false)->at = now + 60;
  store.add("aaron", "aaron", "раньше", false)->at = now - 60;
  Conversations list;
  list.rebuild(store, none);
  QStringList order;
  for (int i = 0; i < list.count(); ++i) order << list.at(i).peer;
  EXPECT_EQ(order, (QStringList{"Zed", "Alice", "anna", "BOB", "bob", "Carl", "Дима", "Ёжик",
                                "ёлка", "𐐨w", "𐐀x", "aaron"}));
}

TEST_F(ConversationsTest, PreviewsShowEmojiByTheirNamesOnOneLine) {
  enter_aria();
  // The last line of a conversation, a draft in the list and on the friends page.
  server.send("Aria", "Whisper", {"Borin", ":ky_wink: да :ky_nope:"});
  ASSERT_TRUE(wait([&] { return app->chats->unread_of("Borin") == 1; }));
  app->drafts->set(ChatDrafts::whisper_key("Alice"), ":ky_laugh:\nну да");
  app->chats->add("Alice", "Alice", "раз", false);
  open_list();
  const auto preview = [&](const QString& peer) { return plain(line(list()->find(peer)).line); };
  EXPECT_TRUE(preview("Borin").endsWith(" :Подмигивание: да :ky_nope:"))
      << qPrintable(preview("Borin"));
  EXPECT_TRUE(preview("Alice").endsWith("Черновик: :Смех: ну да")) << qPrintable(preview("Alice"));
  app->_select_page("friends");
  settle();
  EXPECT_EQ(plain(friends_person("Alice").text()), "Черновик: :Смех: ну да");
}

TEST_F(ConversationsTest, ADeletedConversationStaysGoneAfterARestartAndAFullHistory) {
  enter_aria();
  const QStringList demo = app->chats->history().keys();
  ASSERT_FALSE(demo.isEmpty()) << "friends start with a demo conversation";
  const QString gone = demo.front();
  open_list();
  const int before = list()->count();

  // Cancel keeps it; the confirmation deletes it, with its draft.
  app->drafts->set(ChatDrafts::whisper_key(gone), "не отправлено");
  ASSERT_TRUE(probe(list(), gone).tap("conversation_delete"));
  QPointer<Overlay> dialog = app->findChild<Overlay*>("conversation_delete_dialog");
  ASSERT_TRUE(dialog);
  QTest::mouseClick(dialog->findChild<QPushButton*>("conversation_delete_cancel"), Qt::LeftButton);
  ASSERT_TRUE(wait([&] { return dialog.isNull(); }));
  EXPECT_FALSE(app->chats->messages(gone).empty());
  ASSERT_TRUE(probe(list(), gone).tap("conversation_delete"));
  dialog = app->findChild<Overlay*>("conversation_delete_dialog");
  ASSERT_TRUE(dialog);
  QTest::mouseClick(dialog->findChild<QPushButton*>("conversation_delete_confirm"), Qt::LeftButton);
  ASSERT_TRUE(wait([&] { return list()->count() == before - 1; }));
  EXPECT_EQ(list()->find(gone), -1);
  EXPECT_TRUE(app->chats->messages(gone).empty());
  EXPECT_TRUE(app->drafts->text(ChatDrafts::whisper_key(gone)).isEmpty());

  // After a restart, and a full history in which the server still holds it, it stays gone.
  const int histories = server.received_count("WhisperHistory");
  restart_app();
  ASSERT_TRUE(
      wait([&] { return app->_entered() && server.received_count("WhisperHistory") > histories; }));
  EXPECT_TRUE(app->chats->messages(gone).empty());
  const int sent = server.sent_count("WhisperHistory");
  app->conn->send("WhisperHistory");
  ASSERT_TRUE(wait([&] { return server.sent_count("WhisperHistory") > sent; }));
  settle();
  EXPECT_TRUE(app->chats->messages(gone).empty());
  EXPECT_FALSE(app->chats->messages(demo.back()).empty()) << "the others came with it";

  // A new message brings the conversation back, with only that message.
  server.send("Aria", "Whisper", {gone.toStdString(), "новое"});
  ASSERT_TRUE(wait([&] { return app->chats->messages(gone).size() == 1; }));
  open_list();
  EXPECT_EQ(view()->card(0).key, gone);
}

TEST(ConversationsWhen, TodayYesterdayThisYearAndEarlier) {
  const qint64 offset = utc_offset();
  // Noon of 3 March 2027, local time.
  const qint64 now =
      QDateTime(QDate(2027, 3, 3), QTime(12, 0), Qt::UTC).toSecsSinceEpoch() - offset;
  struct Case {
    qint64 at;
    QString shown;
  } cases[] = {
      {now - 3600, "11:00"},
      {now - 12 * 3600, "00:00"},
      {now - 12 * 3600 - 1, "вчера"},
      {now - 36 * 3600, "вчера"},
      {now - 36 * 3600 - 1, "1 мар"},
      {now - 61 * 24 * 3600, "1 янв"},
      {now - 62 * 24 * 3600, "31 дек 2026"},
      {0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Conversations::when(c.at, now), c.shown) << c.at;
}

}  // namespace
}  // namespace vorn::test
