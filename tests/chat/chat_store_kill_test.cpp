// Kill safety of the whisper store's file: a child process keeps adding messages and writing
// them, and is killed at random moments. Every time, the file that is left parses and holds
// every message of the last write the child finished.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

#include "chat/chat_store.h"
#include "platform/data_dir.h"

namespace vorn {
namespace {

constexpr qint64 OWNER = 7;
constexpr int PEERS = 60;
constexpr int PREFILL = 3000;  // a file of a few hundred KiB, so kills land inside writes
constexpr char CHILD_DIR_ENV[] = "VORN_CHAT_KILL_CHILD_DIR";
constexpr char WROTE[] = "wrote ";

QString peer_of(int i) {
  return QString("Peer%1").arg(i % PEERS);
}
QString text_of(int i) {
  return QString("message %1 ").arg(i) + QString(80, QChar('x'));
}

// The child: only runs when the parent starts this executable with the directory set.
TEST(ChatStoreKillChild, KeepsAddingAndWriting) {
  const QString dir = qEnvironmentVariable(CHILD_DIR_ENV);
  if (dir.isEmpty()) GTEST_SKIP() << "run by ChatStoreKillTest only";
  DataDir::set_override(dir);
  ChatStore store(OWNER);
  int i = 0;
  for (; i < PREFILL; ++i) store.add(peer_of(i), peer_of(i), text_of(i), false);
  QElapsedTimer took;
  for (;; ++i) {
    took.start();
    store.flush();
    std::printf("%s%d %lld\n", WROTE, i - 1, took.nsecsElapsed() / 1000);
    std::fflush(stdout);
    store.add(peer_of(i), peer_of(i), text_of(i), false);
  }
}

TEST(ChatStoreKillTest, TheFileSurvivesAKillAtAnyMoment) {
  QRandomGenerator random(20261230);
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    QTemporaryDir dir;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(CHILD_DIR_ENV, dir.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({"--gtest_filter=ChatStoreKillChild.*"});
    child.start();
    ASSERT_TRUE(child.waitForStarted());

    // Kill after a random number of finished writes, at a random point of the next one.
    const int kill_after = int(random.bounded(1, 8));
    int last_done = -1, writes = 0;
    qint64 write_usec = 0;
    QByteArray pending_output;
    auto read_lines = [&] {
      pending_output += child.readAllStandardOutput();
      int end;
      while ((end = pending_output.indexOf('\n')) >= 0) {
        const QByteArray line = pending_output.left(end);
        pending_output.remove(0, end + 1);
        if (line.startsWith(WROTE)) {
          const QList<QByteArray> fields = line.mid(int(sizeof(WROTE)) - 1).split(' ');
          last_done = fields.value(0).toInt();
          write_usec = fields.value(1).toLongLong();
          ++writes;
        }
      }
    };
    while (writes < kill_after && child.state() == QProcess::Running) {
      child.waitForReadyRead(10000);
      read_lines();
    }
    const QString path = dir.filePath(QString("chats_%1.json").arg(OWNER));
    if (round % 2 == 0) {
      // The random delay is what places the kill inside the write; nothing is waited for.
      QThread::usleep(random.bounded(quint64(write_usec + 1)));
    } else {
      // The moment the file on disk changes: a file rewritten in place is half-written then.
      const qint64 size = QFileInfo(path).size();
      QElapsedTimer spin;
      spin.start();
      while (QFileInfo(path).size() == size && spin.elapsed() < 2000) {
      }
    }
    child.kill();
    ASSERT_TRUE(child.waitForFinished());
    read_lines();
    ASSERT_GE(last_done, PREFILL - 1) << "the child never finished a write";

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonParseError error{};
    const QJsonObject history =
        QJsonDocument::fromJson(file.readAll(), &error).object()["history"].toObject();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << qPrintable(error.errorString());
    int total = 0;
    for (const QJsonValue& list : history) total += int(list.toArray().size());
    // The last finished write, or the one after it if the kill came just after its rename.
    EXPECT_GE(total, last_done + 1);
    EXPECT_LE(total, last_done + 2);
    for (int i = 0; i <= last_done; i += 97) {
      const QJsonArray list = history[peer_of(i)].toArray();
      ASSERT_GT(list.size(), i / PEERS);
      EXPECT_EQ(list[i / PEERS]["text"].toString(), text_of(i));
    }
  }
}

}  // namespace
}  // namespace vorn
