#include "platform/data_dir.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <mutex>

#include "wire/error_log.h"

namespace vorn {

namespace {

struct State {
  std::mutex mutex;
  QString override_dir;
  QString created;  // the last directory made sure of, so path() stays cheap
};

State& state() {
  static State s;
  return s;
}

QString lookup(const QString& override_dir) {
  if (!override_dir.isEmpty()) return override_dir;
  QString env = qEnvironmentVariable("VORN_DATA_DIR");
  if (!env.isEmpty()) return env;
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void make_sure_exists(const QString& dir) {
  if (QDir(dir).exists()) return;
  if (!QDir().mkpath(dir)) {
    log_errorf("DataDir: cannot create %s", qUtf8Printable(dir));
    return;
  }
  QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

QString DataDir::path() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  QString dir = QDir::cleanPath(lookup(s.override_dir));
  if (dir != s.created) {
    make_sure_exists(dir);
    s.created = dir;
  }
  return dir;
}

void DataDir::set_override(const QString& dir) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.override_dir = dir;
  s.created.clear();
}

void DataDir::apply_arguments(const QStringList& arguments) {
  static const QString OPTION = QStringLiteral("--data-dir");
  for (int i = 0; i < arguments.size(); ++i) {
    const QString& arg = arguments[i];
    if (arg == OPTION && i + 1 < arguments.size()) {
      set_override(arguments[i + 1]);
      return;
    }
    if (arg.startsWith(OPTION + '=')) {
      set_override(arg.mid(OPTION.size() + 1));
      return;
    }
  }
}

QString DataDir::file(const QString& name) {
  return path() + '/' + name;
}

}  // namespace vorn
