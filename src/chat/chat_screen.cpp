/*
 * Builds the whisper screen and moves messages between the store, the painted list and the
 * connection. ChatLines asks for rows by index, and _row() reads the store and the search state
 * each time. _peer is the conversation last drawn, App::chat_with the one that is open; code that
 * patches rows compares the two, and render() makes them equal. _last and _last_index hold the
 * newest record drawn, from which add_last() works out what changed. Histories and delivery
 * results change the store first and the rows after. mark_new() has to run before the render()
 * that is to land on the divider.
 */
#include "chat/chat_screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "chat/chat_drafts.h"
#include "chat/chat_lines.h"
#include "chat/chat_search.h"
#include "chat/chat_search_bar.h"
#include "chat/press_detector.h"
#include "chat/unread_marks.h"
#include "kit/avatar.h"
#include "kit/bidi_text.h"
#include "kit/jump_button.h"
#include "kit/widgets.h"
#include "kit/wrap_label.h"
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

}  // namespace

ChatScreen::ChatScreen(App& app, QWidget* parent)
    : QWidget(parent), links(std::make_unique<ChatLinks>(app)), _app(app) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  header = _app.back_header(QString(), QString(), "chat_back", [this] { _app._close_chat(); });
  // However long the peer's name, the conversation keeps its room.
  if (auto* title = qobject_cast<WrapLabel*>(header->title)) title->set_max_lines(TITLE_LINES);
  QPushButton* search_button = _app.w->button(
      "🔍", [this] { open_search(); }, "FlatButton");
  search_button->setObjectName("chat_search");
  search_button->setAccessibleName(L::t("Поиск в переписке"));
  header->add(search_button);
  // The partner's sheet, as a long press on a name in a channel opens it.
  QPushButton* player_button = _app.w->button(
      "⋮", [this] { links->open_player_sheet(_app.chat_with, false); }, "FlatButton");
  player_button->setObjectName("chat_player");
  player_button->setAccessibleName(L::t("Действия с игроком"));
  header->add(player_button);
  // A long press on the partner's name or picture in the header opens the same sheet.
  auto* header_presses = new PressDetector(this);
  header_presses->attach(header);
  connect(header_presses, &PressDetector::held, this, [this, header_presses] {
    header_presses->end();
    links->open_player_sheet(_app.chat_with, false);
  });
  column->addWidget(header);
  _search_bar = new ChatSearchBar(*_app.w);
  connect(_search_bar, &ChatSearchBar::query_changed, this, &ChatScreen::search_for);
  connect(_search_bar, &ChatSearchBar::older, this, [this] { step_search(true); });
  connect(_search_bar, &ChatSearchBar::newer, this, [this] { step_search(false); });
  connect(_search_bar, &ChatSearchBar::closed, this, &ChatScreen::close_search);
  _search_bar->setVisible(_app.chat_search->open());
  // A query kept by App makes the field emit query_changed here, while _lines is still null.
  // search_for() returns at once because the text equals the stored query, so nothing reaches for
  // the list yet.
  _search_bar->set_query(_app.chat_search->query());
  column->addWidget(_search_bar);

  _lines = new ChatLines(
      _app, *links, {[this] { return int(_records().size()); }, [this](int i) { return _row(i); }});
  _lines->setObjectName("chat_list");
  _lines->setAccessibleName(L::t("Переписка"));
  // The keyboard or a turn of the phone resized the list: the newest messages stay in view.
  _lines->set_bottom_on_resize(true);
  _lines->on_retry = [this](int index) {
    if (index < int(_records().size())) retry(_records()[size_t(index)]);
  };
  _lines->sheet_extras = [this](int index) { return _sheet_extras(index); };
  _lines->set_marks([this] { return _app.chat_marks.get(); });
  column->addWidget(_lines, 1);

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
  send_button->setAccessibleName(L::t("Отправить"));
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

// The caller translates the text and then fills in the name; the last two texts have no place for
// one. QUEUED never comes here from on_result(), and UNREADABLE_CODE takes the default.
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

// Call it when chat_with changes: until then the field holds the former conversation's text, and
// the next edit would be stored as the new one's draft.
void ChatScreen::load_draft() {
  const QString draft = _app.drafts->text(ChatDrafts::whisper_key(_app.chat_with));
  // Unchanged text keeps the caret where the user left it.
  if (edit->text() != draft) edit->setText(draft);
}

void ChatScreen::show_peer(const QString& name) {
  if (header->title) header->title->setText(visible_name(name));
  if (_avatar) {
    // deleteLater() acts only once control is back in the event loop, so the old picture is
    // detached at once; otherwise both would sit in the header for a moment.
    _avatar->setParent(nullptr);
    _avatar->deleteLater();
  }
  QWidget* avatar = _app.w->avatar(name, Widgets::AVATAR_CHAT);
  header->box()->insertWidget(1, avatar);  // right after the back button
  _avatar = avatar;
  // A name that does not say who it is has no sheet.
  if (auto* actions = findChild<QPushButton*>("chat_player"))
    actions->setVisible(!unknown_name(name));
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

// index must lie within the store's list, as nothing checks it here. The line carries the address
// of the record's own painted member, so it must not outlive the record.
ChatLine ChatScreen::_row(int index) const {
  const ChatList& list = _records();
  const ChatRecord& record = list[size_t(index)];
  const ChatMessage& m = *record;
  ChatLine line{ChatLine::Look::Whisper, m.from, m.text, m.at, m.mine, m.state, &m.painted};
  const ChatSearch& search = *_app.chat_search;
  if (search.is_match(record))
    line.mark = search.current() == record ? ChatLine::Mark::Current : ChatLine::Mark::Match;
  return line;
}

int ChatScreen::first_shown() const {
  return _lines->first();
}

ChatList ChatScreen::shown_records() const {
  const ChatList& list = _records();
  const int first = std::min<int>(_lines->first(), int(list.size()));
  return ChatList(list.begin() + first, list.end());
}

QLabel* ChatScreen::_hint() {
  QLabel* hint = _app.w->label(
      L::t("Сообщений пока нет. Кого нет в сети, получит сообщение, когда зайдёт."), "Muted");
  hint->setAlignment(Qt::AlignCenter);
  hint->setObjectName("chat_empty");
  return hint;
}

std::vector<SheetButton> ChatScreen::_sheet_extras(int index) {
  std::vector<SheetButton> extra;
  if (index < 0 || index >= int(_records().size())) return extra;
  // The button's action holds the record rather than its index, which would go stale if the store
  // trimmed records while the sheet is open.
  const ChatRecord target = _records()[size_t(index)];
  if (target->mine && target->state == QLatin1String("failed"))
    extra.push_back(
        {L::t("Повторить"), [this, target] { retry(target); }, "AccentButton", "sheet_retry"});
  return extra;
}

void ChatScreen::_remember_last() {
  const ChatList& list = _records();
  _last = list.empty() ? nullptr : list.back();
  _last_index = int(list.size()) - 1;
}

void ChatScreen::_forget_rows() {
  // Without _last the next add_last() renders anew instead of patching rows that fell behind.
  _last = nullptr;
  _lines->show_newest();
}

void ChatScreen::render() {
  // _records() reads by _peer, so this comes before the list is taken.
  _peer = _app.chat_with;
  const ChatList& list = _records();
  // With a divider but no landing, the list starts at the divider, though at most LAND_MAX records
  // from the end; min() moves the start back where fewer than PAGE records would follow.
  const int divider = _app.chat_marks->divider(int(list.size()));
  if (_land_on_divider && divider >= 0)
    _lines->open_at(divider);
  else if (divider >= 0)
    _lines->show_from(std::min(int(list.size()) - ChatLines::PAGE,
                               std::max(divider, int(list.size()) - ChatLines::LAND_MAX)));
  else
    _lines->show_newest();
  // Landing happens once: a later render, such as the one after a full history, does not open at
  // the divider again.
  _land_on_divider = false;
  _lines->set_above(list.empty() ? _hint() : nullptr);
  _remember_last();
  _app.chat_search->update(list);
  _show_search();
}

void ChatScreen::add_last() {
  if (_peer != _app.chat_with || !_last) {
    render();
    return;
  }
  // Example: 100 records were drawn, so _last_index is 99. Two arrive and the store drops its two
  // oldest: the remembered record is now at 97, dropped is 2, and the records at 98 and 99 are
  // new.
  const int last = _index_of(_last);
  if (last < 0) {
    render();
    return;
  }
  // The store drops its oldest records to make room: every index moved down by as many.
  const int dropped = std::max(0, _last_index - last);
  const ChatList& list = _records();
  bool own = false;
  for (size_t i = size_t(last) + 1; i < list.size(); ++i) own = own || list[i]->mine;
  if (_app.chat_search->open()) {
    _app.chat_search->update(list);
    _show_search();
  }
  _lines->append(dropped, own);
  _remember_last();
}

void ChatScreen::refresh(int index) {
  // The number of records at the last draw. If the store's count differs, say 41 against 40,
  // indexes may no longer fit the rows and everything is rendered again.
  const int end = _last_index + 1;
  if (_peer != _app.chat_with || index < 0 || index >= end || int(_records().size()) != end) {
    render();
    return;
  }
  _lines->refresh(index);
}

void ChatScreen::refresh_records(const ChatList& changed) {
  if (_peer != _app.chat_with) return;
  for (const ChatRecord& record : changed) {
    // The -1 of a trimmed record is below first_shown(), so it is skipped like a row not built
    // yet, which will read the new state when it is.
    const int index = _index_of(record);
    if (index >= first_shown()) refresh(index);
  }
}

// ---- New messages -------------------------------------------------------------------------

void ChatScreen::mark_new(int unread) {
  // Asks by chat_with and not through _records(), since _peer can still name the former
  // conversation until render().
  const ChatList& list = _app.chats->messages(_app.chat_with);
  const int first = UnreadMarks::first_unread(int(list.size()), unread,
                                              [&list](int i) { return !list[size_t(i)]->mine; });
  _app.chat_marks->open(first, int(list.size()));
  _land_on_divider = first >= 0;
}

JumpButton* ChatScreen::jump_button() const {
  return _lines->jump();
}

void ChatScreen::jump_to_newest() {
  _lines->to_bottom();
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
  // Closed before the field is emptied: the query_changed that follows meets a closed search, and
  // search_for() leaves it alone.
  _app.chat_search->close();
  _search_bar->set_query(QString());
  _search_bar->hide();
  _lines->viewport()->update();
  edit->setFocus();
}

void ChatScreen::search_for(const QString& query) {
  ChatSearch& search = *_app.chat_search;
  // The same text arrives when set_query() fills the field; a fresh find() would throw the current
  // match back to the newest.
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
  // The rings are painted from the search state.
  _lines->viewport()->update();
}

void ChatScreen::_go_to_match() {
  // The match is a record, and its index is looked up anew because trimming moves indexes. The
  // view stays put when there is no match or its record is gone.
  const ChatRecord target = _app.chat_search->current();
  const int index = target ? _index_of(target) : -1;
  if (index < 0 || _peer != _app.chat_with) return;
  _lines->reveal(index);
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
  _app.send_whisper(_app.chat_with, text);
  // Clearing the field stores an empty draft through textChanged, so the draft itself is cleared
  // after it.
  edit->clear();
  _app.drafts->clear(ChatDrafts::whisper_key(_app.chat_with));
}

void ChatScreen::retry(const ChatRecord& record) {
  const int index = _index_of(record);
  // The store has to accept the retry before anything is sent; a record it refuses, or one of
  // another conversation, goes no further.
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
  // Whatever is not one of the two actions above is read as a delivery result, so a new packet
  // needs its branch before this line.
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
  // New records come first: this brings _last_index up to the store's count. The other way round,
  // refresh() would find the counts apart and render the whole list.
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
  // 0 is delivered and leaves the state empty, 5 is queued, and everything else, -1 included, is
  // failed.
  const QString state = code == 0 ? QString() : code == QUEUED ? "queued" : "failed";
  ChatStore& store = *_app.chats;

  int index = store.settle(peer, text, state);
  QString owner = peer;
  // The server may spell the name in other letters than the user typed it.
  if (index < 0 && peer != _app.chat_with &&
      peer.compare(_app.chat_with, Qt::CaseInsensitive) == 0) {
    // The records may lie under the user's spelling, so that is tried too; owner then names the
    // conversation whose rows are touched.
    index = store.settle(_app.chat_with, text, state);
    if (index >= 0) owner = _app.chat_with;
  }
  bool added = false;
  if (index < 0 && state != "failed") {
    // Sent from another device, or a record this one no longer has.
    store.add(peer, str(_app.me.get(std::string_view("name"))), text, true, state);
    added = true;
  }
  // Comes before the screen check below, so a failure is announced wherever the user is.
  if (state == "failed") _app.toast(App::fill(L::t(whisper_text(code)), {visible_name(peer)}));
  if (_app.screen != "chat" || owner != _app.chat_with) return;
  if (added)
    add_last();
  else if (index >= 0)
    refresh(index);
}

}  // namespace vorn
