/*
 * Runs the administration screen: it asks the server for the current tab's view, stores the answer
 * in _state and draws rows from that state. Requests leave through send, and answers come back
 * through _on_packet to _on_answer, which settles drafts, stores the view and calls _render.
 * _render rebuilds _rows with the help of the tab units, and the RowList then reads _rows by index
 * through callbacks, either placing widgets in reused holders or painting. Everything that must
 * outlive a rebuild (tab, drafts, error, open question) sits in _state, which a new screen copies
 * from the previous one.
 */
#include "admin/admin_screen.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "admin/admin_accounts.h"
#include "admin/admin_confirm.h"
#include "admin/admin_format.h"
#include "admin/admin_market.h"
#include "admin/admin_server.h"
#include "kit/choice_accessible.h"
#include "kit/pull_scroll.h"
#include "kit/row_list.h"
#include "kit/text_painter.h"
#include "kit/widgets.h"
#include "platform/l.h"
#include "platform/logging.h"
#include "shell/app.h"
#include "wire/connection.h"
#include "wire/websockets_client.h"  // Connection::transport() needs the full type

namespace vorn {

namespace {

constexpr int TITLE_FONT_SIZE = 28;
constexpr int MAIN_FONT_SIZE = 24;
// Name of the property that holds a field's draft key. _render reads it from the focused field to
// find its successor after a redraw.
constexpr char DRAFT_KEY[] = "admin_draft";
constexpr char LAZY_KEY[] = "admin_lazy";  // a row's widget made when shown, dropped after
constexpr int HEADING_FONT_SIZE = 30;
constexpr int LINE_FONT_SIZE = 24;

QString str(const Value& v) {
  return QString::fromStdString(v.as_str());
}

}  // namespace

// The state is settled before any widget exists, since the widgets are filled from it at the end.
// Without a previous screen the pending count comes from the character record in _app.me.
AdminScreen::AdminScreen(App& app, const AdminScreen* previous) : QWidget(), _app(app) {
  if (previous)
    _state = previous->_state;
  else
    _state.pending = int(Value(_app.me)["market_pending"].as_int(0));
  const Widgets& w = *_app.w;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  column->addWidget(_app.back_header(L::t("Админка"), L::t("ГМ и администраторы"), "admin_back",
                                     [this] { back(); }));

  HBox* tabs = w.hbox(6);
  for (const QString& key : AdminFormat::TABS) {
    QPushButton* tab = w.button(
        AdminFormat::tab_title(key), [this, key] { show_tab(key); }, "FlatButton");
    tab->setObjectName("admin_tab_" + key);
    set_choice_kind(tab, ChoiceKind::Tab);
    _tabs.insert(key, tab);
    tabs->add(tab, 1);
  }
  column->addWidget(tabs);

  _error = w.label(QString(), "Muted", 0, "error");
  _error->setObjectName("admin_error");
  _error->hide();
  column->addWidget(_error);

  // The list owns no row data: each callback looks up _rows by index at the time of the call. A
  // change to _rows must therefore be followed by _list->reset(), as _render does.
  _list = new RowList({.count = [this] { return int(_rows.size()); },
                       .kind = [this](int i) { return int(_rows[size_t(i)].kind); },
                       .make = [this](int) { return _make_holder(); },
                       .fill = [this](QWidget* holder, int i) { _fill_holder(holder, i); },
                       .painter = [this](int kind) { return _painter(kind); }},
                      12);
  _list->setObjectName("admin_list");
  _list->setAccessibleName(L::t("Записи"));
  _list->set_fill(w.skin.color("bg"));
  _pull = w.pull(_list, [this] { refresh(); });
  _pull->setObjectName("admin_pull");
  column->addWidget(_pull, 1);

  _confirm = new AdminConfirm(w, this);
  connect(_app.conn, &Connection::packet_received, this, &AdminScreen::_on_packet);

  // Pours the state into the new widgets. _set_pending needs the tabs to exist, and _show_question
  // brings back a confirmation that was still open on the previous screen.
  _set_pending(_state.pending);
  _highlight_tab();
  _show_error(_state.error);
  _render();
  _show_question();
}

// The constructor has already applied the pending count, but no header button existed then, so the
// count is applied again here. The button is hidden for a character whose record has no "staff"
// text.
QWidget* AdminScreen::header_buttons(QPushButton* settings) {
  HBox* row = _app.w->hbox(6);
  _button = _app.w->button(
      "⚒", [this] { open(); }, "FlatButton");
  _button->setObjectName("admin_button");
  _button->setVisible(!Value(_app.me)["staff"].as_str().empty());
  row->add(_button);
  row->add(settings);
  _set_pending(_state.pending);
  return row;
}

void AdminScreen::open() {
  // The server names staff accounts in the character record; nobody else gets the screen.
  if (Value(_app.me)["staff"].as_str().empty()) {
    log_warningf("AdminScreen: not opened for a character without staff rights");
    return;
  }
  // The screen is shown first with whatever the state holds, and the answer to refresh then
  // replaces it.
  _app._show("admin");
  refresh();
}

// Undoes one step per call: an open question is dropped first, then an open account closes, and
// only with neither does the screen go home.
void AdminScreen::back() {
  if (_state.question.active()) {
    _state.question = AdminQuestion();
    _confirm->dismiss();
    return;
  }
  if (_state.tab == "accounts" && _state.account_open) {
    // The account list is drawn from the stored accounts answer, so going back needs no request.
    _state.account_open = false;
    _render();
    return;
  }
  _app._show("home");
}

// An unknown key is ignored. Leaving a tab also drops its open account, question and error, so a
// confirmation asked on one tab cannot be answered on another.
void AdminScreen::show_tab(const QString& tab) {
  if (!AdminFormat::TABS.contains(tab)) return;
  _state.tab = tab;
  _state.account_open = false;
  _state.question = AdminQuestion();
  _confirm->dismiss();
  _show_error(QString());
  _highlight_tab();
  refresh();
}

// Repeats the request behind the current view. On the accounts tab that is either the open account
// by its id or the list with the same query and page, so a refresh does not jump back to the first
// page. Offline the spinner is stopped, because no answer would come to stop it.
void AdminScreen::refresh() {
  if (!_app.conn->is_open()) {
    _pull->stop_spin();
    return;
  }
  _pull->spin();
  if (_state.tab == "accounts") {
    const Value data(_state.data);
    const Value accounts(_state.accounts);
    if (_state.account_open)
      send({Value("account"), Value(data["account"]["id"].as_int(0))});
    else
      send({Value("accounts"), Value(_state.query.toStdString()),
            Value(accounts["page"].as_int(0))});
    return;
  }
  send({Value(_state.tab.toStdString())});
}

bool AdminScreen::send(const Value::Array& payload, const QStringList& drafts) {
  // A sent field lets the phone's keyboard go; the keys stay on the screen (Tab goes on from
  // its first control) and a focused button keeps them.
  if (QWidget* focused = QApplication::focusWidget();
      focused && isAncestorOf(focused) && focused->testAttribute(Qt::WA_InputMethodEnabled))
    setFocus(Qt::OtherFocusReason);
  // Checked before mark_sent, so an operation that never left does not touch the drafts it names.
  if (!_app.conn->is_open()) {
    _pull->stop_spin();
    _show_error(L::t("Нет связи с сервером — ничего не отправлено, введённое сохранено."));
    return false;
  }
  // Records the drafts that belong to this operation before it goes out; _on_answer later calls
  // settle, telling it whether the server reported an error.
  _state.mark_sent(*_app.conn, drafts);
  _app.conn->send("AppAdmin", payload);
  return true;
}

// The question goes into the state rather than straight to the dialog, so that a rebuilt screen
// can ask it again.
void AdminScreen::ask(const QString& text, const QString& button, const Value::Array& payload,
                      const QStringList& drafts) {
  _state.question = AdminQuestion{text, button, payload, drafts};
  _show_question();
}

void AdminScreen::_show_question() {
  if (!_state.question.active()) {
    _confirm->dismiss();
    return;
  }
  // A copy is needed because the confirm action clears _state.question before sending; the payload
  // and the draft keys must survive that.
  const AdminQuestion question = _state.question;
  _confirm->ask(
      question.text, question.button,
      [this, question] {
        // Cleared before send, so the question is already closed whatever send does, including its
        // offline refusal.
        _state.question = AdminQuestion();
        send(question.payload, question.drafts);
      },
      [this] { _state.question = AdminQuestion(); });
}

void AdminScreen::refuse(const QString& text) {
  _show_error(text);
}

// Keeps the text in the state as well, so a rebuilt screen shows the same error. An empty text
// hides the line.
void AdminScreen::_show_error(const QString& text) {
  _state.error = text;
  _error->setText(text);
  _error->setVisible(!text.isEmpty());
}

// ---- Packets -----------------------------------------------------------------------------

void AdminScreen::_on_packet(const std::string& action, const Value::Array& payloads) {
  // A rebuild leaves the old screen alive until the end of the event; only the new one acts.
  if (_app._admin != this) return;
  // A packet without payloads is read as a null record, which spares the handlers an index into an
  // empty array.
  const Value& first = payloads.empty() ? Value::null_value() : payloads[0];
  if (action == "CompanionEnter") {
    _on_entered(first);
  } else if (action == "AppAdmin") {
    if (!first.is_map()) log_warningf("AdminScreen: an answer without a map is read as empty");
    _on_answer(first.is_map() ? first : Value(Value::Map{}));
  }
}

// Brings the screen in line with the character that has just entered. Without staff rights the
// stored views are forgotten before _render, so the redraw has nothing of them to show, and an
// open screen goes home. The pending count is then taken from the new record in either case.
void AdminScreen::_on_entered(const Value& record) {
  const bool staff = !record["staff"].as_str().empty();
  if (_button) _button->setVisible(staff);
  if (!staff) {
    // Another account's character: what staff saw here is not for it.
    _state.forget_views();
    _confirm->dismiss();
    _show_error(QString());
    _highlight_tab();
    _render();
    if (_app.screen == "admin") _app._show("home");
  } else if (_app.screen == "admin") {
    // Entered again (a reconnect, a resume) with the screen shown: its view may be stale.
    refresh();
  }
  _set_pending(int(record["market_pending"].as_int(0)));
}

// The order matters: drafts are settled before _render, so the new fields already reflect whether
// the operation was taken. An answer without a view still updates the error and notice but leaves
// the rows alone, and with them the fields being typed in.
void AdminScreen::_on_answer(const Value& answer) {
  _pull->stop_spin();
  const QString error = str(answer["error"]);
  _state.settle(*_app.conn, !error.isEmpty());
  _show_error(error);
  const QString notice = str(answer["notice"]);
  if (!notice.isEmpty()) _app.toast(notice);
  const std::string view = answer["view"].as_str();
  if (view.empty()) return;
  // The account list has its own place in the state. An opened account goes into data instead, so
  // back can return to the list it was opened from.
  if (view == "accounts") {
    _state.accounts = answer.as_map();
    _state.account_open = false;
  } else {
    _state.data = answer.as_map();
    _state.account_open = view == "account";
  }
  // A market view lists the waiting requests themselves, so their number replaces the count from
  // the character record.
  if (view == "market") _set_pending(int(answer["pending"].as_array().size()));
  _render();
}

// Writes one count in up to two places: 3 gives "⚒ 3" on the header button and "Рынок (3)" on the
// tab, while 0 gives both plain. The header button may be missing, before header_buttons runs or
// after the header is destroyed.
void AdminScreen::_set_pending(int count) {
  _state.pending = count;
  if (_button) {
    _button->setText(count > 0 ? QString("⚒ %1").arg(count) : QString("⚒"));
    const QString name = L::t("Админка");
    _button->setAccessibleName(
        count > 0 ? App::fill(L::t("%s, заявок: %d"), {name, QString::number(count)}) : name);
  }
  if (QPushButton* market = _tabs.value("market"))
    market->setText(count > 0 ? App::fill(L::t("Рынок (%d)"), {QString::number(count)})
                              : L::t("Рынок"));
}

void AdminScreen::_highlight_tab() {
  for (auto it = _tabs.cbegin(); it != _tabs.cend(); ++it) {
    set_variation(it.value(), it.key() == _state.tab ? "AccentButton" : "FlatButton");
    // Unpolish and polish make the style look at the button again; a widget already styled may
    // otherwise keep the look of its former variation.
    it.value()->style()->unpolish(it.value());
    it.value()->style()->polish(it.value());
    set_chosen(it.value(), it.key() == _state.tab);
  }
}

// ---- Drawing -----------------------------------------------------------------------------

void AdminScreen::_render() {
  // The field being typed in is drawn anew: give the new one the focus and the caret back.
  QString focused_key;
  int caret = -1;
  if (QWidget* focused = QApplication::focusWidget(); focused && _list->isAncestorOf(focused)) {
    focused_key = focused->property(DRAFT_KEY).toString();
    if (auto* line = qobject_cast<QLineEdit*>(focused)) caret = line->cursorPosition();
    if (auto* area = qobject_cast<QPlainTextEdit*>(focused)) caret = area->textCursor().position();
  }
  // Focus and caret are read above because dropping the rows hides the focused field, which takes
  // its focus away.
  _drop_rows();
  _render_tab();
  // Painters keep layouts made for the old rows. They must forget them before the reset, or an
  // index could be drawn with the layout of the row that used to be there.
  for (const std::function<void()>& forget : _forget_layouts) forget();
  _list->reset();
  if (focused_key.isEmpty()) return;
  // The draft key doubles as the object name, which is how the new field is found. The search
  // covers widgets inside the list, so a field whose row is not placed there gets no focus.
  if (auto* line = _list->findChild<QLineEdit*>(focused_key)) {
    line->setFocus();
    line->setCursorPosition(caret);
  } else if (auto* area = _list->findChild<QPlainTextEdit*>(focused_key)) {
    area->setFocus();
    QTextCursor cursor = area->textCursor();
    // The text may now be shorter than the old caret position. characterCount includes the final
    // paragraph mark, so "abc" counts 4 and the last valid position is 3; an empty text gives 0.
    cursor.setPosition(std::min(caret, int(area->document()->characterCount()) - 1));
    area->setTextCursor(cursor);
  }
}

// data may still hold another tab's view or an account, so it is drawn only when its "view"
// matches the current tab. Until the matching answer arrives the loading line stands in.
void AdminScreen::_render_tab() {
  if (_state.tab == "accounts") {
    if (_state.account_open)
      AdminAccounts::draw_account(*this);
    else
      AdminAccounts::draw_list(*this);
    return;
  }
  const std::string view = Value(_state.data)["view"].as_str();
  if (view == _state.tab.toStdString() && view == "market") {
    AdminMarket::draw(*this);
  } else if (view == _state.tab.toStdString() && view == "server") {
    AdminServer::draw(*this);
  } else {
    add_line(L::t("Загрузка…"));
  }
}

void AdminScreen::add(QWidget* widget) {
  // Kept here, hidden, until its row is shown.
  widget->hide();
  // The screen owns the widget while it waits, so it is destroyed with the screen even if its row
  // is never shown.
  widget->setParent(this);
  Row row;
  row.widget = widget;
  _rows.push_back(std::move(row));
}

// Stores the maker without calling it; _fill_holder calls it each time the row is placed, so it
// must not rely on locals of the drawing function by reference.
void AdminScreen::add_lazy(std::function<QWidget*()> make) {
  Row row;
  row.make = std::move(make);
  _rows.push_back(std::move(row));
}

void AdminScreen::add_card(const QString& title, const QString& main, const QString& muted,
                           const QString& button, std::function<void()> press,
                           const QString& spoken, const QString& key) {
  Row row;
  row.kind = Row::Card;
  row.card.title = title;
  row.card.main = main;
  row.card.muted = muted;
  row.card.key = key;
  // At most one button is added, which is why the painter's press handler accepts index 0 alone.
  if (!button.isEmpty()) row.card.buttons.push_back({button, false, spoken});
  row.press = std::move(press);
  _rows.push_back(std::move(row));
}

void AdminScreen::add_heading(const QString& text) {
  Row row;
  row.kind = Row::Heading;
  row.text = text;
  _rows.push_back(std::move(row));
}

void AdminScreen::add_line(const QString& text) {
  Row row;
  row.kind = Row::Line;
  row.text = text;
  _rows.push_back(std::move(row));
}

// Detaching the widgets at once keeps findChild from returning an old field with the same name.
// Deletion is deferred, so a widget whose signal is still being handled is not destroyed under it.
// Lazily made widgets are not in row.widget; _fill_holder removes those.
void AdminScreen::_drop_rows() {
  for (Row& row : _rows)
    if (row.widget) {
      row.widget->hide();
      row.widget->setParent(nullptr);
      row.widget->deleteLater();
    }
  _rows.clear();
}

QWidget* AdminScreen::_make_holder() {
  auto* holder = new QWidget;
  auto* box = new QVBoxLayout(holder);
  box->setContentsMargins(0, 0, 0, 0);
  return holder;
}

// Empties the reused holder, then places the content of the given row. A lazily made widget is
// discarded, since its maker can build it again, while one made by add goes back to the screen
// because its row still points to it.
void AdminScreen::_fill_holder(QWidget* holder, int index) {
  QLayout* box = holder->layout();
  while (QLayoutItem* item = box->takeAt(0)) {
    if (QWidget* old = item->widget()) {
      old->hide();
      if (old->property(LAZY_KEY).toBool()) {
        old->setParent(nullptr);
        old->deleteLater();
      } else {
        old->setParent(this);  // back to waiting for its row
      }
    }
    // takeAt hands over the layout item but does not delete it; the widget inside has been dealt
    // with above.
    delete item;
  }
  const Row& row = _rows[size_t(index)];
  QWidget* content = row.widget;
  if (!content && row.make) {
    // The maker must return a widget. The mark set on it tells a later refill to delete it instead
    // of keeping it.
    content = row.make();
    content->setProperty(LAZY_KEY, true);
  }
  if (!content) return;
  box->addWidget(content);
  content->show();
  PullScroll::pass_touch(content);
}

// Gives the list a painter for the painted kinds and null for widget rows, which go through
// holders. Each painter leaves a forget callback in _forget_layouts that captures its raw pointer,
// so the painter must live as long as _render may call it.
RowPainter* AdminScreen::_painter(int kind) {
  const Skins& skin = _app.w->skin;
  if (kind == Row::Card) {
    auto* cards = new ItemCards(
        skin, _list, {.item_side = 0, .spacing = 12},
        [this](int i) { return _rows[size_t(i)].card; },
        [this](int i, int button) {
          // Ignores an index past the current rows and a card without an action.
          if (button != 0 || size_t(i) >= _rows.size() || !_rows[size_t(i)].press) return;
          // Copied: the action may draw the list anew.
          const std::function<void()> press = _rows[size_t(i)].press;
          press();
        });
    _forget_layouts.push_back([cards] { cards->forget(); });
    return cards;
  }
  if (kind == Row::Heading || kind == Row::Line) {
    auto text_of = [this](int i) { return _rows[size_t(i)].text; };
    auto* lines = kind == Row::Heading
                      ? new TextPainter(_list, HEADING_FONT_SIZE, skin.color("text"), text_of)
                      : new TextPainter(_list, LINE_FONT_SIZE, skin.color("muted"), text_of);
    _forget_layouts.push_back([lines] { lines->forget(); });
    return lines;
  }
  return nullptr;
}

// Returns both the outer frame, which the caller adds to the list, and the inner column, to which
// it can still append rows of controls.
AdminScreen::Card AdminScreen::card(const QString& title, const QString& main, const QString& muted,
                                    QWidget* right) const {
  const Widgets& w = *_app.w;
  VBox* lines = w.vbox(4);
  lines->add(w.label(title, {}, TITLE_FONT_SIZE));
  if (!main.isEmpty()) lines->add(w.label(main, {}, MAIN_FONT_SIZE, "accent"));
  if (!muted.isEmpty()) lines->add(w.label(muted, "Muted"));
  VBox* body = w.vbox(8);
  if (right) {
    HBox* top = w.hbox(12);
    top->add(lines, 1);
    top->add(right, 0, Qt::AlignVCenter);
    body->add(top);
  } else {
    body->add(lines);
  }
  return {w.card(body), body};
}

QLabel* AdminScreen::heading(const QString& text, int font_size) const {
  return _app.w->label(text, "Title", font_size);
}

QLineEdit* AdminScreen::field(const QString& key, const QString& placeholder,
                              const QString& fallback, int max_length) {
  QLineEdit* edit = _app.w->edit(placeholder);
  edit->setObjectName(key);
  edit->setProperty(DRAFT_KEY, key);
  // The limit is set before the text, so a longer draft or fallback is cut to it as well.
  if (max_length > 0) edit->setMaxLength(max_length);
  edit->setText(_state.draft(key, fallback));
  // textEdited fires for the user's edits and not for setText, so filling in a fallback does not
  // turn it into a draft.
  connect(edit, &QLineEdit::textEdited, this,
          [this, key](const QString& text) { _state.set_draft(key, text); });
  return edit;
}

QLineEdit* AdminScreen::number_field(const QString& key, const QString& placeholder,
                                     const QString& fallback) {
  QLineEdit* edit = field(key, placeholder, fallback);
  // The hint affects on-screen keyboards and does not filter input, so callers still have to check
  // the text.
  edit->setInputMethodHints(Qt::ImhDigitsOnly);
  return edit;
}

QPlainTextEdit* AdminScreen::text_area(const QString& key, const QString& fallback,
                                       int min_height) {
  auto* area = new QPlainTextEdit();
  area->setObjectName(key);
  area->setProperty(DRAFT_KEY, key);
  area->setMinimumHeight(min_height);
  // The theme styles single-line fields only; this one looks the same.
  const Skins& skin = _app.w->skin;
  area->setStyleSheet(
      QStringLiteral("QPlainTextEdit { %1 color: %2; }")
          .arg(skin.box("field", 16, 18, "line").css(), Skins::css_color(skin.color("text"))));
  area->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // Filled before the signal is connected: textChanged also fires for changes made by code, and
  // the fallback would otherwise be stored as a draft.
  area->setPlainText(_state.draft(key, fallback));
  QPointer<QPlainTextEdit> watched = area;
  connect(area, &QPlainTextEdit::textChanged, this, [this, key, watched] {
    if (watched) _state.set_draft(key, watched->toPlainText());
  });
  return area;
}

QPushButton* AdminScreen::button(const QString& name, const QString& text, const QString& variation,
                                 std::function<void()> action) const {
  QPushButton* b = _app.w->button(text, std::move(action), variation);
  b->setObjectName(name);
  return b;
}

// The selector names the widget class, for instance QComboBox. The rule has the same box and
// colour as the one in text_area, so a change of look belongs in both.
QString AdminScreen::field_sheet(const QString& selector) const {
  const Skins& skin = _app.w->skin;
  return QStringLiteral("%1 { %2 color: %3; }")
      .arg(selector, skin.box("field", 16, 18, "line").css(), Skins::css_color(skin.color("text")));
}

HBox* AdminScreen::row() const {
  return _app.w->hbox(8);
}

}  // namespace vorn
