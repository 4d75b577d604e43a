// What a hostile player or a broken server can send, through the development server to the
// real app, one table per screen: links that name one host and open another, names that hide
// characters or turn the text around, numbers no field can hold and records of another shape.
// The suite also runs in the sanitizer build, which catches the undefined behaviour these
// inputs used to cause.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollArea>
#include <cmath>
#include <limits>

#include "chat/bottom_sheet.h"
#include "chat/chat_drafts.h"
#include "chat/chat_line.h"
#include "chat/chat_lines.h"
#include "chat/chat_links.h"
#include "chat/chat_screen.h"
#include "chat/world_channels.h"
#include "chat/world_screen.h"
#include "kit/bidi_text.h"
#include "kit/rich_label.h"
#include "kit/wrap_label.h"
#include "platform/data_dir.h"
#include "platform/logging.h"
#include "social/social_fixture.h"
#include "support/file_probe.h"
#include "support/seen_text.h"

namespace vorn::test {
namespace {

constexpr int64_t INT64_TOP = std::numeric_limits<int64_t>::max();

class HostileTest : public SocialTest {
 protected:
  void SetUp() override {
    SocialTest::SetUp();
    ChatLinks::set_open_url([this](const QUrl& url) { opened.push_back(url.toString()); });
    enter_aria();
  }
  void TearDown() override {
    ChatLinks::set_open_url({});
    SocialTest::TearDown();
  }
  ChatScreen& chat() { return *app->_chat; }
  ChatLinks& links() { return *app->_chat->links; }
  // Lets a packet the server sent arrive and be drawn.
  void arrive() {
    wait([] { return false; }, 0.1);
  }
  // How many log lines hold a text.
  int lines_with(const char* text) const { return int(log.count(text)); }

  std::vector<QString> opened;
  AppLogCapture log;
};

// A link in a whisper, tapped where it is drawn: it opens at once only when the host the
// browser will visit is trusted; every other one asks first and names that host, and one no
// browser can open is offered for copying only.
TEST_F(HostileTest, WhisperedLinksOpenOnlyForTheHostTheBrowserVisits) {
  struct Case {
    const char* link;
    const char* asks_for;  // the host the sheet names; null: opens at once
    bool can_open = true;
  };
  const Case cases[] = {
      {"https://vornwiki.ru/Poring", nullptr},
      {"www.vorn-online.ru/news", nullptr},
      {"http://vornwiki.ru/Poring", nullptr},
      {"https://user@vornwiki.ru/", "vornwiki.ru"},
      {"https://vornwiki.ru\\@evil.com/login", "evil.com"},
      {"https://vornwiki.ru:443\\@evil.com/login", "evil.com"},
      {"www.vornwiki.ru\\@evil.com/login", "evil.com"},
      {"https://vorn-online.ru@evil.example/", "evil.example"},
      {"https://vоrnwiki.ru/login", "xn--vrnwiki-9ig.ru"},
      {"https://evilvornwiki.ru/", "evilvornwiki.ru"},
      {"https://vornwiki.ru:99999/Poring", "vornwiki.ru", false},
  };
  app->_open_chat("Tarn");
  ASSERT_TRUE(wait([&] { return app->screen == "chat"; }));
  ChatLines* rows = chat().lines();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    const QString link = QString::fromUtf8(c.link);
    const size_t before = chat().shown_records().size();
    server.send("Aria", "Whisper", {"Tarn", ("глянь " + link).toStdString()});
    ASSERT_TRUE(wait([&] { return chat().shown_records().size() == before + 1; }));
    loop->advance(0.05);
    const int last = int(app->chats->messages("Tarn").size()) - 1;
    const QRect at = rows->part_rect(last, LinePart::Link, "web:" + link);
    ASSERT_FALSE(at.isEmpty());
    opened.clear();
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, at.center());
    if (!c.asks_for) {
      EXPECT_EQ(opened.size(), 1u);
      EXPECT_FALSE(links().sheet_open());
      continue;
    }
    EXPECT_TRUE(opened.empty());
    ASSERT_TRUE(links().sheet_open());
    EXPECT_EQ(links().sheet()->text()->shown_text().section('\n', 1, 1), c.asks_for);
    EXPECT_EQ(links().sheet()->findChild<QPushButton*>("sheet_open") != nullptr, c.can_open);
    links().hide_sheet();
  }
}

// Names that hide characters or turn the text around are shown with what they hide made
// visible, on every screen; a whisper still goes to the server's own bytes.
TEST_F(HostileTest, LookAlikeNamesShowWhatTheyHide) {
  const QString names[] = {QString::fromUtf16(u"\u202eecilA"), QString::fromUtf16(u"Ali\u200bce"),
                           QString::fromUtf16(u"Alice\u200f"), QString::fromUtf16(u"\u2067Bob")};
  Value::Array players, friends;
  int id = 100;
  for (const QString& name : names) {
    players.push_back(Value::map({{"name", name.toStdString()}, {"level", 5}}));
    friends.push_back(Value::map({{"id", ++id}, {"name", name.toStdString()}, {"online", true}}));
  }
  server.send("Aria", "OnlineList",
              {Value::map({{"online", 4}, {"app", 0}, {"players", Value(players)}})});
  server.send("Aria", "FriendList", {Value::map({{"friends", Value(friends)}})});
  ASSERT_TRUE(wait([&] { return app->friends.size() == 4u; }));
  settle();
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    const QString shown = visible_name(name);
    EXPECT_NE(seen(shown), QStringLiteral("Alice"));
    EXPECT_EQ(online_person(name).card.lines.front().title.left(shown.size()), shown);
    EXPECT_EQ(friends_person(name).card.lines.front().title.left(shown.size()), shown);
    app->_open_chat(name);
    ASSERT_TRUE(wait([&] { return app->screen == "chat"; }));
    EXPECT_EQ(chat().header->title->text(), shown);
    chat().edit->insert("hi");
    click_widget(chat().findChild<QPushButton*>("chat_send"));
    ASSERT_TRUE(wait([&] { return server.last_received("Whisper") != nullptr; }));
    EXPECT_EQ(server.last_received("Whisper")->payloads[0].as_str(), name.toStdString());
    server.clear_log();
    app->_close_chat();
  }
}

// A name of a thousand characters takes at most two lines of the conversation header, cut
// with "…", so the messages keep their room.
TEST_F(HostileTest, AThousandCharacterNameTakesTwoLinesOfTheConversationHeader) {
  const QString names[] = {QString("Ы").repeated(1000),
                           QString("Очень длинное имя ").repeated(56).left(1000)};
  for (const QString& name : names) {
    server.send("Aria", "Whisper", {name.toStdString(), "привет"});
    ASSERT_TRUE(wait([&] { return !app->chats->messages(name).empty(); }));
    app->_open_chat(name);
    ASSERT_TRUE(wait([&] { return app->screen == "chat"; }));
    arrive();
    auto* title = qobject_cast<WrapLabel*>(chat().header->title);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), visible_name(name));
    EXPECT_TRUE(title->shown_text().contains("…"));
    // Two lines, however tall a fallback font makes them; three would pass this.
    EXPECT_LT(title->height(), 3 * title->fontMetrics().lineSpacing());
    EXPECT_LT(chat().header->height(), chat().height() / 6);
    EXPECT_EQ(title->accessibleName().isEmpty() ? title->text() : title->accessibleName(),
              visible_name(name));
    app->_close_chat();
  }
}

// Stamps from a far future show their date, never a time that reads as today's.
TEST_F(HostileTest, FutureStampsShowTheirDate) {
  const auto local = [](int year, int month, int day) {
    return QDateTime(QDate(year, month, day), QTime(23, 59)).toSecsSinceEpoch();
  };
  server.send(
      "Aria", "WhisperHistory",
      {Value::map(
          {{"Tarn", Value::array({Value::array({false, "из 3000", local(3000, 1, 1)}),
                                  Value::array({false, "из 9999", local(9999, 12, 30)})})}})});
  ASSERT_TRUE(wait([&] { return app->chats->messages("Tarn").size() == 2u; }));
  app->_open_chat("Tarn");
  ASSERT_TRUE(wait([&] { return app->screen == "chat"; }));
  arrive();
  const std::pair<int, const char*> expected[] = {{0, "1 янв 3000, 23:59"},
                                                  {1, "30 дек 9999, 23:59"}};
  for (const auto& [index, stamp] : expected) {
    const PaintedLine* laid = chat().lines()->laid(index);
    ASSERT_NE(laid, nullptr);
    EXPECT_TRUE(laid->footer.contains(QString::fromUtf8(stamp))) << laid->footer.toStdString();
  }
}

// A drafts file of 50,000 entries (the limit is 200): the next start keeps the newest, writes
// the file back trimmed and shows them where they were typed.
TEST_F(HostileTest, AHugeDraftsFileIsTrimmedOnceAtTheStart) {
  constexpr int COUNT = 50000;
  QJsonObject entries;
  for (int i = 0; i < COUNT; ++i)
    entries.insert(ChatDrafts::whisper_key(QString("P%1").arg(i)),
                   QJsonObject{{"text", QString("черновик %1").arg(i)}, {"at", double(1000 + i)}});
  entries.insert(ChatDrafts::whisper_key("Tarn"),
                 QJsonObject{{"text", "последний"}, {"at", double(1000 + COUNT)}});
  const QString path = data.file("drafts_1001.json");
  app.reset();  // the drafts are read at the start
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{{"drafts", entries}}).toJson(QJsonDocument::Compact));
  }
  SecretStore::instance().reset_for_tests();
  start_app();
  ASSERT_TRUE(wait([&] { return app->_entered(); }));
  EXPECT_EQ(app->drafts->count(), ChatDrafts::MAX_DRAFTS);
  ASSERT_TRUE(wait([&] {
    return QJsonDocument::fromJson(test::file_bytes(path))["drafts"].toObject().size() ==
           ChatDrafts::MAX_DRAFTS;
  }));
  EXPECT_EQ(lines_with("the newest are kept"), 1);
  app->_open_chat("Tarn");
  ASSERT_TRUE(wait([&] { return app->screen == "chat"; }));
  EXPECT_EQ(chat().edit->text(), "последний");
}

// Names that draw nothing (spaces, the ideographic space, the braille blank) show as the
// unknown name and offer nothing, as "???" does: no row without a name, no blank sender.
TEST_F(HostileTest, BlankNamesShowAsTheUnknownName) {
  const QString names[] = {"   ", QString::fromUtf16(u"\u3000\u3000"),
                           QString::fromUtf16(u"\u2800\u2800\u2800"),
                           QString::fromUtf16(u" \u2800\u00a0")};
  Value::Array players;
  for (const QString& name : names)
    players.push_back(Value::map({{"name", name.toStdString()}, {"level", 5}}));
  server.send("Aria", "OnlineList",
              {Value::map({{"online", 4}, {"app", 0}, {"players", Value(players)}})});
  ASSERT_TRUE(wait([&] { return app->online.get(std::string_view("players")).size() == 4u; }));
  settle();
  for (const QString& name : names) {
    SCOPED_TRACE(QString(name).toUcs4().size());
    EXPECT_TRUE(unknown_name(name));
    EXPECT_EQ(visible_name(name), "???");
    const Person row = online_person(name);
    ASSERT_TRUE(row);
    EXPECT_TRUE(row.title().startsWith("???")) << row.title().toStdString();
    EXPECT_TRUE(row.line().buttons.empty()) << "nothing to offer for nobody in particular";
  }
  EXPECT_FALSE(unknown_name(QString::fromUtf16(u"\u3000Aria")));

  app->_world->open();
  const WorldChannels::Channel& world = app->world_channels->channel(WorldChannels::WORLD);
  const size_t before = world.lines.size();
  for (const QString& name : names)
    server.send("Aria", "WorldChat", {"world", name.toStdString(), "привет"});
  ASSERT_TRUE(wait([&] { return world.lines.size() == before + std::size(names); }));
  settle();
  for (size_t i = 0; i < std::size(names); ++i) {
    const int line = int(before + i);
    ASSERT_EQ(world.lines[size_t(line)].sender, names[i]);
    EXPECT_FALSE(app->_world->rows->row_rect(line).isEmpty());
    EXPECT_FALSE(ChatLinePainter::nick_pressable(names[i]));
    // A tap where the name is drawn tags nobody.
    const QRect nick = app->_world->rows->part_rect(line, LinePart::Nick);
    ASSERT_FALSE(nick.isEmpty());
    QTest::mouseClick(app->_world->rows->viewport(), Qt::LeftButton, {}, nick.center());
    arrive();
    EXPECT_TRUE(app->_world->edit->text().isEmpty()) << app->_world->edit->text().toStdString();
  }
}

// Numbers no field can hold and records of another shape, screen by screen: nothing is drawn
// from them, each packet that held any says so once, and what can be shown is clamped.
TEST_F(HostileTest, AbsurdNumbersAndMisshapenRecordsAreSkippedOrClamped) {
  const double nan = std::nan("");
  // Online list: only the records that are players.
  server.send(
      "Aria", "OnlineList",
      {Value::map({{"online", nan},
                   {"app", 1e300},
                   {"players", Value::array({Value(5), Value("x"), Value::map({{"level", 3}}),
                                             Value::map({{"name", 7}}),
                                             Value::map({{"name", "Ok"}, {"level", nan}})})}})});
  ASSERT_TRUE(wait([&] { return ui<QLabel>("count_game")->text() == "0"; }));
  settle();
  EXPECT_EQ(app->online.get(std::string_view("players")).size(), 1u);
  EXPECT_TRUE(online_person("Ok"));
  EXPECT_EQ(lines_with("App: OnlineList players: 4 of 5 records"), 1);

  // Friends: a friend list of numbers and maps without names or with an empty one.
  server.send("Aria", "FriendList",
              {Value::map({{"friends", Value::array({Value(1), Value::map({{"id", 3}}),
                                                     Value::map({{"id", 4}, {"name", "Fine"}}),
                                                     Value::map({{"id", 5}, {"name", ""}})})},
                           {"requests", Value::array({Value::array({Value("Nox")})})},
                           {"sent", Value("nope")}})});
  ASSERT_TRUE(wait([&] { return app->friends.size() == 1u && app->friend_requests.empty(); }));
  EXPECT_EQ(lines_with("App: FriendList friends: 3 of 4 records"), 1);
  EXPECT_EQ(lines_with("App: FriendList requests: 1 of 1 records"), 1);

  // Whispers: a text that is no text, and a history of absurd times and ids.
  server.send("Aria", "Whisper", {"Tarn", 42});
  server.send(
      "Aria", "WhisperHistory",
      {Value::map({{"Tarn", Value::array({Value::array({false, "old", nan, 1e300}),
                                          Value::array({false, "later", INT64_TOP, INT64_TOP}),
                                          Value::array({false, Value(), 5})})}})});
  ASSERT_TRUE(wait([&] { return app->chats->messages("Tarn").size() == 2u; }));
  EXPECT_EQ(lines_with("App: a whisper without a text was dropped"), 1);
  for (const ChatRecord& record : app->chats->messages("Tarn")) {
    EXPECT_EQ(ChatLinks::stamp(record->at), "") << record->text.toStdString();
    EXPECT_FALSE(record->text.isEmpty());
  }

  // World chat: a line whose text is a map, a rare drop with a chance past every limit.
  server.send("Aria", "WorldChat", {"world", "Mirek", Value::map({{"x", 1}})});
  server.send("Aria", "RareDrop",
              {QString::fromUtf16(u"\u202eecilA").toStdString(), "Лук", "Орк", INT64_TOP});
  server.send("Aria", "RareDrop", {"Borin", Value(), "Орк", 5});
  ASSERT_TRUE(wait([&] { return lines_with("WorldScreen: a RareDrop without") == 1; }));
  const WorldChannels::Channel& world = app->world_channels->channel(WorldChannels::WORLD);
  ASSERT_FALSE(world.lines.empty());
  EXPECT_TRUE(world.lines.back().rare);
  EXPECT_TRUE(world.lines.back().text.endsWith("(шанс 100,00 %)"))
      << world.lines.back().text.toStdString();
  EXPECT_TRUE(world.lines.back().text.startsWith(visible_name(QString::fromUtf16(u"\u202eecilA"))));
  for (const WorldLine& line : world.lines) EXPECT_FALSE(line.text.isEmpty() && !line.rare);
  EXPECT_EQ(lines_with("WorldScreen: a world line without a sender and a text"), 1);
}

// A whisper store or drafts file replaced by a link to another file of the user's: the
// app's next write keeps the link aside and writes a file of its own, and the other file
// stays as it was, mode included.
TEST_F(HostileTest, APlantedLinkIsNeverWrittenThrough) {
  const QString other = data.file("notes.json");
  const QByteArray notes = R"({"history": {}, "drafts": {}, "mine": "do not touch"})";
  {
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(notes);
  }
  ASSERT_TRUE(QFile::setPermissions(
      other, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
  const QFile::Permissions mode = QFile::permissions(other);
  const QString chats = app->chats->path();
  const QString drafts = data.file("drafts_1001.json");
  for (const QString& planted : {chats, drafts}) {
    QFile::remove(planted);
    ASSERT_TRUE(QFile::link(other, planted));
  }
  server.send("Aria", "Whisper", {"Tarn", "новое сообщение"});
  ASSERT_TRUE(wait([&] { return !app->chats->messages("Tarn").empty(); }));
  app->_open_chat("Tarn");
  ASSERT_TRUE(wait([&] { return app->screen == "chat"; }));
  chat().edit->insert("черновик");
  ASSERT_TRUE(
      wait([&] { return !QFileInfo(chats).isSymLink() && !QFileInfo(drafts).isSymLink(); }));
  EXPECT_EQ(lines_with("was a link; kept as"), 2);
  EXPECT_EQ(test::file_bytes(other), notes);
  EXPECT_EQ(QFile::permissions(other), mode);
  for (const QString& planted : {chats, drafts}) {
    SCOPED_TRACE(planted.toStdString());
    EXPECT_EQ(QFileInfo(planted + DataDir::LINK_SUFFIX).symLinkTarget(), other);
    EXPECT_EQ(test::file_mode(planted), 0600);
  }
  EXPECT_TRUE(test::file_bytes(chats).contains("новое сообщение"));
  EXPECT_TRUE(test::file_bytes(drafts).contains("черновик"));
}

}  // namespace
}  // namespace vorn::test
