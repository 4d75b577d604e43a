// The buy-order form with its suggestions and store line, and the lists the browser reads.
#include "market/auction_trade.h"

#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "kit/image_cache.h"
#include "kit/widgets.h"
#include "market/auction_fields.h"
#include "market/auction_state.h"
#include "platform/l.h"
#include "shell/app.h"
#include "wire/connection.h"

namespace vorn {

using namespace auction_fields;

namespace {

constexpr int STATUS_FONT_SIZE = 22;

// An id without an entry is shown as its number, so the store line still names something.
QString license_name(qint64 id) {
  static const QHash<qint64, QString> names{
      {AuctionTrade::LICENSE_BULK, "Bulk Buyer Shop License"},
      {AuctionTrade::LICENSE_BLACK, "Black Market Bulk Buyer Shop License"}};
  return names.value(id, QString::number(id));
}

// Item pictures are pixel art: scaled without smoothing, kept in proportion.
void set_item_icon(QPushButton* button, qint64 item_id, int side) {
  // The picture may arrive after the button is gone, since the suggestions are redrawn while the
  // player types; the guarded pointer then reads null.
  QPointer<QPushButton> target(button);
  ImageCache::fetch(ImageCache::item_path(item_id), button, [target, side](const QImage& image) {
    if (!target || image.isNull()) return;
    // Wider pictures are shrunk and smaller ones keep their size: with a side of 48, a 96×48
    // picture becomes 48×24 and a 24×24 one stays as it is.
    const QImage scaled =
        image.width() > side ? image.scaledToWidth(side, Qt::FastTransformation) : image;
    target->setIcon(QIcon(QPixmap::fromImage(scaled)));
    target->setIconSize(scaled.size());
  });
}

}  // namespace

// placing is bound to the flag inside AuctionState, not copied, and the suggestion list is taken
// from there too, so a form built anew continues where the last one stopped. Both must be in place
// before _build_form runs.
AuctionTrade::AuctionTrade(App& app, QObject* parent)
    : QObject(parent), placing(AuctionState::of(app).placing), _app(app) {
  _items = AuctionState::of(app).store_items;
  _build_form();
}

AuctionTrade::~AuctionTrade() = default;

void AuctionTrade::_build_form() {
  AuctionState& state = AuctionState::of(_app);
  VBox* box = _app.w->vbox(8);
  form = box;
  _status = _app.w->label(QString(), "Muted", STATUS_FONT_SIZE);
  _status->setObjectName("order_status");
  if (state.mine_answered) _status->setText(store_text(state.mine));
  box->add(_status);

  _name = _app.w->edit(L::t("Какую вещь скупать"));
  _name->setObjectName("order_name");
  _name->setText(state.form_name);
  // textEdited fires for typing only, while textChanged below also fires for setText and clear.
  // Suggestions therefore follow the player's typing alone, and the state follows each change of
  // the text.
  connect(_name, &QLineEdit::textEdited, this, &AuctionTrade::_on_name_edited);
  connect(_name, &QLineEdit::textChanged, this,
          [this](const QString& text) { AuctionState::of(_app).form_name = text; });
  box->add(_name);

  _suggest_box = _app.w->vbox(4);
  _suggest_box->setObjectName("order_suggestions");
  box->add(_suggest_box);

  HBox* row = _app.w->hbox();
  _pieces = _app.w->edit(L::t("Сколько"));
  _pieces->setObjectName("order_pieces");
  _price = _app.w->edit(L::t("Цена за шт."));
  _price->setObjectName("order_price");
  QString* stores[] = {&state.form_pieces, &state.form_price};
  QLineEdit* fields[] = {_pieces, _price};
  for (int i = 0; i < 2; ++i) {
    fields[i]->setInputMethodHints(Qt::ImhDigitsOnly);
    fields[i]->setText(*stores[i]);
    // The loop index is gone when the signal fires, so the handler captures a member pointer that
    // says which text of the state this field writes.
    QString AuctionData::*member = i == 0 ? &AuctionData::form_pieces : &AuctionData::form_price;
    connect(fields[i], &QLineEdit::textChanged, this,
            [this, member](const QString& text) { AuctionState::of(_app).*member = text; });
    row->add(fields[i], 1);
  }
  QPushButton* place = _app.w->button(
      L::t("Подать"), [this] { submit(); }, "AccentButton");
  place->setObjectName("order_place");
  row->add(place);
  box->add(row);
}

// Each entry is an [id, name] pair. The lower-case name is computed once here, so matching while
// typing need not convert the whole list again. The copy in the state feeds the next form's
// constructor.
void AuctionTrade::set_items(const Value::Array& items) {
  _items.clear();
  _items.reserve(items.size());
  for (const Value& entry : items) {
    const QString name = text_of(entry[1]);
    _items.push_back({int_of(entry[0]), name, name.toLower()});
  }
  AuctionState::of(_app).store_items = _items;
}

void AuctionTrade::show_store(const Value::Map& mine) {
  // An empty or malformed answer still tells the character's money (none known: 0); before
  // any answer the line stays empty.
  if (_status)
    _status->setText(AuctionState::of(_app).mine_answered ? store_text(mine) : QString());
}

void AuctionTrade::_on_name_edited(const QString& text) {
  std::vector<StoreItem> found = suggestions(_items, text);
  // A lone suggestion equal to the typed text offers nothing new and is dropped. The comparison
  // minds case: "apple" still offers "Apple", so the player can take over the exact spelling.
  if (found.size() == 1 && found[0].name == text.trimmed()) found.clear();
  _show_suggestions(found);
}

void AuctionTrade::_show_suggestions(const std::vector<StoreItem>& found) {
  if (!_suggest_box) return;
  App::clear_layout(_suggest_box->box());
  for (const StoreItem& item : found) {
    // The button's handler needs its own copy, because the found list ends with the caller.
    const QString name = item.name;
    QPushButton* button = _app.w->button(
        name, [this, name] { _choose(name); }, "FlatButton");
    button->setStyleSheet("text-align: left;");
    button->setObjectName("order_suggestion");
    set_item_icon(button, item.id, SUGGEST_ICON);
    _suggest_box->add(button);
  }
}

void AuctionTrade::_choose(const QString& name) {
  if (_name) _name->setText(name);  // setText does not count as an edit: no new suggestions
  _show_suggestions({});
  if (_pieces) _pieces->setFocus();
}

// Checks run from the fields to the total to the connection. The first that fails shows its toast
// and returns with the fields untouched and nothing sent. A field that no longer exists reads as
// empty text and fails the first check.
void AuctionTrade::submit() {
  const QString name = _name ? _name->text().trimmed() : QString();
  const std::optional<qint64> pieces = positive_number(_pieces ? _pieces->text() : QString());
  const std::optional<qint64> price = positive_number(_price ? _price->text() : QString());
  if (name.isEmpty() || !pieces || !price) {
    _app.toast(L::t(FORM_INVALID));
    return;
  }
  // Only whether the product fits matters here. Two numbers that fit alone can still overflow
  // together: 10000000000 × 1000000000 is 10^19, above the qint64 limit of about 9.22 × 10^18.
  if (!times(*pieces, *price)) {
    _app.toast(L::t(TOO_MUCH));
    return;
  }
  if (!_app.conn->is_open()) {
    _app.toast(L::t(NO_CONNECTION));
    return;
  }
  if (QWidget* focused = form ? form->focusWidget() : nullptr) focused->clearFocus();
  // This writes through to AuctionState, so a page rebuilt before the result comes still knows
  // that a placement is pending.
  placing = true;
  _app.conn->send("AuctionOrder",
                  {Value("place"), Value(name.toStdString()), Value(*pieces), Value(*price)});
}

// Clearing a field fires textChanged and so empties its stored text as well. It does not fire
// textEdited, which is why the suggestions are removed separately.
void AuctionTrade::clear() {
  for (QLineEdit* field : {_name.data(), _pieces.data(), _price.data()})
    if (field) field->clear();
  _show_suggestions({});
}

std::vector<AuctionTrade::StoreItem> AuctionTrade::suggestions(const std::vector<StoreItem>& list,
                                                               const QString& text) {
  const QString key = text.trimmed().toLower();
  std::vector<StoreItem> exact, other;
  // Every name contains the empty string, so without this return a blank field would offer the
  // first six items.
  if (key.isEmpty()) return exact;
  // The whole list is walked even when the partial matches are full, because an exact name may
  // stand further down. For "apple", the list Green Apple, Apple, Apple Juice gives Apple, Green
  // Apple, Apple Juice.
  for (const StoreItem& item : list) {
    if (item.lower == key) {
      if (exact.size() < SUGGEST_MAX) exact.push_back(item);
    } else if (other.size() < SUGGEST_MAX && item.lower.contains(key)) {
      other.push_back(item);
    }
  }
  // Partial matches fill only the places left: with 2 exact names, the first 4 of them are taken.
  for (StoreItem& item : other) {
    if (exact.size() >= SUGGEST_MAX) break;
    exact.push_back(std::move(item));
  }
  return exact;
}

// The money comes first in each case, then one of three endings: an open store with its used
// lines, no license, or the license that a first order would spend. A missing license field reads
// as 0 and so counts as none.
QString AuctionTrade::store_text(const Value::Map& mine) {
  const Value& store = mine.get(std::string_view("store"));
  QString out =
      App::fill(L::t("У персонажа %s z. "), {zeny(int_of(mine.get(std::string_view("zeny"))))});
  const qint64 license = int_of(store["license"]);
  const QString lines = QString::number(int_of(store["slots"]));
  if (store["open"].as_bool()) {
    out += App::fill(L::t("Закупка открыта: строк %d из %d."),
                     {QString::number(int_of(store["used"])), lines});
  } else if (license == 0) {
    out += L::t(NO_LICENSE);
  } else {
    out +=
        App::fill(L::t("Первая заявка потратит %s (строк — %d). Нужен образец вещи в инвентаре."),
                  {license_name(license), lines});
  }
  return out;
}

// For a price of 1500 and an amount of 3 the line tells 4500, formatted by zeny. The overflow
// check comes first, so no wrapped total is ever printed.
QString AuctionTrade::total_text(qint64 price, qint64 amount, bool selling) {
  const std::optional<qint64> total = times(price, amount);
  if (!total) return L::t(TOO_MUCH);
  const QString pattern =
      selling ? L::t("Получите %s z за %d шт. %s.") : L::t("Итого %s z за %d шт. %s.");
  return App::fill(pattern,
                   {zeny(*total), QString::number(amount), L::t(selling ? SELL_NOTE : MAIL_NOTE)});
}

// A request without "qty_left" reads as 0 pieces and is left out.
Value::Array AuctionTrade::black_goods(const Value::Map& black) {
  Value::Array goods;
  for (const Value& request : black.get(std::string_view("requests")).as_array())
    if (request["status"].as_str() == "listed" && int_of(request["qty_left"]) > 0)
      goods.push_back(request);
  return goods;
}

}  // namespace vorn
