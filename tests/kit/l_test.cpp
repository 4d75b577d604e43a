/*
 * Checks how L picks a language, translates texts and adapts numbers and paths, then holds the
 * project's sources and its English table to each other. The LTest cases share L's static state,
 * so each sets the language or resets the table before it asks for a text. The scanner half is a
 * small C++ lexer: translated_literals walks a source text, steps over comments and strings, and
 * has parse_literal decode call arguments to UTF-8. Those decoded texts are then looked up as keys
 * in data/i18n_en.json, after a sample snippet has pinned the lexer's own behaviour.
 */
#include "platform/l.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "kit_fixture.h"
#include "platform/config_file.h"

namespace vorn::test {
namespace {

class LTest : public KitTest {
 protected:
  // Each call overwrites the same table.json, since WriteOnly truncates. The local QFile closes on
  // return, so the text is on disk before L opens the path.
  QString write_table(const QByteArray& text) {
    const QString path = dir_.filePath("table.json");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
  }
};

TEST_F(LTest, LanguageComesFromSettingsOnceAndUnknownCodesAreRussian) {
  EXPECT_EQ(L::current(), "ru");  // no app.cfg
  struct Case {
    const char* stored;
    const char* expected;
  };
  for (const Case& c : {Case{"en", "en"}, Case{"ru", "ru"}, Case{"de", "ru"}, Case{"", "ru"}}) {
    // Drops the kept code so the stored one is read again; without it the "ru" found above would
    // stay and the "en" case would fail.
    L::reset();
    ASSERT_TRUE(config_set("ui", "language", Value(c.stored)));
    EXPECT_EQ(L::current(), c.expected) << c.stored;
  }
  // The kept code is not read again; set_language replaces it without writing the file.
  ASSERT_TRUE(config_set("ui", "language", Value("en")));
  L::reset();
  EXPECT_EQ(L::current(), "en");
  ASSERT_TRUE(config_set("ui", "language", Value("ru")));
  EXPECT_EQ(L::current(), "en");
  L::set_language("ru");
  EXPECT_EQ(L::current(), "ru");
  EXPECT_EQ(ConfigFile::read().get_string("ui", "language"), "ru");
  // The check above could not tell a write from no write, as both values were "ru"; switching to
  // "en" while the file still says "ru" can.
  L::set_language("en");
  EXPECT_EQ(ConfigFile::read().get_string("ui", "language"), "ru");
}

TEST_F(LTest, TranslatesOnlyInEnglishAndFallsBackToRussian) {
  L::reset(write_table(R"({"Войти": "Sign in", "%s: %s": "%s: %s", "Х": 5})"));
  L::set_language("ru");
  EXPECT_EQ(L::t("Войти"), "Войти");
  L::set_language("en");
  EXPECT_EQ(L::t("Войти"), "Sign in");
  EXPECT_EQ(L::t(QStringLiteral("Войти")), "Sign in");
  EXPECT_EQ(L::t("Выйти"), "Выйти");  // no entry
  EXPECT_EQ(L::t("Х"), "Х");          // not a text
}

// Removing the file is the probe: had t loaded the table while the language was Russian, "Sign in"
// would still come back after the switch to English.
TEST_F(LTest, RussianNeverReadsTheTable) {
  const QString path = write_table(R"({"Войти": "Sign in"})");
  L::reset(path);
  L::set_language("ru");
  EXPECT_EQ(L::t("Войти"), "Войти");
  QFile::remove(path);  // the table is first read when English needs it
  L::set_language("en");
  EXPECT_EQ(L::t("Войти"), "Войти");
}

TEST_F(LTest, MissingOrMalformedTableLeavesRussian) {
  // Three ways to be unusable: broken syntax, valid JSON that is an array and not an object, and
  // an empty file.
  for (const QByteArray& text :
       {QByteArray("{not json"), QByteArray("[\"Войти\"]"), QByteArray()}) {
    L::reset(write_table(text));
    L::set_language("en");
    EXPECT_EQ(L::t("Войти"), "Войти") << text.constData();
    // Read once: a good table written afterwards is not picked up.
    write_table(R"({"Войти": "Sign in"})");
    EXPECT_EQ(L::t("Войти"), "Войти");
  }
  L::reset(dir_.filePath("absent.json"));
  L::set_language("en");
  EXPECT_EQ(L::t("Войти"), "Войти");
}

TEST_F(LTest, DecimalAndDataPath) {
  L::set_language("ru");
  EXPECT_EQ(L::decimal("1.5"), "1,5");
  // Each point is replaced, not just the first.
  EXPECT_EQ(L::decimal("1.2.3"), "1,2,3");
  EXPECT_EQ(L::data_path("data/location_names.json"), "data/location_names.json");
  L::set_language("en");
  EXPECT_EQ(L::decimal("1.5"), "1.5");
  // The English variant puts "_en" before the extension, but not for any path: the sound below
  // keeps its name.
  EXPECT_EQ(L::data_path("data/location_names.json"), "data/location_names_en.json");
  EXPECT_EQ(L::data_path("sounds/a.wav"), "sounds/a.wav");
}

TEST_F(LTest, PackagedTableIsReadFromResources) {
  L::set_language("en");
  EXPECT_EQ(L::t("в приложении"), "in the app");
}

// ---- Every literal passed to L::t has an English entry ----------------------------------

void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // Three bytes: the lead byte carries the top four bits, the others six bits each. U+2014 gives
    // 0xE2, 0x80, 0x94.
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// The cast matters because bytes of UTF-8 letters are negative where char is signed, and isalnum
// is undefined for those.
bool is_ident(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

void skip_space(const std::string& s, size_t& i) {
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
}

// Parses one ordinary C++ string literal at i (after an optional u8/u/U/L prefix); false when
// there is none. Raw strings are read too.
bool parse_literal(const std::string& s, size_t& i, std::string& out) {
  // Works on a copy, so i moves only on success. Text is appended to out without clearing it,
  // which lets a caller join adjacent literals by calling again.
  size_t j = i;
  for (const char* prefix : {"u8", "u", "U", "L"}) {
    const size_t n = std::strlen(prefix);
    // A prefix counts only when a quote or R follows, so a name that merely starts with u or L is
    // not taken for a literal.
    if (s.compare(j, n, prefix) == 0 && j + n < s.size() && (s[j + n] == '"' || s[j + n] == 'R')) {
      j += n;
      break;
    }
  }
  if (j + 1 < s.size() && s[j] == 'R' && s[j + 1] == '"') {
    const size_t open = s.find('(', j + 2);
    if (open == std::string::npos) return false;
    // The closing mark repeats the delimiter: for R"CODE( it is )CODE", so a plain )" inside the
    // text does not end it.
    const std::string close = ")" + s.substr(j + 2, open - j - 2) + "\"";
    const size_t end = s.find(close, open + 1);
    if (end == std::string::npos) return false;
    out += s.substr(open + 1, end - open - 1);
    i = end + close.size();
    return true;
  }
  if (j >= s.size() || s[j] != '"') return false;
  for (++j; j < s.size() && s[j] != '"'; ++j) {
    if (s[j] != '\\') {
      out += s[j];
      continue;
    }
    // A backslash at the very end reads the null that std::string keeps at size(); the loop then
    // stops and the literal counts as unterminated.
    const char e = s[++j];
    switch (e) {
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case 'a':
        out += '\a';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'v':
        out += '\v';
        break;
      // Takes as many hex digits as follow, as C++ does, and keeps one byte: \x41 is 4 * 16 + 1 =
      // 65, "A".
      case 'x': {
        uint32_t v = 0;
        while (j + 1 < s.size() && std::isxdigit(static_cast<unsigned char>(s[j + 1]))) {
          v = v * 16 + uint32_t(std::stoul(std::string(1, s[++j]), nullptr, 16));
        }
        out += char(v);
        break;
      }
      case 'u':
      case 'U': {
        const size_t n = e == 'u' ? 4 : 8;
        append_utf8(out, uint32_t(std::stoul(s.substr(j + 1, n), nullptr, 16)));
        // Leaves j on the last digit; the loop's own ++j steps past it.
        j += n;
        break;
      }
      default:
        if (e >= '0' && e <= '7') {
          uint32_t v = uint32_t(e - '0');
          // At most two more digits, three in total: \101 goes 1, 8, 65, which is "A".
          for (int k = 0; k < 2 && j + 1 < s.size() && s[j + 1] >= '0' && s[j + 1] <= '7'; ++k) {
            v = v * 8 + uint32_t(s[++j] - '0');
          }
          out += char(v);
        } else {
          out += e;  // \" \' \\ \?
        }
    }
  }
  if (j >= s.size()) return false;
  i = j + 1;
  return true;
}

// The texts of every L::t("...") / L.t("...") call whose argument is only string literals
// (adjacent literals joined, QStringLiteral / QString::fromUtf8 wrappers allowed). Comments,
// strings and character literals elsewhere are skipped.
std::vector<std::string> translated_literals(const std::string& s) {
  std::vector<std::string> found;
  size_t i = 0;
  while (i < s.size()) {
    // Comments are tested before quotes, so an apostrophe or quote inside a comment opens nothing.
    if (s.compare(i, 2, "//") == 0) {
      i = s.find('\n', i);
      if (i == std::string::npos) break;
      continue;
    }
    if (s.compare(i, 2, "/*") == 0) {
      i = s.find("*/", i + 2);
      if (i == std::string::npos) break;
      i += 2;
      continue;
    }
    // Parsed only to jump past it, so a call spelled inside a string is not counted. An
    // unterminated string ends the scan with what was found so far.
    if (s[i] == '"' || (s[i] == 'R' && i + 1 < s.size() && s[i + 1] == '"')) {
      std::string ignored;
      if (!parse_literal(s, i, ignored)) break;
      continue;
    }
    // Without this step the quote in '"' would open a string and swallow the code after it.
    if (s[i] == '\'') {
      for (++i; i < s.size() && s[i] != '\''; ++i) {
        if (s[i] == '\\') ++i;
      }
      ++i;
      continue;
    }
    // The character before must not belong to a name: CALL::t is refused, while app.L.t passes
    // because a point precedes the L.
    const bool call = (s.compare(i, 5, "L::t(") == 0 || s.compare(i, 4, "L.t(") == 0) &&
                      (i == 0 || !is_ident(s[i - 1]));
    if (!call) {
      ++i;
      continue;
    }
    size_t j = i + (s[i + 1] == ':' ? 5 : 4);
    skip_space(s, j);
    // Number of closing brackets owed to a wrapper, consumed before the call's own bracket is
    // looked for.
    int wrappers = 0;
    for (const char* wrapper : {"QStringLiteral(", "QString::fromUtf8(", "QString("}) {
      if (s.compare(j, std::strlen(wrapper), wrapper) == 0) {
        j += std::strlen(wrapper);
        wrappers = 1;
        skip_space(s, j);
        break;
      }
    }
    std::string text;
    bool any = false;
    // Each round appends to the same text, so "Два " and "слова" on two lines become one key.
    while (parse_literal(s, j, text)) {
      any = true;
      skip_space(s, j);
    }
    for (int k = 0; k < wrappers && j < s.size() && s[j] == ')'; ++k) {
      ++j;
      skip_space(s, j);
    }
    // Something else after the literals, such as the + in "%s" + suffix, means the text is not
    // known here and the call is dropped. Testing any instead of the text keeps an empty literal
    // countable.
    if (any && j < s.size() && (s[j] == ')' || s[j] == ',')) found.push_back(text);
    // Goes on right after the parsed part, not after the whole call, so a call nested in a later
    // argument is found too.
    i = j > i ? j : i + 1;
  }
  return found;
}

TEST(LScanner, FindsLiteralArgumentsOnly) {
  const std::string code = R"CODE(
    a = L::t("Войти");
    b = L::t( "Два "
              "слова" );
    c = L::t(QStringLiteral("Обёрнутый"));
    d = L::t(u8"Тире \u2014 и \"кавычки\" \x41\101\\");
    e = L::t(name);               // not a literal
    f = L::t("%s" + suffix);      // not only literals
    // L::t("В комментарии")
    /* L::t("В блоке") */
    g = "L::t(\"В строке\")";
    h = CALL::t("Чужой");
    i = app.L.t("Точка");
    j = L::t(R"(Сырой "текст")");
    k = '"'; l = L::t("После кавычки");
  )CODE";
  const std::vector<std::string> expected = {
      "Войти", "Два слова",       "Обёрнутый",    "Тире \u2014 и \"кавычки\" AA\\",
      "Точка", "Сырой \"текст\"", "После кавычки"};
  EXPECT_EQ(translated_literals(code), expected);
}

TEST(LScanner, EveryTranslatedLiteralInTheSourcesHasAnEnglishEntry) {
  const QString root = QString::fromUtf8(VORN_SOURCE_DIR);
  QFile table_file(root + "/data/i18n_en.json");
  ASSERT_TRUE(table_file.open(QIODevice::ReadOnly));
  const QJsonObject table = QJsonDocument::fromJson(table_file.readAll()).object();
  // A table that fails to parse also yields an empty object, so it stops here instead of reporting
  // each text as missing.
  ASSERT_FALSE(table.isEmpty());

  std::vector<std::string> missing;
  int calls = 0;
  QDirIterator it(root + "/src", {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile source(it.next());
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    for (const std::string& text : translated_literals(source.readAll().toStdString())) {
      ++calls;
      if (!table.contains(QString::fromStdString(text))) {
        missing.push_back(text + "  (" + it.fileName().toStdString() + ")");
      }
    }
  }
  // With a wrong folder or a scanner that finds nothing, the missing list would be empty and the
  // test would pass without checking anything.
  EXPECT_GT(calls, 0);
  std::string report;
  for (const std::string& line : missing) report += "\n  " + line;
  EXPECT_TRUE(missing.empty()) << "texts without an English entry in data/i18n_en.json:" << report;
}

TEST(LScanner, TableIsAFlatObjectOfTextsWithSortedKeys) {
  QFile table_file(QString::fromUtf8(VORN_SOURCE_DIR) + "/data/i18n_en.json");
  ASSERT_TRUE(table_file.open(QIODevice::ReadOnly));
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(table_file.readAll(), &error);
  ASSERT_TRUE(doc.isObject()) << error.errorString().toStdString();
  std::vector<std::string> keys;
  const QJsonObject object = doc.object();
  for (auto it = object.begin(); it != object.end(); ++it) {
    EXPECT_TRUE(it.value().isString()) << it.key().toStdString();
    keys.push_back(it.key().toStdString());
  }
  // The file itself must list them sorted (byte order of UTF-8 = code point order), so
  // additions from several people merge cleanly.
  table_file.seek(0);
  // The parsed object cannot show the order: QJsonObject sorts its keys and holds a repeated key
  // once. So the lines are read again as text.
  std::vector<std::string> in_file;
  const QStringList lines = QString::fromUtf8(table_file.readAll()).split('\n');
  for (const QString& line : lines) {
    if (line.startsWith("  \"")) {
      // Turns one line into an object of its own: the trimmed line loses its trailing comma and
      // gains braces. A value that spans lines fails to parse here.
      const QJsonDocument one = QJsonDocument::fromJson(
          ("{" + line.trimmed().chopped(line.trimmed().endsWith(',') ? 1 : 0) + "}").toUtf8());
      ASSERT_TRUE(one.isObject()) << "not one entry per line: " << line.toStdString();
      in_file.push_back(one.object().begin().key().toStdString());
    }
  }
  // An entry with another indent, or a second one on the same line, is not collected above and
  // shows up as a difference in size.
  EXPECT_EQ(in_file.size(), keys.size()) << "one entry per line, two-space indent";
  EXPECT_TRUE(std::is_sorted(in_file.begin(), in_file.end()));
  // Equal keys are neighbours once the order is sorted, so comparing neighbours finds duplicates.
  EXPECT_TRUE(std::adjacent_find(in_file.begin(), in_file.end()) == in_file.end());
}

}  // namespace
}  // namespace vorn::test
