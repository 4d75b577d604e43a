// Starts Vorn. Until the application root exists this opens a plain window titled "Vorn".
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <cstdio>

int main(int argc, char** argv) {
  const bool has_display = !qEnvironmentVariableIsEmpty("DISPLAY") ||
                           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
  if (!has_display) {
    std::puts("vorn: no display available; nothing to show.");
    return 0;
  }
  QApplication app(argc, argv);
  QLabel window("Vorn");
  window.setWindowTitle("Vorn");
  window.resize(540, 1170);
  window.show();
  return app.exec();
}
