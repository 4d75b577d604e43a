#include "chat/chat_screen.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "chat/chat_bubble.h"
#include "chat/chat_drafts.h"
#include "chat/chat_search.h"
#include "chat/chat_search_bar.h"
#include "chat/unread_marks.h"
#include "kit/avatar.h"
#include "kit/bidi_text.h"
#include "kit/jump_button.h"
#include "kit/pull_scroll.h"
#include "kit/stick_scroll.h"
#include "kit/widgets.h"
#include "platform/frame_loop.h"
#include "platform/l.h"
#include "shell/app.h"
#include "wire/connection.h"
#include "wire/error_log.h"
#include "wire/websockets_client.h"  // Connection::transport() needs the full type

namespace vorn {

namespace {

QString str(const Value& v) {
  return QString::fromStdString(v.as_str());
}

// Calls `call` at the end of the next frame, once that frame has laid out what changed.
void next_frame(QObject* context, std::function<void()> call) {
  FrameLoop* loop = FrameLoop::current();
  if (!loop) {
    QTimer::singleShot(0, context, std::move(call));
    return;
  }
  QPointer<QObject> guard(context);
  loop->defer(
      [loop, guard, call = std::move(call)] {
        if (guard) loop->defer(call, guard.data());
      },
      context);
}

}  // namespace

ChatScreen::ChatScreen(App& app, QWidget* parent)
    : QWidget(parent), links(std::make_unique<ChatLinks>(app)), _app(app) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  header = _app.back_header(QString(), QString(), "chat_back", [this] { _app._close_chat(); });
  QPushButton* search_button = _app.w->button(
      "🔍", [this] { open_search(); }, "FlatButton");
  search_button->setObjectName("chat_search");
  search_button->setAccessibleName(L::t("Поиск в переписке"));
  header->add(search_button);
  column->addWidget(header);
  _search_bar = new ChatSearchBar(*_app.w);
  connect(_search_bar, &ChatSearchBar::query_changed, this, &ChatScreen::search_for);
  connect(_search_bar, &ChatSearchBar::older, this, [this] { step_search(true); });
  connect(_search_bar, &ChatSearchBar::newer, this, [this] { step_search(false); });
  connect(_search_bar, &ChatSearchBar::closed, this, &ChatScreen::close_search);
  _search_bar->setVisible(_app.chat_search->open());
  _search_bar->set_query(_app.chat_search->query());
  column->addWidget(_search_bar);

  _list = _app.w->vbox(ROW_SPACING);
  _list->setObjectName("chat_list");
  _list->add_stretch();  // a short conversation sits at the bottom, next to the field
  _scroll = _app.w->scroll(_list);
  _scroll->setObjectName("chat_scroll");
  _scroll->installEventFilter(this);
  connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &ChatScreen::_check_older);
  connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &ChatScreen::_update_jump);
  connect(_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &ChatScreen::_update_jump);
  _jump = new JumpButton(*_app.skin, _scroll);
  connect(_jump, &QAbstractButton::clicked, this, &ChatScreen::jump_to_newest);
  column->addWidget(_scroll, 1);

  HBox* bottom = _app.w->hbox(12);
  edit = _app.w->edit(L::t("Сообщение"));
  edit->setObjectName("chat_edit");
  edit->setMaxLength(MAX_LENGTH);
  connect(edit, &QLineEdit::returnPressed, this, &ChatScreen::send);
  connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!_app.chat_with.isEmpty()) _app.drafts->set(ChatDrafts::whisper_key(_app.chat_with), text);
  });
  bottom->add(edit, 1);
  bottom->add(links->emoji_button(edit));
  QPushButton* send_button = _app.w->button(
      "➤", [this] { send(); }, "AccentButton");
  send_button->setObjectName("chat_send");
  bottom->add(send_button);
  column->addWidget(bottom);
}

ChatScreen::~ChatScreen() = default;

QString ChatScreen::status_text(const QString& state) {
  if (state == QLatin1String("sending")) return L::t("доставляется");
  if (state == QLatin1String("failed")) return L::t("не доставлено");
  if (state == QLatin1String("queued")) return L::t("получит, когда зайдёт");
  return QString();
}

const char* ChatScreen::whisper_text(qint64 code) {
  switch (code) {
    case 1:
      return "%s сейчас не в сети — сообщение не доставлено";
    case 2:
      return "%s не принимает от вас сообщения";
    case 3:
      return "%s сейчас не принимает сообщения";
    case 4:
      return "Себе написать нельзя";
    default:
      return "Сообщение не доставлено";
  }
}

bool ChatScreen::eventFilter(QObject* watched, QEvent* event) {
  // The keyboard or a turn of the phone resized the list: the newest messages stay in view,
  // unless the view was opened at the new messages and the user has not read down to the end.
  if (watched == _scroll && event->type() == QEvent::Resize && !_held_at_divider)
    _scroll_to_bottom();
  return QWidget::eventFilter(watched, event);
}

void ChatScreen::load_draft() {
  const QString draft = _app.drafts->text(ChatDrafts::whisper_key(_app.chat_with));
  // Unchanged text keeps the caret where the user left it.
  if (edit->text() != draft) edit->setText(draft);
}

void ChatScreen::show_peer(const QString& name) {
  if (header->title) header->title->setText(visible_name(name));
  if (_avatar) {
    _avatar->setParent(nullptr);
    _avatar->deleteLater();
  }
  QWidget* avatar = _app.w->avatar(name, Widgets::AVATAR_CHAT);
  header->box()->insertWidget(1, avatar);  // right after the back button
  _avatar = avatar;
}

// ---- Rows ---------------------------------------------------------------------------------

const ChatList& ChatScreen::_records() const {
  return _app.chats->messages(_peer);
}

int ChatScreen::_index_of(const ChatRecord& record) const {
  const ChatList& list = _records();
  for (size_t i = list.size(); i-- > 0;)
    if (list[i] == record) return int(i);
  return -1;
}

ChatRow* ChatScreen::_make_row(int index) {
  const ChatList& list = _records();
  const ChatRecord& record = list[size_t(index)];
  // Made inside the list, so the theme styles each widget once rather than again on a move.
  auto* row = new ChatRow(
      _app, *links, record, [this](const ChatRecord& r) { retry(r); }, _list);
  if (_app.chat_marks->divider(int(list.size())) == index) row->set_divider(true);
  const ChatSearch& search = *_app.chat_search;
  if (search.is_match(record))
    row->set_mark(search.current() == record ? ChatRow::Mark::Current : ChatRow::Mark::Match);
  PullScroll::pass_touch(row);
  return row;
}

void ChatScreen::_insert_row(size_t position, ChatRow* row) {
  _list->box()->insertWidget(int(position) + 1, row);  // after the stretch
  _rows.insert(_rows.begin() + std::ptrdiff_t(position), row);
}

void ChatScreen::_drop_row(size_t position) {
  ChatRow* row = _rows[position];
  _rows.erase(_rows.begin() + std::ptrdiff_t(position));
  // Deleted once the current event is over: it may be the click on the row's own button. It
  // stays a hidden child until then; moving it out of the tree would restyle it first.
  _list->box()->removeWidget(row);
  row->hide();
  row->setObjectName(QString());
  row->deleteLater();
}

void ChatScreen::_clear_rows() {
  while (!_rows.empty()) _drop_row(_rows.size() - 1);
  if (_hint) {
    _hint->setParent(nullptr);
    _hint->deleteLater();
  }
}

void ChatScreen::_forget_rows() {
  ++_generation;  // pending scrolls measured the rows that go now
  _clear_rows();
  _first = 0;
  _loading = false;
}

void ChatScreen::_show_hint() {
  QLabel* hint = _app.w->label(
      L::t("Сообщений пока нет. Кого нет в сети, получит сообщение, когда зайдёт."), "Muted");
  hint->setAlignment(Qt::AlignCenter);
  hint->setObjectName("chat_empty");
  _list->add(hint);
  _hint = hint;
}

void ChatScreen::render() {
  ++_generation;
  _clear_rows();
  _peer = _app.chat_with;
  const ChatList& list = _records();
  const int divider = _app.chat_marks->divider(int(list.size()));
  _first = std::max(0, int(list.size()) - PAGE);
  if (divider >= 0) _first = std::min(_first, std::max(divider, int(list.size()) - LAND_MAX));
  if (list.empty()) _show_hint();
  for (int i = _first; i < int(list.size()); ++i) _insert_row(_rows.size(), _make_row(i));
  _app.chat_search->update(list);
  _show_search();
  _loading = true;
  _held_at_divider = false;
  if (_land_on_divider && divider >= 0) {
    _land_on_divider = false;
    _held_at_divider = true;
    _land_at(_rows[size_t(std::max(0, divider - _first))]);
    return;
  }
  const int generation = _generation;
  _scroll_to_bottom([this, generation] {
    if (generation == _generation) _loading = false;
  });
}

void ChatScreen::add_last() {
  if (_peer != _app.chat_with || _rows.empty()) {
    render();
    return;
  }
  const int last = _index_of(_rows.back()->record());
  if (last < 0) {
    render();
    return;
  }
  const bool at_bottom = StickScroll::at_bottom(_scroll);
  double dropped = 0.0;
  while (_index_of(_rows.front()->record()) < 0) {
    dropped += _rows.front()->height() + ROW_SPACING;
    _drop_row(0);
  }
  _first = _index_of(_rows.front()->record());
  const ChatList& list = _records();
  bool own = false;
  for (int i = last + 1; i < int(list.size()); ++i) {
    _insert_row(_rows.size(), _make_row(i));
    own = own || list[size_t(i)]->mine;
  }
  _app.chat_marks->appended(int(list.size()) - 1 - last, at_bottom || own);
  if (_app.chat_search->open()) {
    _app.chat_search->update(list);
    _show_search();
  }
  _update_jump();
  if (at_bottom || own)
    _scroll_to_bottom();
  else
    StickScroll::keep_after_drop(_scroll, dropped);
}

void ChatScreen::refresh(int index) {
  const int end = _first + int(_rows.size());
  if (_peer != _app.chat_with || index < 0 || index >= end || int(_records().size()) != end) {
    render();
    return;
  }
  if (index < _first) return;
  const size_t position = size_t(index - _first);
  _drop_row(position);
  _insert_row(position, _make_row(index));
}

void ChatScreen::refresh_records(const ChatList& changed) {
  if (_peer != _app.chat_with) return;
  for (const ChatRecord& record : changed) {
    const int index = _index_of(record);
    if (index >= _first) refresh(index);
  }
}

// ---- Scrolling ----------------------------------------------------------------------------

void ChatScreen::_scroll_to_bottom(std::function<void()> then) {
  next_frame(this, [this, then = std::move(then)] {
    QScrollBar* bar = _scroll->verticalScrollBar();
    bar->setValue(bar->maximum());
    if (then) then();
  });
}

void ChatScreen::_check_older(int position) {
  if (position > OLDER_AT || _first <= 0 || _loading || _peer != _app.chat_with) return;
  if (_app.screen != "chat" || size_t(_first) + _rows.size() > _records().size()) return;
  _load_older();
}

void ChatScreen::_load_older() {
  _loading = true;
  const int from = std::max(0, _first - PAGE);
  QScrollBar* bar = _scroll->verticalScrollBar();
  const ChatRecord anchor = _rows.front()->record();
  const int offset = _rows.front()->y() - bar->value();
  const int old_range = bar->maximum();
  // One repaint for the whole page, not one per row.
  _list->setUpdatesEnabled(false);
  for (int i = from; i < _first; ++i) _insert_row(size_t(i - from), _make_row(i));
  _list->setUpdatesEnabled(true);
  _first = from;
  _keep_anchor(anchor, offset, old_range, OLDER_WAIT_FRAMES, _generation);
}

ChatRow* ChatScreen::_row_of(const ChatRecord& record) const {
  for (ChatRow* row : _rows)
    if (row->record() == record) return row;
  return nullptr;
}

void ChatScreen::_keep_anchor(ChatRecord anchor, int offset, int old_range, int frames_left,
                              int generation) {
  next_frame(this, [=, this] {
    // A full render since then owns the rows and the loading flag.
    if (generation != _generation) return;
    QScrollBar* bar = _scroll->verticalScrollBar();
    if (bar->maximum() == old_range && frames_left > 1) {
      _keep_anchor(anchor, offset, old_range, frames_left - 1, generation);
      return;
    }
    // Found by its record: a row refreshed meanwhile is a new widget for the same message.
    if (ChatRow* row = _row_of(anchor)) bar->setValue(row->y() - offset);
    _loading = false;
  });
}

void ChatScreen::_land_at(QPointer<ChatRow> row) {
  const int generation = _generation;
  next_frame(this, [this, row, generation] {
    if (generation != _generation) return;
    QScrollBar* bar = _scroll->verticalScrollBar();
    const int unread_height = _list->height() - (row ? row->y() : 0);
    const bool fits = !row || unread_height <= _scroll->viewport()->height();
    bar->setValue(fits ? bar->maximum() : row->y());
    _held_at_divider = !fits;
    _loading = false;
    _update_jump();
  });
}

// ---- New messages -------------------------------------------------------------------------

void ChatScreen::mark_new(int unread) {
  const ChatList& list = _app.chats->messages(_app.chat_with);
  const int first = UnreadMarks::first_unread(int(list.size()), unread,
                                              [&list](int i) { return !list[size_t(i)]->mine; });
  _app.chat_marks->open(first, int(list.size()));
  _land_on_divider = first >= 0;
}

void ChatScreen::_update_jump() {
  const QScrollBar* bar = _scroll->verticalScrollBar();
  const bool at_bottom = StickScroll::at_bottom(_scroll);
  UnreadMarks& marks = *_app.chat_marks;
  if (at_bottom && !_loading) {
    marks.reached_bottom();
    _held_at_divider = false;
  }
  // Far up, the way back is offered even when nothing new came.
  const bool far = bar->maximum() - bar->value() > _scroll->viewport()->height();
  _jump->set_count(marks.arrived());
  _jump->setVisible(!at_bottom && (marks.arrived() > 0 || far));
}

void ChatScreen::jump_to_newest() {
  _app.chat_marks->reached_bottom();
  _update_jump();
  _scroll_to_bottom();
}

// ---- Search -------------------------------------------------------------------------------

void ChatScreen::open_search() {
  _app.chat_search->set_open(true);
  _search_bar->show();
  _search_bar->set_query(_app.chat_search->query());
  _search_bar->field()->setFocus();
  _show_search();
}

void ChatScreen::close_search() {
  _app.chat_search->close();
  _search_bar->set_query(QString());
  _search_bar->hide();
  _mark_rows();
  edit->setFocus();
}

void ChatScreen::search_for(const QString& query) {
  ChatSearch& search = *_app.chat_search;
  if (!search.open() || query == search.query()) return;
  search.find(_records(), query);
  _show_search();
  _go_to_match();
}

void ChatScreen::step_search(bool older) {
  ChatSearch& search = *_app.chat_search;
  if (!(older ? search.step_older() : search.step_newer())) return;
  _show_search();
  _go_to_match();
}

void ChatScreen::_show_search() {
  const ChatSearch& search = *_app.chat_search;
  _search_bar->show_state(search.query().trimmed().isEmpty() ? QString() : search.label(),
                          search.has_older(), search.has_newer());
  _mark_rows();
}

void ChatScreen::_mark_rows() {
  const ChatSearch& search = *_app.chat_search;
  const ChatRecord current = search.current();
  for (ChatRow* row : _rows) {
    const ChatRecord& record = row->record();
    row->set_mark(record == current         ? ChatRow::Mark::Current
                  : search.is_match(record) ? ChatRow::Mark::Match
                                            : ChatRow::Mark::None);
  }
}

void ChatScreen::_go_to_match() {
  const ChatRecord target = _app.chat_search->current();
  const int index = target ? _index_of(target) : -1;
  if (index < 0 || _peer != _app.chat_with) return;
  int old_range = -1;  // the range waited for: only rows that came in change it
  if (index < _first) {
    old_range = _scroll->verticalScrollBar()->maximum();
    // The match lies in history not shown yet: the pages down to it come in first.
    const int from = std::max(0, std::min(index, _first - PAGE));
    _list->setUpdatesEnabled(false);
    for (int i = from; i < _first; ++i) _insert_row(size_t(i - from), _make_row(i));
    _list->setUpdatesEnabled(true);
    _first = from;
  }
  _loading = true;  // no page of its own while the view moves to the match
  _reveal(target, old_range, OLDER_WAIT_FRAMES, _generation);
}

void ChatScreen::_reveal(const ChatRecord& record, int old_range, int frames_left, int generation) {
  next_frame(this, [=, this] {
    if (generation != _generation) return;
    QScrollBar* bar = _scroll->verticalScrollBar();
    const ChatRow* row = _row_of(record);
    const bool unsettled = bar->maximum() == old_range || (row && row->height() == 0);
    if (unsettled && frames_left > 1) {
      _reveal(record, old_range, frames_left - 1, generation);
      return;
    }
    if (row) bar->setValue(row->y() + row->height() / 2 - _scroll->viewport()->height() / 2);
    _loading = false;
    _update_jump();
  });
}

// ---- Sending ------------------------------------------------------------------------------

bool ChatScreen::_can_send() const {
  return _app.conn->is_open() && _app._entered();
}

void ChatScreen::_send_whisper(const QString& text) {
  // Offline, the record stays "sending": the next entry sends it again (ChatStore::pending).
  if (_can_send())
    _app.conn->send("Whisper", {Value(_app.chat_with.toStdString()), Value(text.toStdString())});
}

void ChatScreen::send() {
  const QString text = edit->text().trimmed();
  if (text.isEmpty() || _app.chat_with.isEmpty()) return;
  const QString own = str(_app.me.get(std::string_view("name")));
  _app.chats->add(_app.chat_with, own, text, true, "sending");
  _send_whisper(text);
  edit->clear();
  _app.drafts->clear(ChatDrafts::whisper_key(_app.chat_with));
  add_last();
}

void ChatScreen::retry(const ChatRecord& record) {
  const int index = _index_of(record);
  if (index < 0 || _peer != _app.chat_with || !_app.chats->retry(_app.chat_with, index)) return;
  _send_whisper(record->text);
  refresh(index);
}

// ---- Answers ------------------------------------------------------------------------------

void ChatScreen::on_packet(const std::string& action, const Value::Array& payloads) {
  if (action == "ItemLink") {
    links->on_item(payloads);
    return;
  }
  if (action == "WhisperHistory") {
    static const Value::Map none;
    const Value& peers = payloads.empty() ? Value::null_value() : payloads[0];
    const bool delta = payloads.size() > 1 && payloads[1].as_bool(false);
    on_history(peers.is_map() ? peers.as_map() : none, delta);
    return;
  }
  on_result(payloads);
}

void ChatScreen::on_history(const Value::Map& peers, bool delta) {
  const QString own = str(_app.me.get(std::string_view("name")));
  ChatList changed;
  if (delta)
    changed = _app.chats->append(peers, own);
  else
    _app.chats->merge(peers, own);
  _app._render_friends();
  if (_app.screen != "chat") {
    _forget_rows();
    return;
  }
  if (!delta) {
    render();
    return;
  }
  add_last();
  refresh_records(changed);
}

void ChatScreen::on_result(const Value::Array& p) {
  if (p.size() < 3) return;
  if (!p[0].is_str() || !p[1].is_str() || !p[2].is_number()) {
    log_warningf("ChatScreen: a WhisperResult without peer, text and code was ignored");
    return;
  }
  const QString peer = str(p[0]);
  const QString text = str(p[1]);
  // A code that is no whole number (NaN, an infinity) is a code of its own: not delivered.
  const qint64 code = p[2].as_whole(UNREADABLE_CODE);
  const QString state = code == 0 ? QString() : code == QUEUED ? "queued" : "failed";
  ChatStore& store = *_app.chats;

  int index = store.settle(peer, text, state);
  QString owner = peer;
  // The server may spell the name in other letters than the user typed it.
  if (index < 0 && peer != _app.chat_with &&
      peer.compare(_app.chat_with, Qt::CaseInsensitive) == 0) {
    index = store.settle(_app.chat_with, text, state);
    if (index >= 0) owner = _app.chat_with;
  }
  bool added = false;
  if (index < 0 && state != "failed") {
    // Sent from another device, or a record this one no longer has.
    store.add(peer, str(_app.me.get(std::string_view("name"))), text, true, state);
    added = true;
  }
  if (state == "failed") _app.toast(App::fill(L::t(whisper_text(code)), {visible_name(peer)}));
  if (_app.screen != "chat" || owner != _app.chat_with) return;
  if (added)
    add_last();
  else if (index >= 0)
    refresh(index);
}

}  // namespace vorn
