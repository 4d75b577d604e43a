/*
 * Keeps one record per push token and reports the records as JSON. A packet enters through the
 * route the constructor registers and is checked for shape; its token and settings then decide
 * whether it flips the foreground flag, withdraws the token or registers it. Two members work
 * together: registrations_ holds the records, and session_tokens_ links a connection to the token
 * it registered last, because background notes carry no token. A connection therefore has to
 * register before its notes have an effect.
 */
#include "dev_push.h"

#include <QCryptographicHash>
#include <QLoggingCategory>

#include "dev_server.h"
#include "dev_session.h"
#include "dev_texts.h"
#include "platform/json_value.h"

Q_DECLARE_LOGGING_CATEGORY(lc_devserver)

namespace vorn {

DevPush::DevPush(DevServer& server) : DevFeature(server) {
  server.add_route("AppPush", DevNeed::Account,
                   [this](DevSession& s, const Value::Array& p) { _on_app_push(s, p); });
  server.add_control(false, "/dev/push", [this](const Value&, const QUrlQuery&) {
    return DevControlReply{200, to_json(state())};
  });
}

QString DevPush::token_id(const std::string& token) {
  // The token is hashed over its raw bytes, so the same token gives the same 12 digits in every
  // run.
  const QByteArray digest =
      QCryptographicHash::hash(QByteArray::fromStdString(token), QCryptographicHash::Sha256);
  return QString::fromLatin1(digest.toHex().left(12));
}

const DevPush::Registration* DevPush::find(const std::string& token) const {
  for (const Registration& r : registrations_)
    if (r.token == token) return &r;
  return nullptr;
}

DevPush::Registration* DevPush::_find(const std::string& token) {
  // The cast is sound because this overload is non-const, so the records are mutable here. The
  // pointer is good only until registrations_ grows or shrinks.
  return const_cast<Registration*>(std::as_const(*this).find(token));
}

// [token, settings record, true] registers; [token, nil, true] withdraws; ["", nil, false] and
// ["", nil, true] say the app went to the background and came back.
void DevPush::_on_app_push(DevSession& session, const Value::Array& p) {
  // Absent values become null, so a short packet such as [token] fails the is_bool() check on the
  // third value and is ignored instead of being read out of range.
  const Value& token = p.size() > 0 ? p[0] : Value::null_value();
  const Value& record = p.size() > 1 ? p[1] : Value::null_value();
  const Value& third = p.size() > 2 ? p[2] : Value::null_value();
  if (!token.is_str() || !(record.is_map() || record.is_null()) || !third.is_bool()) {
    qCWarning(lc_devserver, "AppPush: payload of the wrong shape ignored");
    return;
  }
  const std::string& key = token.as_str();
  if (key.empty()) {
    // A connection that has not registered, or has withdrawn, has no entry here, and its note is
    // dropped.
    const auto it = session_tokens_.find(session.id());
    if (it == session_tokens_.end()) return;
    // The lookup can fail although the entry exists: another connection may have withdrawn the
    // same token meanwhile.
    if (Registration* r = _find(it->second)) r->foreground = third.as_bool();
    return;
  }
  if (record.is_null()) {
    // Withdrawal goes by token, whichever connection registered it. Only this connection's link is
    // removed.
    std::erase_if(registrations_, [&](const Registration& r) { return r.token == key; });
    session_tokens_.erase(session.id());
    return;
  }
  // A known token is updated in place and keeps its position: registering the same token twice
  // leaves one record with updates at 2.
  Registration* r = _find(key);
  if (!r) {
    registrations_.push_back({});
    // Taken after push_back, which may move the vector's storage.
    r = &registrations_.back();
    r->token = key;
  }
  r->account = session.account();
  r->character = session.character();
  // The new settings replace the old ones whole; nothing is merged.
  r->settings = record;
  r->foreground = true;
  r->updated = server_.now();
  r->updates += 1;
  session_tokens_[session.id()] = key;
}

Value DevPush::state() const {
  Value::Array list;
  for (const Registration& r : registrations_) {
    // Looked up at display time, so the current name is shown; an id that finds no character gives
    // an empty value.
    const DevCharacter* c = server_.world().character(r.character);
    list.push_back(Value::map({{"token", dev_value(token_id(r.token))},
                               {"account", dev_value(r.account)},
                               {"character", c ? dev_value(c->name) : Value()},
                               {"foreground", r.foreground},
                               {"updates", r.updates},
                               {"updated", r.updated},
                               {"events", r.settings["events"]},
                               {"quiet", r.settings["quiet"]},
                               {"tz", r.settings["tz"]},
                               {"mute", r.settings["mute"]}}));
  }
  return Value::map({{"registrations", Value(std::move(list))}});
}

}  // namespace vorn
