#pragma once

// Party or guild chat ("party" / "guild"): the channel record the server sends with
// "ChannelHistory" and the messages that arrive after it, kept in App's GroupChannel of the
// kind. The rows are painted by ChatLines: a live line lays out one row, and a new record
// keeps what the user reads where it was unless the view was at the bottom.
//
// The friends page paints the card from GroupChannel::title() and summary(), and the count
// unread().
//
// Runs on the interface thread.

#include <QString>
#include <QWidget>

#include "chat/group_channel.h"
#include "wire/value.h"

class QLineEdit;
class QPushButton;

namespace vorn {

class App;
class ChatLines;
struct ChatLine;
class GroupChannel;
class Header;

class ChannelScreen : public QWidget {
  Q_OBJECT
 public:
  ChannelScreen(App& app, const QString& kind, QWidget* parent = nullptr);

  QString kind() const;
  GroupChannel& channel() const { return _channel; }
  // Asks for the channel record when connected with a character entered.
  void request();
  void on_packet(const std::string& action, const Value::Array& payloads);
  void open();
  void close();
  // The field shows the channel's draft.
  void load_draft();
  void send();
  // Redraws; stay keeps the view where it was unless it was at the bottom.
  void render(bool stay = false);

  bool member() const;
  const Value::Map& record() const;
  int unread() const;

  Header* header = nullptr;
  QLineEdit* edit = nullptr;
  ChatLines* rows = nullptr;

 private:
  void _on_chat(const Value::Array& payloads);
  void _announce(const QString& sender, const QString& text);
  ChatLine _row(int index) const;
  // The header's count of hidden lines of ignored players.
  void _show_hidden_count();
  // The line at the top of the view, to find again after the record replaced the lines.
  struct Reading {
    bool at_bottom = true;
    GroupLine line;
    int from_end = 0;
    int offset = 0;
  };
  Reading _reading() const;
  // Where the line read is among the lines now, nearest its old distance from the end; -1
  // when it is gone.
  int _find(const Reading& reading) const;
  void _render(bool stay, const Reading& reading);

  App& _app;
  GroupChannel& _channel;
  // The next render opens the view at the divider.
  bool _land_on_divider = false;
  QPushButton* _hidden_button = nullptr;
};

}  // namespace vorn
