#pragma once

// The requests of one action that wait for their answers, in the order they were sent. The
// server answers the requests of a connection one by one in that order, and its answers carry
// no request id, so an arriving answer belongs to the oldest waiting request. Each request
// keeps what its caller needs to settle it (the fields it took, whether it was an "add").
// Requests of an earlier connection attempt are forgotten: their answers never come.
//
// Interface thread.

#include <deque>
#include <optional>
#include <utility>

#include "wire/connection.h"

namespace vorn {

template <class Request>
class AnswerQueue {
 public:
  // Notes a request just sent on conn.
  void sent(const Connection& conn, Request request) {
    _forget_older(conn);
    _waiting.push_back(std::move(request));
  }

  // The request an answer that just arrived on conn settles; none for an answer nobody asked
  // for.
  std::optional<Request> answered(const Connection& conn) {
    _forget_older(conn);
    if (_waiting.empty()) return std::nullopt;
    Request oldest = std::move(_waiting.front());
    _waiting.pop_front();
    return oldest;
  }

  // Whether a request matching pred still waits on conn.
  template <class Pred>
  bool waits(const Connection& conn, Pred pred) const {
    if (conn.attempt() != _attempt) return false;
    for (const Request& request : _waiting)
      if (pred(request)) return true;
    return false;
  }

 private:
  void _forget_older(const Connection& conn) {
    if (conn.attempt() == _attempt) return;
    _attempt = conn.attempt();
    _waiting.clear();
  }

  int _attempt = -1;
  std::deque<Request> _waiting;
};

}  // namespace vorn
