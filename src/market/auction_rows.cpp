// The auction list: rows built from the answers, drawn by a list that builds only the rows
// on screen, and the shapes every section shares (the card with its item button, a line, a
// heading, "Ещё", the hint).
#include <QDateTime>
#include <QPushButton>
#include <QTimeZone>
#include <QVBoxLayout>

#include "chat/chat_links.h"
#include "chat/chat_screen.h"
#include "kit/row_list.h"
#include "kit/text_painter.h"
#include "kit/widgets.h"
#include "market/auction_trade.h"
#include "market/auction_view.h"
#include "platform/l.h"
#include "shell/app.h"

namespace vorn {

namespace {

constexpr int HEADING_FONT_SIZE = 30;
constexpr int LINE_FONT_SIZE = 24;
constexpr int HINT_FONT_SIZE = 22;
constexpr int CARD_SPACING = 16;

qint64 item_id_of(const Value& item) {
  return item.is_map() ? AuctionTrade::int_of(item["item_id"]) : AuctionTrade::int_of(item);
}

}  // namespace

QString AuctionView::item_name(const Value& item) {
  if (item["name"].is_str()) return QString::fromStdString(item["name"].as_str());
  if (item.as_map().contains("item_id"))
    return QString::number(AuctionTrade::int_of(item["item_id"]));
  return "?";
}

QString AuctionView::local_time(qint64 unix_sec) {
  return local_time(unix_sec, QTimeZone::systemTimeZone());
}

QString AuctionView::local_time(qint64 unix_sec, const QTimeZone& zone) {
  // Each instant with the offset its zone had then, so a summer sale reads in summer time.
  return QDateTime::fromSecsSinceEpoch(unix_sec, zone).toString("yyyy-MM-dd HH:mm");
}

QString AuctionView::_hint() const {
  const bool orders = _s.section == "orders";
  if (_s.section == "black") return L::t(BLACK_HINT);
  if (!_s.trade_ok) return L::t(orders ? ORDER_HINT : HINT);
  if (orders) return L::t(_s.sell_ok ? ORDER_HINT_SELL : ORDER_HINT_TRADE);
  return L::t(HINT_TRADE);
}

void AuctionView::_line(const QString& text) {
  AuctionRow row;
  row.kind = AuctionRow::Line;
  row.title = text;
  _rows.push_back(std::move(row));
}

AuctionRow& AuctionView::_card(const QString& title, const QString& main, const QString& muted) {
  AuctionRow row;
  row.title = title;
  row.main = main;
  row.muted = muted;
  _rows.push_back(std::move(row));
  return _rows.back();
}

void AuctionView::_render() {
  _rows.clear();
  if (_s.section == "search" || in_order_search())
    _draw_search();
  else if (_s.section == "orders")
    _draw_own_orders();
  else if (_s.section == "mine")
    _draw_mine();
  else if (_s.section == "watch")
    _draw_watch();
  else if (_s.section == "black")
    _draw_black();
  AuctionRow hint;
  hint.kind = AuctionRow::Hint;
  hint.title = _hint();
  _rows.push_back(std::move(hint));
  for (const std::function<void()>& forget : _forget_layouts) forget();
  _list->reset();
}

RowPainter* AuctionView::_painter(int kind) {
  const Skins& skin = *_app.skin;
  auto title_of = [this](int i) { return _rows[size_t(i)].title; };
  switch (kind) {
    case AuctionRow::Card: {
      auto* cards = new ItemCards(
          skin, _list, {.item_side = ICON, .spacing = CARD_SPACING},
          [this](int i) { return _content_of(_rows[size_t(i)]); },
          [this](int i, int button) { _tap(i, button); });
      _forget_layouts.push_back([cards] { cards->forget(); });
      return cards;
    }
    case AuctionRow::Line:
    case AuctionRow::Heading:
    case AuctionRow::Hint: {
      auto* lines = kind == AuctionRow::Heading
                        ? new TextPainter(_list, HEADING_FONT_SIZE, skin.color("text"), title_of)
                    : kind == AuctionRow::Hint
                        ? new TextPainter(_list, HINT_FONT_SIZE, skin.color("muted"), title_of,
                                          Qt::AlignHCenter)
                        : new TextPainter(_list, LINE_FONT_SIZE, skin.color("muted"), title_of);
      _forget_layouts.push_back([lines] { lines->forget(); });
      return lines;
    }
    default:
      return nullptr;
  }
}

ItemCards::Content AuctionView::_content_of(const AuctionRow& row) {
  ItemCards::Content content;
  content.title = row.title;
  content.main = row.main;
  content.muted = row.muted;
  content.has_item = row.has_item;
  content.item_id = row.has_item ? item_id_of(row.item) : 0;
  content.key = row.key;
  for (const AuctionRow::Button& b : row.buttons)
    content.buttons.push_back({b.text, b.variation == "AccentButton", b.spoken});
  return content;
}

void AuctionView::_tap(int index, int button) {
  if (index < 0 || size_t(index) >= _rows.size()) return;
  if (button == ItemCards::PICTURE) {
    _open_item(_rows[size_t(index)].item);
    return;
  }
  const auto& buttons = _rows[size_t(index)].buttons;
  // Copied: the action may redraw the list and replace the rows.
  if (size_t(button) < buttons.size() && buttons[size_t(button)].press) {
    const std::function<void()> press = buttons[size_t(button)].press;
    press();
  }
}

// "Ещё" stays a real button: one row, and the test of a page that comes next.
QWidget* AuctionView::_make_row(int) {
  auto* row = new QWidget;
  auto* layout = new QVBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  QPushButton* button = _app.w->button(L::t("Ещё"), {}, "FlatButton");
  button->setObjectName("auction_more");
  connect(button, &QPushButton::clicked, this, [this] { _more(); });
  layout->addWidget(button);
  return row;
}

void AuctionView::_fill_row(QWidget*, int) {}

// The item sheet of the chat links: the record itself when it names the item, else asked
// from the server by its id.
void AuctionView::_open_item(const Value& item) {
  if (!_app._chat || !_app._chat->links) return;
  if (item.is_map() && item.as_map().contains("name"))
    _app._chat->links->show_item(item);
  else
    _app._chat->links->open_item_id(item_id_of(item));
}

}  // namespace vorn
