#include "platform/data_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/logging.h"

namespace vorn {
namespace {

TEST(DataDir, OverrideThenEnvironmentThenStandardLocation) {
  QTemporaryDir root;
  const QString from_env = root.filePath("env/nested");
  const QString from_arg = root.filePath("arg");
  qputenv("VORN_DATA_DIR", from_env.toUtf8());
  DataDir::set_override({});
  EXPECT_EQ(DataDir::path(), from_env);
  EXPECT_TRUE(QDir(from_env).exists());  // created on first use
  EXPECT_EQ(QFile::permissions(from_env) & (QFile::ReadOther | QFile::ReadGroup),
            QFile::Permissions());

  DataDir::apply_arguments({"vorn", "--data-dir", from_arg});
  EXPECT_EQ(DataDir::file("app.cfg"), from_arg + "/app.cfg");
  DataDir::apply_arguments({"vorn", "--data-dir=" + from_arg + "2"});
  EXPECT_EQ(DataDir::path(), from_arg + "2");

  DataDir::set_override({});
  qunsetenv("VORN_DATA_DIR");
  EXPECT_FALSE(DataDir::path().isEmpty());
  EXPECT_NE(DataDir::path(), from_env);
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
  set_verbose(false);
  qputenv("VORN_VERBOSE", "1");
  init_logging({"vorn"});
  EXPECT_TRUE(verbose());
  qunsetenv("VORN_VERBOSE");
  set_verbose(false);
}

}  // namespace
}  // namespace vorn
