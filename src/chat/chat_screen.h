#pragma once

// The whisper conversation with one player (App::chat_with): the last messages of the whisper
// store as bubbles, older ones added a page at a time while the user scrolls up (the rows on
// screen stay still), the message field and the send button. It sends whispers, shows each own
// message's delivery state, sends a failed one again, and stores the server's delivery answers
// and histories. It owns the one ChatLinks that every chat screen uses.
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
class QScrollArea;

namespace vorn {

class App;
class ChatRow;
class ChatSearchBar;
class Header;
class JumpButton;
class VBox;

class ChatScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int QUEUED = 5;
  // Stands for a result code that is no whole number.
  static constexpr qint64 UNREADABLE_CODE = -1;
  static constexpr int PAGE = 40;
  static constexpr double OLDER_AT = 300.0;
  static constexpr int MAX_LENGTH = 255;
  static constexpr int ROW_SPACING = 10;
  // Frames an older page may take to be laid out before the view is put back.
  static constexpr int OLDER_WAIT_FRAMES = 5;
  // Rows built at most to open at the first unread message: with more unread than that, the
  // view opens at the oldest of them and the divider comes in with the older pages.
  static constexpr int LAND_MAX = 2 * PAGE;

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
  // Rebuilds the rows from the store: its last PAGE records.
  void render();
  // Adds rows for records appended to the store; drops rows whose records it trimmed.
  void add_last();
  // Rebuilds the row of the record at that store index.
  void refresh(int index);
  // Rebuilds the shown rows of these records of the open conversation (their state changed).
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
  const std::vector<ChatRow*>& rows() const { return _rows; }
  int first_shown() const { return _first; }
  QString shown_peer() const { return _peer; }
  bool loading() const { return _loading; }
  QScrollArea* scroll_area() const { return _scroll; }
  ChatSearchBar* search_bar() const { return _search_bar; }
  JumpButton* jump_button() const { return _jump; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The row of the store's record at index, with its divider and search marks.
  ChatRow* _make_row(int index);
  // Places a row at a position of the list (0 = top).
  void _insert_row(size_t position, ChatRow* row);
  void _drop_row(size_t position);
  void _clear_rows();
  // The store changed while the screen is hidden: the rows go; opening renders anew.
  void _forget_rows();
  void _show_hint();
  // Index of the record in the shown conversation, searched from the newest; -1 when gone.
  int _index_of(const ChatRecord& record) const;
  const ChatList& _records() const;
  bool _can_send() const;
  void _send_whisper(const QString& text);
  // One frame later (the rows have their size), to the very end; then `then`.
  void _scroll_to_bottom(std::function<void()> then = {});
  void _check_older(int position);
  void _load_older();
  ChatRow* _row_of(const ChatRecord& record) const;
  void _keep_anchor(ChatRecord anchor, int offset, int old_range, int frames_left, int generation);
  // One frame later: the row at the top of the view when what follows it is taller than the
  // view, else the view at the bottom.
  void _land_at(QPointer<ChatRow> row);
  void _update_jump();
  void _show_search();
  void _mark_rows();
  // Builds rows above the shown ones down to the store index, then centres that row's
  // record in the view once it is laid out.
  void _go_to_match();
  void _reveal(const ChatRecord& record, int old_range, int frames_left, int generation);

  App& _app;
  VBox* _list = nullptr;
  QScrollArea* _scroll = nullptr;
  QPointer<QWidget> _avatar;
  QPointer<QLabel> _hint;
  ChatSearchBar* _search_bar = nullptr;
  JumpButton* _jump = nullptr;
  bool _land_on_divider = false;
  // Opened at the divider and not read down to the newest yet: a resize keeps the view.
  bool _held_at_divider = false;
  std::vector<ChatRow*> _rows;
  int _first = 0;  // store index of the first row
  QString _peer;
  bool _loading = false;
  // Counts full renders: a deferred scroll that outlived the rows it measured is skipped.
  int _generation = 0;
};

}  // namespace vorn
