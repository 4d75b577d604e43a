#pragma once

// The server-wide channels "world" and "market" in one screen, with rare-drop announcements
// in the world channel.
//
// Runs on the interface thread.

#include <QString>
#include <QWidget>

#include "wire/value.h"

namespace vorn {

class App;
class Header;
class VBox;

class WorldScreen : public QWidget {
  Q_OBJECT
 public:
  explicit WorldScreen(App& app, QWidget* parent = nullptr);

  void on_packet(const std::string& action, const Value::Array& payloads);
  // The online page's card.
  void add_card(VBox* list);
  int total_unread() const { return _unread; }
  void open();
  void close();

 private:
  void _render();

  App& _app;
  VBox* _list = nullptr;
  Value::Array _messages;  // [sender, text] pairs, both channels
  int _unread = 0;
};

}  // namespace vorn
