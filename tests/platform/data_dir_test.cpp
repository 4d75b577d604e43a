/*
 * Checks where the app keeps its files, how private files are written there, and how log lines are
 * captured, sorted into categories and printed. The data directory is resolved from an override
 * first, then the environment, then the platform's standard place. The override, the environment
 * variables and the verbose flag belong to the whole process, so the tests set a known state first
 * and clear what they changed.
 */
#include "platform/data_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/logging.h"

namespace vorn {
namespace {

TEST(DataDir, OverrideThenEnvironmentThenStandardLocation) {
  QTemporaryDir root;
  const QString from_env = root.filePath("env/nested");
  const QString from_arg = root.filePath("arg");
  qputenv("VORN_DATA_DIR", from_env.toUtf8());
  // An empty override means none, which lets the environment variable decide.
  DataDir::set_override({});
  EXPECT_EQ(DataDir::path(), from_env);
  EXPECT_TRUE(QDir(from_env).exists());  // created on first use
  EXPECT_EQ(QFile::permissions(from_env) & (QFile::ReadOther | QFile::ReadGroup),
            QFile::Permissions());

  // The option is accepted both as two arguments and joined with "=". The "2" at the end makes the
  // second path differ, so a leftover from the first call would show.
  DataDir::apply_arguments({"vorn", "--data-dir", from_arg});
  EXPECT_EQ(DataDir::file("app.cfg"), from_arg + "/app.cfg");
  DataDir::apply_arguments({"vorn", "--data-dir=" + from_arg + "2"});
  EXPECT_EQ(DataDir::path(), from_arg + "2");

  DataDir::set_override({});
  qunsetenv("VORN_DATA_DIR");
  EXPECT_FALSE(DataDir::path().isEmpty());
  EXPECT_NE(DataDir::path(), from_env);
}

// A link planted where a private file is written is kept aside, never written through: what
// it points to stays as it was, and the file becomes one of the app's own.
TEST(DataDir, AWriteNeverFollowsALinkInTheFilesPlace) {
  QTemporaryDir root;
  const QString other = root.filePath("other.json");
  {
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"keep": true})");
  }
  ASSERT_TRUE(
      QFile::setPermissions(other, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
  // Read back after setting, so the later comparison uses the mode the file system really holds.
  const QFile::Permissions other_mode = QFile::permissions(other);
  struct Case {
    const char* what;
    QString target;
  };
  const Case cases[] = {{"a link to another file", other},
                        {"a link that leads nowhere", root.filePath("missing.json")},
                        {"a second link kept beside the first", other}};
  const QString path = root.filePath("chats_1001.json");
  QStringList asides;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(QFile::link(c.target, path));
    AppLogCapture log;
    ASSERT_TRUE(DataDir::write_private(path, R"({"history": {}})"));
    EXPECT_EQ(log.count("was a link; kept as"), 1u);
    const QFileInfo written(path);
    EXPECT_FALSE(written.isSymLink());
    EXPECT_EQ(written.permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    QFile back(path);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), R"({"history": {}})");
    QFile kept(other);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), R"({"keep": true})");
    EXPECT_EQ(QFile::permissions(other), other_mode);
    // Writing through the dangling link would have created its target.
    EXPECT_FALSE(QFile::exists(root.filePath("missing.json")));
    // Clears the name for the next case's link. The links set aside stay, so each later case has
    // to find a free name.
    ASSERT_TRUE(QFile::remove(path));
    // Qt lists broken links only with the System filter, and the second link leads nowhere.
    asides = QDir(root.path()).entryList({"chats_1001.json.link*"}, QDir::System | QDir::Files);
  }
  // The first link kept gets no number, and the following ones count from 2, so no earlier one is
  // overwritten.
  EXPECT_EQ(asides, (QStringList{"chats_1001.json.link", "chats_1001.json.link2",
                                 "chats_1001.json.link3"}));
  EXPECT_EQ(QFileInfo(root.filePath("chats_1001.json.link3")).symLinkTarget(), other);
}

TEST(Logging, CaptureSeesCoreAndQtLinesAndCategoriesFollowPrefixes) {
  set_verbose(false);
  AppLogCapture capture;
  log_error("Packet: unknown action id 17");
  qCWarning(lc_kit) << "picture missing";
  log_info(lc_wire, "Connected with protocol: ");
  EXPECT_TRUE(capture.contains("Packet: unknown action id 17"));
  EXPECT_TRUE(capture.contains("picture missing"));
  // Not printed while verbose is off, but still captured.
  EXPECT_TRUE(capture.contains("Connected with protocol: "));
  // The category comes from the text before the colon, and an unknown prefix falls back to the
  // general one.
  EXPECT_STREQ(category_for_line("Packet: x").categoryName(), "vorn.wire");
  EXPECT_STREQ(category_for_line("ConfigFile: x").categoryName(), "vorn.platform");
  EXPECT_STREQ(category_for_line("Something: x").categoryName(), "vorn");
}

TEST(Logging, VerboseFromArgumentsOrEnvironment) {
  set_verbose(false);
  init_logging({"vorn"});
  EXPECT_FALSE(verbose());
  init_logging({"vorn", "--verbose"});
  EXPECT_TRUE(verbose());
  // Cleared again so that only the environment variable can turn it on in the next call.
  set_verbose(false);
  qputenv("VORN_VERBOSE", "1");
  init_logging({"vorn"});
  EXPECT_TRUE(verbose());
  qunsetenv("VORN_VERBOSE");
  set_verbose(false);
}

}  // namespace
}  // namespace vorn
