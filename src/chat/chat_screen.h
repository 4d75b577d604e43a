#pragma once

// The whisper conversation with one player (App::chat_with): the last messages of the whisper
// store as painted bubbles (ChatLines), older ones added a page at a time while the user
// scrolls up (the rows on screen stay still), the message field and the send button. It sends
// whispers, shows each own message's delivery state, sends a failed one again, and stores the
// server's delivery answers and histories. It owns the one ChatLinks that every chat screen
// uses. Beyond that: the "Новые сообщения" divider, the jump-to-newest button and search in
// the conversation, whose state (UnreadMarks, ChatSearch) App keeps.
//
// Runs on the interface thread.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include "chat/chat_links.h"
#include "chat/chat_store.h"
#include "wire/value.h"

class QLabel;
class QLineEdit;

namespace vorn {

class App;
class ChatLines;
class ChatSearchBar;
class Header;
class JumpButton;
struct ChatLine;

class ChatScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int QUEUED = 5;
  // Stands for a result code that is no whole number.
  static constexpr qint64 UNREADABLE_CODE = -1;
  static constexpr int MAX_LENGTH = 255;
  // Lines of the peer's name in the header; a longer one ends in "…".
  static constexpr int TITLE_LINES = 2;

  explicit ChatScreen(App& app, QWidget* parent = nullptr);
  ~ChatScreen() override;

  // The field shows the draft of the conversation App::chat_with.
  void load_draft();
  // The conversation opens with unread messages from the peer: the divider goes above the
  // first of them, and the next render opens the view there when they do not fit on screen.
  void mark_new(int unread);
  // Search (the header's button): the bar under the header, the matches ringed, the view on
  // the current match, older pages built as needed.
  void open_search();
  void close_search();
  void search_for(const QString& query);
  void step_search(bool older);
  // The round button's tap: to the newest message.
  void jump_to_newest();
  // Title and avatar of the peer.
  void show_peer(const QString& name);
  // Shows the store's last records (from the divider on, when there is one).
  void render();
  // Adds rows for records appended to the store; drops rows whose records it trimmed.
  void add_last();
  // Lays the row of the record at that store index out again.
  void refresh(int index);
  // Lays the shown rows of these records of the open conversation out again (their state
  // changed).
  void refresh_records(const ChatList& changed);
  // Sends the field's text.
  void send();
  // Sends a failed message again.
  void retry(const ChatRecord& record);
  void on_packet(const std::string& action, const Value::Array& payloads);
  void on_history(const Value::Map& peers, bool delta);
  void on_result(const Value::Array& payloads);
  // What the bubble of an own message says of its state.
  static QString status_text(const QString& state);
  // The toast for a failed delivery, before translation.
  static const char* whisper_text(qint64 code);

  Header* header = nullptr;
  QLineEdit* edit = nullptr;
  std::unique_ptr<ChatLinks> links;

  // What the list shows now (tests and benchmarks read it).
  ChatLines* lines() const { return _lines; }
  int first_shown() const;
  // Records shown, oldest first.
  ChatList shown_records() const;
  QString shown_peer() const { return _peer; }
  ChatSearchBar* search_bar() const { return _search_bar; }
  JumpButton* jump_button() const;

 private:
  // The row of the store's record at index, with its divider and search marks.
  ChatLine _row(int index) const;
  QLabel* _hint();
  // Index of the record in the shown conversation, searched from the newest; -1 when gone.
  int _index_of(const ChatRecord& record) const;
  const ChatList& _records() const;
  bool _can_send() const;
  void _send_whisper(const QString& text);
  // The newest record shown is remembered, so records the store trimmed are told apart from
  // the ones appended.
  void _remember_last();
  // The store changed while the screen is hidden: opening shows it anew.
  void _forget_rows();
  void _show_search();
  void _go_to_match();
  // The long press on a message's text offers these before "Копировать".
  std::vector<SheetButton> _sheet_extras(int index);

  App& _app;
  ChatLines* _lines = nullptr;
  QPointer<QWidget> _avatar;
  ChatSearchBar* _search_bar = nullptr;
  bool _land_on_divider = false;
  QString _peer;
  ChatRecord _last;      // the newest record shown
  int _last_index = -1;  // and its store index then
};

}  // namespace vorn
