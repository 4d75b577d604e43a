/*
 * Keeps settings in a text file of [section] headers and key=value lines, where each value is
 * JSON. In memory they are a map of sections, each a map of keys; the getters convert what they
 * find there or return the caller's default. Parsing logs and skips a damaged line and goes on
 * with the rest. The free functions at the end load the default file, apply a change and write the
 * whole file back, but stop if an existing file cannot be read.
 */
#include "platform/config_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cmath>

#include "platform/data_dir.h"
#include "platform/json_value.h"
#include "wire/error_log.h"

namespace vorn {

namespace {

bool is_blank(QChar c) {
  return c == ' ' || c == '\t';
}

bool has_line_break(const QString& text) {
  return text.contains('\n') || text.contains('\r');
}

// parse trims names and reads line by line, so a name with blank edges would come back changed and
// one with a line break would be split.
bool valid_name(const QString& name) {
  return !name.isEmpty() && !has_line_break(name) && !is_blank(name.front()) &&
         !is_blank(name.back());
}

bool valid_section(const QString& section) {
  // parse applies the same check, so a header like [a]b] is refused on reading as well.
  return valid_name(section) && !section.contains(']');
}

// A key must not look like a section header, a comment or contain the separator.
bool valid_key(const QString& key) {
  return valid_name(key) && !key.contains('=') && !key.startsWith('[') && !key.startsWith(';') &&
         !key.startsWith('#');
}

Value key_value(const QString& text) {
  return Value(text.toStdString());
}

// The keys of one section; empty when the section is absent.
const Value::Map& keys_of(const Value::Map& sections, const QString& section) {
  const std::string name = section.toStdString();
  return sections.get(std::string_view(name)).as_map();
}

bool contains_key(const Value::Map& keys, const QString& key) {
  const std::string name = key.toStdString();
  return keys.contains(name);
}

}  // namespace

QString ConfigFile::default_path() {
  return DataDir::file(QStringLiteral("app.cfg"));
}

// True means the file was read, even if parse skipped some of its lines. False covers a missing
// file as well as an unreadable one; load_change_save tells them apart by checking that the file
// exists.
bool ConfigFile::load(const QString& path) {
  // Emptied before the checks, so a failed load leaves no settings from an earlier one.
  sections_ = Value::Map();
  QFile file(path);
  if (!file.exists()) return false;
  if (!file.open(QIODevice::ReadOnly)) {
    log_errorf("ConfigFile: cannot read %s: %s", qUtf8Printable(path),
               qUtf8Printable(file.errorString()));
    return false;
  }
  parse(file.readAll(), path);
  return true;
}

ConfigFile ConfigFile::read() {
  ConfigFile config;
  // The result is dropped on purpose of use: without a file the caller simply gets an empty
  // config.
  config.load();
  return config;
}

void ConfigFile::parse(const QByteArray& text, const QString& source) {
  // Sections in file order; a repeated header continues the earlier section.
  std::vector<std::pair<std::string, Value::Map>> parsed;
  // The map that receives the keys, or null while no valid header is in force. It points into
  // parsed, whose growth can move the maps, so it must be reassigned whenever open_section runs,
  // as the loop does.
  Value::Map* section = nullptr;
  auto skip = [&](int number) {
    // Only the line number: the content may be a token.
    log_errorf("ConfigFile: skipped damaged line %d of %s", number, qUtf8Printable(source));
  };
  auto open_section = [&](const std::string& name) -> Value::Map* {
    for (auto& [existing, keys] : parsed)
      if (existing == name) return &keys;
    parsed.emplace_back(name, Value::Map());
    return &parsed.back().second;
  };
  // Editors on some systems put a byte-order mark before the first section header.
  const QByteArray UTF8_BOM("\xEF\xBB\xBF");
  const QList<QByteArray> lines = (text.startsWith(UTF8_BOM) ? text.mid(3) : text).split('\n');
  for (int i = 0; i < lines.size(); ++i) {
    // Counted from 1 with blank and comment lines included, so the logged number matches a text
    // editor.
    int number = i + 1;
    QByteArray line = lines[i].trimmed();
    if (line.isEmpty() || line.startsWith(';') || line.startsWith('#')) continue;
    if (line.startsWith('[')) {
      // Drops both brackets and inner blanks: "[ user ]" gives "user".
      QString name = QString::fromUtf8(line.mid(1, line.size() - 2).trimmed());
      // Keys after a broken header must not land in the section before it.
      section =
          line.endsWith(']') && valid_section(name) ? open_section(name.toStdString()) : nullptr;
      if (!section) skip(number);
      continue;
    }
    int eq = line.indexOf('=');
    QString key = QString::fromUtf8(line.left(eq).trimmed());
    bool ok = false;
    // Splits at the first '=', so the value may contain more of them: name="a=b" has the key name.
    // With no '=' (-1) or nothing before it (0) the JSON is not parsed, ok stays false and the
    // line is skipped.
    Value value = eq > 0 ? parse_json(line.mid(eq + 1).trimmed(), &ok) : Value();
    if (!section || !ok || !valid_key(key)) {
      skip(number);
      continue;
    }
    section->set(key_value(key), std::move(value));
  }
  sections_ = Value::Map();
  // Moves the maps out of parsed, so section must not be used from here on.
  for (auto& [name, keys] : parsed) sections_.set(Value(name), Value(std::move(keys)));
}

// Writes only what sections_ holds. Lines starting with ; or # and skipped lines never get there,
// so saving a loaded file leaves them out.
QByteArray ConfigFile::to_text() const {
  QByteArray out;
  for (const auto& [name, keys] : sections_) {
    if (!out.isEmpty()) out += '\n';
    out += '[' + QByteArray::fromStdString(name.as_str()) + "]\n";
    for (const auto& [key, value] : keys.as_map())
      out += QByteArray::fromStdString(key.as_str()) + '=' + to_json(value) + '\n';
  }
  return out;
}

bool ConfigFile::save(const QString& path) const {
  QFileInfo info(path);
  // mkpath(".") creates the file's folder itself along with any missing parents.
  if (!info.dir().exists() && !info.dir().mkpath(".")) {
    log_errorf("ConfigFile: cannot create the folder of %s", qUtf8Printable(path));
    return false;
  }
  QString error;
  if (!DataDir::write_private(path, to_text(), &error)) {
    log_errorf("ConfigFile: cannot write %s: %s", qUtf8Printable(path), qUtf8Printable(error));
    return false;
  }
  return true;
}

bool ConfigFile::has(const QString& section, const QString& key) const {
  return contains_key(keys_of(sections_, section), key);
}

// For a stored key the reference points into this config; copy the value before a set, erase or
// load that could replace it.
const Value& ConfigFile::get(const QString& section, const QString& key) const {
  const std::string name = key.toStdString();
  return keys_of(sections_, section).get(std::string_view(name));
}

QString ConfigFile::get_string(const QString& section, const QString& key,
                               const QString& def) const {
  const Value& v = get(section, key);
  switch (v.kind()) {
    case Value::Kind::String:
      return QString::fromStdString(v.as_str());
    case Value::Kind::Int:
      return QString::number(v.as_int());
    case Value::Kind::Real:
      // The fewest digits that read back as the same double, so 0.1 gives "0.1".
      return QString::number(v.as_real(), 'g', QLocale::FloatingPointShortest);
    case Value::Kind::Bool:
      return v.as_bool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
      return def;
  }
}

qint64 ConfigFile::get_int(const QString& section, const QString& key, qint64 def) const {
  const Value& v = get(section, key);
  switch (v.kind()) {
    case Value::Kind::Int:
      return v.as_int();
    case Value::Kind::Real:
      return v.as_whole(def);
    case Value::Kind::Bool:
      return v.as_bool() ? 1 : 0;
    case Value::Kind::String: {
      bool ok = false;
      // The whole trimmed text has to be a decimal 64-bit number: " 42 " gives 42, while "42px"
      // and "4.5" give def.
      qint64 n = QString::fromStdString(v.as_str()).trimmed().toLongLong(&ok);
      return ok ? n : def;
    }
    default:
      return def;
  }
}

bool ConfigFile::get_bool(const QString& section, const QString& key, bool def) const {
  const Value& v = get(section, key);
  switch (v.kind()) {
    case Value::Kind::Bool:
      return v.as_bool();
    case Value::Kind::Int:
      return v.as_int() != 0;
    case Value::Kind::Real:
      return v.as_real() != 0.0;
    case Value::Kind::String: {
      // Case and outer blanks do not matter, so " Yes " is true. Other texts give def: the string
      // "2" does, although the number 2 is true.
      QString text = QString::fromStdString(v.as_str()).trimmed().toLower();
      if (text == "true" || text == "1" || text == "yes" || text == "on") return true;
      if (text == "false" || text == "0" || text == "no" || text == "off") return false;
      return def;
    }
    default:
      return def;
  }
}

void ConfigFile::set(const QString& section, const QString& key, Value value) {
  if (!valid_section(section) || !valid_key(key)) {
    log_errorf("ConfigFile: refused key %s/%s that the file cannot hold", qUtf8Printable(section),
               qUtf8Printable(key));
    return;
  }
  // Edits a copy and puts it back, as keys_of gives only const access. For an absent section the
  // copy starts empty, and storing it creates the section.
  Value::Map keys = keys_of(sections_, section);
  keys.set(key_value(key), std::move(value));
  sections_.set(key_value(section), Value(std::move(keys)));
}

void ConfigFile::erase(const QString& section, const QString& key) {
  if (!has(section, key)) return;
  Value::Map keys = keys_of(sections_, section);
  keys.erase(key_value(key));
  // A section that loses its last key goes too, so no bare header is written.
  if (keys.empty())
    sections_.erase(key_value(section));
  else
    sections_.set(key_value(section), Value(std::move(keys)));
}

QStringList ConfigFile::sections() const {
  QStringList names;
  for (const auto& entry : sections_) names << QString::fromStdString(entry.first.as_str());
  return names;
}

QStringList ConfigFile::keys(const QString& section) const {
  QStringList names;
  for (const auto& entry : keys_of(sections_, section))
    names << QString::fromStdString(entry.first.as_str());
  return names;
}

namespace {

// change returns false when it changed nothing; the file is then not rewritten.
template <typename Change>
bool load_change_save(Change change) {
  const QString path = ConfigFile::default_path();
  ConfigFile config;
  // A missing file is a normal start from an empty config. One that exists but failed to load must
  // stop here, because saving would replace its contents with the new change alone.
  if (!config.load(path) && QFileInfo::exists(path)) {
    log_errorf("ConfigFile: %s exists but cannot be read; left unchanged", qUtf8Printable(path));
    return false;
  }
  // Nothing to change counts as success.
  if (!change(config)) return true;
  return config.save(path);
}

}  // namespace

bool config_set(const QString& section, const QString& key, Value value) {
  return load_change_save([&](ConfigFile& config) {
    // Moving the captured value out is fine because load_change_save calls the change at most
    // once.
    config.set(section, key, std::move(value));
    return true;
  });
}

bool config_erase(const QString& section, const QString& key) {
  return load_change_save([&](ConfigFile& config) {
    // An absent key leaves the file untouched, and config_erase still returns true.
    if (!config.has(section, key)) return false;
    config.erase(section, key);
    return true;
  });
}

// Groups several edits into one load and one save. If change returns false, whatever it did to the
// config is discarded with that local object.
bool config_update(const std::function<bool(ConfigFile&)>& change) {
  return load_change_save(change);
}

}  // namespace vorn
