/*
 * Keeps a process-wide table from names to objects it does not own: a QPointer turns null when its
 * object is destroyed, so get then returns null and has returns false.
 */
#include "native_singletons.h"

#include <QHash>
#include <QPointer>

namespace vorn {

namespace {
QHash<QString, QPointer<QObject>>& registry() {
  static QHash<QString, QPointer<QObject>> objects;
  return objects;
}
}  // namespace

void NativeSingletons::add(const QString& name, QObject* object) {
  registry().insert(name, object);
}

void NativeSingletons::remove(const QString& name) {
  registry().remove(name);
}

bool NativeSingletons::has(const QString& name) {
  return get(name) != nullptr;
}

QObject* NativeSingletons::get(const QString& name) {
  return registry().value(name).data();
}

}  // namespace vorn
