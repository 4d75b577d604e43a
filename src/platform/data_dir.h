#pragma once

// The app's private data directory: --data-dir, else VORN_DATA_DIR, else the platform's
// standard app data location. On first use it is created if needed and made readable by the
// user only, whoever made it; every file the app writes there is the user's only too.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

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

  // What a link found in the place of a file to write becomes (plus "2", "3" ...).
  static constexpr const char* LINK_SUFFIX = ".link";

  // Writes a file atomically (a temporary file moved into place, so a crash keeps the last
  // one), readable and writable by the user only. Never through a link: one in its place is
  // kept aside (LINK_SUFFIX) and a file of its own written. False, with the reason in error,
  // when it could not; the old file is then unchanged.
  static bool write_private(const QString& file_path, const QByteArray& bytes,
                            QString* error = nullptr);
  // The JSON object a file holds. Nothing when there is no such file, or when it cannot be
  // read or holds no object: then damage says why (it stays empty for a missing file).
  static std::optional<QJsonObject> read_json_object(const QString& file_path, QString* damage);
  // Moves a file that could not be read out of the way, to the first free name of
  // file_path + suffix, then + suffix + "2", "3" ...: an earlier one kept aside is never
  // overwritten. False when it could not be moved; aside gets the new name.
  static bool keep_aside(const QString& file_path, const QString& suffix, QString* aside);
  // Creates a folder with its parents when needed and makes it (and the parents it made)
  // the user's only.
  static bool make_private_dir(const QString& dir);
};

}  // namespace vorn
