// The amount dialog that every purchase and sale goes through: an overlay over the whole
// app with the amount, its live total and the confirm button.
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "kit/number_box.h"
#include "kit/overlay.h"
#include "kit/skins.h"
#include "kit/widgets.h"
#include "market/auction_trade.h"
#include "platform/l.h"
#include "shell/app.h"
#include "wire/connection.h"

namespace vorn {

namespace {

constexpr int TOTAL_FONT_SIZE = 24;

}  // namespace

QWidget* AuctionTrade::ask_amount(App& app, const QString& title, qint64 price, qint64 most,
                                  std::function<void(qint64)> on_confirm, bool selling) {
  VBox* column = app.w->vbox(18);
  QLabel* heading = app.w->label(title, "Title");
  heading->setObjectName("amount_title");
  column->add(heading);

  // The spinner counts in int; a larger stock than that is offered up to what it can count.
  const int top = int(std::clamp<qint64>(most, 1, INT_MAX));
  auto* spin = new NumberBox(*app.skin);
  spin->setObjectName("amount_spin");
  spin->setAccessibleName(L::t("Количество"));
  spin->setRange(1, top);
  spin->setValue(1);
  spin->setVisible(top > 1);
  column->add(spin);

  QLabel* total = app.w->label(total_text(price, 1, selling), {}, TOTAL_FONT_SIZE, "accent");
  total->setObjectName("amount_total");
  column->add(total);

  HBox* buttons = app.w->hbox();
  QPushButton* cancel = app.w->button(L::t("Отмена"), {}, "FlatButton");
  cancel->setObjectName("amount_cancel");
  QPushButton* confirm =
      app.w->button(selling ? L::t("Продать") : L::t("Купить"), {}, "AccentButton");
  confirm->setObjectName("amount_confirm");
  buttons->add(cancel, 1);
  buttons->add(confirm, 1);
  column->add(buttons);

  auto* overlay = new Overlay(app.overlay_host(), app.w->card(column), "amount_dialog");
  overlay->set_accept(confirm);

  auto update_total = [total, confirm, price, selling](int amount) {
    total->setText(total_text(price, amount, selling));
    confirm->setEnabled(times(price, amount).has_value());
  };
  update_total(1);
  QObject::connect(spin, &QSpinBox::valueChanged, overlay, update_total);
  QObject::connect(cancel, &QPushButton::clicked, overlay, &Overlay::close_overlay);
  QObject::connect(confirm, &QPushButton::clicked, overlay,
                   [&app, overlay, spin, on_confirm = std::move(on_confirm)] {
                     // Offline nothing would leave: the dialog keeps its amount for a retry.
                     if (!app.conn->is_open()) {
                       app.toast(L::t(NO_CONNECTION));
                       return;
                     }
                     const qint64 amount = spin->value();
                     overlay->close_overlay();
                     if (on_confirm) on_confirm(amount);
                   });
  overlay->present();
  return overlay;
}

}  // namespace vorn
