#pragma once

// The server-wide channels "world" and "market" in one screen with two tabs, rare-drop
// announcements in the world channel, name suggestions above the field, and the world chat
// card of the online page. The channels themselves live in App's WorldChannels, so this
// screen can be rebuilt at any time; the rows are painted by ChatLines.
//
// The online page paints the card from WorldChannels::CARD_TITLE and CARD_TEXT, and the count
// total_unread().
//
// Runs on the interface thread.

#include <QString>
#include <QWidget>

#include "wire/value.h"

class QLineEdit;
class QPushButton;

namespace vorn {

class App;
class ChatLines;
struct ChatLine;
class Header;
class MentionBar;
class WorldChannels;
struct WorldLine;

class WorldScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int TEXT_MAX = 200;
  static constexpr int TAB_SPACING = 8;

  explicit WorldScreen(App& app, QWidget* parent = nullptr);

  void on_packet(const std::string& action, const Value::Array& payloads);
  int total_unread() const;
  void open();
  void close();
  // Makes the channel current, clears its count and shows it.
  void select(const QString& key);
  // The field shows the current channel's draft.
  void load_draft();
  void send();
  // Asks the server for the lines before the oldest held one.
  void load_older();
  void render();

  Header* header = nullptr;
  QLineEdit* edit = nullptr;
  MentionBar* mentions = nullptr;
  ChatLines* rows = nullptr;

 private:
  WorldChannels& _channels() const;
  bool _watched(const QString& key) const;
  void _on_live(const Value::Array& payloads);
  void _on_rare(const Value::Array& payloads);
  void _on_history(const Value::Array& payloads);
  void _add_line(const QString& key, WorldLine line);
  void _render_tabs();
  ChatLine _row(int index) const;
  // The header's count of hidden lines of ignored players in the channel shown.
  void _show_hidden_count();
  QWidget* _above();
  QString _own() const;

  App& _app;
  QPushButton* _tabs[2] = {nullptr, nullptr};
  // The next render opens the view at the divider.
  bool _land_on_divider = false;
  QPushButton* _hidden_button = nullptr;
};

}  // namespace vorn
