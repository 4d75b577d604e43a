// The whisper conversation against the development server: sending and every delivery
// answer with its marks and texts, retry, paging older rows with the view kept still, the
// store trimming a shown row, a full history while shown, and two apps whispering.

#include "chat/chat_screen.h"

#include <QAccessible>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cmath>

#include "chat/bottom_sheet.h"
#include "chat/chat_lines.h"
#include "chat/chat_store.h"
#include "chat/row_pixels.h"
#include "dev_whispers.h"
#include "kit/status_mark.h"
#include "shell/app_fixture.h"
#include "support/file_probe.h"
#include "support/seen_text.h"

namespace vorn::test {
namespace {

// What a row shows: its text, the status line and the mark ("" when none), and whether it is
// drawn as a fresh layout of its record draws it.
struct Shown {
  QString text;
  QString status;
  QString mark;
  bool retry = false;
  bool drawn_afresh = false;
};

// The row of a store index as the list lays it out.
Shown shown(App& app, ChatLines* lines, int index) {
  Shown out;
  const PaintedLine* laid = lines->laid(index);
  if (!laid) return out;
  out.text = laid->body->shown_text();
  out.status = laid->footer;
  if (!laid->mark.isEmpty()) out.mark = lines->line(index).state == "sending" ? "clock" : "check";
  out.retry = !laid->retry.isEmpty();
  out.drawn_afresh = drawn_as_laid_afresh(app, lines, index);
  return out;
}

class ChatScreenTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    start_server();
    start_app();
    QObject::connect(app->conn, &Connection::packet_received, app.get(),
                     [this](const std::string& action, const Value::Array&) {
                       if (action == "WhisperResult") ++results;
                     });
  }

  ChatScreen& chat() { return *app->_chat; }
  DevWhispers& whispers() { return *server.server().feature<DevWhispers>(); }
  ChatLines* lines() { return chat().lines(); }
  QScrollBar* bar() { return lines()->verticalScrollBar(); }
  ChatList rows() { return chat().shown_records(); }
  int last_index() { return int(app->chats->messages(chat().shown_peer()).size()) - 1; }
  Shown last_row() { return shown(*app, lines(), last_index()); }
  // Presses the part of a row where the list paints it.
  void press(int index, LinePart part) {
    const QRect rect = lines()->part_rect(index, part);
    ASSERT_FALSE(rect.isEmpty());
    QTest::mouseClick(lines()->viewport(), Qt::LeftButton, {}, rect.center());
  }

  void open(const QString& peer) {
    app->_open_chat(peer);
    ASSERT_TRUE(wait([&] { return app->screen == "chat"; }));
  }
  void send(const QString& text) {
    chat().edit->clear();
    chat().edit->insert(text);  // keyClicks types only Latin letters
    click_widget(chat().findChild<QPushButton*>("chat_send"));
  }
  void claims_a_message_whose_answer_was_lost(bool first_history_in);
  // Until the app has taken that many delivery answers (the screen handles each at once).
  bool wait_answer(int answers) {
    return wait([&] { return results >= answers; });
  }
  // Messages between the character and a peer, as the server's history will carry them.
  void store_conversation(const QString& peer, int count) {
    const int64_t aria = server.character_id("Aria"), other = server.character_id(peer);
    for (int i = 0; i < count; ++i)
      whispers().store(i % 3 == 0 ? aria : other, i % 3 == 0 ? other : aria,
                       QString("line %1").arg(i), 1700000000 + i);
  }
  // Distance of the row of a store index from the top of the visible area.
  int offset_of(int index) { return lines()->row_rect(index).top(); }
  void scroll_to(int value) {
    bar()->setValue(value);
    loop->step(1.0 / 60.0);
  }

  // How often the server took a whisper with that text, and how often the store holds it.
  int sent_times(const QString& text) const {
    int count = 0;
    for (const DevLogEntry& entry : server.received("Whisper"))
      if (entry.payloads.size() > 1 && entry.payloads[1].as_str() == text.toStdString()) ++count;
    return count;
  }
  // How many whispers of that text the server holds.
  int held_times(const QString& text) {
    int count = 0;
    for (const DevWhispers::Message& message : whispers().messages()) count += message.text == text;
    return count;
  }
  int stored_times(const QString& peer, const QString& text) const {
    int count = 0;
    for (const ChatRecord& record : app->chats->messages(peer)) count += record->text == text;
    return count;
  }
  // The app starts again on the same data dir and enters the same character; the server
  // keeps its whisper history.
  void start_again() {
    const int histories = server.received_count("WhisperHistory");
    restart_app();
    ASSERT_TRUE(wait([&] {
      return app->_entered() && server.received_count("WhisperHistory") > histories &&
             !app->_pending_owed;
    }));
  }

  int results = 0;
};

TEST_F(ChatScreenTest, SendDeliverQueueFailAndRetryWithMarksAndTexts) {
  enter(1001);
  open("Tarn");
  EXPECT_NE(chat().findChild<QLabel*>("chat_empty"), nullptr) << "an empty conversation hints";
  send("привет");
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(chat().findChild<QLabel*>("chat_empty"), nullptr);
  EXPECT_EQ(last_row().mark, "clock");
  EXPECT_TRUE(last_row().status.startsWith("доставляется · "));
  EXPECT_TRUE(last_row().drawn_afresh);
  EXPECT_TRUE(chat().edit->text().isEmpty());
  ASSERT_TRUE(wait_answer(1));
  EXPECT_EQ(last_row().mark, "check");
  EXPECT_EQ(last_row().status, ChatLinks::stamp(app->chats->messages("Tarn").back()->at));
  EXPECT_TRUE(last_row().drawn_afresh) << "delivered: the status and its mark are drawn anew";

  open("Rhea");  // offline: the server keeps it for her
  send("загляни");
  ASSERT_TRUE(wait_answer(2));
  EXPECT_EQ(last_row().mark, "check");
  EXPECT_TRUE(last_row().status.startsWith("получит, когда зайдёт · "));

  whispers().set_refusing(server.character_id("Sova"), true);
  open("Sova");
  send("ты тут?");
  ASSERT_TRUE(wait_answer(3));
  EXPECT_EQ(test::seen(app->_toast->text()), "Sova сейчас не принимает сообщения");
  EXPECT_TRUE(last_row().retry);
  EXPECT_EQ(last_row().mark, "");
  EXPECT_TRUE(last_row().status.startsWith("не доставлено · "));
  EXPECT_TRUE(last_row().drawn_afresh);

  whispers().set_refusing(server.character_id("Sova"), false);
  const size_t shown_rows = rows().size();
  press(last_index(), LinePart::Retry);
  EXPECT_EQ(last_row().mark, "clock");
  EXPECT_FALSE(last_row().retry);
  EXPECT_TRUE(last_row().drawn_afresh);
  ASSERT_TRUE(wait_answer(4));
  EXPECT_EQ(last_row().mark, "check");
  EXPECT_EQ(rows().size(), shown_rows) << "a retry changes the message, it adds none";
  EXPECT_EQ(server.received("Whisper").size(), 4u);
}

TEST_F(ChatScreenTest, AnOwnWhispersStatusWrapsToASecondLineInANarrowBubble) {
  enter(1001);
  open("Tarn");
  const ChatLineStyle style = ChatLineStyle::of(*app->skin, lines()->font());
  const ChatLinePainter painter(*app->_chat->links, style);
  std::shared_ptr<PaintedLine> kept;
  const ChatLine line{ChatLine::Look::Whisper,
                      "Aria",
                      "ok",
                      QDateTime::currentSecsSinceEpoch(),
                      true,
                      "queued",
                      &kept};
  const QString footer = ChatLinePainter::footer_of(line);
  const QFontMetrics metrics(style.status);
  // The bubble's room around the status: the side room, its margins and the mark.
  const int around = ChatLinePainter::WHISPER_ROOM + ChatLinePainter::SPACING +
                     2 * ChatLinePainter::MARGIN + StatusMark::WIDTH +
                     ChatLinePainter::STATUS_SPACING;
  const int one = metrics.horizontalAdvance(footer);

  const PaintedLine& wide = painter.lay_out(line, around + one + 4);
  EXPECT_EQ(wide.footer_shown.text(), footer);
  EXPECT_TRUE(wide.footer_more.empty());
  const int wide_height = wide.height;

  const PaintedLine& narrow = painter.lay_out(line, around + one * 2 / 3);
  ASSERT_FALSE(narrow.footer_more.empty());
  EXPECT_EQ(narrow.footer_shown.text() + " " + narrow.footer_more.text(), footer);
  EXPECT_EQ(narrow.footer_rect.height(), std::max(2 * metrics.height(), StatusMark::HEIGHT));
  EXPECT_EQ(narrow.height, wide_height + narrow.footer_rect.height() -
                               std::max(metrics.height(), StatusMark::HEIGHT));
  EXPECT_EQ(narrow.bubble.bottom() + 1, narrow.footer_rect.bottom() + 1 + ChatLinePainter::MARGIN);
  // Both lines are drawn, each in its half of the status's place.
  QImage image(narrow.width, narrow.height, QImage::Format_ARGB32_Premultiplied);
  image.fill(style.background);
  {
    QPainter on_image(&image);
    painter.paint(on_image, line, narrow, QPoint(), nullptr, image.rect());
  }
  const auto inked = [&](int top, int bottom) {
    for (int y = top; y < bottom; ++y)
      for (int x = narrow.footer_rect.left(); x <= narrow.footer_rect.right(); ++x)
        if (image.pixelColor(x, y) != style.mine) return true;
    return false;
  };
  const QRect& place = narrow.footer_rect;
  const int half = place.height() / 2;
  EXPECT_TRUE(inked(place.top() + half / 4, place.top() + half * 3 / 4));
  EXPECT_TRUE(inked(place.top() + half + half / 4, place.top() + half + half * 3 / 4));
}

TEST_F(ChatScreenTest, TheOpenConversationFollowsTheStoreAndTheFriendRecord) {
  enter(1001);
  open("Mirek");  // a friend who is away: the server keeps the message for him
  QLabel* presence = chat().header->subtitle;
  ASSERT_TRUE(wait([&] { return presence->text() == "не в сети"; }));
  send("загляни");
  ASSERT_TRUE(wait_answer(1));
  ASSERT_TRUE(last_row().status.startsWith("получит, когда зайдёт · "));

  // He comes into the game, where the server hands it over.
  ASSERT_TRUE(server.set_in_game("Mirek", true));
  ASSERT_TRUE(wait([&] { return presence->text() == "в игре"; }));
  EXPECT_EQ(last_row().status, ChatLinks::stamp(app->chats->messages("Mirek").back()->at));
  EXPECT_EQ(last_row().mark, "check");
  EXPECT_EQ(app->chats->messages("Mirek").back()->state, "");

  // A message whose answer never came, claimed by the history of the next entry.
  app->chats->add("Mirek", "Aria", "ответ потерялся", true, "sending");
  chat().add_last();
  ASSERT_EQ(last_row().mark, "clock");
  const qint64 at = app->chats->messages("Mirek").back()->at;
  server.send(
      "Aria", "WhisperHistory",
      {Value::map({{"Mirek", Value::array({Value::array({true, "ответ потерялся", at, 900})})}}),
       true});
  ASSERT_TRUE(wait([&] { return app->chats->messages("Mirek").back()->id == 900; }));
  EXPECT_EQ(last_row().mark, "check");
  EXPECT_FALSE(last_row().status.contains("доставляется"));
  EXPECT_EQ(rows().back(), app->chats->messages("Mirek").back());
}

TEST_F(ChatScreenTest, EveryFailureCodeHasItsToast) {
  enter(1001);
  open("Tarn");
  struct Case {
    Value code;
    const char* toast;
  };
  // Codes that are no whole number, or that do not fit an int, are no delivery either.
  for (const Case& c : std::vector<Case>{{1, "Tarn сейчас не в сети — сообщение не доставлено"},
                                         {2, "Tarn не принимает от вас сообщения"},
                                         {3, "Tarn сейчас не принимает сообщения"},
                                         {4, "Себе написать нельзя"},
                                         {9, "Сообщение не доставлено"},
                                         {std::nan(""), "Сообщение не доставлено"},
                                         {-HUGE_VAL, "Сообщение не доставлено"},
                                         {1e300, "Сообщение не доставлено"},
                                         {int64_t(1) << 32, "Сообщение не доставлено"},
                                         {(int64_t(1) << 32) + 5, "Сообщение не доставлено"}}) {
    SCOPED_TRACE(c.code.debug());
    const QString text = QString("attempt %1").arg(QString::fromStdString(c.code.debug()));
    app->chats->add("Tarn", "Aria", text, true, "sending");
    chat().add_last();
    server.send("Aria", "WhisperResult", {"Tarn", text.toStdString(), c.code});
    ASSERT_TRUE(wait([&] { return last_row().retry; }));
    EXPECT_EQ(test::seen(app->_toast->text()), c.toast);
  }
  // An answer that matches nothing: delivered ones become own messages, failed ones only toast.
  const size_t before = rows().size();
  server.send("Aria", "WhisperResult", {"Tarn", "from my other phone", 0});
  ASSERT_TRUE(wait([&] { return rows().size() == before + 1; }));
  EXPECT_EQ(last_row().text, "from my other phone");
  EXPECT_EQ(last_row().mark, "check");
  server.send("Aria", "WhisperResult", {"Tarn", "never stored", 1});
  ASSERT_TRUE(
      wait([&] { return test::seen(app->_toast->text()).startsWith("Tarn сейчас не в сети"); }));
  EXPECT_EQ(rows().size(), before + 1);
}

TEST_F(ChatScreenTest, AnAnswerInOtherLettersSettlesTheOpenConversationOnly) {
  enter(1001);
  open("tarn");  // typed in small letters; the server answers "Tarn"
  send("hello");
  ASSERT_TRUE(wait_answer(1));
  EXPECT_EQ(last_row().mark, "check");
  EXPECT_EQ(app->chats->messages("tarn").back()->state, "");
  EXPECT_TRUE(app->chats->messages("Tarn").empty());

  // Another peer's answer never settles the open conversation.
  app->chats->add("tarn", "Aria", "same text", true, "sending");
  chat().add_last();
  server.send("Aria", "WhisperResult", {"Sova", "same text", 0});
  ASSERT_TRUE(wait([&] { return !app->chats->messages("Sova").empty(); }));
  EXPECT_EQ(last_row().mark, "clock");
}

TEST_F(ChatScreenTest, OfflineMessagesStaySendingAndGoOutAtTheNextEntry) {
  enter(1001);
  open("Tarn");
  server.drop("Aria");
  ASSERT_TRUE(wait([&] { return !app->conn->is_open(); }));
  send("пока без связи");
  EXPECT_EQ(last_row().mark, "clock");
  EXPECT_TRUE(last_row().status.startsWith("доставляется"));
  // Kept to be sent, and the server has none of it.
  EXPECT_EQ(app->chats->messages("Tarn").back()->state, "sending");
  EXPECT_EQ(held_times("пока без связи"), 0);

  // Back online: the entry sends what is still waiting, once, and the answer settles it.
  ASSERT_TRUE(wait([&] { return sent_times("пока без связи") == 1; }, 20));
  ASSERT_TRUE(wait([&] { return last_row().mark == "check"; }));
  ASSERT_TRUE(round_trip());
  EXPECT_EQ(sent_times("пока без связи"), 1);
  EXPECT_EQ(held_times("пока без связи"), 1);
  EXPECT_EQ(stored_times("Tarn", "пока без связи"), 1);

  // A retry while offline turns the message back to sending; it goes at the next entry.
  whispers().set_refusing(server.character_id("Tarn"), true);
  send("не дойдёт");
  ASSERT_TRUE(wait([&] { return last_row().retry; }));
  EXPECT_EQ(held_times("не дойдёт"), 0);
  server.drop("Aria");
  ASSERT_TRUE(wait([&] { return !app->conn->is_open(); }));
  whispers().set_refusing(server.character_id("Tarn"), false);
  press(last_index(), LinePart::Retry);
  EXPECT_EQ(last_row().mark, "clock");
  EXPECT_EQ(app->chats->messages("Tarn").back()->state, "sending");
  EXPECT_EQ(held_times("не дойдёт"), 0);
  ASSERT_TRUE(wait([&] { return sent_times("не дойдёт") == 2; }, 20));
  ASSERT_TRUE(wait([&] { return last_row().mark == "check"; }));
  ASSERT_TRUE(round_trip());
  EXPECT_EQ(sent_times("не дойдёт"), 2) << "the refused one and the retry";
  EXPECT_EQ(held_times("не дойдёт"), 1);
  EXPECT_EQ(stored_times("Tarn", "не дойдёт"), 1);
}

TEST_F(ChatScreenTest, AMessageWrittenOfflineBeforeNewerRowsIsStoredOnce) {
  store_conversation("Tarn", 3);  // numbered rows: the next entries ask for what is newer
  enter(1001);
  ASSERT_TRUE(wait([&] { return app->chats->last_id() > 0; }));
  open("Tarn");
  server.drop("Aria");
  ASSERT_TRUE(wait([&] { return !app->conn->is_open(); }));
  send("написано без связи");
  // Meanwhile Tarn writes: the entry's history brings his row after the offline one.
  whispers().store(server.character_id("Tarn"), server.character_id("Aria"), "ты где?",
                   QDateTime::currentSecsSinceEpoch());
  // The entry makes a new store: read it anew each time.
  const auto stored = [&] { return app->chats->messages("Tarn"); };
  ASSERT_TRUE(wait([&] { return stored().size() == 5 && stored()[3]->state.isEmpty(); }, 30))
      << "sent at the entry and delivered";
  ASSERT_EQ(stored()[3]->text, "написано без связи");
  ASSERT_EQ(stored()[4]->text, "ты где?");

  start_again();  // this entry's history numbers the message after Tarn's
  ASSERT_TRUE(wait([&] { return stored()[3]->id.has_value(); }));
  EXPECT_EQ(stored_times("Tarn", "написано без связи"), 1);
  EXPECT_EQ(sent_times("написано без связи"), 1);
}

// A whisper goes out and the app is closed before its answer; the next start must find the
// server's copy instead of sending it again. With the first entry's history in, the next entry
// asks only for newer rows; without it, the next entry gets the whole history.
void ChatScreenTest::claims_a_message_whose_answer_was_lost(bool first_history_in) {
  enter(1001);
  if (first_history_in) ASSERT_TRUE(wait([&] { return app->chats->last_id() > 0; }));
  open("Tarn");
  const int before = server.received_count("Whisper");
  send("ответ не дошёл");
  ASSERT_TRUE(wait([&] { return server.received_count("Whisper") > before; }));
  app.reset();  // closed before the answer came in
  SecretStore::instance().reset_for_tests();
  const QJsonObject file =
      QJsonDocument::fromJson(test::file_bytes(data.file("chats_1001.json"))).object();
  const QJsonArray kept = file["history"].toObject()["Tarn"].toArray();
  ASSERT_EQ(kept.last().toObject()["state"].toString(), "sending");

  start_app();
  ASSERT_TRUE(wait([&] { return app->_entered() && !app->_pending_owed; }));
  ASSERT_TRUE(wait([&] { return app->chats->messages("Tarn").back()->id.has_value(); }));
  EXPECT_EQ(app->chats->messages("Tarn").back()->state, "");
  EXPECT_EQ(stored_times("Tarn", "ответ не дошёл"), 1);
  // A later request's answer shows that nothing more went out before it.
  open("Tarn");
  send("следующее");
  ASSERT_TRUE(wait([&] { return sent_times("следующее") == 1; }));
  EXPECT_EQ(sent_times("ответ не дошёл"), 1);
}

TEST_F(ChatScreenTest, AMessageWhoseAnswerWasLostIsClaimedByTheNewerRows) {
  claims_a_message_whose_answer_was_lost(true);
}

TEST_F(ChatScreenTest, AMessageWhoseAnswerWasLostIsClaimedByAWholeHistory) {
  claims_a_message_whose_answer_was_lost(false);
}

TEST_F(ChatScreenTest, OlderPagesComeInWithoutMovingTheVisibleRows) {
  store_conversation("Tarn", 120);
  enter(1001);
  ASSERT_TRUE(wait([&] { return app->chats->messages("Tarn").size() == 120; }));
  open("Tarn");
  ASSERT_EQ(rows().size(), 40u);
  EXPECT_EQ(chat().first_shown(), 80);
  EXPECT_EQ(rows().front()->text, "line 80");
  EXPECT_EQ(bar()->value(), bar()->maximum()) << "a conversation opens at its end";
  EXPECT_GT(bar()->maximum(), 0);

  for (int page = 1; page <= 2; ++page) {
    SCOPED_TRACE(page);
    // Just above the trigger first: nothing loads.
    scroll_to(int(ChatLines::OLDER_AT) + 50);
    EXPECT_EQ(rows().size(), size_t(40 * page));
    const int anchor = 120 - 40 * page + 3;
    const int trigger = int(ChatLines::OLDER_AT) - 20;
    // Where the row is in the view once the scroll has reached the trigger.
    const int expected = offset_of(anchor) + bar()->value() - trigger;
    scroll_to(trigger);
    ASSERT_EQ(rows().size(), size_t(40 * (page + 1)));
    EXPECT_EQ(offset_of(anchor), expected);
    EXPECT_EQ(shown(*app, lines(), anchor).text, QString("line %1").arg(anchor));
  }
  EXPECT_EQ(chat().first_shown(), 0);
  EXPECT_EQ(rows().front()->text, "line 0");
  scroll_to(0);
  EXPECT_EQ(rows().size(), 120u) << "nothing older to add";

  // A full render while scrolled up starts again at the end.
  chat().render();
  EXPECT_EQ(rows().size(), 40u);
  EXPECT_EQ(bar()->value(), bar()->maximum());
}

TEST_F(ChatScreenTest, TheStoreTrimmingAShownRowKeepsTheTextInPlace) {
  store_conversation("Tarn", 200);
  enter(1001);
  ASSERT_TRUE(wait([&] { return app->chats->messages("Tarn").size() == 200; }));
  open("Tarn");
  while (chat().first_shown() > 0) scroll_to(0);
  ASSERT_EQ(rows().size(), 200u);
  scroll_to(bar()->maximum() / 2);
  // The row at the top of the view, and where it is.
  const int reading = lines()->place().top;
  const QString text = app->chats->messages("Tarn")[size_t(reading)]->text;
  const int offset = offset_of(reading);

  server.send("Aria", "Whisper", {"Tarn", "the 201st"});
  ASSERT_TRUE(wait([&] { return rows().back()->text == "the 201st"; }));
  loop->step(1.0 / 60.0);
  EXPECT_EQ(rows().size(), 200u) << "the trimmed oldest row is gone";
  EXPECT_EQ(rows().front()->text, "line 1");
  EXPECT_EQ(app->chats->messages("Tarn")[size_t(reading - 1)]->text, text);
  EXPECT_EQ(offset_of(reading - 1), offset) << "what the user reads stays where it was";

  // An own message always scrolls to the end.
  send("mine");
  ASSERT_TRUE(wait([&] { return bar()->value() == bar()->maximum(); }));
}

TEST_F(ChatScreenTest, AFullHistoryWhileShownRedrawsAndKeepsUnansweredMessagesLast) {
  enter(1001);
  open("Tarn");
  whispers().set_refusing(server.character_id("Tarn"), true);
  send("failed one");
  ASSERT_TRUE(wait([&] { return last_row().retry; }));
  app->chats->add("Tarn", "Aria", "on its way", true, "sending");
  chat().add_last();
  server.send("Aria", "WhisperHistory",
              {Value::map({{"Tarn", Value::array({Value::array({false, "old news", 100, 1}),
                                                  Value::array({true, "my answer", 200, 2})})}}),
               false, Value::map({{"Tarn", Value::array({0, 1, 1})}})});
  ASSERT_TRUE(wait([&] { return rows().size() == 4u && rows()[0]->text == "old news"; }));
  std::vector<QString> texts;
  for (const ChatRecord& row : rows()) texts.push_back(row->text);
  EXPECT_EQ(texts, (std::vector<QString>{"old news", "my answer", "failed one", "on its way"}));
  EXPECT_TRUE(last_row().mark == "clock");
  EXPECT_TRUE(shown(*app, lines(), 2).retry);
}

TEST_F(ChatScreenTest, AHugeMessageShowsCutAndReadsWholeInTheSheet) {
  enter(1001);
  open("Tarn");
  // 150 KB without a space: the row lays out only its first part and says so.
  const QString huge(150 * 1024, QChar(u'ж'));
  server.send("Aria", "Whisper", {"Tarn", huge.toStdString()});
  ASSERT_TRUE(wait([&] { return !rows().empty() && rows().back()->text == huge; }));
  loop->step(1.0 / 60.0);
  const int last = last_index();
  const PaintedLine* laid = lines()->laid(last);
  ASSERT_NE(laid, nullptr);
  EXPECT_TRUE(laid->cut);
  EXPECT_EQ(laid->body->shown_text(), huge.left(ChatText::SHOWN_MAX) + "…");
  EXPECT_LT(laid->height, 3 * lines()->viewport()->height()) << "a bounded row";

  press(last, LinePart::Whole);
  BottomSheet* sheet = chat().links->sheet();
  ASSERT_TRUE(sheet && sheet->isVisible());
  EXPECT_TRUE(sheet->plain()->isVisible());
  EXPECT_EQ(sheet->plain()->toPlainText().remove('\n'), huge) << "the whole text, as sent";
  chat().links->hide_sheet();

  // A short message is shown whole, with nothing to open.
  server.send("Aria", "Whisper", {"Tarn", "коротко"});
  ASSERT_TRUE(wait([&] { return rows().back()->text == "коротко"; }));
  EXPECT_FALSE(lines()->laid(last_index())->cut);
  EXPECT_TRUE(lines()->part_rect(last_index(), LinePart::Whole).isEmpty());
}

// The row object a screen reader finds for a line whose name starts so (after the day's
// marker, for the first line of a day: a test run just after midnight); null for none.
QAccessibleInterface* line_row(QAccessibleInterface* list, const QString& start) {
  for (int i = 0; i < list->childCount(); ++i) {
    QAccessibleInterface* row = list->child(i);
    if (!row || row->role() != QAccessible::ListItem) continue;
    const QString name = row->text(QAccessible::Name);
    if (name.startsWith(start) || name.startsWith(L::t("Сегодня") + ", " + start)) return row;
  }
  return nullptr;
}

TEST_F(ChatScreenTest, AScreenReaderReadsEveryRowAndPressesWhatItOffers) {
  enter(1001);
  whispers().set_refusing(server.character_id("Sova"), true);
  open("Sova");
  send("ты тут?");
  ASSERT_TRUE(wait_answer(1));
  ASSERT_TRUE(last_row().retry);
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(lines());
  ASSERT_NE(list, nullptr);
  // A whisper with nothing to press is a row too: who wrote it, the text and the time.
  QAccessibleInterface* theirs = line_row(list, "Sova, Привет) Вечером зайду, сейчас с телефона, ");
  ASSERT_NE(theirs, nullptr);
  EXPECT_EQ(theirs->childCount(), 0);
  // An own whisper says how it went, and offers "↻" inside it.
  QAccessibleInterface* mine = line_row(list, "Вы, ты тут?, ");
  ASSERT_NE(mine, nullptr);
  EXPECT_TRUE(mine->text(QAccessible::Name).endsWith(", не доставлено"))
      << qPrintable(mine->text(QAccessible::Name));
  ASSERT_EQ(mine->childCount(), 1);
  QAccessibleInterface* again = mine->child(0);
  EXPECT_EQ(again->text(QAccessible::Name), "Отправить ещё раз");
  EXPECT_EQ(again->parent(), mine);
  EXPECT_TRUE(lines()->viewport()->rect().contains(
      lines()->viewport()->mapFromGlobal(again->rect().center())));
  // However often a reader asks, the row stays the object it holds.
  for (int i = 0; i < 300; ++i)
    for (int c = 0; c < list->childCount(); ++c) list->child(c);
  EXPECT_EQ(line_row(list, "Вы, ты тут?, "), mine);
  // A line that comes below leaves the held rows as they are.
  send("ещё");
  ASSERT_TRUE(wait_answer(2));
  ASSERT_EQ(rows().back()->text, "ещё");
  EXPECT_TRUE(mine->isValid());
  EXPECT_EQ(line_row(list, "Вы, ты тут?, "), mine);
  again->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  // Pressed as a tap would: the held row says it is on its way again.
  EXPECT_TRUE(mine->text(QAccessible::Name).endsWith(", доставляется"))
      << qPrintable(mine->text(QAccessible::Name));
}

TEST_F(ChatScreenTest, TheKeyboardMovesAlongTheRowsAndPressesTheirParts) {
  enter(1001);
  whispers().set_refusing(server.character_id("Sova"), true);
  open("Sova");
  send("ты тут?");
  ASSERT_TRUE(wait_answer(1));
  // Tab comes in on the newest row in view; the arrows move along the rows.
  lines()->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(lines()->hasFocus());
  EXPECT_EQ(lines()->focus_row(), last_index());
  QTest::keyClick(lines(), Qt::Key_Up);
  EXPECT_EQ(lines()->focus_row(), last_index() - 1);
  QTest::keyClick(lines(), Qt::Key_Down);
  EXPECT_EQ(lines()->focus_row(), last_index());
  // Tab reaches "↻" in the row, Enter presses it; the next Tab leaves the list.
  QTest::keyClick(lines(), Qt::Key_Tab);
  EXPECT_EQ(lines()->focus_part(), 0);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(lines())->focusChild()->text(QAccessible::Name),
            "Отправить ещё раз");
  QTest::keyClick(lines(), Qt::Key_Return);
  EXPECT_EQ(last_row().mark, "clock");
  QTest::keyClick(lines(), Qt::Key_Tab);
  EXPECT_FALSE(lines()->hasFocus());
}

TEST_F(ChatScreenTest, TwoAppsWhisperEachOther) {
  enter(1001);
  // The second app is its own install: its own data dir, no saved sign-in.
  QTemporaryDir other_dir;
  DataDir::set_override(other_dir.path());
  struct RestoreDataDir {
    QString path;
    ~RestoreDataDir() { DataDir::set_override(path); }
  } restore{data.path()};
  config_set("network", "port", Value(int64_t(server.ws_port())));
  SecretStore::instance().reset_for_tests();
  auto other = std::make_unique<App>();
  other->show();
  // The second app signs in to the same account and enters Borin.
  ASSERT_TRUE(wait([&] { return other->screen == "login"; }));
  qobject_cast<QLineEdit*>(other->_ui.value("login_edit").data())->setText("demo");
  qobject_cast<QLineEdit*>(other->_ui.value("password_edit").data())->setText("demo");
  qobject_cast<QPushButton*>(other->_ui.value("login_button").data())->click();
  ASSERT_TRUE(wait([&] { return other->screen == "chars"; }))
      << qPrintable(other->screen) << " " << qPrintable(other->_login_message);
  other->_enter(1002);
  ASSERT_TRUE(wait([&] { return other->_entered() && other->screen == "home"; }));
  DataDir::set_override(data.path());
  ASSERT_TRUE(wait([&] { return other->chats->messages("Aria").size() > 0; }));
  const size_t borin_had = other->chats->messages("Aria").size();

  open("Borin");
  const int unread_before = other->chats->unread_of("Aria");
  send("Борин, привет!");
  ASSERT_TRUE(wait([&] { return other->chats->messages("Aria").size() == borin_had + 1; }));
  EXPECT_EQ(other->chats->messages("Aria").back()->text, "Борин, привет!");
  EXPECT_EQ(other->chats->unread_of("Aria"), unread_before + 1);
  ASSERT_TRUE(wait([&] { return last_row().mark == "check"; }));

  other->_open_chat("Aria");
  EXPECT_EQ(other->chats->unread_of("Aria"), 0);
  other->_chat->edit->setText("И тебе привет");
  other->_chat->send();
  ASSERT_TRUE(wait([&] { return last_row().text == "И тебе привет"; }));
  EXPECT_FALSE(rows().back()->mine);
  EXPECT_EQ(app->chats->unread_of("Borin"), 0) << "read at once in the open conversation";
  ASSERT_TRUE(wait([&] {
    const ChatList& mine = other->chats->messages("Aria");
    return shown(*other, other->_chat->lines(), int(mine.size()) - 1).mark == "check";
  }));
  other.reset();
}

}  // namespace
}  // namespace vorn::test
