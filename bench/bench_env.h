#pragma once

// What every widget benchmark starts with: the offscreen platform, one QApplication and a
// throwaway data directory, so no run reads or writes the developer's own settings.

#include <QApplication>
#include <QTemporaryDir>

#include "platform/data_dir.h"

namespace vorn::bench {

class BenchEnv {
 public:
  BenchEnv(int& argc, char** argv) : qt_(offscreen(argc), argv) {
    DataDir::set_override(data_.path());
  }

 private:
  // Runs before the QApplication is made, which reads the platform name.
  static int& offscreen(int& argc) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return argc;
  }

  QApplication qt_;
  QTemporaryDir data_;
};

}  // namespace vorn::bench
