/*
 * Shows one of two server-wide channels at a time, over state that lives in the App's
 * WorldChannels. Packets enter through on_packet: live lines and rare drops meet in _add_line,
 * which extends the end of the list, while a history answer goes through take_history and either
 * extends the top or causes a full render. select sets the marks, the unread count and the draft
 * before it renders, and open selects before it shows the page. A sent text is not added here at
 * once; it appears when the server sends it back as a live line.
 */
#include "chat/world_screen.h"

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "chat/chat_drafts.h"
#include "chat/chat_lines.h"
#include "chat/chat_links.h"
#include "chat/chat_screen.h"
#include "chat/ignored_lines.h"
#include "chat/mention_bar.h"
#include "chat/world_channels.h"
#include "kit/bidi_text.h"
#include "kit/choice_accessible.h"
#include "kit/skins.h"
#include "kit/spoken.h"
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

WorldScreen::WorldScreen(App& app, QWidget* parent) : QWidget(parent), _app(app) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  header = _app.back_header(L::t("Общий чат"), QString(), "world_back", [this] { close(); });
  _hidden_button = IgnoredLines::button(*_app.w, header, "world_hidden", [this] {
    const QString& key = _channels().current;
    _app.ignored->set_revealed(key, !_app.ignored->revealed(key));
    // Whether a line is hidden is worked out in _row, so the list has to be rendered again after
    // the switch.
    render();
  });
  column->addWidget(header);

  HBox* tabs = _app.w->hbox(TAB_SPACING);
  for (int i = 0; i < 2; ++i) {
    const QString key = WorldChannels::KEYS[i];
    _tabs[i] = _app.w->button(
        QString(), [this, key] { select(key); }, "FlatButton");
    _tabs[i]->setObjectName("world_tab_" + key);
    set_choice_kind(_tabs[i], ChoiceKind::Tab);
    tabs->add(_tabs[i], 1);
  }
  column->addWidget(tabs);

  // The list asks for the line count and for each row through these callbacks, which look up the
  // current channel at every call. Switching channels therefore needs no new list, only a change
  // of current and a render.
  rows =
      new ChatLines(_app, *_app._chat->links,
                    {[this] { return int(_channels().channel(_channels().current).lines.size()); },
                     [this](int i) { return _row(i); }});
  rows->setObjectName("world_list");
  rows->setAccessibleName(L::t("Сообщения канала"));
  rows->set_marks([this] { return &_channels().channel(_channels().current).marks; });
  column->addWidget(rows, 1);

  HBox* bottom = _app.w->hbox(12);
  edit = _app.w->edit(QString());
  edit->setObjectName("world_edit");
  edit->setMaxLength(TEXT_MAX);
  connect(edit, &QLineEdit::returnPressed, this, &WorldScreen::send);
  // This also runs when the program sets the text, and it stores under the channel that is current
  // at that moment. current therefore has to change before load_draft fills the field, or one
  // channel's draft would be saved as the other's.
  connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
    _app.drafts->set(ChatDrafts::channel_key(_channels().current), text);
  });
  mentions = new MentionBar(_app, edit);
  mentions->setObjectName("world_mentions");
  column->addWidget(mentions);
  bottom->add(edit, 1);
  if (_app._chat) bottom->add(_app._chat->links->emoji_button(edit));
  QPushButton* send_button = _app.w->button(
      "➤", [this] { send(); }, "AccentButton");
  send_button->setObjectName("world_send");
  send_button->setAccessibleName(L::t("Отправить"));
  bottom->add(send_button);
  column->addWidget(bottom);

  // A new connection will not answer what the old one was asked.
  connect(_app.conn, &Connection::opened, this, [this] { _channels().forget_older_requests(); });
  edit->setPlaceholderText(L::t(WorldChannels::hint(_channels().current)));
  edit->setAccessibleName(L::t(WorldChannels::hint(_channels().current)));
  load_draft();
  render();
}

void WorldScreen::load_draft() {
  const QString draft = _app.drafts->text(ChatDrafts::channel_key(_channels().current));
  // setText moves the cursor to the end and clears the undo history, so a field that already holds
  // the draft is left alone.
  if (edit->text() != draft) edit->setText(draft);
}

WorldChannels& WorldScreen::_channels() const {
  return *_app.world_channels;
}

QString WorldScreen::_own() const {
  return str(Value(_app.me)["name"]);
}

// Both conditions matter: a line for the other tab, or one that comes while another page is open,
// is not in view and has to count as unread.
bool WorldScreen::_watched(const QString& key) const {
  return _app.screen == "world" && _channels().current == key;
}

int WorldScreen::total_unread() const {
  return _channels().total_unread();
}

void WorldScreen::on_packet(const std::string& action, const Value::Array& payloads) {
  if (action == "WorldChat")
    _on_live(payloads);
  else if (action == "RareDrop")
    _on_rare(payloads);
  else if (action == "WorldChatHistory")
    _on_history(payloads);
}

void WorldScreen::_on_live(const Value::Array& p) {
  if (p.size() < 3) return;
  const QString key = str(p[0]);
  if (!WorldChannels::known(key)) return;
  if (!p[1].is_str() || p[1].as_str().empty() || !p[2].is_str()) {
    log_warningf("WorldScreen: a %s line without a sender and a text was dropped", qPrintable(key));
    return;
  }
  WorldChannels& channels = _channels();
  // The id is the sixth value; a shorter packet gives 0, which stands for no id.
  const qint64 id = p.size() > 5 ? p[5].as_int(0) : 0;
  // Nothing in this class sets the flag back, so from here on histories add no missed messages to
  // the unread counts.
  if (id <= 0) channels.live_ids = false;
  // Comes before seen is raised: loading overwrites seen with the stored ids, and the new id has
  // to be credited to the character now playing.
  channels.load_seen(_app._me_id());
  WorldChannels::Channel& c = channels.channel(key);
  c.seen = std::max(c.seen, id);
  const QString sender = str(p[1]);
  const bool mine = sender == _own();
  // The player's own line coming back is what empties the field, not the sending. accepted is
  // asked for either channel, but the field is cleared only if that channel is shown, since
  // otherwise it holds the other channel's draft.
  if (mine && _app.drafts->accepted(ChatDrafts::channel_key(key), str(p[2])) &&
      key == channels.current) {
    edit->clear();
    mentions->refresh();
  }
  _add_line(key, {sender, str(p[2]), wall_now(), mine, false, id});
}

void WorldScreen::_on_rare(const Value::Array& p) {
  if (p.size() < 4) return;
  if (!p[0].is_str() || p[0].as_str().empty() || !p[1].is_str() || p[1].as_str().empty()) {
    log_warningf("WorldScreen: a RareDrop without a player and an item was dropped");
    return;
  }
  const QString sentence =
      WorldChannels::rare_text(str(p[0]), str(p[1]), str(p[2]), p[3].as_int(0));
  // Rare drops go to the world channel with no sender and id 0, so they neither raise the seen id
  // nor count as unread.
  _add_line(WorldChannels::WORLD, {QString(), sentence, wall_now(), false, true, 0});
}

void WorldScreen::_add_line(const QString& key, WorldLine line) {
  WorldChannels& channels = _channels();
  // An ignored player's line is neither counted nor announced.
  const bool ignored = !line.mine && !line.rare && _app._ignores(line.sender);
  const bool counted = !line.mine && !line.rare && !ignored;
  const bool mine = line.mine;
  const bool tags_me = counted && WorldChannels::tagged(line.text, _own());
  // The sender and the text are copied, because the line itself is moved into the channel below
  // and the mention still needs them.
  const QString sender = line.sender;
  const QString text = line.text;
  const bool trimmed = channels.append(key, std::move(line));
  const bool watched = _watched(key);
  if (counted && !watched) channels.channel(key).unread += 1;
  if (tags_me) {
    const QString plain = ChatLinks::plain(text);
    // fire stands first so that a mention is reported even in the channel being watched; the toast
    // is only for one that is out of view.
    if (_app.notify->fire("world_mention", sender, plain, key) && !watched)
      _app.toast(App::fill("%s · %s: %s", {L::t(WorldChannels::caption(key)), visible_name(sender),
                                           isolate(plain)}));
  }
  // A channel within its limit that gains one line can lose at most one, so 1 is the whole number
  // of dropped rows.
  if (watched) rows->append(trimmed ? 1 : 0, mine);
  // The number of hidden lines may grow by this line or shrink because the dropped one was hidden,
  // so either case needs a new count.
  if (key == channels.current && (ignored || trimmed)) _show_hidden_count();
  if (_app.screen == "world" && !watched) _render_tabs();
  _app._render_online();
}

void WorldScreen::_on_history(const Value::Array& p) {
  if (p.size() < 3 || !p[1].is_array()) return;
  const QString key = str(p[0]);
  if (!WorldChannels::known(key)) return;
  WorldChannels& channels = _channels();
  channels.load_seen(_app._me_id());
  const bool on_screen = _watched(key);
  const bool shows_key = channels.current == key;
  // Asked with the line count from before take_history, which may lengthen or replace the lines.
  const bool reached = rows->reaches(int(channels.channel(key).lines.size()));
  const WorldChannels::HistoryOutcome outcome =
      channels.take_history(key, WorldChannels::history_lines(p[1].as_array(), _own()),
                            p[2].as_bool(false), on_screen, _app.ignored.get());
  if (outcome.missed > 0) {
    if (_app.screen == "world") _render_tabs();
    _app._render_online();
  }
  // The rows are kept only if the answer did nothing but put lines in front. After a cut, added no
  // longer matches what was really gained, so that case takes the full render below.
  if (on_screen && outcome.older_page && !outcome.cut && reached && rows->shown() > 0) {
    rows->prepended(outcome.added);
    // The button goes once the server has no older lines or the channel is full.
    if (!channels.shows_older_button(key)) rows->set_above(nullptr);
    rows->show_older();
    return;
  }
  // The lines were replaced: the list must not keep rows of the old ones, shown or not.
  if (shows_key) render();
}

// The order matters: current first, as the draft and the list both follow it; then the divider,
// which is found from unread; only then is unread set to 0.
void WorldScreen::select(const QString& key) {
  WorldChannels& channels = _channels();
  channels.current = WorldChannels::known(key) ? key : QString(WorldChannels::WORLD);
  WorldChannels::Channel& shown = channels.channel(channels.current);
  // Walks back from the newest line over the ones that were counted. With 2 unread and the lines
  // other, own, other, the own line is skipped and the divider goes above index 0.
  const int first = UnreadMarks::first_unread(int(shown.lines.size()), shown.unread, [&](int i) {
    const WorldLine& line = shown.lines[size_t(i)];
    // Lines of ignored players were never counted.
    return !line.mine && !line.rare && !_app._ignores(line.sender);
  });
  shown.marks.open(first, int(shown.lines.size()));
  // Holds for the next render only: later ones, after a history answer or a switch of the hidden
  // lines, go to the newest line instead.
  _land_on_divider = first >= 0;
  shown.unread = 0;
  edit->setPlaceholderText(L::t(WorldChannels::hint(channels.current)));
  edit->setAccessibleName(L::t(WorldChannels::hint(channels.current)));
  load_draft();
  render();
  _app._render_online();
}

void WorldScreen::_render_tabs() {
  const WorldChannels& channels = _channels();
  for (int i = 0; i < 2; ++i) {
    const QString key = WorldChannels::KEYS[i];
    QString caption = L::t(WorldChannels::caption(key));
    const int unread = channels.unread(key);
    if (unread > 0) caption += App::fill(" (%d)", {QString::number(unread)});
    _tabs[i]->setText(caption);
    const QString title = L::t(WorldChannels::caption(key));
    _tabs[i]->setAccessibleName(unread > 0 ? title + ", " + unread_words(unread) : title);
    restyle(_tabs[i], key == channels.current ? "AccentButton" : "FlatButton");
    set_chosen(_tabs[i], key == channels.current);
  }
}

// What stands above the first line: a note for an empty channel, the button for older lines, or
// null for nothing. The empty case comes first, so the note wins even if the server reports older
// lines.
QWidget* WorldScreen::_above() {
  const WorldChannels& channels = _channels();
  const QString& key = channels.current;
  if (channels.channel(key).lines.empty()) {
    QLabel* empty = _app.w->label(L::t("За последние 7 дней здесь никто не писал."), "Muted");
    empty->setObjectName("world_empty");
    return empty;
  }
  if (!channels.shows_older_button(key)) return nullptr;
  QPushButton* older = _app.w->button(
      L::t("Показать раньше"), [this] { load_older(); }, "FlatButton");
  older->setObjectName("world_older");
  return older;
}

void WorldScreen::render() {
  if (header->subtitle)
    header->subtitle->setText(
        L::t("Пишут с 10 уровня: «Мир» — раз в 10 с, «Торговля» — раз в 30 с"));
  _render_tabs();
  _show_hidden_count();
  const WorldChannels::Channel& shown = _channels().channel(_channels().current);
  const int divider = shown.marks.divider(int(shown.lines.size()));
  if (_land_on_divider && divider >= 0)
    rows->open_at(divider);
  else
    rows->show_newest();
  // Cleared whichever way was taken, so that a landing is not repeated.
  _land_on_divider = false;
  QWidget* above = _above();
  rows->set_above(above);
  // Tab reads it where it is seen: above the lines, after the tabs.
  if (above && (above->focusPolicy() & Qt::TabFocus)) QWidget::setTabOrder(_tabs[1], above);
}

// A line to be hidden is still returned, only marked, so row indexes stay equal to the indexes in
// the channel, which the divider also uses. index has to lie within the current channel's lines.
ChatLine WorldScreen::_row(int index) const {
  const WorldChannels& channels = _channels();
  const WorldLine& line = channels.channel(channels.current).lines[size_t(index)];
  ChatLine row = ChatLine::of(line, line.rare ? ChatLine::Look::Notice : ChatLine::Look::Channel);
  row.hidden =
      !line.rare && IgnoredLines::hides(*_app.ignored, channels.current, line.sender, line.mine);
  return row;
}

void WorldScreen::_show_hidden_count() {
  const WorldChannels& channels = _channels();
  IgnoredLines::show(_hidden_button,
                     IgnoredLines::count(channels.channel(channels.current).lines, *_app.ignored),
                     _app.ignored->revealed(channels.current));
}

void WorldScreen::load_older() {
  WorldChannels& channels = _channels();
  const QString key = channels.current;
  if (!channels.may_ask_older(key) || !_app.conn->is_open()) return;
  const qint64 oldest = channels.oldest_id(key);
  // Marked before sending, so another press asks for nothing until the answer has come or a new
  // connection has dropped the request.
  channels.mark_older_asked(key, oldest);
  _app.conn->send("WorldChatHistory", {Value(key.toStdString()), Value(oldest)});
}

// The text stays in the field after sending; _on_live clears it when the line comes back, so a
// message lost on the way can be sent again.
void WorldScreen::send() {
  const QString text = edit->text().trimmed();
  if (text.isEmpty()) return;
  if (!_app.conn->is_open()) {
    _app.toast(L::t("Нет связи — сообщение осталось в поле"));
    return;
  }
  _app.conn->send("WorldChat",
                  {Value(_channels().current.toStdString()), Value(text.toStdString())});
  _app.drafts->sent(ChatDrafts::channel_key(_channels().current), text);
  mentions->refresh();
}

void WorldScreen::open() {
  // Rendered while hidden, so showing lays out the rows of the channel as it is now.
  select(_channels().current);
  _app._show("world");
  if (_app.conn->is_open()) _app.conn->send("OnlineList");
}

void WorldScreen::close() {
  // The divider and the jump count belong to one visit. Lines that come after closing raise
  // unread, from which select places a new divider at the next opening.
  for (const QString& key : WorldChannels::KEYS) _channels().channel(key).marks.clear();
  _app._show("home");
  _app._render_online();
}

}  // namespace vorn
