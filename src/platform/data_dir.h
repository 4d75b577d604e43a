#pragma once

// The app's private data directory: --data-dir, else VORN_DATA_DIR, else the platform's
// standard app data location. Created on first use.

#include <QString>

namespace vorn {

class DataDir {
 public:
  static QString path();
  // Used by main for --data-dir and by tests; an empty path restores the default lookup.
  static void set_override(const QString& dir);
  // path() + "/" + name.
  static QString file(const QString& name);
};

}  // namespace vorn
