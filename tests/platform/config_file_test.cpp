/*
 * Exercises settings kept as key=value lines under section headers, from parsing and conversion to
 * saving on disk. A ConfigFile holds the parsed sections in memory, while config_set and
 * config_erase change one key in the file at the default path and must leave the rest alone. Tests
 * that touch the disk create a TempDataDir first, and those that only parse need none. Damaged
 * input is skipped line by line and logged, whereas a file that cannot be read at all blocks the
 * write. The last test covers the JSON conversions on their own.
 */
#include "platform/config_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "platform/json_value.h"
#include "support/file_probe.h"
#include "support/temp_data_dir.h"
#include "wire/error_log.h"

namespace vorn {
namespace {

// A failed assertion returns from this helper only. The calling test is marked as failed but
// carries on.
void write_file(const QString& path, const QByteArray& text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}

TEST(ConfigFile, RoundTripOfEveryKind) {
  test::TempDataDir dir;
  Value::Map notify{{"on", true}, {"sound", "ping"}, {"vibrate", false}};
  // The values are picked to break a careless writer. The big one is 2^53 + 1, which a double
  // cannot hold, so integers must not pass through one. The login text contains quotes, a
  // separator, brackets, a newline and a comment sign, all of which must stay inside one value.
  const std::vector<std::pair<QString, Value>> cases = {
      {"actor", Value(7)},
      {"big", Value(int64_t{9007199254740993})},
      {"negative", Value(-1)},
      {"ratio", Value(0.5)},
      {"login", Value("demo \"quoted\" = [x]\n; not a comment")},
      {"russian", Value("Привет 🕶")},
      {"on", Value(true)},
      {"off", Value(false)},
      {"nothing", Value()},
      {"mute", Value::array({"alice", "bob"})},
      {"message", Value(notify)},
      {"empty_list", Value(Value::Array())},
  };
  ConfigFile out;
  for (const auto& [key, value] : cases) out.set("section", key, value);
  ASSERT_TRUE(out.save());

  // A second object makes sure the values come from the file and not from memory. The key count
  // also covers the null entry, which has to remain a present key.
  ConfigFile in;
  ASSERT_TRUE(in.load());
  EXPECT_EQ(in.keys("section").size(), static_cast<int>(cases.size()));
  for (const auto& [key, value] : cases) {
    EXPECT_TRUE(in.has("section", key)) << key.toStdString();
    EXPECT_EQ(in.get("section", key), value) << key.toStdString();
  }
  EXPECT_EQ(in.get_string("section", "russian"), QString::fromUtf8("Привет 🕶"));
}

TEST(ConfigFile, ScalarConversions) {
  ConfigFile c;
  // Quoted numbers and booleans convert to the type asked for. A list has no integer form and
  // gives the caller's default, and 2.9 is cut to 2, not rounded to 3.
  c.parse("[s]\nnum=\"42\"\nflag=1\ntext=7\nyes=\"true\"\nlist=[1]\nreal=2.9\n");
  EXPECT_EQ(c.get_int("s", "num"), 42);
  EXPECT_TRUE(c.get_bool("s", "flag"));
  EXPECT_EQ(c.get_string("s", "text"), "7");
  EXPECT_TRUE(c.get_bool("s", "yes"));
  EXPECT_EQ(c.get_int("s", "list", -1), -1);
  EXPECT_EQ(c.get_int("s", "real"), 2);
  EXPECT_EQ(c.get_string("s", "absent", "def"), "def");
  EXPECT_EQ(c.get_int("absent", "actor", -1), -1);
  c.parse("[s]\nratio=0.1\n");
  EXPECT_EQ(c.get_string("s", "ratio"), "0.1");
  // A byte-order mark before the first header does not cost the section.
  c.parse("\xEF\xBB\xBF[ui]\nskin=\"dark\"\n");
  EXPECT_EQ(c.get_string("ui", "skin"), "dark");
}

TEST(ConfigFile, WritersKeepOtherKeysAndErasingAbsentKeyDoesNothing) {
  test::TempDataDir dir;
  ASSERT_TRUE(config_set("account", "token", "secret-token"));
  ASSERT_TRUE(config_set("world_seen", "12_world", 99));
  const Value message = Value::map({{"on", true}, {"sound", "ping"}, {"vibrate", false}});
  ASSERT_TRUE(config_set("notify", "message", message));
  ASSERT_TRUE(config_set("ui", "skin", "dark"));
  ASSERT_TRUE(config_set("ui", "skin", "light"));
  ConfigFile c = ConfigFile::read();
  EXPECT_EQ(c.get_string("account", "token"), "secret-token");
  EXPECT_EQ(c.get_int("world_seen", "12_world"), 99);
  EXPECT_EQ(c.get_string("ui", "skin"), "light");
  EXPECT_EQ(c.get("notify", "message"), message);
  // Sections keep the order in which they were first written, and setting the skin twice adds no
  // second "ui".
  EXPECT_EQ(c.sections(), QStringList({"account", "world_seen", "notify", "ui"}));

  QByteArray before = test::file_bytes(ConfigFile::default_path());
  // Erasing a key that is not there counts as success and leaves the file the same byte for byte.
  ASSERT_TRUE(config_erase("account", "actor"));
  EXPECT_EQ(test::file_bytes(ConfigFile::default_path()), before);

  ASSERT_TRUE(config_erase("account", "token"));
  c = ConfigFile::read();
  EXPECT_FALSE(c.has("account", "token"));
  EXPECT_EQ(c.get_int("world_seen", "12_world"), 99);
}

TEST(ConfigFile, MissingOrDamagedFileReadsAsEmpty) {
  test::TempDataDir dir;
  ConfigFile c;
  EXPECT_FALSE(c.load());
  EXPECT_TRUE(c.sections().isEmpty());
  // The text begins with a zero byte, so its length has to come from the array size. Treated as a
  // C string it would be empty.
  static const char garbage[] = "\x00\xff\xfe garbage \x01";
  write_file(ConfigFile::default_path(), QByteArray(garbage, sizeof garbage - 1));
  LogCapture log;
  c.load();
  EXPECT_TRUE(c.sections().isEmpty());
  EXPECT_TRUE(log.contains("ConfigFile: skipped damaged line 1"));
}

TEST(ConfigFile, DamagedLinesAreSkippedAndLoggedWithoutTheirContent) {
  ConfigFile c;
  LogCapture log;
  // The lines after the broken header belong to no section: "lost" must not end up in "account",
  // which was open before it. The later "[account]" adds to the first one, so login and actor are
  // both found there.
  c.parse(
      "orphan=1\n"            // 1: before any section
      "[account]\n"           // 2
      "login=\"demo\"\n"      // 3
      "token=\"abc-secret\n"  // 4: unterminated string
      "actor 7\n"             // 5: no separator
      "; a comment\n"         // 6
      "=5\n"                  // 7: no key
      "[broken\n"             // 8: bad header
      "lost=1\n"              // 9: belongs to the bad header
      "[ui]\n"                // 10
      "skin=\"dark\"\n"       // 11
      "[account]\n"           // 12: repeated header continues the section
      "actor=3\n",            // 13
      "app.cfg");
  EXPECT_EQ(c.sections(), QStringList({"account", "ui"}));
  EXPECT_EQ(c.get_string("account", "login"), "demo");
  EXPECT_EQ(c.get_int("account", "actor"), 3);
  EXPECT_EQ(c.get_string("ui", "skin"), "dark");
  EXPECT_FALSE(c.has("account", "token"));
  for (int line : {1, 4, 5, 7, 8, 9})
    EXPECT_TRUE(log.contains("damaged line " + std::to_string(line) + " ")) << line;
  EXPECT_EQ(log.count("damaged line"), 6u);
  // The unterminated line holds a token, so the log may name the line number but not its text.
  for (const auto& line : log.lines()) EXPECT_EQ(line.find("abc-secret"), std::string::npos);
}

TEST(ConfigFile, KeysTheSyntaxCannotHoldAreRefused) {
  ConfigFile c;
  LogCapture log;
  // Written out, these would read back as something else: a key cut at the first separator, a
  // second line, a header, no key, a trimmed key or a comment. Six keys and one section name make
  // the seven refusals, and no empty section is left behind.
  for (const char* key : {"a=b", "line\nbreak", "[x", "", " padded", "#hash"}) c.set("s", key, 1);
  c.set("bad]section", "k", 1);
  EXPECT_TRUE(c.sections().isEmpty());
  EXPECT_EQ(log.count("ConfigFile: refused key"), 7u);
}

TEST(ConfigFile, SaveIsAtomicAndPrivate) {
  test::TempDataDir dir;
  ASSERT_TRUE(config_set("account", "login", "demo"));
  const QString path = ConfigFile::default_path();
  QByteArray before = test::file_bytes(path);
  constexpr auto OTHERS = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
  EXPECT_EQ(QFile::permissions(path) & OTHERS, QFile::Permissions());
  EXPECT_TRUE(QFile::permissions(path) & QFile::ReadOwner);
  {
    // A crash between writing and renaming: the temp file is never committed.
    QSaveFile crashed(path);
    ASSERT_TRUE(crashed.open(QIODevice::WriteOnly));
    crashed.write("[account]\nlogin=\"half");
  }
  EXPECT_EQ(test::file_bytes(path), before);
  EXPECT_EQ(ConfigFile::read().get_string("account", "login"), "demo");

  // A world-readable file from elsewhere becomes private again on the next save.
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
  ASSERT_TRUE(config_set("ui", "skin", "dark"));
  EXPECT_FALSE(QFile::permissions(path) & QFile::ReadOther);
}

TEST(ConfigFile, UnreadableFileIsNotOverwritten) {
  test::TempDataDir dir;
  // A path that exists but cannot be opened for reading, even by root.
  ASSERT_TRUE(QDir().mkpath(ConfigFile::default_path() + "/keep"));
  LogCapture log;
  // Taking an unreadable file for an empty one would replace everything in it with this single
  // key, so the write has to fail instead.
  EXPECT_FALSE(config_set("ui", "skin", "dark"));
  EXPECT_TRUE(log.contains("cannot be read"));
  EXPECT_TRUE(QDir(ConfigFile::default_path() + "/keep").exists());
}

TEST(JsonValue, LiteralsAndDocuments) {
  bool ok = false;
  EXPECT_EQ(parse_json("7", &ok), Value(7));
  EXPECT_TRUE(ok);
  EXPECT_EQ(parse_json("\"x\""), Value("x"));
  EXPECT_EQ(parse_json("1.25"), Value(1.25));
  // A parsed null equals an empty Value, so the flag is what shows that parsing succeeded.
  EXPECT_EQ(parse_json("null", &ok), Value());
  EXPECT_TRUE(ok);
  // None of these is exactly one complete JSON value. "1,2" would pass if the parser only wrapped
  // its input in brackets to accept bare literals.
  for (const char* bad : {"", "1,2", "1],[2", "{", "tru", "\"open"}) {
    parse_json(bad, &ok);
    EXPECT_FALSE(ok) << bad;
  }
  // JSON objects are unordered: keys come back sorted, so this one is written sorted.
  Value nested = Value::map({{"list", Value::array({1, 2.5, "s", nullptr})}, {"on", true}});
  EXPECT_EQ(parse_json(to_json(nested)), nested);
  EXPECT_EQ(parse_json(to_json(nested, false)), nested);
  // JSON has text keys only, so the integer key 1 is written as "1". Below, bytes become base64,
  // infinity has no JSON form and turns into null, and a newline is escaped so the result stays on
  // one line.
  EXPECT_EQ(to_json(Value::map({{1, "a"}})), "{\"1\":\"a\"}");
  EXPECT_EQ(to_json(Value(Bytes{'h', 'i'})), "\"aGk=\"");
  EXPECT_EQ(to_json(Value(std::numeric_limits<double>::infinity())), "null");
  EXPECT_FALSE(to_json(Value("a\nb")).contains('\n'));
}

}  // namespace
}  // namespace vorn
