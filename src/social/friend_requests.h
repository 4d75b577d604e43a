#pragma once

// Friend requests and the friend operations of the friends page: the rows of incoming and
// sent requests, the dialog that confirms removing a friend, the reaction to a new request,
// and the sending of every friend operation. Nothing here changes the friend lists: the
// server answers each operation with a new "FriendList".
//
// Runs on the interface thread.

#include <QString>
#include <string>

#include "kit/card_rows.h"
#include "wire/value.h"

namespace vorn {

class App;
class Overlay;

class FriendRequests {
 public:
  // Buttons of an incoming request row, in order.
  enum RequestButton { ACCEPT_BUTTON, DECLINE_BUTTON };

  // An incoming request: avatar, name, "хочет в друзья", accept and decline; a button of it
  // tapped answers the request.
  static Card request_card(App& app, const Value& request);
  // What the rows of a request and of a sent request are known by: not the friend row the
  // same player gets once the request is accepted.
  static QString request_key(const QString& name) { return "request:" + name; }
  static QString sent_key(const QString& name) { return "sent:" + name; }
  static void tap_request(App& app, const Value& request, int button);
  // A request the player sent: its muted line and the cancel button, which cancels it.
  static Card sent_card(const Value& sent);
  static void tap_sent(App& app, const Value& sent);

  // Asks whether to remove the friend, in a dialog over the app; confirming sends
  // "FriendRemove" with the id. The dialog deletes itself when it closes; offline it stays.
  static Overlay* confirm_remove(App& app, qint64 id, const QString& name);

  // A "FriendRequest" arrived: its sound and vibration by the notification rules, and the
  // toast whatever they say.
  static void notice(App& app, const Value::Array& payloads);

  // Sends a friend operation. Without a connection (or before a character is entered) it
  // sends nothing, says so in a toast and returns false, so the caller keeps its input.
  static bool send(App& app, const std::string& action, Value::Array payload);
};

}  // namespace vorn
