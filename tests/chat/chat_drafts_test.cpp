// Drafts on their own: per character, at most 200 (the one left alone longest goes), one
// write per frame into a private file, a damaged file kept aside, and nothing on disk for a
// store without an owner.

#include "chat/chat_drafts.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "kit/bidi_text.h"
#include "platform/frame_loop.h"
#include "platform/logging.h"
#include "support/file_probe.h"
#include "support/temp_data_dir.h"

namespace vorn {
namespace {

constexpr qint64 OWNER = 1001;

class ChatDraftsTest : public ::testing::Test {
 protected:
  QString path(qint64 owner = OWNER) const {
    return data.file(QString("drafts_%1.json").arg(owner));
  }
  QJsonObject file_drafts() const {
    return QJsonDocument::fromJson(test::file_bytes(path())).object().value("drafts").toObject();
  }

  test::TempDataDir data;
  FrameLoop loop{FrameLoop::Mode::Manual};
};

TEST_F(ChatDraftsTest, DraftsComeBackForTheirCharacterOnlyAndBlankTextIsNone) {
  {
    ChatDrafts drafts(OWNER);
    drafts.set(ChatDrafts::whisper_key("Alice"), "встретимся у ворот");
    drafts.set(ChatDrafts::channel_key("guild"), "кто в подземелье?");
    drafts.set(ChatDrafts::whisper_key("Borin"), "first");
    drafts.set(ChatDrafts::whisper_key("Borin"), "   ");
    loop.step(0.016);  // written at the end of the frame
  }
  EXPECT_EQ(test::file_mode(path()), 0600);
  ChatDrafts again(OWNER);
  EXPECT_EQ(again.text(ChatDrafts::whisper_key("Alice")), "встретимся у ворот");
  EXPECT_EQ(again.text(ChatDrafts::channel_key("guild")), "кто в подземелье?");
  EXPECT_EQ(again.text(ChatDrafts::whisper_key("Borin")), "");
  EXPECT_EQ(again.count(), 2);

  ChatDrafts other(1002);
  EXPECT_EQ(other.count(), 0);
  ChatDrafts none;
  none.set(ChatDrafts::whisper_key("Alice"), "x");
  none.flush();
  EXPECT_TRUE(none.path().isEmpty());
  EXPECT_EQ(test::file_mode(path(0)), -1);
}

TEST_F(ChatDraftsTest, ManyChangesInOneFrameWriteOnceAndTheLimitDropsTheOldest) {
  ChatDrafts drafts(OWNER);
  for (int i = 0; i < ChatDrafts::MAX_DRAFTS + 5; ++i)
    drafts.set(ChatDrafts::whisper_key(QString("P%1").arg(i)), QString("draft %1").arg(i));
  EXPECT_TRUE(drafts.write_pending());
  EXPECT_EQ(test::file_mode(path()), -1);  // nothing written before the frame ends
  loop.step(0.016);
  EXPECT_FALSE(drafts.write_pending());
  EXPECT_EQ(drafts.count(), ChatDrafts::MAX_DRAFTS);
  EXPECT_EQ(file_drafts().size(), ChatDrafts::MAX_DRAFTS);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(file_drafts().contains(QString("whisper:P%1").arg(i)));
  EXPECT_TRUE(file_drafts().contains("whisper:P5"));
  // Touching an old draft keeps it: the next one over the limit pushes out the next oldest.
  drafts.set(ChatDrafts::whisper_key("P5"), "changed");
  drafts.set(ChatDrafts::whisper_key("new"), "one more");
  EXPECT_EQ(drafts.text(ChatDrafts::whisper_key("P5")), "changed");
  EXPECT_EQ(drafts.text(ChatDrafts::whisper_key("P6")), "");
}

// A file holding more than the limit (an old build's, or a tampered one) keeps the drafts
// changed last and is written back trimmed, so the next start reads only those.
TEST_F(ChatDraftsTest, AFileOverTheLimitKeepsTheNewestAndIsWrittenBackTrimmed) {
  constexpr int COUNT = 3 * ChatDrafts::MAX_DRAFTS;
  QJsonObject entries;
  for (int i = 0; i < COUNT; ++i) {
    const int age = (i * 7) % COUNT;  // written in no order of their times
    entries.insert(ChatDrafts::whisper_key(QString("P%1").arg(age)),
                   QJsonObject{{"text", QString("draft %1").arg(age)}, {"at", double(1000 + age)}});
  }
  {
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{{"drafts", entries}}).toJson());
  }
  AppLogCapture log;
  ChatDrafts drafts(OWNER);
  EXPECT_EQ(drafts.count(), ChatDrafts::MAX_DRAFTS);
  EXPECT_EQ(log.count("the newest are kept"), 1u);
  const int oldest_kept = COUNT - ChatDrafts::MAX_DRAFTS;
  EXPECT_EQ(drafts.text(ChatDrafts::whisper_key(QString("P%1").arg(oldest_kept))),
            QString("draft %1").arg(oldest_kept));
  EXPECT_EQ(drafts.text(ChatDrafts::whisper_key(QString("P%1").arg(oldest_kept - 1))), "");
  EXPECT_TRUE(drafts.write_pending());
  loop.step(0.016);
  EXPECT_EQ(file_drafts().size(), ChatDrafts::MAX_DRAFTS);
  EXPECT_TRUE(file_drafts().contains(QString("whisper:P%1").arg(COUNT - 1)));
  // A new draft still pushes out the one left alone longest.
  drafts.set(ChatDrafts::whisper_key("new"), "one more");
  EXPECT_EQ(drafts.text(ChatDrafts::whisper_key(QString("P%1").arg(oldest_kept))), "");
  EXPECT_EQ(drafts.count(), ChatDrafts::MAX_DRAFTS);
}

TEST_F(ChatDraftsTest, ADamagedFileIsKeptAsideAndNeverOverwritten) {
  for (const QByteArray& damaged : {QByteArray(R"({"drafts":{"whisper:A)"), QByteArray("[1]")}) {
    SCOPED_TRACE(damaged.toStdString());
    {
      QFile file(path());
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(damaged);
    }
    AppLogCapture log;
    ChatDrafts drafts(OWNER);
    EXPECT_EQ(drafts.count(), 0);
    EXPECT_TRUE(log.contains("ChatDrafts: ") && log.contains("could not be read"));
    drafts.set(ChatDrafts::whisper_key("Alice"), "new");
    drafts.flush();
  }
  EXPECT_EQ(test::file_bytes(path() + ChatDrafts::DAMAGED_SUFFIX), R"({"drafts":{"whisper:A)");
  EXPECT_EQ(test::file_bytes(path() + ChatDrafts::DAMAGED_SUFFIX + "2"), "[1]");
  EXPECT_EQ(file_drafts().value("whisper:Alice").toObject().value("text").toString(), "new");
}

TEST_F(ChatDraftsTest, ThePreviewIsOneShortLine) {
  ChatDrafts drafts;
  const QString key = ChatDrafts::whisper_key("Alice");
  EXPECT_EQ(drafts.preview(key), "");
  drafts.set(key, "  привет,\tкак дела  ");
  EXPECT_EQ(drafts.preview(key), "Черновик: " + isolate("привет, как дела"));
  drafts.set(key, QString(60, 'x'));
  EXPECT_EQ(drafts.preview(key),
            "Черновик: " + isolate(QString(ChatDrafts::PREVIEW_MAX, 'x') + "…"));
  // Emoji codes read as their names, cut with the rest after that.
  drafts.set(key, ":ky_smile: да :ky_nope: " + QString(40, 'y'));
  EXPECT_EQ(drafts.preview(key),
            "Черновик: " + isolate(":Улыбка: да :ky_nope: " + QString(18, 'y') + "…"));
  // An override typed into the field ends with the draft.
  drafts.set(key, QString::fromUtf8("\u202eолов"));
  EXPECT_TRUE(drafts.preview(key).endsWith(QChar(0x2069)));
}

}  // namespace
}  // namespace vorn
