#pragma once

// Keeps the login token in the operating system's secret store instead of the settings file.
//
// Linux desktops: the Secret Service (gnome-keyring, KWallet ...) through QtKeychain, service
// "Vorn", one entry per secret and data directory (store_key()). The keyring belongs to the
// user, not to the data directory: two data dirs (--data-dir) are two installs with their own
// accounts, and a fresh data dir must not sign in with the token another one saved.
//
// Android (planned, same interface): a non-exportable AES-GCM key generated in the Android
// Keystore under the alias "vorn.secrets" encrypts each secret; the IV and ciphertext live in
// the app's private data directory as secrets/<name>.bin, written atomically. Reads decrypt
// through JNI on a worker thread and post the result back to the interface thread; a key that
// the Keystore invalidated (device credentials removed) reads as "no secret saved", which
// sends the user to the login screen instead of failing.
//
// Where no secret store answers (a headless machine without a keyring, a desktop whose keyring
// does not answer within ANSWER_TIMEOUT_SEC) the secrets are kept in app.cfg, section
// "account" (the token as "account"/"token"), the file at mode 0600, and one log line says so.
// There is never more than one copy: writing a secret to one place erases it from the other.
// Erasing while the settings file is in use leaves an empty value there, so that a copy left
// in a store that was unreachable this time is erased once it answers again.
//
// Everything here runs on the interface thread, and so do all callbacks. No log line contains
// a secret.

#include <QObject>
#include <QString>
#include <functional>

namespace QKeychain {
class Job;
}

namespace vorn {

class SecretStore : public QObject {
  Q_OBJECT
 public:
  // How long start() waits for one answer of the secret store before counting it as absent.
  static constexpr double ANSWER_TIMEOUT_SEC = 3.0;
  // The service the secrets are filed under in the platform's store.
  static constexpr const char* SERVICE = "Vorn";
  static constexpr const char* TOKEN_NAME = "token";
  // The settings-file section that holds the secrets when no store answers.
  static constexpr const char* SETTINGS_SECTION = "account";

  static SecretStore& instance();

  // The entry name in the platform's store for a secret of the current data dir:
  // "token@/canonical/data/dir".
  static QString store_key(const QString& name);

  // At start-up, before the interface is built: probes the secret store, moves a token left in
  // app.cfg by an earlier build into it, and loads the saved token. Waits (bounded) for the
  // platform's answer so the caller knows at once whether a token is saved: at most
  // ANSWER_TIMEOUT_SEC for the probe, and as long again when a token has to be moved. The
  // operations below start it themselves when it has not run yet.
  void start();

  // The saved token, "" when none. Valid after start().
  QString token() const { return _token; }
  bool has_token() const { return !token().isEmpty(); }
  // Saves the token (asynchronous where the platform is; token() changes at once). An empty
  // token erases it.
  void set_token(const QString& token);
  void erase_token();

  // True when no secret store answered and the settings file holds the token.
  bool using_settings_file() const { return _backend == Backend::SettingsFile; }

  // The generic operations underneath. Each done runs later on the interface thread, and not
  // at all once its context is destroyed (no context: this store). read gives ok with "" when
  // nothing is saved under the name. A store that fails a write or an erase hands the secret
  // over to the settings file, so ok means the secret is saved (or erased) somewhere.
  void read(const QString& name, QObject* context,
            std::function<void(bool ok, QString value)> done);
  void write(const QString& name, const QString& value, QObject* context = nullptr,
             std::function<void(bool ok)> done = {});
  void erase(const QString& name, QObject* context = nullptr,
             std::function<void(bool ok)> done = {});

  // Tests: forget the probe result and the cached token, so start() runs afresh. Answers of
  // jobs started before no longer change this store's state.
  void reset_for_tests();

 private:
  enum class Backend { NotStarted, Starting, SecretService, SettingsFile };

  SecretStore() = default;

  void _ensure_started();
  // Where the store does not answer: the settings file from now on, said once in the log.
  void _use_settings_file(const QString& reason);
  void _warn(const QString& line) const;
  void _inform(const QString& line) const;
  QString _redacted(const QString& line) const;

  bool _session_bus_reachable(QString* reason) const;
  bool _probe(QString* stored, QString* reason);
  bool _move_settings_file_copy(const QString& name);

  // Runs a write or an erase (value "") in the store; a failure hands value over to the
  // settings file. done runs on the interface thread while its context lives.
  void _change_in_store(QKeychain::Job* job, const QString& name, const QString& value,
                        QObject* context, std::function<void(bool ok)> done);
  // The settings file answers at once; done still runs later, like the store's.
  void _deliver(QObject* context, std::function<void(bool ok)> done, bool ok);

  // The settings-file side (ConfigFile saves it readable by the user only).
  bool _file_has(const QString& name) const;
  QString _file_value(const QString& name) const;
  bool _file_write(const QString& name, const QString& value) const;
  bool _file_erase(const QString& name) const;
  // For a file saved by an earlier build with a wider mode.
  static void _restrict_file_mode();

  Backend _backend = Backend::NotStarted;
  QString _token;
  bool _fallback_logged = false;
  // Bumped by reset_for_tests, so answers of older jobs leave the state alone.
  int _generation = 0;
};

}  // namespace vorn
