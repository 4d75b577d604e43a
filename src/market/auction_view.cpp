// The auction page's frame: tabs, bars, the order block and the watch bar, which of them
// show, and the requests the controls send.
#include "market/auction_view.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "kit/choice_accessible.h"
#include "kit/drop_down.h"
#include "kit/pull_scroll.h"
#include "kit/row_list.h"
#include "kit/skins.h"
#include "kit/widgets.h"
#include "market/auction_trade.h"
#include "platform/l.h"
#include "shell/app.h"
#include "wire/connection.h"

namespace vorn {

namespace {

constexpr int SORT_FONT_SIZE = 28;
constexpr int PLACE_FONT_SIZE = 22;
constexpr int WATCH_PRICE_WIDTH = 190;
constexpr int CARET_ROOM = 8;  // the caret and the field's own inner margin
// Sets a sub-kind's entry in under its kind in the flat drop-down list.
constexpr char SUB_INDENT[] = "    ";

// The table holds untranslated texts and L::t runs on each call, so a page rebuilt after a
// language change gets new titles. Each key in SECTIONS needs an entry here; a key without one
// would hand L::t a null pointer.
QString section_title(const QString& key) {
  static const QHash<QString, const char*> titles{{"search", "Поиск"},
                                                  {"orders", "Скупка"},
                                                  {"mine", "Мои лоты"},
                                                  {"watch", "Слежу"},
                                                  {"black", "Чёрный"}};
  return L::t(titles.value(key));
}

QString view_title(const QString& key) {
  return key == "all" ? L::t("Скупают") : L::t("Мои заявки");
}

}  // namespace

// The order here is the order of the tabs, and _apply_visibility pairs SECTIONS[i] with _tabs[i].
// ORDER_VIEWS and _view_buttons are tied in the same way.
const QStringList AuctionView::SECTIONS{"search", "orders", "mine", "watch", "black"};
const QStringList AuctionView::ORDER_VIEWS{"all", "mine"};

// The order matters: _build creates the widgets that the other three steps use, _fill_kinds
// settles the chosen kind, and _render needs the list. Everything shown comes from the stored
// state; requests start with on_show.
AuctionView::AuctionView(App& app, QWidget* parent)
    : QWidget(parent), _app(app), _s(AuctionState::of(app)) {
  _build();
  _fill_kinds();
  _apply_visibility();
  _render();
}

AuctionView::~AuctionView() = default;

QString AuctionView::zeny(qint64 amount) {
  return AuctionTrade::zeny(amount);
}

void AuctionView::_build() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(12);
  outer->addWidget(_build_tabs());
  outer->addWidget(_build_orders_bar());
  outer->addWidget(_build_search_bar());
  outer->addWidget(_build_order_block());
  outer->addWidget(_build_watch_bar());
  // The list holds no rows of its own and asks for them by index through these callbacks, so a
  // change of _rows must end in _list->reset(), as _render does. Kinds for which _painter returns
  // null, such as More, get a widget from _make_row instead.
  _list = new RowList({.count = [this] { return int(_rows.size()); },
                       .kind = [this](int i) { return int(_rows[size_t(i)].kind); },
                       .make = [this](int kind) { return _make_row(kind); },
                       .fill = [this](QWidget* row, int i) { _fill_row(row, i); },
                       .painter = [this](int kind) { return _painter(kind); }},
                      12);
  _list->setObjectName("auction_list");
  _list->setAccessibleName(L::t("Лоты"));
  // The skin's background between the rows (the window's may still be an earlier skin's).
  _list->set_fill(_app.skin->color("bg"));
  _pull = _app.w->pull(_list, [this] { refresh(); });
  _pull->setObjectName("auction_pull");
  outer->addWidget(_pull, 1);
}

// A tab is built for each section, even one the character may not use. Hiding is left to
// _apply_visibility, which needs the indexes to match.
QWidget* AuctionView::_build_tabs() {
  HBox* row = _app.w->hbox(6);
  for (const QString& key : SECTIONS) {
    QPushButton* tab = _app.w->button(
        section_title(key), [this, key] { show_section(key); }, "FlatButton");
    tab->setObjectName("auction_tab_" + key);
    set_choice_kind(tab, ChoiceKind::Tab);
    tab->setStyleSheet("font-size: 24px;");
    _tabs.push_back(tab);
    row->add(tab, 1);
  }
  return row;
}

QWidget* AuctionView::_build_orders_bar() {
  HBox* row = _app.w->hbox(6);
  for (const QString& key : ORDER_VIEWS) {
    QPushButton* button = _app.w->button(
        view_title(key), [this, key] { show_orders_view(key); }, "FlatButton");
    button->setObjectName("auction_view_" + key);
    set_choice_kind(button, ChoiceKind::Tab);
    _view_buttons.push_back(button);
    row->add(button, 1);
  }
  _orders_bar = row;
  return row;
}

QWidget* AuctionView::_build_search_bar() {
  VBox* bar = _app.w->vbox(8);
  HBox* top = _app.w->hbox();
  _search_edit = _app.w->edit(L::t("Название вещи"));
  _search_edit->setObjectName("auction_search_edit");
  // The text is restored from the state before the handler is connected; from then on each change
  // is copied back, so the state can rebuild this bar.
  _search_edit->setText(_s.search_text);
  connect(_search_edit, &QLineEdit::textChanged, this,
          [this](const QString& text) { _s.search_text = text; });
  connect(_search_edit, &QLineEdit::returnPressed, this, [this] { search(); });
  QPushButton* find = _app.w->button(
      L::t("Найти"), [this] { search(); }, "AccentButton");
  find->setObjectName("auction_find");
  top->add(_search_edit, 1);
  top->add(find);
  bar->add(top);

  HBox* bottom = _app.w->hbox();
  _kinds = new DropDown(*_app.skin);
  _kinds->setObjectName("auction_kinds");
  _kinds->setAccessibleName(L::t("Раздел"));
  // currentIndexChanged also fires when code changes the index, so it only records the kind.
  // activated fires only for the player's own choice and starts the search, after the new kind has
  // been recorded. Choosing the same entry again searches again.
  connect(_kinds, &QComboBox::currentIndexChanged, this, [this] { _on_kind_chosen(); });
  connect(_kinds, &QComboBox::activated, this, [this] { search(); });
  _sort = _app.w->button(
      QString(),
      [this] {
        // The direction is part of the query, so turning it asks for page 0 again instead of
        // reordering the rows already loaded.
        _s.desc = !_s.desc;
        _apply_visibility();
        search();
      },
      "FlatButton");
  _sort->setObjectName("auction_sort");
  Widgets::set_font_size(_sort, SORT_FONT_SIZE, true);
  bottom->add(_kinds, 1);
  bottom->add(_sort);
  bar->add(bottom);
  _search_bar = bar;
  return bar;
}

// Both the "place it in the game" line and the form are built; _apply_visibility shows one or the
// other by trade_ok. The trade object must exist before its form can be added to the block.
QWidget* AuctionView::_build_order_block() {
  VBox* block = _app.w->vbox(8);
  _place_line = _app.w->label(L::t(PLACE_IN_GAME), "Muted", PLACE_FONT_SIZE);
  _place_line->setObjectName("auction_place_in_game");
  block->add(_place_line);
  _trade = std::make_unique<AuctionTrade>(_app);
  block->add(_trade->form);
  _order_block = block;
  return block;
}

QWidget* AuctionView::_build_watch_bar() {
  VBox* bar = _app.w->vbox(8);
  HBox* row = _app.w->hbox();
  _watch_name = _app.w->edit(L::t("Какую вещь ждать"));
  _watch_name->setObjectName("watch_name");
  _watch_name->setText(_s.watch_name);
  connect(_watch_name, &QLineEdit::textChanged, this,
          [this](const QString& text) { _s.watch_name = text; });
  _watch_price = _app.w->edit(L::t("Не дороже"));
  _watch_price->setObjectName("watch_price");
  // Wide enough for its placeholder in the theme's font, padding and border.
  const StyleBox field = _app.skin->box("field", 16, 18, "line");
  // For example, a placeholder 150 wide with a margin of 18 and a border of 2 needs 150 + 40 + 8 =
  // 198, which wins over the minimum of 190. A shorter translation keeps the minimum.
  _watch_price->setFixedWidth(
      std::max(WATCH_PRICE_WIDTH,
               _watch_price->fontMetrics().horizontalAdvance(_watch_price->placeholderText()) +
                   2 * (field.margin + field.border_width) + CARET_ROOM));
  _watch_price->setInputMethodHints(Qt::ImhDigitsOnly);
  _watch_price->setText(_s.watch_price);
  connect(_watch_price, &QLineEdit::textChanged, this,
          [this](const QString& text) { _s.watch_price = text; });
  connect(_watch_price, &QLineEdit::returnPressed, this, [this] { add_watch(); });
  QPushButton* add = _app.w->button(
      "+", [this] { add_watch(); }, "AccentButton");
  add->setObjectName("watch_add");
  add->setAccessibleName(L::t("Следить"));
  row->add(_watch_name, 1);
  row->add(_watch_price);
  row->add(add);
  bar->add(row);
  _watch_error = _app.w->label(_s.watch_error, "Muted", 0, "error");
  _watch_error->setObjectName("watch_error");
  // The error text lives in the state, so a page rebuilt after a failed entry shows it again; an
  // empty one takes no room.
  _watch_error->setVisible(!_s.watch_error.isEmpty());
  bar->add(_watch_error);
  _watch_bar = bar;
  return bar;
}

// Brings the controls in line with the state and changes nothing in it. It has to run after a
// change of section, orders view, rights or sort direction, or the tabs and bars go on showing the
// old one.
void AuctionView::_apply_visibility() {
  for (int i = 0; i < SECTIONS.size(); ++i) {
    QPushButton* tab = _tabs[size_t(i)];
    const QString& key = SECTIONS[i];
    // The orders tab depends on orders_ok and the black one on trade_ok; the other three are open
    // to everyone.
    tab->setVisible(key == "orders" ? _s.orders_ok : key == "black" ? _s.trade_ok : true);
    restyle(tab, key == _s.section ? "AccentButton" : "FlatButton");
    set_chosen(tab, key == _s.section);
  }
  for (int i = 0; i < ORDER_VIEWS.size(); ++i) {
    QPushButton* view = _view_buttons[size_t(i)];
    restyle(view, ORDER_VIEWS[i] == _s.orders_view ? "AccentButton" : "FlatButton");
    set_chosen(view, ORDER_VIEWS[i] == _s.orders_view);
  }
  _orders_bar->setVisible(_s.section == "orders");
  _search_bar->setVisible(_s.section == "search" || in_order_search());
  _order_block->setVisible(_s.section == "orders" && _s.orders_view == "mine");
  _place_line->setVisible(!_s.trade_ok);
  if (_trade->form) _trade->form->setVisible(_s.trade_ok);
  _watch_bar->setVisible(_s.section == "watch");
  _sort->setText(_s.desc ? L::t("Цена ▼") : L::t("Цена ▲"));
  _sort->setAccessibleName(_s.desc ? L::t("Цена: сначала дорогие") : L::t("Цена: сначала дешёвые"));
}

// A kind without a caption shows its raw key, so a kind the table does not know can still be
// chosen.
QString AuctionView::kind_caption(const QString& key) {
  static const QHash<QString, const char*> kinds{
      {"weapon", "Оружие"},          {"equipment", "Экипировка"}, {"card", "Карты"},
      {"consumable", "Расходуемое"}, {"pet", "Питомцы"},          {"etc", "Прочее"}};
  const char* caption = kinds.value(key);
  return caption ? L::t(caption) : key;
}

// An unknown sub-kind falls back to its key, as in kind_caption.
QString AuctionView::sub_caption(const QString& key) {
  static const QHash<QString, const char*> subs{{"dagger", "Кинжалы"},
                                                {"sword", "Одноручные мечи"},
                                                {"sword2", "Двуручные мечи"},
                                                {"spear", "Копья"},
                                                {"spear2", "Двуручные копья"},
                                                {"axe", "Топоры"},
                                                {"axe2", "Двуручные топоры"},
                                                {"mace", "Булавы"},
                                                {"staff", "Посохи"},
                                                {"bow", "Луки"},
                                                {"knuckle", "Кастеты"},
                                                {"musical", "Инструменты"},
                                                {"whip", "Хлысты"},
                                                {"book", "Книги"},
                                                {"katar", "Катары"},
                                                {"other", "Другое"},
                                                {"weapon", "Оружие"},
                                                {"head", "Головные уборы"},
                                                {"armor", "Броня"},
                                                {"shield", "Щиты"},
                                                {"garment", "Накидки"},
                                                {"shoes", "Обувь"},
                                                {"accessory", "Аксессуары"},
                                                {"healing", "Лечение"},
                                                {"usable", "Используемые"},
                                                {"ammo", "Боеприпасы"},
                                                {"egg", "Яйца"},
                                                {"pet_armor", "Броня питомцев"},
                                                {"etc", "Прочее"}};
  const char* caption = subs.value(key);
  return caption ? L::t(caption) : key;
}

// Rebuilds the drop-down from the tree while keeping the player's choice if it still exists. The
// choice is copied first, and the flag makes _on_kind_chosen ignore the index changes that
// clearing and refilling cause.
void AuctionView::_fill_kinds() {
  const QStringList remembered{_s.kind, _s.sub};
  _filling_kinds = true;
  _kinds->clear();
  _kinds->addItem(L::t("Все разделы"), QStringList{QString(), QString()});
  for (const Value& entry : _s.tree) {
    const QString kind = QString::fromStdString(entry[0].as_str());
    _kinds->addItem(kind_caption(kind), QStringList{kind, QString()});
    for (const Value& sub : entry[1].as_array()) {
      const QString key = QString::fromStdString(sub.as_str());
      _kinds->addItem(SUB_INDENT + sub_caption(key), QStringList{kind, key});
    }
  }
  // With a tree of "weapon" holding "bow", index 0 is all kinds, 1 is weapon and 2 is bow, so a
  // remembered weapon and bow finds 2. A pair no longer in the tree gives -1 and falls back to 0.
  const int found = _kinds->findData(remembered);
  _kinds->setCurrentIndex(found >= 0 ? found : 0);
  // Read back because the fallback may have changed the choice; otherwise the next search would
  // use a kind the drop-down does not show.
  const QStringList chosen = _kinds->currentData().toStringList();
  _s.kind = chosen.value(0);
  _s.sub = chosen.value(1);
  _filling_kinds = false;
}

void AuctionView::_on_kind_chosen() {
  if (_filling_kinds) return;
  const QStringList chosen = _kinds->currentData().toStringList();
  _s.kind = chosen.value(0);
  _s.sub = chosen.value(1);
}

// The state is claimed first, since a change of character empties the tree and so makes this ask
// for it again. A tree already held is reused.
void AuctionView::on_show() {
  _claim_state();
  if (_s.tree.empty()) _app.conn->send("AuctionOpen");
  refresh();
}

void AuctionView::_claim_state() {
  const qint64 me = _app._me_id();
  if (_s.character != me) {
    // Another character's lots, orders and rights must not show under this one.
    _s.reset();
    // The reset also zeroes the character, so the id is written after it; the other way round,
    // each later call would find a mismatch and empty the state again.
    _s.character = me;
    // Texts flow from the fields to the state and not back, so emptying the state leaves the old
    // character's words on screen until the fields are cleared too.
    for (QLineEdit* field : {_search_edit.data(), _watch_name.data(), _watch_price.data()})
      field->clear();
    _watch_error->hide();
    _trade->clear();
    _trade->set_items({});
    // mine_answered is false after the reset, so this empties the store line instead of telling 0
    // zeny.
    _trade->show_store({});
    _fill_kinds();
    _apply_visibility();
    _render();
  }
}

// An unknown key is ignored. The state is claimed before the section is set, because a reset
// afterwards would put it back to "search". Stored rows are drawn at once, and the refresh then
// asks for newer ones.
void AuctionView::show_section(const QString& key) {
  if (!SECTIONS.contains(key)) return;
  _claim_state();
  _s.section = key;
  _apply_visibility();
  _render();
  refresh();
}

void AuctionView::show_orders_view(const QString& key) {
  if (!ORDER_VIEWS.contains(key)) return;
  _s.orders_view = key;
  // With the lots and the answer both gone, _draw_search shows the loading line instead of the old
  // rows, and forgetting the asked page lets "Ещё" ask afresh.
  _s.lots = {};
  _s.list_data = {};
  _s.asked_page = -1;
  _apply_visibility();
  _render();
  refresh();
}

// Asks again for what the section on screen shows. Offline it only stops the spinner, without a
// toast, since it also runs on a plain change of section.
void AuctionView::refresh() {
  if (!_app.conn->is_open()) {
    _pull->stop_spin();
    return;
  }
  _pull->spin();
  // This test must stay ahead of the "orders" one: an order search needs a search page, and only
  // the other orders view asks for "AuctionMine".
  if (in_order_search() || _s.section == "search") {
    _request_page(0);
  } else if (_s.section == "mine" || _s.section == "orders") {
    _app.conn->send("AuctionMine");
  } else if (_s.section == "watch") {
    // An empty payload adds nothing and is noted in the queue as a request that is not an "add".
    _send_watch({});
  } else if (_s.section == "black") {
    _app.conn->send("BlackMarketList");
  }
}

// From a section without a search bar, show_section switches over and refreshes by itself, so only
// one request goes out either way.
void AuctionView::search() {
  _drop_focus();
  if (_s.section == "search" || in_order_search())
    refresh();
  else
    show_section("search");
}

// Page 0 starts a new search and takes a snapshot of the controls. Later pages are asked with that
// snapshot, so text typed in between cannot mix two searches in one list.
void AuctionView::_request_page(qint64 page) {
  if (page == 0) {
    _s.shown = {_s.kind, _s.sub, _s.search_text.trimmed(), _s.desc, in_order_search()};
    _s.asked_page = -1;
  }
  _app.conn->send("AuctionSearch", _s.shown.payload(page));
}

void AuctionView::_more() {
  // Counted from the last page answered: while page 2 is the last, each tap works out 3, and the
  // second finds 3 already asked.
  const qint64 next = AuctionTrade::int_of(_s.list_data.get(std::string_view("page"))) + 1;
  if (_s.asked_page == next) return;  // a second tap on the same "Ещё"
  if (!_send("AuctionSearch", _s.shown.payload(next))) return;
  // Recorded only once the request has gone out, so a tap made offline can be repeated.
  _s.asked_page = next;
}

// For requests the player makes by hand: offline it says so and returns false, and the callers
// then leave their own records unchanged.
bool AuctionView::_send(const char* action, Value::Array payload) {
  if (!_app.conn->is_open()) {
    _app.toast(L::t(AuctionTrade::NO_CONNECTION));
    return false;
  }
  _app.conn->send(action, std::move(payload));
  return true;
}

void AuctionView::_drop_focus() {
  if (QWidget* focused = focusWidget()) focused->clearFocus();
}

// Accepts a price typed in groups, such as "1 500" for 1500; zero, a blank or other text is
// refused. On an error both fields keep their contents, so the player can correct them.
void AuctionView::add_watch() {
  QString price_text = _watch_price->text().trimmed();
  price_text.remove(u' ');
  const QString name = _watch_name->text().trimmed();
  const std::optional<qint64> price = AuctionTrade::positive_number(price_text);
  if (name.isEmpty() || !price) {
    _s.watch_error = L::t(WATCH_INVALID);
    _watch_error->setText(_s.watch_error);
    _watch_error->show();
    return;
  }
  _drop_focus();
  _send_watch({Value("add"), Value(name.toStdString()), Value(*price)});
}

bool AuctionView::_send_watch(Value::Array payload) {
  // Read before the payload is moved into _send, after which it can no longer be relied on.
  const bool add = !payload.empty() && payload[0].as_str() == "add";
  if (!_send("AuctionWatch", std::move(payload))) return false;
  // Only requests that really went out are queued, because an entry without an answer to come
  // would shift the later answers onto the wrong requests.
  _s.watch_asks.sent(*_app.conn, add);
  return true;
}

}  // namespace vorn
