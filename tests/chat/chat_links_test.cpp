// The message renderer against the real app and the development server: bubble bodies, the
// item sheet over "ItemLink", the link confirmation, the emoji picker and the name buttons.

#include "chat/chat_links.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QScrollArea>

#include "chat/bottom_sheet.h"
#include "chat/chat_emoji.h"
#include "chat/chat_screen.h"
#include "chat/emoji_ticker.h"
#include "chat/press_detector.h"
#include "kit/rich_label.h"
#include "platform/logging.h"
#include "shell/app_fixture.h"
#include "support/seen_text.h"

namespace vorn::test {
namespace {

class ChatLinksTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ChatEmoji::reset();
    ChatLinks::set_open_url([this](const QUrl& url) { opened.push_back(url.toString()); });
  }
  void TearDown() override {
    ChatLinks::set_open_url({});
    AppTest::TearDown();
  }
  void enter_online() {
    start_server();
    start_app();
    enter(1001);
  }
  ChatLinks& links() { return *app->_chat->links; }
  BottomSheet* sheet() { return links().sheet(); }
  QString sheet_text() { return sheet() ? sheet()->text()->shown_text() : QString(); }
  QString toast() {
    return ui<QLabel>("toast")->isVisible() ? test::seen(ui<QLabel>("toast")->text()) : QString();
  }
  void click_sheet(const char* name) {
    ASSERT_TRUE(links().sheet_open());
    click_widget(sheet()->findChild<QPushButton*>(name));
  }
  // Moves a pressed mouse, as a finger scrolling does.
  static void drag(QWidget* widget, QPoint to) {
    QMouseEvent move(QEvent::MouseMove, to, widget->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
  }

  std::vector<QString> opened;
};

TEST_F(ChatLinksTest, BubbleBodiesShowWhatWasTypedAndRichTextOnlyWhenNeeded) {
  start_app();
  const QString typed = "<b>[b]x[/b]</b> &amp; <img src=a>";
  std::unique_ptr<QWidget> plain(links().message(typed, true));
  EXPECT_EQ(qobject_cast<RichLabel*>(plain.get()), nullptr);
  EXPECT_EQ(qobject_cast<QLabel*>(plain.get())->text(), typed);
  EXPECT_EQ(qobject_cast<QLabel*>(plain.get())->textFormat(), Qt::PlainText);
  EXPECT_TRUE(qobject_cast<QLabel*>(plain.get())->alignment() & Qt::AlignRight);

  std::unique_ptr<QWidget> rich(links().message(typed + " https://a.org :ky_smile:", false));
  auto* label = qobject_cast<RichLabel*>(rich.get());
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->shown_text().startsWith(typed + " a.org ")) << qPrintable(label->shown_text());
  EXPECT_TRUE(links().emoji()->watching(label));
  std::unique_ptr<QWidget> tagged(links().message("@Someone hi", false));
  EXPECT_FALSE(links().emoji()->watching(tagged.get()));
}

TEST_F(ChatLinksTest, ItemSheetAsksTheServerAndFillsFromTheAnswer) {
  enter_online();
  server.clear_log();
  links().open_item("501,0,0,0,0,0,1");
  EXPECT_TRUE(links().sheet_open());
  EXPECT_EQ(sheet_text(), "Загрузка описания…");
  EXPECT_TRUE(sheet()->icon()->isVisibleTo(sheet()));
  ASSERT_TRUE(wait([&] { return sheet_text().startsWith("Красное зелье"); }));
  const DevLogEntry* asked = server.last_received("ItemLink");
  ASSERT_NE(asked, nullptr);
  EXPECT_EQ(asked->payloads, (Value::Array{501, 0, 0, 0, 0, 0, 1}));
  EXPECT_TRUE(sheet_text().contains("Расходуемое · вес 7")) << qPrintable(sheet_text());
  EXPECT_TRUE(sheet_text().contains("Лечит 45–65 HP"));
  EXPECT_TRUE(sheet_text().contains("Красное зелье из целебных трав.")) << "colour codes removed";

  app->_go_back();
  EXPECT_FALSE(links().sheet_open());
  EXPECT_EQ(app->screen, "home") << "back closes the sheet first";

  Value::Map record;
  record.set("name", Value("<b>Нож</b>"));
  record.set("slots", Value(int64_t(3)));
  record.set("cards", Value(Value::Array{Value(Value::map({{"name", "Карта Поринга"}}))}));
  links().show_item(Value(record));
  EXPECT_TRUE(links().awaited_key().isEmpty());
  EXPECT_TRUE(sheet_text().startsWith("<b>Нож</b>\n"));
  EXPECT_TRUE(sheet_text().contains("Слоты: Карта Поринга, —, —"));
}

TEST_F(ChatLinksTest, OfflineTheSheetSaysSoAtOnceAndSendsNothing) {
  start_server();
  start_app();
  links().open_item_id(501);
  EXPECT_EQ(sheet_text(), "Описание недоступно — нет связи или сервер ещё не обновился.");
  EXPECT_EQ(server.received_count("ItemLink"), 0);
  links().open_item("1,,2");
  EXPECT_EQ(sheet_text(), "Описание недоступно — нет связи или сервер ещё не обновился.");
}

TEST_F(ChatLinksTest, ALateAnswerFillsTheUnavailableSheetButNothingElse) {
  enter_online();
  const QString key = "90001,0,0,0,0,0,1";  // the demo server does not know this item
  links().open_item(key);
  ASSERT_TRUE(server.wait_received("ItemLink"));
  loop->advance(ChatLinks::DESCRIBE_WAIT_SEC + 1.0);
  EXPECT_EQ(sheet_text(), "Описание недоступно — нет связи или сервер ещё не обновился.");
  const Value answer = Value::map({{"name", "Поздний ответ"}, {"weight", 10}});
  server.send("Aria", "ItemLink", {Value("90001,0,0,0,0,0,2"), answer});  // another key
  server.send("Aria", "ItemLink", {Value(key.toStdString()), Value("not a record")});
  server.send("Aria", "ItemLink", {Value(key.toStdString()), answer});
  ASSERT_TRUE(wait([&] { return sheet_text().startsWith("Поздний ответ"); }));

  // Now the sheet shows a link confirmation: an answer for the old key must not land there.
  links().open_item(key);
  links().open_web("https://evil.example/");
  int arrived = 0;
  QObject::connect(
      app->conn, &Connection::packet_received, app.get(),
      [&](const std::string& action, const Value::Array&) { arrived += action == "ItemLink"; });
  server.send("Aria", "ItemLink", {Value(key.toStdString()), answer});
  ASSERT_TRUE(wait([&] { return arrived == 1; }));
  EXPECT_TRUE(sheet_text().startsWith("Открыть ссылку в браузере?")) << qPrintable(sheet_text());
}

TEST_F(ChatLinksTest, WebLinksOpenWhenTrustedAndAskOtherwise) {
  start_app();
  links().on_link("web:www.vorn-online.ru/news");
  links().on_link("web:https://wiki.vornwiki.ru/Poring");
  EXPECT_EQ(opened, (std::vector<QString>{"https://www.vorn-online.ru/news",
                                          "https://wiki.vornwiki.ru/Poring"}));
  EXPECT_FALSE(links().sheet_open());

  for (const char* forged : {"https://vorn-online.ru:x@evil.example/", "https://evilvornwiki.ru/",
                             "https://evil.example#.vorn-online.ru"}) {
    links().on_link(QString("web:") + forged);
    EXPECT_TRUE(links().sheet_open()) << forged;
    click_sheet("sheet_cancel");
    EXPECT_FALSE(links().sheet_open());
  }
  EXPECT_EQ(opened.size(), 2u);

  links().open_web("http://free-zeny.example/get?<b>");
  EXPECT_EQ(sheet_text(),
            "Открыть ссылку в браузере?\nfree-zeny.example\n"
            "http://free-zeny.example/get?%3Cb%3E");
  EXPECT_EQ(sheet()->button(0)->text(), "Открыть");
  EXPECT_EQ(sheet()->button(1)->text(), "Копировать");
  EXPECT_EQ(sheet()->button(2)->text(), "Отмена");
  click_sheet("sheet_copy");
  EXPECT_FALSE(links().sheet_open());
  EXPECT_EQ(QApplication::clipboard()->text(), "http://free-zeny.example/get?%3Cb%3E");
  EXPECT_EQ(toast(), "Адрес скопирован");

  links().open_web("http://free-zeny.example/get");
  click_sheet("sheet_open");
  EXPECT_EQ(opened.back(), "http://free-zeny.example/get");
  links().open_web("http://free-zeny.example/get");
  QTest::mouseClick(sheet(), Qt::LeftButton, {}, QPoint(10, 10));  // the dimming layer
  EXPECT_FALSE(links().sheet_open());

  // An address no browser can open is not offered for opening, only for copying, and the
  // sheet says why.
  for (const char* broken : {"https://vornwiki.ru:99999/x", "https://evil%00.example/",
                             "https://%00/"}) {
    SCOPED_TRACE(broken);
    links().open_web(broken);
    ASSERT_TRUE(links().sheet_open());
    EXPECT_TRUE(sheet_text().startsWith("Эту ссылку не открыть: в адресе ошибка"));
    EXPECT_EQ(sheet()->button(0)->text(), "Копировать");
    EXPECT_EQ(sheet()->button(1)->text(), "Отмена");
    EXPECT_EQ(sheet()->findChild<QPushButton*>("sheet_open"), nullptr);
    click_sheet("sheet_copy");
    EXPECT_EQ(QApplication::clipboard()->text(), broken);
  }
  EXPECT_EQ(opened.back(), "http://free-zeny.example/get");
}

TEST_F(ChatLinksTest, EmojiPickerInsertsCodesWithinTheFieldLimit) {
  start_app();
  app->_open_chat("Alice");
  QLineEdit* edit = app->_chat->edit;
  QPushButton* button = links().emoji_button(edit);
  EXPECT_EQ(button->objectName(), "EmojiButton");
  edit->setText("hi");
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(links().sheet_open());
  EXPECT_FALSE(links().emoji()->watching(sheet()->text())) << "the picker shows stills";
  sheet()->text()->resize(900, sheet()->text()->heightForWidth(900));
  const QRect cell = sheet()->text()->anchor_rect("emoji:ky_smile");
  ASSERT_FALSE(cell.isEmpty());
  QTest::mouseClick(sheet()->text(), Qt::LeftButton, {}, cell.center());
  EXPECT_FALSE(links().sheet_open());
  EXPECT_EQ(edit->text(), "hi :ky_smile:");

  // In the middle of the text: what is typed next goes on right after the code.
  app->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(app.get()));
  edit->setFocus();
  edit->setText("hi there");
  edit->setCursorPosition(2);
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(links().sheet_open());
  QTest::mouseClick(sheet()->text(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(QApplication::focusWidget(), edit);
  EXPECT_EQ(edit->cursorPosition(), 13);
  QTest::keyClicks(QApplication::focusWidget(), "!");
  EXPECT_EQ(edit->text(), "hi :ky_smile:! there");

  const QString full = QString("a").repeated(ChatScreen::MAX_LENGTH - 5);
  edit->setText(full);
  links().open_emoji(edit);
  links().on_link("emoji:ky_smile");  // " :ky_smile:" is 11 characters: too long
  EXPECT_EQ(edit->text(), full);
  EXPECT_EQ(toast(), "Сообщение слишком длинное");
}

TEST_F(ChatLinksTest, NameButtonsTagOnATapAndOpenThePlayerSheetOnALongPress) {
  start_app();
  app->_open_chat("Alice");
  QLineEdit* edit = app->_chat->edit;
  edit->setText("hey");
  std::unique_ptr<QWidget> incognito(links().nick_button("???"));
  EXPECT_EQ(qobject_cast<QPushButton*>(incognito.get()), nullptr);

  std::unique_ptr<QWidget> widget(links().nick_button("Bo&rin"));
  auto* button = qobject_cast<QPushButton*>(widget.get());
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(test::seen(button->text()), "Bo&&rin") << "shown as typed, not as a shortcut";
  button->show();
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(edit->text(), "hey @Bo&rin ");
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(edit->text(), "hey @Bo&rin @Bo&rin ") << "after a space, no extra space";
  const QString nearly_full = QString("a").repeated(ChatScreen::MAX_LENGTH - 8);
  edit->setText(nearly_full);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(edit->text(), nearly_full) << "a tag that does not fit is not cut in half";
  EXPECT_EQ(toast(), "Сообщение слишком длинное");
  edit->setText("hey @Bo&rin @Bo&rin ");

  // A press that moves is a scroll: nothing happens, nothing vibrates.
  AppLogCapture log;
  QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
  drag(button, QPoint(5, 45));
  loop->advance(PressDetector::LONG_PRESS_SEC + 0.1);
  QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(edit->text(), "hey @Bo&rin @Bo&rin ");
  EXPECT_FALSE(log.contains("vibrate"));

  QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
  loop->advance(PressDetector::LONG_PRESS_SEC + 0.1);
  EXPECT_TRUE(log.contains("vibrate 40 ms"));
  QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_TRUE(app->_chat->links->sheet_open());
  EXPECT_EQ(sheet()->button(0)->text(), "Написать");
  EXPECT_EQ(sheet()->button(1)->text(), "Игнорировать");
  EXPECT_EQ(sheet()->button(2)->text(), "Отмена");
  QTest::mouseClick(sheet()->button(0), Qt::LeftButton);
  EXPECT_EQ(app->chat_with, "Bo&rin");
  EXPECT_EQ(app->screen, "chat");
}

}  // namespace
}  // namespace vorn::test
