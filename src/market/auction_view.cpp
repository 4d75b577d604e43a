#include "market/auction_view.h"

#include <QLabel>
#include <QVBoxLayout>

#include "kit/widgets.h"
#include "platform/l.h"
#include "shell/app.h"
#include "wire/connection.h"
#include "wire/websockets_client.h"  // Connection::transport() needs the full type

namespace vorn {

AuctionView::AuctionView(App& app, QWidget* parent) : QWidget(parent), _app(app) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  _box = _app.w->vbox(14);
  VBox* card = _app.w->vbox(8);
  card->add(_app.w->label(L::t("Аукцион"), "Title"));
  card->add(_app.w->label(L::t("Лоты аукциона появятся здесь."), "Muted"));
  _box->add(_app.w->card(card));
  outer->addWidget(_box);
  outer->addStretch(1);
}

void AuctionView::on_packet(const std::string&, const Value::Array&) {}

void AuctionView::on_show() {
  _app.conn->send("AuctionOpen");
}

}  // namespace vorn
