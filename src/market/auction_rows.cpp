// The auction list: rows built from the answers, drawn by a list that builds only the rows
// on screen, and the shapes every section shares (the card with its item button, a line, a
// heading, "Ещё", the hint).
#include <QDateTime>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTimeZone>

#include "chat/chat_links.h"
#include "chat/chat_screen.h"
#include "kit/image_cache.h"
#include "kit/row_list.h"
#include "kit/widgets.h"
#include "market/auction_trade.h"
#include "market/auction_view.h"
#include "platform/l.h"
#include "shell/app.h"

namespace vorn {

namespace {

constexpr int TITLE_FONT_SIZE = 28;
constexpr int MAIN_FONT_SIZE = 24;
constexpr int HEADING_FONT_SIZE = 30;
constexpr int HINT_FONT_SIZE = 22;
constexpr int ITEM_RADIUS = 14;
constexpr int ITEM_MARGIN = 8;
constexpr int MAX_BUTTONS = 2;

// The item's picture, stretched to the button and drawn without smoothing (pixel art).
class ItemButton : public QPushButton {
 public:
  ItemButton() { setFocusPolicy(Qt::NoFocus); }
  void show_item(qint64 id) {
    if (id == _id && !_picture.isNull()) return;
    _id = id;
    _picture = QImage();
    update();
    QPointer<ItemButton> self(this);
    ImageCache::fetch(ImageCache::item_path(id), this, [self, id](const QImage& image) {
      // A reused row may show another item by now.
      if (!self || self->_id != id) return;
      self->_picture = image;
      self->update();
    });
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPushButton::paintEvent(event);
    if (_picture.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QRect room = rect().adjusted(ITEM_MARGIN, ITEM_MARGIN, -ITEM_MARGIN, -ITEM_MARGIN);
    QSize size = _picture.size().scaled(room.size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), size);
    target.moveCenter(room.center());
    painter.drawImage(target, _picture);
  }

 private:
  qint64 _id = -1;
  QImage _picture;
};

// A card row: item button, the three lines, and up to two buttons.
class CardRow : public QFrame {
 public:
  int index = -1;
  ItemButton* item = nullptr;
  QLabel* title = nullptr;
  QLabel* main = nullptr;
  QLabel* muted = nullptr;
  QPushButton* buttons[MAX_BUTTONS] = {};
};

// A row of a single widget (a line, a heading, the hint, "Ещё").
class SingleRow : public QWidget {
 public:
  int index = -1;
  QLabel* label = nullptr;
  QPushButton* button = nullptr;
};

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
  _list->reset();
}

QWidget* AuctionView::_make_row(int kind) {
  if (kind == AuctionRow::Card) {
    auto* row = new CardRow;
    set_variation(row, "Card");
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    row->item = new ItemButton;
    row->item->setObjectName("auction_item");
    row->item->setFixedSize(ICON, ICON);
    const QString box = _app.skin->box("card_alt", ITEM_RADIUS, ITEM_MARGIN).css();
    row->item->setStyleSheet(QString("QPushButton, QPushButton:hover, QPushButton:pressed, "
                                     "QPushButton:focus { %1 }")
                                 .arg(box));
    connect(row->item, &QPushButton::clicked, this, [this, row] {
      if (row->index >= 0 && size_t(row->index) < _rows.size())
        _open_item(_rows[size_t(row->index)].item);
    });
    layout->addWidget(row->item, 0, Qt::AlignVCenter);
    VBox* column = _app.w->vbox(4);
    row->title = _app.w->label(QString(), {}, TITLE_FONT_SIZE);
    row->main = _app.w->label(QString(), {}, MAIN_FONT_SIZE, "accent");
    row->muted = _app.w->label(QString(), "Muted");
    for (QLabel* label : {row->title, row->main, row->muted}) column->add(label);
    layout->addWidget(column, 1);
    for (int k = 0; k < MAX_BUTTONS; ++k) {
      // A word, not an icon, so the factory leaves the theme's font; fill() sizes icons.
      QPushButton* button = _app.w->button(L::t("Купить"), {}, "FlatButton");
      button->setObjectName(QString("auction_button_%1").arg(k));
      connect(button, &QPushButton::clicked, this, [this, row, k] {
        if (row->index < 0 || size_t(row->index) >= _rows.size()) return;
        const auto& buttons = _rows[size_t(row->index)].buttons;
        // Copied: the action may redraw the list and replace the rows.
        if (size_t(k) < buttons.size() && buttons[size_t(k)].press) {
          const std::function<void()> press = buttons[size_t(k)].press;
          press();
        }
      });
      row->buttons[k] = button;
      layout->addWidget(button, 0, Qt::AlignVCenter);
    }
    return row;
  }
  auto* row = new SingleRow;
  auto* layout = new QVBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  if (kind == AuctionRow::More) {
    row->button = _app.w->button(L::t("Ещё"), {}, "FlatButton");
    row->button->setObjectName("auction_more");
    connect(row->button, &QPushButton::clicked, this, [this] { _more(); });
    layout->addWidget(row->button);
    return row;
  }
  if (kind == AuctionRow::Heading) {
    row->label = _app.w->label(QString(), "Title", HEADING_FONT_SIZE);
  } else if (kind == AuctionRow::Hint) {
    row->label = _app.w->label(QString(), "Muted", HINT_FONT_SIZE);
    row->label->setAlignment(Qt::AlignCenter);
    row->label->setObjectName("auction_hint");
  } else {
    row->label = _app.w->label(QString(), "Muted");
    row->label->setObjectName("auction_line");
  }
  layout->addWidget(row->label);
  return row;
}

void AuctionView::_fill_row(QWidget* widget, int index) {
  const AuctionRow& data = _rows[size_t(index)];
  if (auto* row = dynamic_cast<CardRow*>(widget)) {
    row->index = index;
    row->item->setVisible(data.has_item);
    if (data.has_item) row->item->show_item(item_id_of(data.item));
    row->title->setText(data.title);
    row->main->setText(data.main);
    row->main->setVisible(!data.main.isEmpty());
    row->muted->setText(data.muted);
    row->muted->setVisible(!data.muted.isEmpty());
    for (int k = 0; k < MAX_BUTTONS; ++k) {
      QPushButton* button = row->buttons[k];
      const bool used = size_t(k) < data.buttons.size();
      button->setVisible(used);
      if (!used) continue;
      const AuctionRow::Button& b = data.buttons[size_t(k)];
      button->setText(b.text);
      // Restyling is the costly part of a refill: only when the look changes.
      const bool icon = Widgets::visible_length(b.text) <= Widgets::ICON_TEXT_MAX;
      const QString sheet =
          icon ? QString("font-size: %1px;").arg(Widgets::ICON_FONT_SIZE) : QString();
      if (button->styleSheet() != sheet) button->setStyleSheet(sheet);
      if (button->property("variation").toString() != b.variation) {
        set_variation(button, b.variation);
        button->style()->unpolish(button);
        button->style()->polish(button);
      }
    }
    return;
  }
  auto* row = static_cast<SingleRow*>(widget);
  row->index = index;
  if (row->label) row->label->setText(data.title);
}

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
