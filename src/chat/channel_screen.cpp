/*
 * Shows one group channel as a header, a list of lines and a message field, all fed from the
 * GroupChannel that App holds. on_packet() either replaces the whole record and redraws, or
 * appends one live line, which is shown at once or counted as unread. The reading place refers to
 * the lines by index, so it has to be taken before the record is replaced and looked up again
 * afterwards. send() does not empty the field; that waits until the server shows the line back.
 * open() finds the first unread line before it zeroes the counter, and the render that follows
 * uses up the divider flag.
 */
#include "chat/channel_screen.h"

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "chat/chat_drafts.h"
#include "chat/chat_lines.h"
#include "chat/chat_links.h"
#include "chat/chat_screen.h"
#include "chat/group_channel.h"
#include "chat/ignored_lines.h"
#include "kit/bidi_text.h"
#include "kit/widgets.h"
#include "platform/l.h"
#include "platform/local_time.h"
#include "shell/app.h"
#include "social/notify.h"
#include "wire/connection.h"
#include "wire/error_log.h"
#include "wire/websockets_client.h"  // Connection::transport() needs the full type

namespace vorn {

namespace {
QString str(const Value& v) {
  return QString::fromStdString(v.as_str());
}
}  // namespace

ChannelScreen::ChannelScreen(App& app, const QString& kind, QWidget* parent)
    : QWidget(parent), _app(app), _channel(app.group_channel(kind)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  header = _app.back_header(QString(), QString(), this->kind() + "_back", [this] { close(); });
  // Revealing or hiding lines redraws with stay set, so the toggle does not throw the reader to
  // the newest line.
  _hidden_button = IgnoredLines::button(*_app.w, header, this->kind() + "_hidden", [this] {
    _app.ignored->set_revealed(this->kind(), !_app.ignored->revealed(this->kind()));
    render(true);
  });
  column->addWidget(header);
  // The list gets a count and a row builder instead of the lines themselves; both answer from the
  // channel's current lines, so they stay right after a record replaced them.
  rows = new ChatLines(
      _app, *_app._chat->links,
      {[this] { return int(_channel.lines().size()); }, [this](int i) { return _row(i); }});
  rows->setObjectName(this->kind() + "_list");
  rows->setAccessibleName(L::t("Сообщения канала"));
  rows->set_marks([this] { return &_channel.marks; });
  column->addWidget(rows, 1);
  HBox* bottom = _app.w->hbox(12);
  edit = _app.w->edit(L::t(_channel.kind().hint));
  edit->setObjectName(this->kind() + "_edit");
  edit->setMaxLength(GroupChannel::TEXT_MAX);
  connect(edit, &QLineEdit::returnPressed, this, &ChannelScreen::send);
  // textChanged also fires for setText() and clear(), so the draft follows changes made by code as
  // well as typing.
  connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
    _app.drafts->set(ChatDrafts::channel_key(this->kind()), text);
  });
  bottom->add(edit, 1);
  if (_app._chat) bottom->add(_app._chat->links->emoji_button(edit));
  QPushButton* send_button = _app.w->button(
      "➤", [this] { send(); }, "AccentButton");
  send_button->setObjectName(this->kind() + "_send");
  send_button->setAccessibleName(L::t("Отправить"));
  bottom->add(send_button);
  column->addWidget(bottom);
  // Passing this as the context ends the connection when the screen is destroyed, so the lambda
  // cannot run on a dead screen.
  connect(_app.conn, &Connection::opened, this, [this] { _channel.forget_requests(); });
  load_draft();
  render();
}

void ChannelScreen::load_draft() {
  const QString draft = _app.drafts->text(ChatDrafts::channel_key(kind()));
  // setText() moves the cursor to the end and drops the undo history, so an unchanged draft leaves
  // the field alone.
  if (edit->text() != draft) edit->setText(draft);
}

// The key is also the screen name compared with App::screen, the prefix of the object names and
// the channel part of the draft key.
QString ChannelScreen::kind() const {
  return QString::fromLatin1(_channel.kind().key);
}

bool ChannelScreen::member() const {
  return _channel.member();
}

const Value::Map& ChannelScreen::record() const {
  return _channel.record();
}

int ChannelScreen::unread() const {
  return _channel.unread;
}

// Does nothing without an open connection or an entered character, so callers need not check
// first.
void ChannelScreen::request() {
  if (!_app.conn->is_open() || !_app._entered()) return;
  _channel.asked();
  _app.conn->send("ChannelHistory", {Value(_channel.kind().key)});
}

void ChannelScreen::on_packet(const std::string& action, const Value::Array& payloads) {
  const bool shown = _app.screen == kind();
  if (action == "ChannelHistory") {
    // Taken before take_record(): the list's place is an index into the old lines and would point
    // at another line afterwards.
    const Reading reading = _reading();
    // A packet without payloads is taken as an empty Value, not dropped.
    _channel.take_record(payloads.empty() ? Value() : payloads[0], str(Value(_app.me)["name"]));
    // The old lines are gone: a list built on them starts again, shown or not.
    _render(shown, reading);
  } else if (payloads.size() >= 2 && member()) {
    _on_chat(payloads);
  } else if (shown) {
    render(true);
  }
  // Runs after every packet, since the unread count or the channel's title and summary may have
  // changed even while another screen is shown.
  _app._render_friends();
}

void ChannelScreen::_on_chat(const Value::Array& payloads) {
  // A malformed line is dropped before it touches the channel, the draft or the counter. An empty
  // text still passes; an empty sender does not.
  if (!payloads[0].is_str() || payloads[0].as_str().empty() || !payloads[1].is_str()) {
    log_warningf("ChannelScreen: a %s line without a sender and a text was dropped",
                 qPrintable(kind()));
    return;
  }
  const QString sender = str(payloads[0]);
  const QString text = str(payloads[1]);
  const bool mine = sender == str(Value(_app.me)["name"]);
  // accepted() has already removed the draft when it returns true, so the textChanged that clear()
  // causes finds nothing to erase. If the user typed on after sending, it returns false and the
  // field keeps the newer text.
  if (mine && _app.drafts->accepted(ChatDrafts::channel_key(kind()), text)) edit->clear();
  const bool trimmed = _channel.append({sender, text, wall_now(), mine});
  const bool shown = _app.screen == kind();
  // An ignored player's line is neither counted nor announced.
  const bool ignored = !mine && _app._ignores(sender);
  if (!mine && !shown && !ignored) {
    _channel.unread += 1;
    _announce(sender, text);
  }
  // The list is fed only while the screen is shown; lines that arrive otherwise stay in the
  // channel, and open() renders them.
  if (shown) rows->append(trimmed ? 1 : 0, mine);
  // The count of hidden lines can change in two ways: this line is hidden itself, or the line
  // trimmed to make room was a hidden one.
  if (ignored || trimmed) _show_hidden_count();
}

void ChannelScreen::_show_hidden_count() {
  IgnoredLines::show(_hidden_button, IgnoredLines::count(_channel.lines(), *_app.ignored),
                     _app.ignored->revealed(kind()));
}

// A text that names the user fires the mention event instead of the ordinary one. The toast
// follows only when fire() returns true. The text is isolated so that direction controls inside it
// cannot reorder the rest of the toast.
void ChannelScreen::_announce(const QString& sender, const QString& text) {
  const GroupChannel::Kind& k = _channel.kind();
  const bool named = _channel.names_user(text, str(Value(_app.me)["name"]));
  const QString plain = ChatLinks::plain(text);
  if (!_app.notify->fire(named ? k.mention_event : k.event, sender, plain)) return;
  _app.toast(App::fill("%s · %s: %s", {L::t(k.title), visible_name(sender), isolate(plain)}));
}

// The index must lie within the channel's lines, as it is not checked. Whether the row is hidden
// is worked out on each call, so a change to the ignored players reaches older lines too.
ChatLine ChannelScreen::_row(int index) const {
  const GroupLine& line = _channel.lines()[size_t(index)];
  ChatLine row = ChatLine::of(line);
  row.hidden = IgnoredLines::hides(*_app.ignored, kind(), line.sender, line.mine);
  return row;
}

ChannelScreen::Reading ChannelScreen::_reading() const {
  const std::deque<GroupLine>& lines = _channel.lines();
  const ChatLines::Place& place = rows->place();
  // The default Reading says "at the bottom". It also stands for a list with no rows shown and for
  // a place beyond the lines, where there is no line to copy.
  if (place.at_bottom || rows->shown() == 0 || place.top >= int(lines.size())) return Reading{};
  return Reading{false, lines[size_t(place.top)], int(lines.size()) - place.top, place.offset};
}

// Equal lines can occur more than once, so sender, text and side are compared and the match
// nearest the old distance from the end wins. With from_end 10 and 120 lines now, wanted is 110:
// of equal lines at 104 and 111, the one at 111 is taken. On a tie the earlier line stays.
int ChannelScreen::_find(const Reading& reading) const {
  const std::deque<GroupLine>& lines = _channel.lines();
  const int wanted = int(lines.size()) - reading.from_end;
  int found = -1;
  for (int i = 0; i < int(lines.size()); ++i) {
    const GroupLine& line = lines[size_t(i)];
    if (line.sender != reading.line.sender || line.text != reading.line.text ||
        line.mine != reading.line.mine)
      continue;
    if (found < 0 || std::abs(i - wanted) < std::abs(found - wanted)) found = i;
  }
  return found;
}

// Here the lines have not been replaced, so the place can be read right before drawing.
void ChannelScreen::render(bool stay) {
  _render(stay, _reading());
}

void ChannelScreen::_render(bool stay, const Reading& reading) {
  if (header->title) header->title->setText(_channel.title());
  if (header->subtitle) header->subtitle->setText(_channel.summary());
  _show_hidden_count();
  QLabel* hint = nullptr;
  // Not being a member outranks an empty channel, so only one hint is shown; with lines to show,
  // hint stays null.
  if (!member())
    hint = _app.w->label(L::t(_channel.kind().not_member), "Muted");
  else if (_channel.lines().empty())
    hint = _app.w->label(L::t("Сообщений пока нет. Пишите — увидят и в игре, и в приложении."),
                         "Muted");
  if (hint) hint->setObjectName(kind() + "_hint");
  const int divider = _channel.marks.divider(int(_channel.lines().size()));
  // -1 covers three cases: the caller does not want to stay, the view was at the bottom, or the
  // line is gone. All of them end at the newest line unless the divider comes first.
  const int at = stay && !reading.at_bottom ? _find(reading) : -1;
  if (_land_on_divider && divider >= 0)
    rows->open_at(divider);
  else if (at >= 0)
    rows->show_at(at, reading.offset);
  else
    rows->show_newest();
  // Cleared even when there was no divider to open at, so a later redraw does not jump.
  _land_on_divider = false;
  rows->set_above(hint);
}

void ChannelScreen::open() {
  load_draft();
  const std::deque<GroupLine>& lines = _channel.lines();
  // Lines of ignored players were never counted.
  const int first = UnreadMarks::first_unread(int(lines.size()), _channel.unread, [&](int i) {
    return !lines[size_t(i)].mine && !_app._ignores(lines[size_t(i)].sender);
  });
  _channel.marks.open(first, int(lines.size()));
  _land_on_divider = first >= 0;
  // Zeroed only after first_unread() has used it to place the divider.
  _channel.unread = 0;
  request();
  render();
  _app._show(kind());
  _app._render_friends();
}

// The marks end with the visit; the next open() sets them again from the lines that arrive
// meanwhile.
void ChannelScreen::close() {
  _channel.marks.clear();
  _app._show("home");
  _app._render_friends();
}

void ChannelScreen::send() {
  const QString text = edit->text().trimmed();
  if (text.isEmpty()) return;
  if (!_app.conn->is_open()) {
    _app.toast(L::t("Нет связи — сообщение осталось в поле"));
    return;
  }
  _app.conn->send(_channel.kind().chat_action, {Value(text.toStdString())});
  // The same trimmed text that was sent is remembered, because accepted() compares it with the
  // line that comes back. The field keeps its text until then.
  _app.drafts->sent(ChatDrafts::channel_key(kind()), text);
}

}  // namespace vorn
