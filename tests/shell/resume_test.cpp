// Suspend and resume: the snapshot written on the way to the background, the cold start that
// shows it at once, notification taps and the outermost back action.
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>

#include "app_fixture.h"
#include "chat/chat_screen.h"
#include "chat/chat_store.h"
#include "chat/world_channels.h"
#include "market/auction_view.h"
#include "platform/logging.h"
#include "shell/desktop_pause.h"
#include "social/notify.h"
#include "support/file_probe.h"
#include "support/seen_text.h"
#include "vorn_push/native_singletons.h"
#include "vorn_push/vorn_push.h"
#include "wire/msgpack.h"

namespace vorn::test {
namespace {

// The push plugin as a phone provides it: what the user tapped, and the task sent to the back.
class TapPlugin : public VornPush {
 public:
  bool available() override { return true; }
  void setChannels(const QString&) override {}
  void clear() override {}
  bool allowed() override { return true; }
  void requestPermission() override {}
  void requestToken() override {}
  QString takeOpened() override {
    QString text;
    text.swap(opened);
    return text;
  }
  void moveToBack() override { ++moved_to_back; }

  QString opened;
  int moved_to_back = 0;
};

class ResumeTest : public AppTest {
 protected:
  void TearDown() override {
    AppTest::TearDown();
    plugin.reset();
  }
  void install_plugin() {
    plugin = std::make_unique<TapPlugin>();
    NativeSingletons::add(VornPush::SINGLETON_NAME, plugin.get());
  }
  static Value snapshot() {
    QFile file(Resume::path());
    if (!file.open(QIODevice::ReadOnly)) return Value();
    const QByteArray raw = file.readAll();
    return msgpack::decode(
        ByteView(reinterpret_cast<const uint8_t*>(raw.constData()), size_t(raw.size())));
  }
  void to_background() { app->_on_app_state(Qt::ApplicationHidden); }
  void to_foreground() { app->_on_app_state(Qt::ApplicationActive); }
  bool wait_entered_again(int entries) {
    return wait([&] {
      return server.received_count("CompanionEnter") > entries && app->_entered() &&
             !app->_spinner->showing();
    });
  }

  std::unique_ptr<TapPlugin> plugin;
};

TEST_F(ResumeTest, SuspendSavesTheSnapshotAndTheReturnKeepsTheScreen) {
  start_server();
  start_app();
  enter(1001);
  ASSERT_TRUE(wait([&] { return !app->friends.empty(); }));
  app->_select_page("friends");
  app->_show("settings");

  to_background();
  EXPECT_FALSE(app->conn->is_open());
  EXPECT_TRUE(app->_entered());  // no closed event: the state stays in memory
  const Value snap = snapshot();
  ASSERT_TRUE(snap.is_map());
  EXPECT_EQ(snap["actor"].as_int(), 1001);
  EXPECT_EQ(snap["me"]["name"].as_str(), "Aria");
  EXPECT_EQ(snap["friends"].as_array(), app->friends);
  EXPECT_TRUE(snap["online"].is_map());
  EXPECT_EQ(snap["screen"].as_str(), "home");  // only home and chat are restored
  EXPECT_EQ(snap["page"].as_str(), "friends");
  ASSERT_TRUE(wait([&] { return server.companions("Aria") == 0; }));

  const int entries = server.received_count("CompanionEnter");
  to_foreground();
  ASSERT_TRUE(wait_entered_again(entries));
  EXPECT_EQ(app->screen, "settings");
  EXPECT_EQ(app->page, "friends");

  // A snapshot that cannot be written leaves the old state of the file alone (here: a folder
  // in its place) and the connection still closes.
  ASSERT_TRUE(QFile::remove(Resume::path()));
  ASSERT_TRUE(QDir().mkpath(Resume::path()));
  {
    AppLogCapture log;
    to_background();
    EXPECT_TRUE(log.contains("Resume: could not write"));
  }
  EXPECT_FALSE(app->conn->is_open());
  EXPECT_TRUE(QFileInfo(Resume::path()).isDir());
  ASSERT_TRUE(QDir(Resume::path()).removeRecursively());
  const int again = server.received_count("CompanionEnter");
  to_foreground();
  ASSERT_TRUE(wait_entered_again(again));

  // Without a character the file goes.
  app->_sign_out();
  ASSERT_TRUE(wait_screen("login"));
  to_foreground();
  to_background();
  EXPECT_FALSE(QFile::exists(Resume::path()));
}

// A disk that fills up after the first bytes of any file written meanwhile: the write fails
// part way (EFBIG), as on a full disk, instead of ending the process.
class FullDisk {
 public:
  explicit FullDisk(rlim_t room) {
    _signal = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &_limit);
    rlimit limited = _limit;
    limited.rlim_cur = room;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FullDisk() {
    setrlimit(RLIMIT_FSIZE, &_limit);
    std::signal(SIGXFSZ, _signal);
  }

 private:
  rlimit _limit{};
  void (*_signal)(int) = nullptr;
};

TEST_F(ResumeTest, ASnapshotThatCannotBeWrittenWholeLeavesTheLastOneWhole) {
  start_server();
  start_app();
  enter(1001);
  ASSERT_TRUE(wait([&] { return !app->friends.empty(); }));
  to_background();
  const QByteArray last = test::file_bytes(Resume::path());
  ASSERT_GT(last.size(), 16);
  const int entries = server.received_count("CompanionEnter");
  to_foreground();
  ASSERT_TRUE(wait_entered_again(entries));

  app->_select_page("friends");
  {
    FullDisk full(16);
    AppLogCapture log;
    to_background();
    EXPECT_TRUE(log.contains("Resume: could not write"));
  }
  EXPECT_EQ(test::file_bytes(Resume::path()), last) << "written in place";
  EXPECT_EQ(QDir(QFileInfo(Resume::path()).path()).entryList({"resume.bin*"}, QDir::Files),
            QStringList{"resume.bin"})
      << "nothing half-written is left beside it";
}

TEST_F(ResumeTest, ColdStartFromASnapshotShowsItAtOnceWithTheSpinner) {
  start_server();
  start_app();
  enter(1001);
  ASSERT_TRUE(wait([&] { return !app->friends.empty(); }));
  const Value::Array friends = app->friends;
  to_background();

  // The server answers nothing: everything seen comes from the snapshot.
  server.set_silence(true);
  restart_app();
  EXPECT_EQ(app->screen, "home");
  EXPECT_TRUE(app->_screens.value("home")->isVisible());
  EXPECT_TRUE(app->_spinner->showing());
  EXPECT_EQ(test::seen(ui<Header>("home_header")->title->text()), "Aria");
  EXPECT_EQ(app->friends, friends);
  EXPECT_EQ(app->chats->owner(), 1001);

  // A saved conversation comes back as the screen.
  server.set_silence(false);
  ASSERT_TRUE(wait([&] { return app->_entered() && !app->_spinner->showing(); }));
  app->_open_chat("Borin", false);
  to_background();
  server.set_silence(true);
  restart_app();
  EXPECT_EQ(app->screen, "chat");
  EXPECT_EQ(app->chat_with, "Borin");

  // A snapshot of another character, or a damaged one, is ignored: the splash shows.
  config_set("account", "actor", Value(int64_t(1002)));
  restart_app();
  EXPECT_EQ(app->screen, "splash");
  const QByteArray damaged_files[] = {QByteArray("\xc1\xff"), QByteArray("\x93\x01\x02\x03"),
                                      QByteArray()};
  int kept = 0;
  for (const QByteArray& damaged : damaged_files) {
    QFile file(Resume::path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(damaged);
    file.close();
    config_set("account", "actor", Value(int64_t(1001)));
    restart_app();
    EXPECT_EQ(app->screen, "splash") << damaged.toHex().toStdString();
    // Kept aside for a look, never overwritten by the next snapshot nor by the next damaged
    // one: .damaged, .damaged2, .damaged3 ...
    kept += 1;
    for (int k = 0; k < kept; ++k) {
      QFile aside(Resume::path() + Resume::DAMAGED_SUFFIX + (k ? QString::number(k + 1) : ""));
      ASSERT_TRUE(aside.open(QIODevice::ReadOnly)) << k;
      EXPECT_EQ(aside.readAll(), damaged_files[k]) << k;
    }
    EXPECT_FALSE(QFile::exists(Resume::path()));
  }
}

TEST_F(ResumeTest, TapOnAWhisperNotificationOpensTheConversation) {
  start_server();
  start_app();
  enter(1001);
  app.reset();  // ended without a snapshot
  install_plugin();

  // A cold start from the tap: the conversation opens once the character is entered.
  plugin->opened = "message\tBorin";
  SecretStore::instance().reset_for_tests();
  start_app();
  EXPECT_EQ(app->screen, "splash");
  ASSERT_TRUE(wait([&] { return app->_entered() && app->screen == "chat"; }));
  EXPECT_EQ(app->chat_with, "Borin");
  EXPECT_FALSE(app->_chat->edit->hasFocus());

  // With a snapshot the conversation opens at once, before the server answers.
  app->_close_chat();
  to_background();
  plugin->opened = "message\tAlice";
  server.set_silence(true);
  restart_app();
  EXPECT_EQ(app->screen, "chat");
  EXPECT_EQ(app->chat_with, "Alice");
}

TEST_F(ResumeTest, TapsOfOtherKindsLeadToTheirPage) {
  start_server();
  install_plugin();
  start_app();
  enter(1001);
  struct Case {
    const char* opened;
    const char* screen;
    const char* page;
    const char* chat_with;
  };
  // Each tap arrives while the app is on the online page with no conversation.
  const Case cases[] = {
      {"auction_sale\tmine", "home", "auction", ""},
      {"auction_watch\twatch", "home", "auction", ""},
      {"party_mention\tparty", "party", "friends", ""},
      {"guild\tguild", "guild", "friends", ""},
      {"world_mention\tmarket", "world", "friends", ""},
      {"friend_game\tAlice", "home", "friends", ""},
      {"friend_request\tTarn", "home", "friends", ""},
      {"message\tBorin", "chat", "online", "Borin"},
      // Other forms are ignored.
      {"message", "home", "online", ""},
      {"message\t", "home", "online", ""},
      {"message\tBorin\textra", "home", "online", ""},
      {"", "home", "online", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opened);
    app->_close_chat();
    app->_select_page("online");
    plugin->opened = QString::fromUtf8(c.opened);
    to_background();
    const int entries = server.received_count("CompanionEnter");
    to_foreground();
    ASSERT_TRUE(wait_entered_again(entries));
    EXPECT_EQ(app->screen, c.screen);
    EXPECT_EQ(app->page, c.page);
    EXPECT_EQ(app->chat_with, QString::fromUtf8(c.chat_with));
    const QString opened = QString::fromUtf8(c.opened);
    if (opened.startsWith("auction")) {
      EXPECT_EQ(app->_auction->state().section, opened.section('\t', 1));
    }
    if (opened.startsWith("world")) {
      EXPECT_EQ(app->world_channels->current, "market");
    }
  }

  // With the plugin the outermost back action sends the app to the back.
  app->_close_chat();
  app->_select_page("online");
  QTest::keyClick(app.get(), Qt::Key_Escape);  // Esc stays inside the app
  EXPECT_EQ(plugin->moved_to_back, 0);
  QTest::keyClick(app.get(), Qt::Key_Back);
  EXPECT_EQ(plugin->moved_to_back, 1);
  EXPECT_EQ(backgrounded, 0);
}

TEST_F(ResumeTest, QuittingWithoutThePluginWritesThePendingWhispersFirst) {
  start_server();
  start_app();
  enter(1001);
  const QString path = app->chats->path();
  bool written = false;
  Resume::set_background_action([&] {
    ++backgrounded;
    QFile file(path);
    written = file.open(QIODevice::ReadOnly) && file.readAll().contains("последнее слово");
  });
  // Changed in this frame: its write is still pending at the end of the frame.
  app->chats->add("Borin", "Borin", "последнее слово", false);
  QTest::keyClick(app.get(), Qt::Key_Back);
  EXPECT_EQ(backgrounded, 1);
  EXPECT_TRUE(written);
}

TEST_F(ResumeTest, MinimisedDesktopWindowIsTheBackground) {
  start_server();
  start_app();
  enter(1001);
  // The desktop window that shows the app.
  QWidget window;
  DesktopPause::follow(&window);
  window.show();
  window.showMinimized();
  EXPECT_FALSE(app->conn->is_open());
  EXPECT_TRUE(QFile::exists(Resume::path()));
  EXPECT_TRUE(app->notify->held);
  const int entries = server.received_count("CompanionEnter");
  window.showNormal();
  ASSERT_TRUE(wait_entered_again(entries));
  window.hide();
  EXPECT_FALSE(app->conn->is_open());
  window.show();
  ASSERT_TRUE(wait([&] { return app->conn->is_open(); }));
}

}  // namespace
}  // namespace vorn::test
