#pragma once

// Party or guild chat ("party" / "guild"): the channel record the server sends with
// "ChannelHistory" and the messages that arrive after it, kept in App's GroupChannel of the
// kind. Rows come from ChannelRows, so only the newest lines are built and a live line adds
// one row.
//
// The friends page draws the card with add_card; the texts alone are GroupChannel::title()
// and summary(), and the count unread().
//
// Runs on the interface thread.

#include <QString>
#include <QWidget>

#include "wire/value.h"

class QLineEdit;

namespace vorn {

class App;
class ChannelRows;
class GroupChannel;
class Header;
class VBox;

class ChannelScreen : public QWidget {
  Q_OBJECT
 public:
  ChannelScreen(App& app, const QString& kind, QWidget* parent = nullptr);

  QString kind() const;
  GroupChannel& channel() const { return _channel; }
  // Asks for the channel record when connected with a character entered.
  void request();
  void on_packet(const std::string& action, const Value::Array& payloads);
  // The friends page's card, only for a member; returns the unread count (0 without a card).
  int add_card(VBox* list);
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
  ChannelRows* rows = nullptr;

 private:
  void _on_chat(const Value::Array& payloads);
  void _announce(const QString& sender, const QString& text);
  QWidget* _row(int index) const;

  App& _app;
  GroupChannel& _channel;
  // The next render opens the view at the divider.
  bool _land_on_divider = false;
};

}  // namespace vorn
