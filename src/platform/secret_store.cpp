#include "platform/secret_store.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include "platform/config_file.h"
#include "platform/data_dir.h"
#include "platform/logging.h"
#include "wire/error_log.h"

#if VORN_HAVE_KEYCHAIN
#include <qt6keychain/keychain.h>
#if defined(Q_OS_LINUX) && !defined(Q_OS_ANDROID)
#include <QDBusConnection>
#define VORN_SECRET_SERVICE_OVER_DBUS 1
#endif
#endif

namespace vorn {

namespace {

QString settings_key(const QString& name) {
  return QStringLiteral("\"%1\"/\"%2\"").arg(SecretStore::SETTINGS_SECTION, name);
}

// One answer of the store to a job that start() waits for.
struct Answer {
  bool answered = false;
  // Reads and erases count "nothing saved under the name" as ok.
  bool ok = false;
  QString value;
  QString error;
};

#if VORN_HAVE_KEYCHAIN
template <typename JobType>
JobType* make_job(const QString& name) {
  auto* job = new JobType(QString::fromLatin1(SecretStore::SERVICE));
  job->setAutoDelete(true);
  // QtKeychain's own fallback would write the secret in plain text to a QSettings file.
  job->setInsecureFallback(false);
  job->setKey(SecretStore::store_key(name));
  return job;
}

bool answer_ok(const QKeychain::Job* job, bool missing_is_ok) {
  return job->error() == QKeychain::NoError ||
         (missing_is_ok && job->error() == QKeychain::EntryNotFound);
}

// Starts the job and spins a local event loop until it answers or ANSWER_TIMEOUT_SEC runs out.
// A late answer finds the loop gone and is dropped.
Answer await_job(QKeychain::Job* job, bool missing_is_ok) {
  Answer answer;
  QEventLoop loop;
  QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* j) {
    answer.answered = true;
    answer.ok = answer_ok(j, missing_is_ok);
    answer.error = j->errorString();
    if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(j); read && answer.ok) {
      answer.value = read->textData();
    }
    loop.quit();
  });
  QTimer::singleShot(static_cast<int>(SecretStore::ANSWER_TIMEOUT_SEC * 1000), Qt::PreciseTimer,
                     &loop, &QEventLoop::quit);
  job->start();
  if (!answer.answered) loop.exec();
  return answer;
}
#endif

Answer await_read(const QString& name) {
#if VORN_HAVE_KEYCHAIN
  return await_job(make_job<QKeychain::ReadPasswordJob>(name), true);
#else
  Q_UNUSED(name);
  return {};
#endif
}

Answer await_write(const QString& name, const QString& value) {
#if VORN_HAVE_KEYCHAIN
  auto* job = make_job<QKeychain::WritePasswordJob>(name);
  job->setTextData(value);
  return await_job(job, false);
#else
  Q_UNUSED(name);
  Q_UNUSED(value);
  return {};
#endif
}

Answer await_erase(const QString& name) {
#if VORN_HAVE_KEYCHAIN
  return await_job(make_job<QKeychain::DeletePasswordJob>(name), true);
#else
  Q_UNUSED(name);
  return {};
#endif
}

}  // namespace

QString SecretStore::store_key(const QString& name) {
  const QString dir = DataDir::path();
  const QString canonical = QFileInfo(dir).canonicalFilePath();
  return QStringLiteral("%1@%2").arg(
      name, canonical.isEmpty() ? QFileInfo(dir).absoluteFilePath() : canonical);
}

SecretStore& SecretStore::instance() {
  // Never destroyed: keychain jobs may still answer while the process exits.
  static SecretStore* store = new SecretStore;
  return *store;
}

void SecretStore::start() {
  if (_backend != Backend::NotStarted) return;
  // Events handled while start() waits may already save or erase the token: those go to the
  // settings file, and the rest of start() moves them on like any copy found there.
  _backend = Backend::Starting;
  QString stored;
  QString reason;
  if (!_probe(&stored, &reason)) {
    _use_settings_file(reason);
    _token = _file_value(TOKEN_NAME);
    _restrict_file_mode();
    return;
  }
  _backend = Backend::SecretService;
  _token = stored;
  // A copy in the settings file is newer than the store's: it was written by an earlier build
  // or while the store did not answer.
  if (_file_has(TOKEN_NAME)) {
    _token = _file_value(TOKEN_NAME);
    _move_settings_file_copy(TOKEN_NAME);
  }
}

void SecretStore::reset_for_tests() {
  _backend = Backend::NotStarted;
  _token.clear();
  _fallback_logged = false;
  ++_generation;
}

void SecretStore::set_token(const QString& token) {
  if (token.isEmpty()) {
    erase_token();
    return;
  }
  _ensure_started();
  _token = token;
  write(TOKEN_NAME, token);
}

void SecretStore::erase_token() {
  _ensure_started();
  _token.clear();
  erase(TOKEN_NAME);
}

void SecretStore::_ensure_started() {
  if (_backend == Backend::NotStarted) start();
}

void SecretStore::read(const QString& name, QObject* context,
                       std::function<void(bool ok, QString value)> done) {
  _ensure_started();
  QPointer<QObject> target = context ? context : this;
#if VORN_HAVE_KEYCHAIN
  if (_backend == Backend::SecretService) {
    auto* job = make_job<QKeychain::ReadPasswordJob>(name);
    connect(job, &QKeychain::Job::finished, this, [this, name, target, done](QKeychain::Job* j) {
      const bool ok = answer_ok(j, true);
      if (!ok)
        _warn(QStringLiteral("could not read \"%1\" from the secret store: %2")
                  .arg(name, j->errorString()));
      const QString value =
          ok ? static_cast<QKeychain::ReadPasswordJob*>(j)->textData() : QString();
      if (target && done) done(ok, value);
    });
    job->start();
    return;
  }
#endif
  QTimer::singleShot(0, target.data(), [target, done, value = _file_value(name)] {
    if (target && done) done(true, value);
  });
}

void SecretStore::write(const QString& name, const QString& value, QObject* context,
                        std::function<void(bool ok)> done) {
  _ensure_started();
#if VORN_HAVE_KEYCHAIN
  if (_backend == Backend::SecretService) {
    auto* job = make_job<QKeychain::WritePasswordJob>(name);
    job->setTextData(value);
    _change_in_store(job, name, value, context, std::move(done));
    return;
  }
#endif
  _deliver(context, std::move(done), _file_write(name, value));
}

void SecretStore::erase(const QString& name, QObject* context, std::function<void(bool ok)> done) {
  _ensure_started();
#if VORN_HAVE_KEYCHAIN
  if (_backend == Backend::SecretService) {
    _change_in_store(make_job<QKeychain::DeletePasswordJob>(name), name, QString(), context,
                     std::move(done));
    return;
  }
#endif
  // An empty value rather than no key: it tells the next start that finds the store again
  // to erase the copy the store may still hold.
  _deliver(context, std::move(done), _file_write(name, QString()));
}

#if VORN_HAVE_KEYCHAIN
void SecretStore::_change_in_store(QKeychain::Job* job, const QString& name, const QString& value,
                                   QObject* context, std::function<void(bool ok)> done) {
  QPointer<QObject> target = context ? context : this;
  const int generation = _generation;
  connect(job, &QKeychain::Job::finished, this,
          [this, name, value, target, done, generation](QKeychain::Job* j) {
            bool ok = answer_ok(j, value.isEmpty());
            if (generation == _generation) {
              if (ok && _file_has(name)) {
                _file_erase(name);
              } else if (!ok) {
                _use_settings_file(j->errorString());
                ok = _file_write(name, value);
              }
            }
            if (target && done) done(ok);
          });
  job->start();
}
#endif

void SecretStore::_deliver(QObject* context, std::function<void(bool ok)> done, bool ok) {
  QPointer<QObject> target = context ? context : this;
  QTimer::singleShot(0, target.data(), [target, done, ok] {
    if (target && done) done(ok);
  });
}

void SecretStore::_use_settings_file(const QString& reason) {
  _backend = Backend::SettingsFile;
  if (_fallback_logged) return;
  _fallback_logged = true;
  _warn(QStringLiteral("the login token is kept in the settings file because no secret store is "
                       "available (%1)")
            .arg(reason));
}

QString SecretStore::_redacted(const QString& line) const {
  // Error texts come from the platform; make sure none of them carries the token.
  QString safe = QStringLiteral("SecretStore: %1").arg(line);
  if (!_token.isEmpty()) safe.replace(_token, QStringLiteral("***"));
  return safe;
}

void SecretStore::_warn(const QString& line) const {
  log_warning(_redacted(line).toStdString());
}

void SecretStore::_inform(const QString& line) const {
  log_info(lc_platform, _redacted(line));
}

bool SecretStore::_session_bus_reachable(QString* reason) const {
#if VORN_SECRET_SERVICE_OVER_DBUS
  // Without an address both D-Bus libraries fall back to X11 autolaunch, which may start a bus
  // of its own or wait; only the standard per-user socket is worth trying then.
  if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
    const QString runtime_dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime_dir.isEmpty() || !QFileInfo::exists(runtime_dir + QStringLiteral("/bus"))) {
      *reason = QStringLiteral("no D-Bus session bus");
      return false;
    }
  }
  if (!QDBusConnection::sessionBus().isConnected()) {
    *reason = QStringLiteral("the D-Bus session bus is unreachable");
    return false;
  }
#else
  Q_UNUSED(reason);
#endif
  return true;
}

bool SecretStore::_probe(QString* stored, QString* reason) {
#if VORN_HAVE_KEYCHAIN
  if (!_session_bus_reachable(reason)) return false;
  const Answer answer = await_read(TOKEN_NAME);
  if (!answer.answered) {
    *reason = QStringLiteral("the secret store did not answer within %1 s").arg(ANSWER_TIMEOUT_SEC);
    return false;
  }
  if (!answer.ok) {
    *reason = answer.error;
    return false;
  }
  *stored = answer.value;
  return true;
#else
  Q_UNUSED(stored);
  *reason = QStringLiteral("this build has no secret store support");
  return false;
#endif
}

bool SecretStore::_move_settings_file_copy(const QString& name) {
  const QString value = _file_value(name);
  const Answer answer = value.isEmpty() ? await_erase(name) : await_write(name, value);
  if (!answer.ok) {
    _use_settings_file(answer.answered ? answer.error
                                       : QStringLiteral("the secret store did not answer"));
    _restrict_file_mode();
    return false;
  }
  _file_erase(name);
  if (!value.isEmpty()) {
    _inform(QStringLiteral("moved %1 from the settings file into the secret store")
                .arg(settings_key(name)));
  }
  return true;
}

bool SecretStore::_file_has(const QString& name) const {
  return ConfigFile::read().has(SETTINGS_SECTION, name);
}

QString SecretStore::_file_value(const QString& name) const {
  return ConfigFile::read().get_string(SETTINGS_SECTION, name);
}

bool SecretStore::_file_write(const QString& name, const QString& value) const {
  return config_set(SETTINGS_SECTION, name, Value(value.toStdString()));
}

bool SecretStore::_file_erase(const QString& name) const {
  return config_erase(SETTINGS_SECTION, name);
}

void SecretStore::_restrict_file_mode() {
  const QString path = ConfigFile::default_path();
  if (QFile::exists(path))
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace vorn
