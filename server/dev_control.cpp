/*
 * Turns one control request into an operation on the server and a JSON reply with an HTTP status.
 * dev_control separates GET from POST, checks the body and picks a handler by path; the op_
 * functions read their fields, act on DevServer and build the answer. Bad input ends in failure,
 * which gives an "error" object. No state is kept here between requests.
 */
#include "dev_control.h"

#include <QLoggingCategory>

#include "dev_life.h"
#include "dev_server.h"
#include "dev_session.h"
#include "dev_texts.h"
#include "platform/json_value.h"

Q_DECLARE_LOGGING_CATEGORY(lc_devserver)

namespace vorn {

namespace {

DevControlReply answer(Value body, int status = 200) {
  return {status, to_json(body)};
}

// Also logs the reason as a warning, so a rejected request shows in the server's log as well as in
// the reply.
DevControlReply failure(int status, const QString& why) {
  qCWarning(lc_devserver, "control: %s", qPrintable(why));
  return answer(Value::map({{"error", dev_value(why)}}), status);
}

// A missing "character" means any; one that names nobody is an error.
bool read_target(const DevServer& server, const Value& body, DevTarget& target, QString& why) {
  const Value& who = body["character"];
  if (!who.is_null()) {
    target.character = server.resolve_character(who);
    // Zero means nobody matched. Stopping here keeps a mistyped name from going on to send or drop
    // as a target.
    if (target.character == 0) {
      why = QStringLiteral("unknown character %1").arg(QString::fromStdString(who.debug()));
      return false;
    }
  }
  target.account = dev_qstring(body["account"]);
  return true;
}

Value log_json(const DevLogEntry& e) {
  return Value::map({{"seq", e.seq},
                     {"session", e.session},
                     {"dir", e.incoming ? "in" : "out"},
                     {"account", dev_value(e.account)},
                     {"character", e.character},
                     {"action", Value(e.action)},
                     {"payloads", Value(e.payloads)}});
}

// Everything is validated before anything is sent: an unknown character gives 404, an unknown
// action or payloads of the wrong type give 400.
DevControlReply op_send(DevServer& server, const Value& body) {
  DevTarget target;
  QString why;
  if (!read_target(server, body, target, why)) return failure(404, why);
  const std::string action = body["action"].as_str("");
  // A negative id marks an unknown action; "Target" is accepted by name whatever action_id returns
  // for it.
  if (action_id(action) < 0 && action != "Target")
    return failure(400,
                   QStringLiteral("unknown action \"%1\"").arg(QString::fromStdString(action)));
  const Value& payloads = body["payloads"];
  // Absent payloads are allowed, so an action without arguments needs no empty array; an object or
  // a plain value is refused.
  if (!payloads.is_null() && !payloads.is_array())
    return failure(400, QStringLiteral("\"payloads\" must be an array"));
  const int sent = server.send(target, Packet(action, payloads.as_array()));
  return answer(Value::map({{"sent", sent}}));
}

// Leaving out "on" switches maintenance off. The answer is read back from the server, so it shows
// the resulting state rather than the request.
DevControlReply op_maintenance(DevServer& server, const Value& body) {
  server.set_maintenance(body["on"].as_bool(false), dev_qstring(body["text"]));
  return answer(Value::map(
      {{"maintenance", server.maintenance()}, {"text", dev_value(server.maintenance_reason())}}));
}

// The version document of "/api/app": "version" must be text; "file" is served as given (a
// client must cope with any), "/download" when absent.
DevControlReply op_app(DevServer& server, const Value& body) {
  if (!body["version"].is_str()) return failure(400, QStringLiteral("\"version\" must be text"));
  Value::Map doc;
  doc.set("version", body["version"]);
  // An absent "file" is left out of the document instead of being filled in here. The document is
  // built anew each time, so a file from an earlier call does not carry over.
  if (!body["file"].is_null()) doc.set("file", body["file"]);
  server.world().set_app_document(Value(std::move(doc)));
  return answer(server.world().app_document());
}

DevControlReply op_ingame(DevServer& server, const Value& body) {
  const int64_t id = server.resolve_character(body["character"]);
  // The short circuit keeps set_in_game from being called with id 0. A refusal by set_in_game
  // gives the same 404 as an unknown character.
  if (id == 0 || !server.set_in_game(id, body["on"].as_bool(false)))
    return failure(404, QStringLiteral("unknown character"));
  return answer(Value::map({{"character", id}, {"in_game", server.world().in_game(id)}}));
}

DevControlReply op_drop(DevServer& server, const Value& body) {
  DevTarget target;
  QString why;
  if (!read_target(server, body, target, why)) return failure(404, why);
  return answer(Value::map({{"dropped", server.drop(target, dev_qstring(body["reason"]))}}));
}

DevControlReply op_log(const DevServer& server, const QUrlQuery& query) {
  // A missing or non-numeric "since" converts to 0. The comparison is strict, so a poller passes
  // the last seq it saw and gets only later entries.
  const qint64 since = query.queryItemValue(QStringLiteral("since")).toLongLong();
  Value::Array entries;
  for (const DevLogEntry& e : server.packet_log())
    if (e.seq > since) entries.push_back(log_json(e));
  return answer(Value::map({{"entries", Value(std::move(entries))}}));
}

DevControlReply op_state(DevServer& server) {
  Value::Array sessions;
  for (const DevSession* s : server.sessions())
    sessions.push_back(Value::map({{"id", s->id()},
                                   {"language", dev_value(s->language())},
                                   {"account", dev_value(s->account())},
                                   {"character", s->character()}}));
  Value::Array present;
  for (int64_t id : server.world().present())
    present.push_back(Value::map({{"id", id},
                                  {"name", dev_value(server.world().character(id)->name)},
                                  {"presence", presence_name(server.world().presence(id))}}));
  return answer(Value::map({{"maintenance", server.maintenance()},
                            {"maintenance_text", dev_value(server.maintenance_reason())},
                            {"silence", server.silent()},
                            {"life", server.life().running()},
                            {"sessions", Value(std::move(sessions))},
                            {"present", Value(std::move(present))}}));
}

}  // namespace

// The order of lookup differs by method. For GET, the log and state paths win over routes
// registered by features; for POST, registered routes are asked first and can take over a built-in
// path.
DevControlReply dev_control(DevServer& server, bool post, const QString& path,
                            const QByteArray& body_text, const QUrlQuery& query) {
  if (!post) {
    if (path == QLatin1String("/dev/log")) return op_log(server, query);
    if (path == QLatin1String("/dev/state")) return op_state(server);
    // The handler gets an empty map as its body, so it can look up fields the same way as for a
    // POST.
    if (const DevControlHandler* handler = server.control_route(false, path))
      return (*handler)(Value(Value::Map{}), query);
    return failure(404, QStringLiteral("no GET endpoint %1").arg(path));
  }
  bool ok = true;
  // A blank body counts as an empty object, so operations such as tick need none. Invalid JSON, or
  // JSON that is not an object, gives 400 before any path is looked at, even an unknown one.
  const Value body =
      body_text.trimmed().isEmpty() ? Value(Value::Map{}) : parse_json(body_text, &ok);
  if (!ok || !body.is_map()) return failure(400, QStringLiteral("the body must be a JSON object"));
  if (const DevControlHandler* handler = server.control_route(true, path))
    return (*handler)(body, query);
  if (path == QLatin1String("/dev/send")) return op_send(server, body);
  if (path == QLatin1String("/dev/maintenance")) return op_maintenance(server, body);
  if (path == QLatin1String("/dev/ingame")) return op_ingame(server, body);
  if (path == QLatin1String("/dev/app")) return op_app(server, body);
  if (path == QLatin1String("/dev/drop")) return op_drop(server, body);
  // As with maintenance, a missing "on" means off.
  if (path == QLatin1String("/dev/silence")) {
    server.set_silence(body["on"].as_bool(false));
    return answer(Value::map({{"silence", server.silent()}}));
  }
  if (path == QLatin1String("/dev/tick")) {
    server.tick_life();
    return answer(Value::map({{"ok", true}}));
  }
  if (path == QLatin1String("/dev/log/clear")) {
    server.clear_log();
    return answer(Value::map({{"ok", true}}));
  }
  return failure(404, QStringLiteral("no POST endpoint %1").arg(path));
}

}  // namespace vorn
