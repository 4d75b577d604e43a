#pragma once

// The control endpoints under /dev/ of the web site, for tests and demos. Bodies and answers
// are JSON objects; every operation is the DevServer operation of the same name.
//
//   POST /dev/send         {"character": id or name, "account": login, "action": "...", "payloads":
//   [...]} POST /dev/maintenance  {"on": true, "text": "..."} POST /dev/ingame       {"character":
//   id or name, "on": true} POST /dev/drop         {"character": ..., "account": ..., "reason":
//   "..."} POST /dev/silence      {"on": true} POST /dev/tick         {} GET  /dev/log?since=N  the
//   packet log (credentials masked) POST /dev/log/clear    {} GET  /dev/state        connections,
//   maintenance, silence, who is present
//
// Runs on the main thread.

#include <QByteArray>
#include <QString>
#include <QUrlQuery>
#include <functional>

#include "wire/value.h"

namespace vorn {

class DevServer;

struct DevControlReply {
  int status = 200;
  QByteArray json;
};

// A feature's own control endpoint: the JSON body (an empty map for GET) and the query.
using DevControlHandler =
    std::function<DevControlReply(const Value& body, const QUrlQuery& query)>;

DevControlReply dev_control(DevServer& server, bool post, const QString& path,
                            const QByteArray& body, const QUrlQuery& query);

}  // namespace vorn
