#pragma once

// A private data directory for one test: set as the app's data dir while the object lives.

#include <QTemporaryDir>

#include "platform/data_dir.h"

namespace vorn::test {

class TempDataDir {
 public:
  TempDataDir() { DataDir::set_override(dir_.path()); }
  ~TempDataDir() { DataDir::set_override({}); }
  TempDataDir(const TempDataDir&) = delete;
  TempDataDir& operator=(const TempDataDir&) = delete;

  QString path() const { return dir_.path(); }
  QString file(const QString& name) const { return dir_.filePath(name); }

 private:
  QTemporaryDir dir_;
};

}  // namespace vorn::test
