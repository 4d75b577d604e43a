#pragma once

// The platform's registry of named native singletons: objects that native code provides (the
// push plugin) and the app looks up by name. An object leaves the registry when it is
// destroyed.
//
// Interface thread only.

#include <QObject>
#include <QString>

namespace vorn {

class NativeSingletons {
 public:
  // Replaces an object registered under the same name.
  static void add(const QString& name, QObject* object);
  static void remove(const QString& name);
  static bool has(const QString& name);
  // Null when none.
  static QObject* get(const QString& name);
};

}  // namespace vorn
