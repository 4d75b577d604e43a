#include "platform/data_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>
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

constexpr QFile::Permissions OWNER_FILE = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions OWNER_DIR = OWNER_FILE | QFile::ExeOwner;

}  // namespace

QString DataDir::path() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  QString dir = QDir::cleanPath(lookup(s.override_dir));
  if (dir != s.created) {
    make_private_dir(dir);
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

bool DataDir::write_private(const QString& file_path, const QByteArray& bytes, QString* error) {
  // A link planted in the file's place would have the write land on whatever it points to
  // (and make that the user's only): the link is kept aside and a file of its own written.
  if (QFileInfo(file_path).isSymLink()) {
    QString aside;
    if (!keep_aside(file_path, LINK_SUFFIX, &aside)) {
      if (error) *error = QStringLiteral("a link stands in its place and cannot be moved");
      return false;
    }
    log_warningf("DataDir: %s was a link; kept as %s, a file written in its place",
                 qUtf8Printable(file_path), qUtf8Printable(aside));
  }
  QSaveFile file(file_path);
  // The temporary file is private before any byte lands in it; the rename keeps that mode.
  // Unbuffered, so a full disk shows as a short write: a buffered flush that wrote part of
  // the bytes reports no error, and the cut file would be committed.
  if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.setPermissions(OWNER_FILE) &&
      file.write(bytes) == bytes.size() && file.commit())
    return true;
  if (error) *error = file.errorString();
  return false;
}

bool DataDir::make_private_dir(const QString& dir) {
  // Level by level, so that every folder made here is private, not only the last.
  if (!QDir(dir).exists()) {
    const QString parent = QFileInfo(QDir::cleanPath(dir)).path();
    if (parent != dir && !QDir(parent).exists() && !make_private_dir(parent)) return false;
    if (!QDir().mkdir(dir)) {
      log_errorf("DataDir: cannot create %s", qUtf8Printable(dir));
      return false;
    }
  }
  if (QFile::setPermissions(dir, OWNER_DIR)) return true;
  log_errorf("DataDir: cannot make %s private", qUtf8Printable(dir));
  return false;
}

std::optional<QJsonObject> DataDir::read_json_object(const QString& file_path, QString* damage) {
  damage->clear();
  QFile file(file_path);
  if (!file.exists()) return std::nullopt;
  if (!file.open(QIODevice::ReadOnly)) {
    *damage = file.errorString();
    return std::nullopt;
  }
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
  if (error.error != QJsonParseError::NoError) {
    *damage = error.errorString();
    return std::nullopt;
  }
  if (!doc.isObject()) {
    *damage = QStringLiteral("not an object");
    return std::nullopt;
  }
  return doc.object();
}

bool DataDir::keep_aside(const QString& file_path, const QString& suffix, QString* aside) {
  // A link counts as taken even when it leads nowhere, and is itself what moves.
  const auto taken = [](const QString& name) {
    const QFileInfo info(name);
    return info.exists() || info.isSymLink();
  };
  QString name = file_path + suffix;
  for (int n = 2; taken(name); ++n) name = file_path + suffix + QString::number(n);
  if (aside) *aside = name;
  return QDir().rename(file_path, name);
}

}  // namespace vorn
