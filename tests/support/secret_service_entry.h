#pragma once

// What the Secret Service itself holds for a secret of the current data dir, asked with
// libsecret's own tool instead of through SecretStore; "" when nothing is saved. QtKeychain
// files entries with the service as "server" and the entry name as "user".

#include <QProcess>
#include <QString>

#include "platform/secret_store.h"

namespace vorn::test {

inline QString secret_service_entry(const QString& name = SecretStore::TOKEN_NAME) {
  constexpr int ANSWER_WAIT_MS = 10000;
  QProcess tool;
  tool.start("secret-tool",
             {"lookup", "server", SecretStore::SERVICE, "user", SecretStore::store_key(name)});
  if (!tool.waitForFinished(ANSWER_WAIT_MS) || tool.exitCode() != 0) return {};
  return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

}  // namespace vorn::test
