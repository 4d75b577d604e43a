// Presses on the painted chat lines as the desktop delivers them: through the scaled window,
// whose scene sends a press's release and moves only to the widget that took the press. What
// a short tap, a long press and a press that scrolls open on each part of a row, and how often
// the phone vibrates.

#include <QMouseEvent>

#include "channel_fixture.h"
#include "chat/bottom_sheet.h"
#include "chat/chat_links.h"
#include "chat/chat_screen.h"
#include "chat/chat_store.h"
#include "chat/press_detector.h"
#include "dev_whispers.h"
#include "platform/logging.h"
#include "shell/phone_window.h"

namespace vorn::test {
namespace {

// Parts of a painted row that a press can aim at. Link also depends on link_target, so a test sets
// that field before it aims there.
enum class Where { Text, Name, Link, Retry, Empty };

// One press and what it should do. outcome is matched against the string outcome() builds, so ""
// means the press had none of the effects looked for; vibrations is the increase during this one
// press, not a running total.
struct Press {
  const char* what;
  Where where;
  double hold_sec;
  int move_px;  // in the window's pixels, before the release
  const char* outcome;
  int vibrations;
};

class ChatTapsTest : public ChannelTest {
 protected:
  // The link opener captures this fixture, so it is taken out first. The window was built around
  // app.get() and goes before the base teardown.
  void TearDown() override {
    ChatLinks::set_open_url({});
    window.reset();
    ChannelTest::TearDown();
  }
  // Entered as Aria, the app shown in the desktop window at half scale.
  void enter_scaled() {
    enter_as();
    window = std::make_unique<PhoneWindow>(app.get(), App::WINDOW_WIDTH, App::WINDOW_HEIGHT, 0.5);
    window->show();
    ChatLinks::set_open_url([this](const QUrl& url) { opened.push_back(url.toString()); });
    frames();
  }
  ChatLinks& links() { return *app->_chat->links; }
  int vibrations() { return int(log.count("vibrate")); }
  // From the list's viewport to the app widget, then through the scene into the window. The app's
  // coordinates are passed as scene coordinates, so the app has to sit at the scene's origin.
  QPoint in_window(ChatLines* rows, const QPoint& at) {
    return window->mapFromScene(QPointF(rows->viewport()->mapTo(app.get(), at)));
  }
  // Gives a point in the list's viewport coordinates; press() still has to map it into the window.
  QPoint point_of(ChatLines* rows, int index, Where where) {
    const PaintedLine* laid = rows->laid(index);
    const QRect row = rows->row_rect(index);
    switch (where) {
      case Where::Text:
        // text_rect is relative to the row, hence the shift. The small inset lands on the first
        // letters, clear of a link standing later in the line.
        return laid->text_rect.translated(row.topLeft()).topLeft() + QPoint(6, 10);
      case Where::Name:
        return rows->part_rect(index, LinePart::Nick).center();
      case Where::Link:
        return rows->part_rect(index, LinePart::Link, link_target).center();
      case Where::Retry:
        return rows->part_rect(index, LinePart::Retry).center();
      case Where::Empty:
        // Relies on the bubble ending short of the row's right edge; a bubble as wide as the row
        // would be hit instead.
        return QPoint(row.right() - 4, row.center().y());
    }
    return {};
  }
  // Presses the window where the row's part is painted, holds, moves, lets go, and waits past
  // the long-press time, so that a timer left running would still fire.
  void press(ChatLines* rows, int index, const Press& press) {
    const QPoint at = in_window(rows, point_of(rows, index, press.where));
    // A fatal failure leaves press() alone: run() still makes its own checks for that row, so
    // expect follow-up failures after this one.
    ASSERT_TRUE(window->viewport()->rect().contains(at)) << press.what;
    QTest::mousePress(window->viewport(), Qt::LeftButton, {}, at);
    const QPoint to = at + QPoint(0, press.move_px);
    if (press.move_px) {
      // The hold comes after the move, so a scrolling row with hold_sec 0.15 is released 0.1 +
      // 0.15 = 0.25 seconds after the press. At half scale its 37 window pixels are 74 of the
      // app's.
      loop->advance(0.1);
      // A move has no button of its own, hence NoButton, but it must report the left one as held,
      // or it would read as hovering rather than dragging.
      QMouseEvent move(QEvent::MouseMove, to, window->viewport()->mapToGlobal(to), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(window->viewport(), &move);
    }
    loop->advance(press.hold_sec);
    QTest::mouseRelease(window->viewport(), Qt::LeftButton, {}, to);
    loop->advance(PressDetector::LONG_PRESS_SEC + 0.1);
  }
  // What the press did, undone for the next one.
  QString outcome(QLineEdit* edit, int whispers_before) {
    // Effects are joined in a fixed order, so a press that wrongly did two things reads
    // "sheet+tag" and matches no single expected word. Each one found is undone at once, because
    // the next row starts from the same screen, an empty input and an empty opened list.
    QStringList did;
    if (links().sheet_open()) {
      did << "sheet";
      links().hide_sheet();
    }
    if (!edit->text().isEmpty()) {
      did << "tag";
      edit->clear();
    }
    // Being on the chat screen is an effect only for a list that lives elsewhere. When the
    // conversation's own input is passed in, the test was there from the start.
    if (app->screen == "chat" && edit != app->_chat->edit) {
      did << "chat";
      world().open();
    }
    if (!opened.empty()) {
      did << "link";
      opened.clear();
    }
    // The next check counts what the server has received, so a whisper sent by the press needs its
    // round trip first.
    EXPECT_TRUE(round_trip());
    // Several resends would still read as one "retry".
    if (int(server.received("Whisper").size()) > whispers_before) did << "retry";
    frames();
    return did.join('+');
  }
  void run(ChatLines* rows, int index, QLineEdit* edit, const std::vector<Press>& table) {
    for (const Press& row : table) {
      SCOPED_TRACE(row.what);
      const int vibrated = vibrations();
      const int whispers = int(server.received("Whisper").size());
      press(rows, index, row);
      // Compared before outcome(), whose undoing runs more of the app and is no part of the press.
      EXPECT_EQ(vibrations() - vibrated, row.vibrations);
      EXPECT_EQ(outcome(edit, whispers).toStdString(), row.outcome);
    }
  }

  AppLogCapture log;
  std::unique_ptr<PhoneWindow> window;
  std::vector<QString> opened;
  QString link_target;
};

TEST_F(ChatTapsTest, EachPartOfAWorldLineDoesWhatItsPressMeans) {
  enter_scaled();
  world().open();
  dev().say("world", "Alice", "всем привет, новости на www.vorn-online.ru/news сегодня");
  ASSERT_TRUE(wait([&] { return channel("world").lines.back().sender == "Alice"; }));
  frames();
  ChatLines* rows = world().rows;
  const int last = int(lines("world")) - 1;
  // With exactly one anchor, front() below is surely the address in the message.
  ASSERT_EQ(rows->laid(last)->body->anchors().size(), 1u);
  link_target = rows->laid(last)->body->anchors().front().target;
  // Holds of 0.6 are the long presses and 0.05 the short taps. A link opens after either, without
  // vibrating, while text and name open the sheet with one vibration when held.
  run(rows, last, world().edit,
      {
          {"short tap on the text", Where::Text, 0.05, 0, "", 0},
          {"long press on the text", Where::Text, 0.6, 0, "sheet", 1},
          {"press on the text that scrolls", Where::Text, 0.15, 37, "", 0},
          {"short tap on the name", Where::Name, 0.05, 0, "tag", 0},
          {"long press on the name: the player's sheet", Where::Name, 0.6, 0, "sheet", 1},
          {"press on the name that scrolls", Where::Name, 0.15, 37, "", 0},
          {"short tap on the link", Where::Link, 0.05, 0, "link", 0},
          {"long press on the link", Where::Link, 0.6, 0, "link", 0},
          {"press on the link that scrolls", Where::Link, 0.15, 37, "", 0},
          {"short tap on empty space", Where::Empty, 0.05, 0, "", 0},
          {"long press on empty space", Where::Empty, 0.6, 0, "", 0},
      });
}

TEST_F(ChatTapsTest, APressedNameOrLinkIsTintedUntilTheFingerLifts) {
  enter_scaled();
  world().open();
  dev().say("world", "Alice", "см. www.vorn-online.ru/news");
  ASSERT_TRUE(wait([&] { return channel("world").lines.back().sender == "Alice"; }));
  frames();
  ChatLines* rows = world().rows;
  const int last = int(lines("world")) - 1;
  link_target = rows->laid(last)->body->anchors().front().target;
  for (const Where where : {Where::Name, Where::Link}) {
    const QRect part = where == Where::Name ? rows->part_rect(last, LinePart::Nick)
                                            : rows->part_rect(last, LinePart::Link, link_target);
    // Taken anew for each part, since the two rectangles differ and the release is compared with
    // it pixel for pixel.
    const QImage before = rows->viewport()->grab(part).toImage();
    const QPoint at = in_window(rows, part.center());
    QTest::mousePress(window->viewport(), Qt::LeftButton, {}, at);
    frames(1);
    EXPECT_NE(rows->viewport()->grab(part).toImage(), before) << "pressed: tinted";
    QTest::mouseRelease(window->viewport(), Qt::LeftButton, {}, at);
    frames(1);
    EXPECT_EQ(rows->viewport()->grab(part).toImage(), before) << "released: as before";
    // The release completes a tap, which tags the name or opens the link; both traces go before
    // the other part is pressed.
    links().hide_sheet();
    world().edit->clear();
    opened.clear();
  }
}

TEST_F(ChatTapsTest, TheRetryMarkOfAFailedWhisperSendsAgainOnATapOnly) {
  enter_scaled();
  DevWhispers& whispers = *server.server().feature<DevWhispers>();
  app->_open_chat("Tarn");
  ASSERT_TRUE(wait_screen("chat"));
  // Set before sending so that the whisper fails and its row gets a retry mark. The refusal is not
  // lifted later, so a resend meets it too.
  whispers.set_refusing(server.character_id("Tarn"), true);
  app->_chat->edit->insert("не дошло");
  click_widget(app->_chat->findChild<QPushButton*>("chat_send"));
  ASSERT_TRUE(wait([&] { return app->_chat->shown_records().back()->state == "failed"; }));
  frames();
  ChatLines* rows = app->_chat->lines();
  const int last = int(app->chats->messages("Tarn").size()) - 1;
  ASSERT_FALSE(rows->part_rect(last, LinePart::Retry).isEmpty());
  // Holding the mark still sends, without a vibration; moving 37 pixels from it does not.
  run(rows, last, app->_chat->edit,
      {
          {"short tap on the text", Where::Text, 0.05, 0, "", 0},
          {"press on the retry mark that scrolls", Where::Retry, 0.15, 37, "", 0},
          {"long press on the retry mark", Where::Retry, 0.6, 0, "retry", 0},
          {"long press on the text", Where::Text, 0.6, 0, "sheet", 1},
      });
}

}  // namespace
}  // namespace vorn::test
