// One QApplication for the whole test executable, on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Tests never touch the developer's own keyring: only the private keyring session that the
  // test script starts (VORN_EXPECT_KEYRING=1) is used; elsewhere the settings-file path runs.
  if (qEnvironmentVariable("VORN_EXPECT_KEYRING") != "1") {
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("XDG_RUNTIME_DIR");
  }
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
