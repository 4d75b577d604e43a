#pragma once

// The app's private data directory: --data-dir, else VORN_DATA_DIR, else the platform's
// standard app data location. Created on first use, readable by the user only.

#include <QString>
#include <QStringList>

namespace vorn {

class DataDir {
 public:
  static QString path();
  // Used by main for --data-dir and by tests; an empty path restores the default lookup.
  static void set_override(const QString& dir);
  // Takes "--data-dir DIR" or "--data-dir=DIR" from the command line, when present.
  static void apply_arguments(const QStringList& arguments);
  // path() + "/" + name.
  static QString file(const QString& name);
};

}  // namespace vorn
