// Starts Vorn: the phone-shaped window scaled by --scale (default 0.5), the frame loop in real
// mode, and the application root. --tour DIR runs the demo tour on the offscreen platform;
// --opened "kind<TAB>name" starts it as from a tap on that notification.
#include <QApplication>
#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/data_dir.h"
#include "platform/frame_loop.h"
#include "platform/logging.h"
#include "shell/app.h"
#include "shell/desktop_pause.h"
#include "shell/phone_window.h"
#include "shell/phone_window_accessible.h"
#include "shell/tour.h"
#include "vorn_push/desktop_push.h"

namespace {

struct Options {
  QString data_dir;
  double scale = 0.5;
  QString tour_dir;
  QString opened;
  bool ok = true;
};

Options parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "vorn: %s needs a value\n", name);
        options.ok = false;
        return nullptr;
      }
      return argv[++i];
    };
    if (!std::strcmp(arg, "--data-dir")) {
      if (const char* v = value(arg)) options.data_dir = QString::fromLocal8Bit(v);
    } else if (!std::strcmp(arg, "--scale")) {
      if (const char* v = value(arg)) {
        bool number = false;
        const double scale = QByteArray(v).toDouble(&number);
        if (!number || scale <= 0.0) {
          std::fprintf(stderr, "vorn: --scale wants a positive number, not %s\n", v);
          options.ok = false;
        } else {
          options.scale = scale;
        }
      }
    } else if (!std::strcmp(arg, "--tour")) {
      if (const char* v = value(arg)) options.tour_dir = QString::fromLocal8Bit(v);
    } else if (!std::strcmp(arg, "--opened")) {
      if (const char* v = value(arg)) options.opened = QString::fromLocal8Bit(v);
    } else if (std::strcmp(arg, "--verbose") != 0) {
      // Qt's own options (-platform ...) pass through to QApplication.
    }
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse(argc, argv);
  if (!options.ok) {
    std::fprintf(stderr,
                 "usage: vorn [--data-dir DIR] [--scale F] [--verbose] [--tour DIR]"
                 " [--opened \"kind<TAB>name\"]\n");
    return 2;
  }
  if (!options.tour_dir.isEmpty() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QApplication::setApplicationName("vorn");
  vorn::init_logging(QApplication::arguments());
  vorn::PhoneWindowAccessible::install();
  if (!options.data_dir.isEmpty()) vorn::DataDir::set_override(options.data_dir);

  vorn::FrameLoop loop(vorn::FrameLoop::Mode::Real);
  // The desktop's push plugin, registered before the app looks for it.
  vorn::DesktopPush::install(options.opened, &application);
  // Titled by its push registration: "Vorn", with the unread count while there is one.
  vorn::App app;
  // The tour grabs the interface at its logical size; a desktop window shows it scaled.
  std::unique_ptr<vorn::PhoneWindow> window;
  if (options.tour_dir.isEmpty()) {
    window = std::make_unique<vorn::PhoneWindow>(&app, vorn::App::WINDOW_WIDTH,
                                                 vorn::App::WINDOW_HEIGHT, options.scale);
    window->show();
    vorn::DesktopPause::follow(window.get());
  } else {
    app.show();
  }
  loop.start();

  int tour_result = 0;
  if (!options.tour_dir.isEmpty()) {
    auto* tour = new vorn::Tour(app, options.tour_dir, &app);
    QObject::connect(tour, &vorn::Tour::finished, &application, [&](bool ok) {
      tour_result = ok ? 0 : 1;
      QApplication::exit(tour_result);
    });
  }
  const int code = QApplication::exec();
  return options.tour_dir.isEmpty() ? code : tour_result;
}
