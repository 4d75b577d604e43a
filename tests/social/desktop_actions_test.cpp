// What a desktop notification offers beyond a click, against the stand-in notification service
// on a private bus: «Ответить» and «Прочитано» on a whisper's notification, the typed answer
// where the service takes one, at most one update a second with the picture named once, player
// names as titles, and the unread count in the window title and on the launcher.

#include <QDBusConnection>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

#include "chat/chat_screen.h"
#include "chat/chat_store.h"
#include "dev_whispers.h"
#include "kit/bidi_text.h"
#include "social/desktop_push_fixture.h"
#include "social/notify.h"
#include "social/push.h"
#include "vorn_push/launcher_entry.h"

namespace vorn::test {
namespace {

class DesktopActionsTest : public DesktopPushTest {
 protected:
  // Entered as Aria, notifications released, the window away.
  void enter_away() {
    start_server();
    start_app();
    enter();
    ASSERT_TRUE(wait([&] { return !app->notify->held; }, 20.0));
    deactivate();
  }
  // The notification on screen whose call carried the body; a zero id when none.
  NotificationService::Shown showing(const QString& body) {
    NotificationService::Shown found{};
    for (const auto& [id, s] : service.on_screen())
      if (s.body == body) found = s;
    return found;
  }
  bool closed(uint id) const {
    return std::find(service.closed.begin(), service.closed.end(), id) != service.closed.end();
  }
  void whisper(const QString& from, const QString& text) {
    server.send("Aria", "Whisper", {Value(from.toStdString()), Value(text.toStdString())});
  }
  const ChatMessage* own_record(const QString& peer, const QString& text) {
    for (const ChatRecord& r : app->chats->messages(peer))
      if (r->mine && r->text == text) return r.get();
    return nullptr;
  }
  bool on_server(const QString& text) {
    const auto& all = server.server().feature<DevWhispers>()->messages();
    return std::any_of(all.begin(), all.end(), [&](const auto& m) { return m.text == text; });
  }
};

TEST_F(DesktopActionsTest, ReadMarksTheConversationReadAndReplyOpensItToWrite) {
  enter_away();
  whisper("Borin", "привет");
  ASSERT_TRUE(wait([&] { return showing("привет").id != 0; }));
  const NotificationService::Shown first = showing("привет");
  EXPECT_EQ(first.actions,
            QStringList({"default", "Открыть", "reply", "Ответить", "read", "Прочитано"}));
  EXPECT_EQ(plugin->actions_for("auction_watch\twatch"), QStringList({"default", "Открыть"}))
      << "only a whisper can be answered or read";
  EXPECT_EQ(app->windowTitle(), "(1) Vorn");

  const QString screen = app->screen;
  QSignalSpy opened(plugin.get(), &DesktopPush::opened);
  QSignalSpy replying(plugin.get(), &DesktopPush::replying);
  emit service.ActionInvoked(first.id, "read");
  ASSERT_TRUE(wait([&] { return app->chats->unread_of("Borin") == 0 && closed(first.id); }));
  EXPECT_EQ(app->windowTitle(), "Vorn");
  EXPECT_EQ(app->screen, screen) << "nothing opened";
  EXPECT_EQ(opened.count() + replying.count(), 0) << "the window is not called back";

  whisper("Borin", "ты тут?");
  ASSERT_TRUE(wait([&] { return showing("ты тут?").id != 0; }));
  emit service.ActionInvoked(showing("ты тут?").id, "reply");
  ASSERT_TRUE(wait([&] { return app->screen == "chat" && app->chat_with == "Borin"; }));
  EXPECT_EQ(replying.count(), 1);
  EXPECT_EQ(app->focusWidget(), app->_chat->edit) << "the field is ready for the answer";
  EXPECT_EQ(app->chats->unread_of("Borin"), 0);
}

TEST_F(DesktopActionsTest, ATypedAnswerGoesAsAWhisperAlsoAfterTheConnectionCameBack) {
  service.capabilities << "inline-reply";
  enter_away();
  whisper("Borin", "ты где?");
  ASSERT_TRUE(wait([&] { return showing("ты где?").id != 0; }));
  const NotificationService::Shown shown = showing("ты где?");
  EXPECT_TRUE(shown.actions.contains("inline-reply"));
  EXPECT_FALSE(shown.actions.contains("reply"));

  emit service.NotificationReplied(shown.id, "  уже иду  ");
  ASSERT_TRUE(wait([&] { return on_server("уже иду"); }));
  const ChatMessage* sent = own_record("Borin", "уже иду");
  ASSERT_NE(sent, nullptr);
  ASSERT_TRUE(wait([&] { return sent->state != "sending"; }));
  EXPECT_NE(sent->state, "failed");
  EXPECT_EQ(app->chats->unread_of("Borin"), 0) << "answering is reading";
  EXPECT_NE(app->screen, "chat") << "answered without opening the conversation";
  ASSERT_TRUE(wait([&] { return closed(shown.id); }));

  // Offline the answer is kept as "sending" and goes once the character is in again.
  whisper("Borin", "а сейчас?");
  ASSERT_TRUE(wait([&] { return showing("а сейчас?").id != 0; }));
  const uint again = showing("а сейчас?").id;
  server.drop("Aria");
  ASSERT_TRUE(wait([&] { return !app->conn->is_open(); }));
  emit service.NotificationReplied(again, "иду, иду");
  ASSERT_TRUE(wait([&] { return own_record("Borin", "иду, иду") != nullptr; }));
  EXPECT_EQ(own_record("Borin", "иду, иду")->state, "sending");
  EXPECT_FALSE(on_server("иду, иду"));
  ASSERT_TRUE(wait([&] { return on_server("иду, иду"); }, 30.0));
  ASSERT_TRUE(wait([&] { return own_record("Borin", "иду, иду")->state != "sending"; }));

  // Answered from the character list: no conversation to keep it in, and the app says so.
  whisper("Borin", "ты ушёл?");
  ASSERT_TRUE(wait([&] { return showing("ты ушёл?").id != 0; }));
  app->_change_character();
  ASSERT_TRUE(wait_screen("chars"));
  emit service.NotificationReplied(showing("ты ушёл?").id, "нет");
  ASSERT_TRUE(wait([&] { return ui<QLabel>("toast")->text().contains("Ответ не отправлен"); }));
  EXPECT_EQ(own_record("Borin", "нет"), nullptr);
  click_widget(app->findChild<QWidget*>("char_1001"));
  ASSERT_TRUE(wait([&] { return app->_entered() && !app->notify->held; }, 20.0));
  deactivate();

  // A sign-out takes its notifications away: nothing of that account is left to answer.
  whisper("Borin", "пока");
  ASSERT_TRUE(wait([&] { return showing("пока").id != 0; }));
  const uint last = showing("пока").id;
  app->_sign_out();
  ASSERT_TRUE(wait([&] { return closed(last); }));
  EXPECT_EQ(plugin->shown(), 0);
}

TEST_F(DesktopActionsTest, AFloodUpdatesItsNotificationOnceASecondAndNamesThePictureOnly) {
  enter_away();
  constexpr int FLOOD = 40;
  // A few seconds of whispers: each in the app, then the call it may make in the service or
  // a tenth of a second gone, before the next.
  for (int i = 0; i < FLOOD; ++i) {
    whisper("Borin", QString::number(i));
    ASSERT_TRUE(wait([&] { return app->chats->messages("Borin").size() > size_t(i); }));
    const size_t before = service.shown.size();
    const double until = loop->elapsed() + 0.1;
    wait([&] { return service.shown.size() > before || loop->elapsed() >= until; });
  }
  const QString last = QString::number(FLOOD - 1);
  ASSERT_TRUE(wait([&] { return showing(last).id != 0; }));
  const NotificationService::Shown newest = showing(last);
  EXPECT_EQ(newest.summary, "Borin: 40 новых сообщений");
  const std::vector<NotificationService::Shown> calls = service.calls_of(newest.id);
  EXPECT_GE(calls.size(), 2u);
  // Seen at the service, each call a little late: any three span two gaps, less that.
  for (size_t i = 2; i < calls.size(); ++i)
    EXPECT_GE(calls[i].at - calls[i - 2].at, DesktopPush::UPDATE_GAP_SEC) << i;
  for (const NotificationService::Shown& call : calls) {
    EXPECT_FALSE(call.hints.contains("image-data")) << "the picture's bytes never go again";
    EXPECT_EQ(call.hints.value("image-path"), calls.front().hints.value("image-path"));
  }

  // Counts name what they count: an auction notice keeps its own words.
  plugin->showLocal("auction_watch_poring_attack_1", "Аукцион: появилась нужная вещь", "Желе",
                    "auction_watch\twatch");
  plugin->showLocal("auction_watch_poring_attack_1", "Аукцион: появилась нужная вещь", "Зелье",
                    "auction_watch\twatch");
  ASSERT_TRUE(wait([&] { return showing("Зелье").id != 0; }));
  EXPECT_EQ(showing("Зелье").summary, "Аукцион: появилась нужная вещь");
  struct Case {
    const char* opened;
    bool messages;
  };
  for (const Case& c : {Case{"message\tBorin", true}, Case{"party_mention\tparty", true},
                        Case{"guild\tguild", true}, Case{"world_mention\ttrade", true},
                        Case{"auction_watch\twatch", false}, Case{"auction_sale\tmine", false},
                        Case{"friend_game\tBorin", false}, Case{"friend_request\tBorin", false}})
    EXPECT_EQ(DesktopPush::counts_messages(c.opened), c.messages) << c.opened;
  EXPECT_EQ(DesktopPush::summary_text("Аукцион", 2, false), "Аукцион");
}

TEST_F(DesktopActionsTest, HostileNamesTitleTheirNotificationsAsEveryScreenShowsThem) {
  enter_away();
  const QString fsi{QChar(0x2068)}, pdi{QChar(0x2069)}, mark{QChar(HIDDEN_CHAR_MARK)};
  struct Case {
    QString name;
    QString title;
  };
  const Case cases[] = {
      {QString::fromUtf8("\u202eecilA"), mark + "ecilA"},
      {QString::fromUtf8("Ali\u200bce"), "Ali" + mark + "ce"},
      {"<b>Bob</b> &amp;", "<b>Bob</b> &amp;"},  // a title is plain text, shown as typed
      {"Line\nBreak", "Line" + mark + "Break"},
      {QString(1000, 'x'), QString(Push::TITLE_NAME_MAX - 1, 'x') + "…"},
      {QString::fromUtf8("שלום"), fsi + QString::fromUtf8("שלום") + pdi},
  };
  for (const Case& c : cases) {
    const QString body = "от " + QString::number(&c - cases);
    whisper(c.name, body);
    ASSERT_TRUE(wait([&] { return showing(body).id != 0; })) << qPrintable(c.name.left(20));
    EXPECT_EQ(showing(body).summary, c.title) << qPrintable(c.name.left(20));
  }
  // The follow-up count stays after the name, in the app's own order.
  whisper(cases[0].name, "ещё");
  ASSERT_TRUE(wait([&] { return showing("ещё").id != 0; }));
  EXPECT_EQ(showing("ещё").summary, mark + "ecilA: 2 новых сообщения");
}

TEST_F(DesktopActionsTest,
       HostileNamesInTheBodiesOfFriendNoticesAndRequestsAreShownAsTitlesShowThem) {
  enter_away();
  const QString fsi{QChar(0x2068)}, pdi{QChar(0x2069)}, mark{QChar(HIDDEN_CHAR_MARK)};
  struct Case {
    QString name;
    QString shown;
  };
  const Case cases[] = {
      {QString::fromUtf8("\u202eecilA"), mark + "ecilA"},
      {QString::fromUtf8("Ali\u200bce"), "Ali" + mark + "ce"},
      {QString::fromUtf8("Bo\u2066b"), "Bo" + mark + "b"},
      {"Line\nBreak", "Line" + mark + "Break"},
      {QString(1000, 'x'), QString(Push::TITLE_NAME_MAX - 1, 'x') + "…"},
      {QString::fromUtf8("שלום"), fsi + QString::fromUtf8("שלום") + pdi},
  };
  const auto shown = [&](const QString& body) {
    return std::any_of(service.shown.begin(), service.shown.end(),
                       [&](const NotificationService::Shown& s) { return s.body == body; });
  };
  for (const Case& c : cases) {
    const int i = int(&c - cases);
    server.send("Aria", "FriendNotice",
                {Value(("Друг " + c.name + " вошёл в игру").toStdString())});
    ASSERT_TRUE(wait([&] { return shown("Друг " + c.shown + " вошёл в игру"); }))
        << i << " " << qPrintable(service.shown.back().body.left(40));
    server.send("Aria", "FriendRequest",
                {Value::map({{"name", Value(c.name.toStdString())}, {"id", 100 + i}})});
    ASSERT_TRUE(wait([&] {
      return shown(c.shown + " хочет добавить вас в друзья — ответ во вкладке «Друзья»");
    })) << i
        << " " << qPrintable(service.shown.back().body.left(40));
  }
  // A name is marked where it stands as a word, not inside another.
  EXPECT_EQ(Push::body_names("Друг Ann вошёл; Annette тоже", "Ann"),
            "Друг Ann вошёл; Annette тоже");
  EXPECT_EQ(Push::body_names(QString::fromUtf8("Bo\u2066b и Bo\u2066bby"),
                             QString::fromUtf8("Bo\u2066b")),
            "Bo" + mark + "b и " + QString::fromUtf8("Bo\u2066bby"));
}

TEST_F(DesktopActionsTest, TheUnreadCountIsInTheTitleAndGoesToALauncherOnlyWhileOneListens) {
  QDBusConnection launcher_bus = bus.connect("launcher");
  LauncherListener listener;
  ASSERT_TRUE(launcher_bus.connect(QString(), QString(), LauncherEntry::INTERFACE, "Update",
                                   &listener, SLOT(Update(QString, QVariantMap))));
  start_server();
  start_app();
  enter();
  ASSERT_TRUE(wait([&] { return !app->notify->held; }, 20.0));
  EXPECT_EQ(app->windowTitle(), "Vorn");
  whisper("Borin", "раз");
  whisper("Cinder", "два");
  whisper("Cinder", "три");
  ASSERT_TRUE(wait([&] { return app->windowTitle() == "(3) Vorn"; }));

  // No launcher owns its name: nothing was sent. Once one does, the first signal it hears
  // is the count now (one sent before would have come first).
  ASSERT_TRUE(launcher_bus.registerService(LauncherEntry::LAUNCHERS[0]));
  ASSERT_TRUE(wait([&] { return !listener.updates.empty(); }));
  ASSERT_EQ(listener.updates.size(), 1u);
  EXPECT_EQ(listener.updates[0].app, LauncherEntry::APP_URI);
  EXPECT_EQ(listener.updates[0].count, 3);
  EXPECT_TRUE(listener.updates[0].visible);

  app->_open_chat("Cinder");
  ASSERT_TRUE(wait([&] { return listener.updates.size() == 2; }));
  EXPECT_EQ(app->windowTitle(), "(1) Vorn");
  EXPECT_EQ(listener.updates[1].count, 1);
  app->_open_chat("Borin");
  ASSERT_TRUE(wait([&] { return listener.updates.size() == 3; }));
  EXPECT_EQ(app->windowTitle(), "Vorn");
  EXPECT_EQ(listener.updates[2].count, 0);
  EXPECT_FALSE(listener.updates[2].visible) << "cleared at zero";
}

}  // namespace
}  // namespace vorn::test
