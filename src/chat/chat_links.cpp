/*
 * Carries out what a tap in a chat asks for: opening links, showing items, addressing players,
 * inserting emoji and copying text. on_link() splits a target into kind and rest and hands it to
 * the matching handler; many of them show their answer in one shared bottom sheet, built on first
 * use and reset before each showing. An item's description arrives later: open_item() notes the
 * awaited key, sends the request and starts a timer, and on_item() fills the sheet if the key
 * still matches. Names pass through a press detector, whose outcome decides between inserting a
 * tag and opening the player's sheet. Player names for the markup are gathered from several lists
 * and cached.
 */
#include "chat/chat_links.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QLineEdit>
#include <QPushButton>

#include "chat/channel_screen.h"
#include "chat/chat_emoji.h"
#include "chat/chat_markup.h"
#include "chat/chat_name_tags.h"
#include "chat/emoji_ticker.h"
#include "chat/press_detector.h"
#include "kit/bbcode.h"
#include "kit/bidi_text.h"
#include "kit/image_cache.h"
#include "kit/rich_label.h"
#include "kit/widgets.h"
#include "kit/wrap_label.h"
#include "platform/frame_loop.h"
#include "platform/l.h"
#include "shell/app.h"
#include "social/ignore_list.h"
#include "wire/connection.h"
#include "wire/error_log.h"

namespace vorn {

namespace {

// One hook for the whole process, shared by each ChatLinks; while it is empty, addresses go to the
// desktop's own handler.
ChatLinks::OpenUrl& open_url_hook() {
  static ChatLinks::OpenUrl hook;
  return hook;
}

// An answer may carry its key as a string or as an integer, so both become text: 12 and "12"
// compare equal. Other types give an empty string, which on_item() cannot match because it refuses
// an empty awaited key.
QString text_of(const Value& v) {
  if (v.is_str()) return QString::fromStdString(v.as_str());
  if (v.is_int()) return QString::number(v.as_int());
  return QString();
}

}  // namespace

ChatLinks::ChatLinks(App& app, QObject* parent)
    : QObject(parent),
      _app(app),
      _emoji(new EmojiTicker(this)),
      _presses(new PressDetector(this)),
      _text_presses(new PressDetector(this)),
      _describe_timer(new FrameTimer(this)) {
  // One shot: an unanswered request reports its failure once.
  _describe_timer->set_one_shot(true);
  connect(_describe_timer, &FrameTimer::timeout, this, &ChatLinks::_fill_failed);
}

ChatLinks::~ChatLinks() {
  // The sheet is not created as a child of this object, so it is deleted here; the guarded pointer
  // is null if something else destroyed it earlier.
  delete _sheet.data();
}

void ChatLinks::set_open_url(OpenUrl open) {
  open_url_hook() = std::move(open);
}

QString ChatLinks::_color(const char* role) const {
  // The markup templates write the "#" themselves, so it is cut off here: "#ffcc00" becomes
  // "ffcc00".
  return _app.skin->color(role).name().mid(1);
}

// ---- Message bodies ---------------------------------------------------------------------

bool ChatLinks::has_links(const QString& text) const {
  return ChatMarkup::has_links(text);
}

QString ChatLinks::to_bbcode(const QString& text) const {
  MarkupContext context;
  context.accent = _color("accent");
  context.known = _known_tags();
  context.own = QString::fromStdString(Value(_app.me)["name"].as_str());
  context.font_size = FONT_SIZE;
  return ChatMarkup::to_bbcode(text, context);
}

// Text without links gets an ordinary label and skips the markup work. A rich one is attached to
// the press detector, because a tap on a name inside it ends in nick(), which asks that detector
// how the press went.
QWidget* ChatLinks::message(const QString& text, bool mine) {
  const Qt::Alignment align = mine ? Qt::AlignRight : Qt::AlignLeft;
  if (!has_links(text)) {
    QLabel* label = _app.w->label(text, {}, FONT_SIZE, "text");
    label->setAlignment(align);
    return label;
  }
  auto* label = new RichLabel();
  label->set_font_size(FONT_SIZE);
  label->set_text_color(_app.skin->color("text"));
  label->set_link_color(_app.skin->color("accent"));
  label->setAlignment(align);
  const QString markup = to_bbcode(text);
  label->set_markup(mine ? QString("[right]%1[/right]").arg(markup) : markup);
  connect(label, &RichLabel::link_activated, this, &ChatLinks::on_link);
  _presses->attach(label);
  if (ChatEmoji::has_any(text)) _emoji->watch(label, true);
  return label;
}

// The result points into the application's live data, so use it at once and do not keep it. A
// party or guild that is not there, or has no member array, adds nothing.
std::vector<const Value::Array*> ChatLinks::_name_lists() const {
  std::vector<const Value::Array*> lists = {
      &_app.online.get(std::string_view("players")).as_array(), &_app.friends};
  for (const ChannelScreen* channel : {_app._party.data(), _app._guild.data()}) {
    if (!channel) continue;
    const Value* members = channel->record().find(std::string_view("members"));
    if (members && members->is_array()) lists.push_back(&members->as_array());
  }
  return lists;
}

// Address and size stand for a list's content, which makes the comparison cheap: a friend list
// growing from 12 to 13 entries changes the key without a name being read.
ChatLinks::ListsKey ChatLinks::_key_of(const std::vector<const Value::Array*>& lists) {
  ListsKey key;
  for (const Value::Array* list : lists) key.emplace_back(list->data(), list->size());
  return key;
}

QStringList ChatLinks::known_names() const {
  const std::vector<const Value::Array*> lists = _name_lists();
  // A channel drawing hundreds of lines asks for the names once per line: they are gathered
  // once per frame, again at once when any of the lists was replaced or resized.
  KnownKey key;
  // Without a running frame loop the number stays 0, and then just a replaced or resized list
  // causes a new gathering.
  key.frame = FrameLoop::current() ? FrameLoop::current()->frame_number() : 0;
  key.lists = _key_of(lists);
  if (!_known_cache || key != _known_key) {
    _known_key = std::move(key);
    _known_cache = ChatNameTags::names_of(lists);
    // Built together with the names, so index and names describe the same moment.
    _known_index = KnownNames(*_known_cache);
  }
  return *_known_cache;
}

// The reference leads into the cache, whose content is replaced at the next gathering; use it
// before names are asked for again.
const KnownNames& ChatLinks::_known_tags() const {
  known_names();  // brings the names and their index up to date
  return *_known_index;
}

// Has a key of its own without the frame number, so the revision stands still from frame to frame
// and rises when a list is replaced or resized. Sharing the key of known_names() would let a
// refresh there hide a change from this counter.
quint64 ChatLinks::names_revision() const {
  ListsKey key = _key_of(_name_lists());
  if (key != _revision_key) {
    _revision_key = std::move(key);
    ++_names_revision;
  }
  return _names_revision;
}

QString ChatLinks::plain(const QString& text) {
  return ChatMarkup::plain(text);
}

QString ChatLinks::stamp(qint64 at, qint64 now) {
  return ChatMarkup::stamp(at, now);
}

QLabel* ChatLinks::stamp_label(qint64 at) {
  auto* label = new WrapLabel(stamp(at));
  label->setWordWrap(false);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The theme's "Stamp" look: a sheet of its own per row would cost more than the row.
  set_variation(label, "Stamp");
  return label;
}

// ---- Copying a message --------------------------------------------------------------------

void ChatLinks::open_message_sheet(const QString& text, std::vector<SheetButton> extra) {
  const QString shown = plain(text);
  // The cut applies to the preview alone; the copy button below takes the full plain text.
  QString preview = shown.left(SHEET_PREVIEW_MAX);
  if (preview.size() < shown.size()) preview += "…";
  // Each caller's action is wrapped to close the sheet first. In the other order, an action that
  // opens a sheet of its own would see it closed again. An empty action just closes.
  for (SheetButton& button : extra)
    button.action = [this, act = std::move(button.action)] {
      hide_sheet();
      if (act) act();
    };
  extra.push_back({L::t("Копировать"),
                   [this, shown] {
                     hide_sheet();
                     QApplication::clipboard()->setText(shown);
                     _app.toast(L::t("Текст скопирован"));
                   },
                   "FlatButton", "sheet_copy"});
  extra.push_back({L::t("Отмена"), [this] { hide_sheet(); }, "FlatButton", "sheet_cancel"});
  // Both values are filled in by one arg() call, so a "%1" typed in a message is not taken for a
  // placeholder. Escaping makes brackets in the message show as text instead of acting as markup.
  _show_sheet(QString("[font_size=26][color=#%1]%2[/color][/font_size]")
                  .arg(_color("muted"), BBCode::escape(preview)),
              extra);
}

// ---- Links ------------------------------------------------------------------------------

void ChatLinks::on_link(const QString& target) {
  // Splits at the first colon, so the rest may hold more of them: "item:5,0" gives "item:" and
  // "5,0". Without a colon indexOf() is -1, the kind is empty and nothing matches.
  const int colon = target.indexOf(':');
  const QString kind = target.left(colon + 1);
  const QString rest = target.mid(colon + 1);
  if (kind == "item:") {
    open_item(rest);
  } else if (kind == "web:") {
    open_web(rest);
  } else if (kind == "emoji:") {
    insert_emoji(rest);
  } else if (kind == ChatMarkup::NICK_META) {
    // Names travel percent-encoded inside a link target and are decoded before use.
    nick(QUrl::fromPercentEncoding(rest.toUtf8()));
  }
}

void ChatLinks::open_web(const QString& target) {
  const ChatMarkup::WebTarget web = ChatMarkup::web_target(target);
  // A target marked this way opens without a question; others are shown first, with the host in
  // large type and the full address below.
  if (web.trusted) {
    _open_address(web.url);
    return;
  }
  // An address no browser can open is offered for copying only, and the sheet says why.
  const bool opens = ChatMarkup::opens(web.url);
  const QString question = opens ? L::t(
                                       "[font_size=26]Открыть ссылку в браузере?[/font_size]\n"
                                       "[font_size=40][b]%s[/b][/font_size]\n")
                                 : L::t(
                                       "[font_size=26]Эту ссылку не открыть: в адресе "
                                       "ошибка[/font_size]\n[font_size=40][b]%s[/b][/font_size]\n");
  const QString markup = App::fill(question, {BBCode::escape(web.host)}) +
                         QString("[font_size=24][color=#%1]%2[/color][/font_size]")
                             .arg(_color("muted"), BBCode::escape(web.address));
  std::vector<SheetButton> buttons;
  if (opens)
    buttons.push_back({L::t("Открыть"),
                       [this, url = web.url] {
                         hide_sheet();
                         _open_address(url);
                       },
                       "AccentButton", "sheet_open"});
  // When the address cannot be opened, copying is the main action left, so its button takes the
  // accent look.
  buttons.push_back({L::t("Копировать"),
                     [this, address = web.address] {
                       hide_sheet();
                       QApplication::clipboard()->setText(address);
                       _app.toast(L::t("Адрес скопирован"));
                     },
                     opens ? "FlatButton" : "AccentButton", "sheet_copy"});
  buttons.push_back({L::t("Отмена"), [this] { hide_sheet(); }, "FlatButton", "sheet_cancel"});
  _show_sheet(markup, buttons);
  // Must follow _show_sheet(), which clears this field while preparing the sheet.
  _web_address = web.address;
}

void ChatLinks::_open_address(const QUrl& url) {
  // Only web pages: an address that is no http(s) page never reaches the system.
  if (!ChatMarkup::opens(url)) {
    log_warningf("ChatLinks: a link that is not a web address was not opened");
    return;
  }
  // The hook stands behind the check above, so it receives web addresses and nothing else.
  if (open_url_hook())
    open_url_hook()(url);
  else
    QDesktopServices::openUrl(url);
}

// ---- Sheet ------------------------------------------------------------------------------

BottomSheet* ChatLinks::_ready_sheet() {
  // Built at the first need and again if it was destroyed; the connections are made here, once per
  // sheet. Dismissal goes through hide_sheet() so that a pending request is dropped too.
  if (!_sheet) {
    _sheet = new BottomSheet(*_app.w, &_app);
    connect(_sheet, &BottomSheet::dismissed, this, [this] { hide_sheet(); });
    connect(_sheet, &BottomSheet::text_changed, this, [this](const QString& text) {
      // Runs at each change of text, so watching starts with animated pictures and stops when the
      // next text has none.
      _emoji->watch(_sheet->text(), text.contains(".anim[/img]"));
    });
    connect(_sheet->text(), &RichLabel::link_activated, this, &ChatLinks::on_link);
    // The picker's emoji are pictures: a reader says their names.
    _sheet->text()->set_link_names([](const QString& target) {
      // 6 is the length of "emoji:", so "emoji:smile" asks for the label of "smile".
      return target.startsWith("emoji:") ? ChatEmoji::label(target.mid(6)) : QString();
    });
  }
  // Whatever the sheet showed before is gone: a description still on its way must not land
  // in a link confirmation or the picker.
  _awaited.clear();
  _web_address.clear();
  return _sheet;
}

BottomSheet* ChatLinks::_show_sheet(const QString& markup,
                                    const std::vector<SheetButton>& buttons) {
  BottomSheet* sheet = _ready_sheet();
  // The sheet is reused, so a name set for the emoji picker would otherwise be read out over the
  // next text.
  sheet->text()->setAccessibleName(QString());  // the text says what it is
  sheet->present(markup, buttons);
  return sheet;
}

SheetButton ChatLinks::_close_button() {
  return {L::t("Закрыть"), [this] { hide_sheet(); }, "FlatButton", "sheet_close"};
}

// The timer and the awaited key are cleared even if nothing is visible. The result tells whether a
// visible sheet was closed.
bool ChatLinks::hide_sheet() {
  _describe_timer->stop();
  // A late answer must not reopen what the user closed.
  _awaited.clear();
  if (!_sheet || !_sheet->isVisible()) return false;
  _sheet->hide();
  return true;
}

bool ChatLinks::sheet_open() const {
  return _sheet && _sheet->isVisible();
}

// ---- Item sheet ---------------------------------------------------------------------------

void ChatLinks::show_whole(const QString& text) {
  // The text is handed over unescaped, through present_plain() instead of the markup path the
  // other sheets take.
  _ready_sheet()->present_plain(text, {_close_button()});
}

// The waiting text is shown first, then replaced at once if the key is malformed or there is no
// open connection. _awaited has to be set after _show_sheet(), which clears it; set earlier, the
// answer would be refused.
void ChatLinks::open_item(const QString& key) {
  const auto numbers = ChatMarkup::item_numbers(key);
  _show_sheet(L::t("[font_size=26]Загрузка описания…[/font_size]"), {_close_button()});
  if (!numbers) {
    log_warningf("ChatLinks: an item key that is not a list of numbers was not asked for");
    _fill_failed();
    return;
  }
  _awaited = key;
  _sheet->show_icon(ImageCache::item_path(numbers->front()));
  if (!_app.conn || !_app.conn->is_open()) {
    _fill_failed();
    return;
  }
  // The parsed numbers are sent, not the key's text, so nothing but integers from a link reaches
  // the server.
  Value::Array payload;
  for (int64_t n : *numbers) payload.emplace_back(n);
  _app.conn->send("ItemLink", std::move(payload));
  // When the time runs out the sheet shows the failure text, but _awaited stays set: an answer
  // arriving later still replaces it while the sheet is open.
  _describe_timer->start(DESCRIBE_WAIT_SEC);
}

void ChatLinks::open_item_id(qint64 item_id) {
  // Builds a full key round a bare id, with the other fields fixed: 1234 becomes
  // "1234,0,0,0,0,0,1".
  open_item(QString("%1,0,0,0,0,0,1").arg(item_id));
}

// The record is already at hand, so nothing is requested. Showing the sheet also clears the
// awaited key, which keeps an earlier request's answer from overwriting this item.
void ChatLinks::show_item(const Value& record) {
  _show_sheet(QString(), {_close_button()});
  _sheet->show_icon(ImageCache::item_path(record["item_id"].as_int(0)));
  _fill(record);
}

void ChatLinks::on_item(const Value::Array& payloads) {
  // Matches the answer to the last item asked for: after taps on A and then B, the answer for A is
  // dropped. The size is tested before either element is read, and a second payload that is no map
  // is ignored.
  if (payloads.size() < 2 || _awaited.isEmpty() || text_of(payloads[0]) != _awaited ||
      !payloads[1].is_map())
    return;
  _describe_timer->stop();
  _fill(payloads[1]);
}

void ChatLinks::_fill(const Value& record) {
  // An answer can come when no sheet exists, hence the check.
  if (_sheet) _sheet->set_text(ChatMarkup::item_text(record, _color("muted")));
}

void ChatLinks::_fill_failed() {
  if (_sheet)
    _sheet->set_text(L::t(
        "[font_size=26]Описание недоступно — нет связи или сервер ещё не обновился.[/font_size]"));
}

// ---- Names --------------------------------------------------------------------------------

QWidget* ChatLinks::nick_button(const QString& name) {
  // The theme's "Nick" looks (accent colour, NICK_FONT_SIZE): no sheet of its own per row.
  if (unknown_name(name)) {
    // A name that counts as unknown becomes a plain label: there is no player to address, so
    // nothing is connected to it.
    QLabel* label = _app.w->label(visible_name(name), "Nick");
    label->setWordWrap(false);
    return label;
  }
  // A button reads a single "&" as a shortcut mark, so it is doubled: "A&B" is set as "A&&B" and
  // shown as "A&B".
  QPushButton* button = _app.w->button(visible_name(name).replace('&', "&&"), {}, "NickButton");
  button->setMinimumSize(0, 0);
  button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  // Keeps the keyboard focus where it is, so tapping a name does not pull it out of the message
  // field.
  button->setFocusPolicy(Qt::NoFocus);
  _presses->attach(button);
  connect(button, &QPushButton::clicked, this, [this, name] { nick(name); });
  return button;
}

void ChatLinks::nick(const QString& name) {
  // Taken before any return, so that a press which leads to nothing is still collected. A moved
  // press was a scroll and does nothing; a long one opens the player's sheet, a short one inserts
  // the tag.
  const PressDetector::Outcome press = _presses->take();
  if (unknown_name(name) || press.moved) return;
  if (press.long_press)
    open_player_sheet(name);
  else
    insert_tag(name);
}

void ChatLinks::open_player_sheet(const QString& name, bool offer_chat) {
  if (unknown_name(name)) return;
  // Read once for the wording and the action alike, so the button does what its label says even if
  // the state changes while the sheet is open.
  const bool ignored = _app._ignores(name);
  std::vector<SheetButton> buttons;
  if (offer_chat)
    buttons.push_back({L::t("Написать"),
                       [this, name] {
                         hide_sheet();
                         _app._open_chat(name, true);
                       },
                       "AccentButton", "sheet_write"});
  const QString own = QString::fromStdString(Value(_app.me)["name"].as_str());
  // An ignored player can be released even if ignorable() would refuse the name; the rule limits
  // just new entries.
  if (ignored || IgnoreList::ignorable(name, own))
    buttons.push_back({ignored ? L::t("Не игнорировать") : L::t("Игнорировать"),
                       [this, name, ignored] {
                         hide_sheet();
                         _app._set_ignored(name, !ignored);
                       },
                       "FlatButton", ignored ? "sheet_unignore" : "sheet_ignore"});
  buttons.push_back({L::t("Отмена"), [this] { hide_sheet(); }, "FlatButton", "sheet_cancel"});
  // The heading uses the displayable form of the name, while the buttons' actions capture the name
  // as it was given.
  QString markup = QString("[font_size=32]%1[/font_size]").arg(BBCode::escape(visible_name(name)));
  if (ignored)
    markup += QString("\n[font_size=24][color=#%1]%2[/color][/font_size]")
                  .arg(_color("muted"), BBCode::escape(L::t("Вы игнорируете этого игрока")));
  _show_sheet(markup, buttons);
}

// Finds the message field by object name, "edit" or an ending such as "guild_edit", so other line
// edits on the screen are passed over. Null when there is no current screen or no such field;
// renaming a field there breaks tag insertion.
QLineEdit* ChatLinks::_message_field() const {
  QWidget* screen = _app._screens.value(_app.screen);
  if (!screen) return nullptr;
  for (QLineEdit* edit : screen->findChildren<QLineEdit*>()) {
    if (edit->objectName() == "edit" || edit->objectName().endsWith("_edit")) return edit;
  }
  return nullptr;
}

bool ChatLinks::_insert(QLineEdit* field, const QString& piece) {
  // 32767 is QLineEdit's default maximum, so a field at that value has no limit of its own. The
  // check prevents insert() from silently cutting a name or an emoji code: with a limit of 200,
  // 195 characters and a piece of 6 make 201 and are refused, a piece of 5 fits.
  if (field->maxLength() < 32767 && field->text().size() + piece.size() > field->maxLength()) {
    _app.toast(L::t("Сообщение слишком длинное"));
    return false;
  }
  field->insert(piece);
  return true;
}

void ChatLinks::insert_tag(const QString& name) {
  QLineEdit* field = _message_field();
  if (!field) return;
  const QString before = field->text().left(field->cursorPosition());
  QString tag = QString(ChatNameTags::MARK) + name + " ";
  // Looks at the text before the cursor, not at the whole field: after "hi" the tag gets a leading
  // space, at the start or after a space it does not.
  if (!before.isEmpty() && !before.endsWith(' ')) tag.prepend(' ');
  field->setFocus();
  if (!_insert(field, tag)) return;
  QWidget* screen = _app._screens.value(_app.screen);
  // The suggestion list is found by name and refreshed through the meta-object, so its class need
  // not be known here. The first match ends the search. If the tag did not fit, this point is not
  // reached.
  for (QObject* child : screen->findChildren<QObject*>()) {
    const QString key = child->objectName();
    if (key == "mentions" || key.endsWith("_mentions")) {
      QMetaObject::invokeMethod(child, "refresh");
      break;
    }
  }
}

// ---- Emoji picker -------------------------------------------------------------------------

QPushButton* ChatLinks::emoji_button(QLineEdit* field) {
  // The button may outlive the field; the guarded pointer then passes null to open_emoji() instead
  // of a dangling address.
  QPointer<QLineEdit> target(field);
  QPushButton* button = _app.w->button(EMOJI_ICON, [this, target] { open_emoji(target); });
  button->setObjectName("EmojiButton");
  button->setAccessibleName(L::t("Смайлики"));
  return button;
}

void ChatLinks::open_emoji(QLineEdit* field) {
  QString cells;
  for (const QString& name : ChatEmoji::names()) {
    // Each picture is a link of the "emoji:" kind, so a tap comes back through on_link() to
    // insert_emoji().
    cells += QString("[cell expand=1][center][url=emoji:%1]%2[/url][/center][/cell]")
                 .arg(name, ChatEmoji::bbcode(ChatEmoji::code(name), EMOJI_PICK, EMOJI_CELL, true));
  }
  // The column count is filled in before the cells, so that second arg() call does not search the
  // inserted cell text for placeholders.
  _show_sheet(QString("[table=%1]%2[/table]").arg(EMOJI_COLUMNS).arg(cells), {_close_button()});
  _sheet->text()->setAccessibleName(L::t("Смайлики"));  // pictures only: a name of its own
  _emoji_field = field;
}

// The sheet closes even if nothing can be inserted, because the field is gone or the name unknown.
// Spacing before the code follows insert_tag(), but no space is added after it.
void ChatLinks::insert_emoji(const QString& name) {
  hide_sheet();
  QLineEdit* field = _emoji_field.data();
  if (!field || !ChatEmoji::known(name)) return;
  const QString before = field->text().left(field->cursorPosition());
  QString piece = ChatEmoji::code(name);
  if (!before.isEmpty() && !before.endsWith(' ')) piece.prepend(' ');
  // The result is not needed: the focus returns to the field even when the code did not fit.
  _insert(field, piece);
  // The picker took the focus: typing goes on in the field, right after the code.
  field->setFocus(Qt::OtherFocusReason);
}

}  // namespace vorn
