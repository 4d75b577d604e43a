/*
 * Keeps the interface language and the English table in one State, both filled on first use.
 * current() reads the stored language once, and t() loads the table only when a text is first
 * asked for in English. set_language() replaces the language but leaves a loaded table in place,
 * so switching back and forth reads the file once.
 */
#include "platform/l.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/config_file.h"

namespace vorn {

namespace {

struct State {
  QString language;  // empty until first use
  bool table_loaded = false;
  QHash<QString, QString> table;
  QString table_path = L::TABLE_PATH;
};

State& state() {
  static State s;
  return s;
}

// The match is exact, so "EN" or "en_US" also becomes "ru". The result is never empty, which lets
// an empty language mean "not read yet".
QString normalized(const QString& code) {
  return code == QLatin1String("en") ? code : "ru";
}

// A missing or malformed table leaves every text in Russian; the "" -> "" entry marks the
// table as read so the file is not opened again.
void load_table(State& s) {
  // Set before the file is opened, so a failed load is not tried again by t(); reset() clears it.
  s.table_loaded = true;
  s.table.clear();
  QFile file(s.table_path);
  QJsonParseError error{};
  const QJsonDocument doc = file.open(QIODevice::ReadOnly)
                                ? QJsonDocument::fromJson(file.readAll(), &error)
                                : QJsonDocument();
  if (!doc.isObject()) {
    s.table.insert(QString(), QString());
    return;
  }
  const QJsonObject object = doc.object();
  for (auto it = object.begin(); it != object.end(); ++it) {
    // An entry whose value is not a string is skipped, and t() then returns its text untranslated.
    if (it.value().isString()) s.table.insert(it.key(), it.value().toString());
  }
}

}  // namespace

QString L::current() {
  State& s = state();
  if (s.language.isEmpty()) {
    s.language = normalized(ConfigFile::read().get_string("ui", "language", "ru"));
  }
  return s.language;
}

QString L::t(const char* text) {
  return t(QString::fromUtf8(text));
}

QString L::t(const QString& text) {
  if (current() != QLatin1String("en")) return text;
  State& s = state();
  if (!s.table_loaded) load_table(s);
  const auto it = s.table.constFind(text);
  return it == s.table.constEnd() ? text : it.value();
}

void L::set_language(const QString& code) {
  state().language = normalized(code);
}

QString L::decimal(const QString& number_text) {
  if (current() == QLatin1String("en")) return number_text;
  QString out = number_text;
  // Every point is replaced, not just the first: "1.5 / 2.5" becomes "1,5 / 2,5".
  return out.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString L::data_path(const QString& path) {
  if (current() != QLatin1String("en") || !path.endsWith(QLatin1String(".json"))) return path;
  return path.chopped(5) + QLatin1String("_en.json");
}

void L::reset(const QString& table_path) {
  State& s = state();
  s.language.clear();
  s.table_loaded = false;
  s.table.clear();
  s.table_path = table_path;
}

}  // namespace vorn
