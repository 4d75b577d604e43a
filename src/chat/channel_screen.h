#pragma once

// Party or guild chat ("party" / "guild"): the channel record the server sends with
// "ChannelHistory" and the messages that arrive after it.
//
// Runs on the interface thread.

#include <QString>
#include <QWidget>

#include "wire/value.h"

class QLabel;

namespace vorn {

class App;
class Header;
class VBox;

class ChannelScreen : public QWidget {
  Q_OBJECT
 public:
  ChannelScreen(App& app, const QString& kind, QWidget* parent = nullptr);

  QString kind() const { return _kind; }
  // Asks for the channel's history when connected with a character entered.
  void request();
  void on_packet(const std::string& action, const Value::Array& payloads);
  // The friends page's card; returns the unread count (0 without a card).
  int add_card(VBox* list);
  void open();
  void close();
  void render();

  bool member() const { return _party.contains("id"); }
  const Value::Map& record() const { return _party; }
  int unread = 0;

 private:
  QString _title() const;

  App& _app;
  QString _kind;
  Value::Map _party;
  Header* _header = nullptr;
  VBox* _list = nullptr;
};

}  // namespace vorn
