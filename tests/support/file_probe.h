#pragma once

// What a test reads of a file on disk: its permission bits and its raw bytes.

#include <sys/stat.h>

#include <QByteArray>
#include <QFile>
#include <QString>

namespace vorn::test {

// The permission bits (0600 ...), or -1 when the file is missing.
inline int file_mode(const QString& path) {
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

inline QByteArray file_bytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace vorn::test
