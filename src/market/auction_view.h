#pragma once

// The auction page: five sections (search, buy orders, own lots, the watch list, the black
// market) whose tabs follow what the server allows, the search bar with the category tree
// and the price sort, the order form, the watch bar, and one long list of rows drawn from the
// stored answers (only the rows on screen are built).
//
// The frame and its controls live in auction_view.cpp, the answers in auction_answers.cpp,
// the row list in auction_rows.cpp, and each section's rows in auction_search.cpp,
// auction_own.cpp and auction_black.cpp. The state is AuctionState, kept outside the widgets.
//
// Runs on the interface thread.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "kit/item_cards.h"
#include "market/auction_state.h"
#include "wire/value.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeZone;

namespace vorn {

class App;
class AuctionTrade;
class HBox;
class PullScroll;
class RowList;
class RowPainter;
class VBox;

// One row of the list, built from the answers before any widget exists.
struct AuctionRow {
  enum Kind { Card = 0, Line = 1, Heading = 2, More = 3, Hint = 4 };
  struct Button {
    QString text;
    QString variation;
    std::function<void()> press;
    QString spoken = {};  // ItemCards::Button::spoken
  };
  Kind kind = Card;
  QString key = {};  // ItemCards::Content::key: the lot, order or watch it shows
  QString title;     // the text of a line, heading or hint
  QString main;
  QString muted;
  bool has_item = false;
  Value item;  // an item description record, or a bare item id
  std::vector<Button> buttons;
};

class AuctionView : public QWidget {
  Q_OBJECT
 public:
  static const QStringList SECTIONS;
  static const QStringList ORDER_VIEWS;
  static constexpr int ICON = 76;
  static constexpr const char* HINT = "Купить, выставить и забрать — у аукционистки в игре";
  static constexpr const char* ORDER_HINT =
      "Продать по заявке и забрать купленное — у аукционистки в игре";
  static constexpr const char* HINT_TRADE =
      "Купленное приходит на почту персонажа. Выставить вещь и забрать выручку — у аукционистки "
      "в игре";
  static constexpr const char* ORDER_HINT_TRADE =
      "Продать по заявке — у аукционистки в игре; купленное по заявке — «На почту»";
  static constexpr const char* ORDER_HINT_SELL =
      "«Продать» — если такая вещь есть в инвентаре: без карт, заточки и привязки. Деньги — "
      "сразу персонажу. Купленное по своей заявке — «На почту»";
  static constexpr const char* BLACK_HINT =
      "Цена — с вашим коэффициентом чёрного рынка. Купленное приходит на почту персонажа";
  static constexpr const char* PLACE_IN_GAME =
      "Закупку открывают у аукционистки в игре, нужна лицензия";
  static constexpr const char* WATCH_INVALID = "Название вещи и цена за штуку — числом";

  explicit AuctionView(App& app, QWidget* parent = nullptr);
  ~AuctionView() override;

  void on_packet(const std::string& action, const Value::Array& payloads);
  // The page became visible with a character entered.
  void on_show();
  void show_section(const QString& key);
  void show_orders_view(const QString& key);
  // Asks the server for the current section's data (also the pull's refresh).
  void refresh();
  void search();
  void add_watch();

  static QString zeny(qint64 amount);
  // A sale's time in the zone's rules for that instant: "2023-11-15 01:13".
  static QString local_time(qint64 unix_sec);
  static QString local_time(qint64 unix_sec, const QTimeZone& zone);
  // Caption of a kind or sub-kind key; the key itself when the table lacks it.
  static QString kind_caption(const QString& key);
  static QString sub_caption(const QString& key);
  // The name of an entry's item: its name, else its id, else "?".
  static QString item_name(const Value& item);

  AuctionState& state() const { return _s; }
  AuctionTrade* trade() const { return _trade.get(); }
  const std::vector<AuctionRow>& rows() const { return _rows; }
  RowList* list() const { return _list; }
  PullScroll* pull() const { return _pull; }
  bool in_order_search() const { return _s.section == "orders" && _s.orders_view == "all"; }

 private:
  // auction_view.cpp: controls and requests.
  void _build();
  QWidget* _build_tabs();
  QWidget* _build_orders_bar();
  QWidget* _build_search_bar();
  QWidget* _build_order_block();
  QWidget* _build_watch_bar();
  void _apply_visibility();
  void _fill_kinds();
  void _on_kind_chosen();
  void _request_page(qint64 page);
  void _more();
  // Sends unless offline; offline it says so and returns false.
  // Makes the state the entered character's, emptied when it held another one's.
  void _claim_state();
  bool _send(const char* action, Value::Array payload);
  // "AuctionWatch" with the payload (empty: the list), noted so that its own answer settles it.
  bool _send_watch(Value::Array payload);
  void _drop_focus();
  void _open_item(const Value& item);

  // auction_answers.cpp
  void _on_open(const Value::Map& data);
  void _on_list(const Value::Map& data);
  void _on_watch(const Value::Map& data);
  void _on_result(const Value::Array& payloads);
  void _on_notice(const Value::Array& payloads);
  void _stop_spin();

  // auction_rows.cpp: the list and the shared row shapes.
  void _render();
  QString _hint() const;
  QWidget* _make_row(int kind);
  void _fill_row(QWidget* row, int index);
  // Every kind but "Ещё" is painted by the list.
  RowPainter* _painter(int kind);
  static ItemCards::Content _content_of(const AuctionRow& row);
  // A tap on a card's button, or on its picture (ItemCards::PICTURE).
  void _tap(int index, int button);
  void _line(const QString& text);
  AuctionRow& _card(const QString& title, const QString& main, const QString& muted);

  // auction_search.cpp
  void _draw_search();
  void _lot_row(const Value& lot);
  void _order_row(const Value& order);
  void _watch_lot(const Value& lot);
  // auction_own.cpp
  void _draw_own_orders();
  void _draw_mine();
  void _draw_watch();
  // auction_black.cpp
  void _draw_black();

  App& _app;
  AuctionState& _s;
  std::unique_ptr<AuctionTrade> _trade;
  std::vector<AuctionRow> _rows;

  std::vector<QPointer<QPushButton>> _tabs;
  std::vector<QPointer<QPushButton>> _view_buttons;
  QPointer<QWidget> _orders_bar;
  QPointer<QWidget> _search_bar;
  QPointer<QWidget> _order_block;
  QPointer<QLabel> _place_line;
  QPointer<QWidget> _watch_bar;
  QPointer<QLineEdit> _search_edit;
  QPointer<QComboBox> _kinds;
  QPointer<QPushButton> _sort;
  QPointer<QLineEdit> _watch_name;
  QPointer<QLineEdit> _watch_price;
  QPointer<QLabel> _watch_error;
  RowList* _list = nullptr;
  // The list owns them; they forget their layouts when the rows are drawn anew.
  std::vector<std::function<void()>> _forget_layouts;
  PullScroll* _pull = nullptr;
  bool _filling_kinds = false;
};

}  // namespace vorn
