#include "shell/catch_up.h"

#include "chat/chat_store.h"
#include "platform/frame_loop.h"
#include "shell/app.h"
#include "social/notify.h"
#include "wire/connection.h"
#include "wire/websockets_client.h"  // Connection::transport() needs the full type

namespace vorn {

CatchUp::CatchUp(App& app) : QObject(&app), _app(app), _timer(new FrameTimer(this)) {
  _timer->set_one_shot(true);
  connect(_timer, &FrameTimer::timeout, this, &CatchUp::release);
  connect(app.conn, &Connection::packet_received, this, &CatchUp::_on_packet);
  // The answers of a closed connection never come.
  connect(app.conn, &Connection::opened, this, [this] {
    _awaiting = false;
    _earlier_answers = 0;
  });
  hold();
}

void CatchUp::hold() {
  _app.notify->held = true;
  _timer->start(HOLD_MAX_SEC);
}

void CatchUp::release() {
  _app.notify->held = false;
  _timer->stop();
}

void CatchUp::on_pause() {
  if (_app.chats) _app.chats->flush();
  hold();
}

void CatchUp::on_resume() {
  if (!_app._session_wanted) release();
}

void CatchUp::_on_packet(const std::string& action, const Value::Array&) {
  if (action == "CompanionEnter") {
    hold();
    // The server answers pings in order: those already out are answered before this one.
    _earlier_answers = _app.conn->unanswered_pings();
    _awaiting = true;
    _app.conn->send(Connection::PING);
  } else if (action == Connection::PING) {
    _on_ping_answer();
  }
}

void CatchUp::_on_ping_answer() {
  if (_awaiting) {
    // An answer to a keep-alive ping sent before the entry says nothing about the replay.
    if (_earlier_answers > 0) {
      --_earlier_answers;
      return;
    }
    _awaiting = false;
  }
  if (_app._entered() && _app.notify->held) _timer->start(GRACE_SEC);
}

}  // namespace vorn
