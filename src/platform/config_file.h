#pragma once

// app.cfg: named sections of typed keys (string, integer, boolean, array, map), written as INI
// sections with JSON-literal values (actor=7, login="demo", message={"on":true}).
// Every writer loads the whole file, changes its own keys and saves the whole file back.
// A missing or damaged file reads as empty; a damaged line is skipped (logged by line number,
// never by content, since values may be secrets), the others are kept.
// Saving is atomic (temp file + rename) and leaves the file readable by the user only.

#include <QString>
#include <QStringList>
#include <functional>
#include <string>

#include "wire/value.h"

namespace vorn {

class ConfigFile {
 public:
  ConfigFile() = default;
  // The settings file in the private data directory.
  static QString default_path();

  // Loads the whole file (missing or unreadable: empty). Returns false when it was missing
  // or could not be read.
  bool load(const QString& path = default_path());
  // Convenience: a freshly loaded copy of the default file.
  static ConfigFile read();
  // Atomic: on failure (logged) the file on disk is left as it was.
  bool save(const QString& path = default_path()) const;

  // The text form that save writes.
  QByteArray to_text() const;
  // Replaces the contents with the parsed text; source names the file in log lines.
  void parse(const QByteArray& text, const QString& source = {});

  bool has(const QString& section, const QString& key) const;
  // Null when absent.
  const Value& get(const QString& section, const QString& key) const;
  // Scalars are converted to the kind asked for ("7" -> 7, 1 -> true ...); absent -> def.
  QString get_string(const QString& section, const QString& key, const QString& def = {}) const;
  qint64 get_int(const QString& section, const QString& key, qint64 def = 0) const;
  bool get_bool(const QString& section, const QString& key, bool def = false) const;

  // A section or key that the file syntax cannot hold (line breaks, "=" in a key, "]" in a
  // section, surrounding blanks, empty) is refused and logged.
  void set(const QString& section, const QString& key, Value value);
  // Erasing an absent key does nothing. A section left without keys disappears.
  void erase(const QString& section, const QString& key);

  QStringList sections() const;
  QStringList keys(const QString& section) const;

 private:
  Value::Map sections_;  // section name -> map of key -> value, in file order
};

// Load, change one key, save: the pattern every writer follows. A file that exists but cannot
// be read is not overwritten (that would lose every other key); false then.
bool config_set(const QString& section, const QString& key, Value value);
bool config_erase(const QString& section, const QString& key);
// The same pattern for a writer that changes several keys at once: change returns false when
// it changed nothing, and the file is then not rewritten.
bool config_update(const std::function<bool(ConfigFile&)>& change);

}  // namespace vorn
