// What the app keeps on disk is the user's only: every file it writes in its data dir is 0600
// and every folder 0700, also when the dir or an older file was made open to all.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDirIterator>
#include <QFile>

#include "chat/chat_screen.h"
#include "shell/app_fixture.h"
#include "support/file_probe.h"

namespace vorn::test {
namespace {

class PrivateFilesTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    old_mask = ::umask(022);
  }
  void TearDown() override {
    AppTest::TearDown();
    ::umask(old_mask);
  }
  mode_t old_mask = 0;
};

TEST_F(PrivateFilesTest, EveryFileTheAppWritesIsTheUsersOnly) {
  constexpr auto OPEN_TO_ALL = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                               QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                               QFile::ExeOther;
  ASSERT_TRUE(QFile::setPermissions(data.path(), OPEN_TO_ALL));
  // A history an older version left readable by everyone.
  QFile old(data.file("chats_1001.json"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write(R"({"history":{},"unread":{},"last_id":0})");
  old.close();
  ASSERT_TRUE(QFile::setPermissions(
      old.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
  DataDir::set_override(data.path());  // the app makes sure of its dir on first use

  start_server();
  start_app();
  enter(1001);
  app->_open_chat("Tarn");
  ASSERT_TRUE(wait([&] { return app->screen == "chat"; }));
  app->_chat->edit->insert("hello");
  click_widget(app->_chat->findChild<QPushButton*>("chat_send"));
  ASSERT_TRUE(wait([&] { return !server.sent("WhisperResult").empty(); }));
  app->_chat->edit->insert("a draft");
  app->_on_app_state(Qt::ApplicationHidden);  // the snapshot and the drafts go to disk

  QStringList seen;
  QDirIterator it(data.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    seen << it.fileName();
    EXPECT_EQ(file_mode(path), it.fileInfo().isDir() ? 0700 : 0600) << qPrintable(path);
  }
  EXPECT_EQ(file_mode(data.path()), 0700);
  for (const char* name : {"app.cfg", "chats_1001.json", "resume.bin", "drafts_1001.json"})
    EXPECT_TRUE(seen.contains(name)) << name << " was not written: " << qPrintable(seen.join(' '));
  EXPECT_TRUE(file_bytes(data.file("chats_1001.json")).contains("hello"));
}

}  // namespace
}  // namespace vorn::test
