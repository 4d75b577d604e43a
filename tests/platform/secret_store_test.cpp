#include "platform/secret_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QFile>
#if VORN_HAVE_KEYCHAIN
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#endif
#include <QObject>
#include <QTest>
#include <QTimer>
#include <memory>
#include <optional>

#include "platform/config_file.h"
#include "platform/logging.h"
#include "support/file_probe.h"
#include "support/secret_service_entry.h"
#include "support/temp_data_dir.h"

// Two runs cover the two homes of the token (tools/test.sh provides both):
// - SecretStoreKeyring.* need a real Secret Service: they run inside tools/with_keyring.sh,
//   which sets VORN_EXPECT_KEYRING=1, so they never touch a developer's own keyring. The
//   script also names its daemon (VORN_KEYRING_DAEMON_PID) and the throwaway keyring's
//   password file (VORN_KEYRING_PASSWORD_FILE) for the tests that stall or lock it.
// - SecretStoreFallback.* need a process without a session bus; they hide the bus address
//   themselves, and skip inside the keyring run.

namespace vorn {
namespace {

constexpr int ANSWER_WAIT_MS = 10000;
const QString TOKEN = QStringLiteral("tok-7f3a9c41e2b8d05a");
const QString OTHER_TOKEN = QStringLiteral("tok-second-51c0aa9e");
constexpr const char* FALLBACK_LINE = "the login token is kept in the settings file";

bool keyring_expected() {
  return qgetenv("VORN_EXPECT_KEYRING") == "1";
}

// Reads the secret through the store and waits for the answer. The store runs its jobs in
// order, so this also waits for every write and erase started before.
std::optional<QString> read_back(const QString& name = SecretStore::TOKEN_NAME) {
  QObject context;
  std::optional<QString> result;
  SecretStore::instance().read(name, &context, [&](bool ok, QString value) {
    result = ok ? std::optional<QString>(value) : std::optional<QString>(QString("<failed>"));
  });
  (void)QTest::qWaitFor([&] { return result.has_value(); }, ANSWER_WAIT_MS);
  return result;
}

using test::file_bytes;
using test::file_mode;
using test::secret_service_entry;

#if VORN_HAVE_KEYCHAIN
// Locks and unlocks the keyring of tools/with_keyring.sh through gnome-keyring's D-Bus API, so
// a test can watch a store that answers at start-up and then refuses writes.
class KeyringLock {
 public:
  static constexpr const char* SERVICE = "org.freedesktop.secrets";
  static constexpr const char* PATH = "/org/freedesktop/secrets";
  static constexpr const char* COLLECTION = "/org/freedesktop/secrets/collection/login";

  ~KeyringLock() {
    if (locked_) unlock();
  }
  bool lock() {
    QDBusMessage call =
        QDBusMessage::createMethodCall(SERVICE, PATH, "org.freedesktop.Secret.Service", "Lock");
    call << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(COLLECTION)});
    locked_ = QDBusConnection::sessionBus().call(call).type() == QDBusMessage::ReplyMessage;
    return locked_;
  }
  // With the password the script keeps for its throwaway keyring.
  bool unlock() {
    QFile file(qEnvironmentVariable("VORN_KEYRING_PASSWORD_FILE"));
    if (!file.open(QIODevice::ReadOnly)) return false;
    QDBusMessage open = QDBusMessage::createMethodCall(
        SERVICE, PATH, "org.freedesktop.Secret.Service", "OpenSession");
    open << QString("plain") << QVariant::fromValue(QDBusVariant(QString()));
    const QDBusMessage session = QDBusConnection::sessionBus().call(open);
    if (session.type() != QDBusMessage::ReplyMessage || session.arguments().size() < 2)
      return false;
    QDBusArgument secret;
    secret.beginStructure();
    secret << session.arguments()[1].value<QDBusObjectPath>() << QByteArray() << file.readAll()
           << QString("text/plain");
    secret.endStructure();
    QDBusMessage unlock = QDBusMessage::createMethodCall(
        SERVICE, PATH, "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface",
        "UnlockWithMasterPassword");
    unlock << QVariant::fromValue(QDBusObjectPath(COLLECTION)) << QVariant::fromValue(secret);
    const bool ok = QDBusConnection::sessionBus().call(unlock).type() == QDBusMessage::ReplyMessage;
    if (ok) locked_ = false;
    return ok;
  }

 private:
  bool locked_ = false;
};
#endif

// Forgets everything the store knows in this process, as a fresh app start would.
void restart() {
  SecretStore::instance().reset_for_tests();
  SecretStore::instance().start();
}

class SecretStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { SecretStore::instance().reset_for_tests(); }
  void TearDown() override {
    for (const std::string& line : log.lines()) {
      EXPECT_EQ(line.find(TOKEN.toStdString()), std::string::npos) << line;
      EXPECT_EQ(line.find(OTHER_TOKEN.toStdString()), std::string::npos) << line;
    }
    SecretStore::instance().reset_for_tests();
  }
  QString config_path() const { return data_dir.file("app.cfg"); }
  QString file_token() const {
    ConfigFile config;
    config.load(config_path());
    return config.get_string("account", "token", "<absent>");
  }

  test::TempDataDir data_dir;
  AppLogCapture log;
};

// ---------------------------------------------------------------------------------------------
// With a real Secret Service.

class SecretStoreKeyring : public SecretStoreTest {
 protected:
  void SetUp() override {
    if (!keyring_expected())
      GTEST_SKIP() << "needs the private keyring session of tools/with_keyring.sh "
                      "(VORN_EXPECT_KEYRING=1); tools/test.sh runs it";
    SecretStoreTest::SetUp();
    SecretStore::instance().start();
    ASSERT_FALSE(SecretStore::instance().using_settings_file())
        << "the keyring of tools/with_keyring.sh did not answer";
  }
  void TearDown() override {
    if (keyring_expected()) {
      // The keyring outlives this test; leave it empty for the next one.
      SecretStore::instance().erase_token();
      read_back();
    }
    SecretStoreTest::TearDown();
  }
};

TEST_F(SecretStoreKeyring, SavedTokenSurvivesRestartUntilErased) {
  SecretStore& store = SecretStore::instance();
  config_set("account", "login", Value("demo"));
  EXPECT_FALSE(store.has_token());

  store.set_token(TOKEN);
  EXPECT_EQ(store.token(), TOKEN) << "token() changes at once";
  EXPECT_EQ(read_back(), TOKEN);
  EXPECT_EQ(secret_service_entry(), TOKEN);
  EXPECT_FALSE(file_bytes(config_path()).contains(TOKEN.toUtf8()));
  EXPECT_EQ(file_token(), "<absent>");

  restart();
  EXPECT_FALSE(store.using_settings_file());
  EXPECT_EQ(store.token(), TOKEN);

  store.set_token(OTHER_TOKEN);
  EXPECT_EQ(read_back(), OTHER_TOKEN);
  restart();
  EXPECT_EQ(store.token(), OTHER_TOKEN);

  store.erase_token();
  EXPECT_FALSE(store.has_token());
  EXPECT_EQ(read_back(), "");
  EXPECT_EQ(secret_service_entry(), "");
  restart();
  EXPECT_FALSE(store.has_token());
  EXPECT_EQ(ConfigFile::read().get_string("account", "login"), "demo");
  EXPECT_EQ(log.count(FALLBACK_LINE), 0u);
}

TEST_F(SecretStoreKeyring, EachDataDirKeepsItsOwnToken) {
  SecretStore& store = SecretStore::instance();
  store.set_token(TOKEN);
  ASSERT_EQ(read_back(), TOKEN);
  {
    // A second install (--data-dir elsewhere) starts signed out and saves its own token. The
    // first data dir is back in use when this block ends, however it ends.
    struct BackToFirst {
      QString dir;
      ~BackToFirst() { DataDir::set_override(dir); }
    } back{data_dir.path()};
    test::TempDataDir other;
    restart();
    EXPECT_FALSE(store.using_settings_file());
    EXPECT_FALSE(store.has_token());
    store.set_token(OTHER_TOKEN);
    ASSERT_EQ(read_back(), OTHER_TOKEN);
    restart();
    EXPECT_EQ(store.token(), OTHER_TOKEN);
    store.erase_token();
    EXPECT_EQ(read_back(), "");
  }
  restart();
  EXPECT_EQ(store.token(), TOKEN);
}

TEST_F(SecretStoreKeyring, TokenLeftInSettingsFileMovesIntoStore) {
  SecretStore& store = SecretStore::instance();
  store.set_token(OTHER_TOKEN);
  ASSERT_EQ(read_back(), OTHER_TOKEN);
  // An earlier build kept the token in app.cfg, at its old mode; it is the newer one.
  config_set("account", "token", Value(TOKEN.toStdString()));
  config_set("account", "actor", Value(7));
  QFile::setPermissions(config_path(),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

  restart();
  EXPECT_FALSE(store.using_settings_file());
  EXPECT_EQ(store.token(), TOKEN);
  EXPECT_FALSE(file_bytes(config_path()).contains(TOKEN.toUtf8()));
  EXPECT_EQ(file_token(), "<absent>");
  EXPECT_EQ(ConfigFile::read().get_int("account", "actor", -1), 7);
  EXPECT_TRUE(log.contains("moved \"account\"/\"token\" from the settings file"));

  EXPECT_EQ(secret_service_entry(), TOKEN);
  restart();
  EXPECT_EQ(store.token(), TOKEN) << "now read from the store";
}

TEST_F(SecretStoreKeyring, EraseWhileStoreWasAbsentReachesStoreLater) {
  SecretStore& store = SecretStore::instance();
  store.set_token(TOKEN);
  ASSERT_EQ(read_back(), TOKEN);
  // A run without the store signed out: it left the empty value in the settings file.
  config_set("account", "token", Value(""));

  restart();
  EXPECT_FALSE(store.has_token());
  EXPECT_EQ(read_back(), "");
  EXPECT_EQ(file_token(), "<absent>");
  restart();
  EXPECT_FALSE(store.has_token());
}

// Stops the keyring daemon of tools/with_keyring.sh while it lives: a store that hangs.
class StalledKeyring {
 public:
  StalledKeyring() : pid_(qEnvironmentVariableIntValue("VORN_KEYRING_DAEMON_PID")) {
    stalled_ = pid_ > 0 && ::kill(pid_, SIGSTOP) == 0;
  }
  ~StalledKeyring() {
    if (stalled_) ::kill(pid_, SIGCONT);
  }
  bool stalled() const { return stalled_; }

 private:
  pid_t pid_;
  bool stalled_ = false;
};

TEST_F(SecretStoreKeyring, KeyringThatDoesNotAnswerCountsAsAbsent) {
  SecretStore& store = SecretStore::instance();
  config_set("account", "token", Value(TOKEN.toStdString()));
  store.reset_for_tests();
  {
    StalledKeyring keyring;
    ASSERT_TRUE(keyring.stalled()) << "VORN_KEYRING_DAEMON_PID names no process of ours";
    store.start();
    EXPECT_TRUE(store.using_settings_file());
    EXPECT_EQ(store.token(), TOKEN);
    EXPECT_TRUE(log.contains("did not answer"));
    store.set_token(OTHER_TOKEN);
    EXPECT_EQ(file_token(), OTHER_TOKEN);
  }
  restart();
  EXPECT_FALSE(store.using_settings_file());
  EXPECT_EQ(store.token(), OTHER_TOKEN);
  EXPECT_EQ(file_token(), "<absent>");
}

TEST_F(SecretStoreKeyring, TokenSavedWhileStartWaitsEndsInStore) {
  SecretStore& store = SecretStore::instance();
  store.reset_for_tests();
  // start() waits in a local event loop; a timer that fires there saves a token.
  QTimer::singleShot(0, [&] { store.set_token(TOKEN); });
  store.start();
  EXPECT_FALSE(store.using_settings_file());
  EXPECT_EQ(store.token(), TOKEN);
  EXPECT_EQ(secret_service_entry(), TOKEN);
  EXPECT_EQ(file_token(), "<absent>");
}

#if VORN_HAVE_KEYCHAIN
TEST_F(SecretStoreKeyring, StoreThatRefusesWritesHandsTokenToSettingsFile) {
  SecretStore& store = SecretStore::instance();
  KeyringLock keyring;
  ASSERT_TRUE(keyring.lock());

  store.set_token(TOKEN);
  EXPECT_EQ(store.token(), TOKEN);
  ASSERT_TRUE(QTest::qWaitFor([&] { return store.using_settings_file(); }, ANSWER_WAIT_MS));
  EXPECT_EQ(file_token(), TOKEN);
  EXPECT_EQ(file_mode(config_path()), 0600);
  store.set_token(OTHER_TOKEN);
  EXPECT_EQ(file_token(), OTHER_TOKEN);
  EXPECT_EQ(log.count(FALLBACK_LINE), 1u);

  // Once the keyring answers again the next start takes the token over.
  ASSERT_TRUE(keyring.unlock());
  restart();
  EXPECT_FALSE(store.using_settings_file());
  EXPECT_EQ(store.token(), OTHER_TOKEN);
  EXPECT_EQ(secret_service_entry(), OTHER_TOKEN);
  EXPECT_EQ(file_token(), "<absent>");
}
#endif

// ---------------------------------------------------------------------------------------------
// Without a session bus: the settings file holds the token.

class SecretStoreFallback : public SecretStoreTest {
 protected:
  void SetUp() override {
    if (keyring_expected())
      GTEST_SKIP() << "the settings-file path runs in the run without a keyring";
    SecretStoreTest::SetUp();
    started_without_bus_ = qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"}) {
      saved_env_.emplace_back(name, qgetenv(name));
      qunsetenv(name);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_env_)
      if (!value.isNull()) qputenv(name, value);
    SecretStoreTest::TearDown();
  }

  bool started_without_bus_ = false;
  std::vector<std::pair<const char*, QByteArray>> saved_env_;
};

TEST_F(SecretStoreFallback, NoBusMeansSettingsFileSaidOnce) {
  struct Case {
    const char* what;
    const char* bus_address;  // nullptr: none
  };
  const Case cases[] = {
      {"no session bus address", nullptr},
      {"an address nobody listens on", "unix:path=/nonexistent/vorn-no-bus"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A process that once reached a real bus keeps that connection; only the first case
    // proves anything there.
    if (c.bus_address && !started_without_bus_) continue;
    if (c.bus_address) qputenv("DBUS_SESSION_BUS_ADDRESS", c.bus_address);
    SecretStore& store = SecretStore::instance();
    store.reset_for_tests();
    config_erase("account", "token");
    log.clear();

    store.start();
    EXPECT_TRUE(store.using_settings_file());
    EXPECT_FALSE(store.has_token());
    store.set_token(TOKEN);
    store.set_token(OTHER_TOKEN);
    store.start();
    EXPECT_EQ(read_back(), OTHER_TOKEN);
    EXPECT_EQ(file_token(), OTHER_TOKEN);
    EXPECT_EQ(log.count(FALLBACK_LINE), 1u);
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
}

TEST_F(SecretStoreFallback, TokenInSettingsFileIsPrivateAndSingle) {
  SecretStore& store = SecretStore::instance();
  // A file from an earlier build, readable by everyone.
  config_set("account", "token", Value(TOKEN.toStdString()));
  config_set("ui", "skin", Value("light"));
  QFile::setPermissions(config_path(),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

  store.start();
  EXPECT_TRUE(store.using_settings_file());
  EXPECT_EQ(store.token(), TOKEN);
  EXPECT_EQ(file_mode(config_path()), 0600);

  store.set_token(OTHER_TOKEN);
  const QByteArray text = file_bytes(config_path());
  EXPECT_EQ(text.count(OTHER_TOKEN.toUtf8()), 1);
  EXPECT_FALSE(text.contains(TOKEN.toUtf8()));
  EXPECT_EQ(file_mode(config_path()), 0600);
  restart();
  EXPECT_EQ(store.token(), OTHER_TOKEN);

  store.erase_token();
  EXPECT_FALSE(file_bytes(config_path()).contains(OTHER_TOKEN.toUtf8()));
  EXPECT_EQ(file_token(), "") << "kept empty so a store that returns erases its copy too";
  restart();
  EXPECT_FALSE(store.has_token());
  EXPECT_EQ(ConfigFile::read().get_string("ui", "skin"), "light");
}

TEST_F(SecretStoreFallback, AnswersArriveLaterAndOnlyWhileContextLives) {
  SecretStore& store = SecretStore::instance();
  store.start();
  ASSERT_TRUE(store.using_settings_file());

  auto context = std::make_unique<QObject>();
  int written = 0;
  std::optional<QString> read;
  store.write("token", TOKEN, context.get(), [&](bool ok) { written += ok ? 1 : 100; });
  store.read("token", context.get(), [&](bool ok, QString value) {
    if (ok) read = value;
  });
  EXPECT_EQ(written, 0) << "done runs later, as with the store";
  EXPECT_TRUE(QTest::qWaitFor([&] { return read.has_value(); }, ANSWER_WAIT_MS));
  EXPECT_EQ(written, 1);
  EXPECT_EQ(read, TOKEN);

  bool called = false;
  store.erase("token", context.get(), [&](bool) { called = true; });
  context.reset();
  QTest::qWait(20);
  EXPECT_FALSE(called);
  EXPECT_EQ(file_token(), "") << "the erase itself still happened";
}

}  // namespace
}  // namespace vorn
