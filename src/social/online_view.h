#pragma once

// Draws the online page: the two counters, the world chat card and the players online.
// While the page is not on screen a new record only marks it dirty.
//
// Runs on the interface thread.

#include <QString>

#include "wire/value.h"

namespace vorn {

class App;

class OnlineView {
 public:
  explicit OnlineView(App& app) : _app(app) {}

  void render();
  void render_if_dirty();
  bool dirty() const { return _dirty; }
  // The suffix after a player's name: friend, invisible and incognito marks.
  static QString marks(const Value& player, bool is_friend);

 private:
  void _draw();

  App& _app;
  bool _dirty = true;
};

}  // namespace vorn
