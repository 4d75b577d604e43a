// The amount dialog that every purchase and sale goes through: an overlay over the whole
// app with the amount, its live total and the confirm button.
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "kit/skins.h"
#include "kit/widgets.h"
#include "market/auction_trade.h"
#include "platform/l.h"
#include "shell/app.h"
#include "wire/connection.h"

namespace vorn {

namespace {

constexpr int DIALOG_INSET = 48;
constexpr int DIALOG_MIN = 200;
constexpr int DIALOG_MAX = 640;
constexpr int TOTAL_FONT_SIZE = 24;

// Covers the app with a dim backdrop and keeps the panel centred as the app resizes.
class AmountOverlay : public QWidget {
 public:
  AmountOverlay(QWidget* host, QWidget* panel) : QWidget(host), _panel(panel) {
    setObjectName("amount_dialog");
    setAttribute(Qt::WA_StyledBackground);
    // Only the backdrop: the panel keeps the theme's card.
    setStyleSheet("#amount_dialog { background: rgba(0, 0, 0, 140); }");
    panel->setParent(this);
    host->installEventFilter(this);
    _place();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parentWidget() && event->type() == QEvent::Resize) _place();
    return false;
  }

 private:
  void _place() {
    QWidget* host = parentWidget();
    setGeometry(host->rect());
    const int width = std::clamp(host->width() - DIALOG_INSET, DIALOG_MIN, DIALOG_MAX);
    _panel->setFixedWidth(width);
    _panel->adjustSize();
    _panel->move((host->width() - width) / 2, (host->height() - _panel->height()) / 2);
  }

  QWidget* _panel;
};

}  // namespace

QWidget* AuctionTrade::ask_amount(App& app, const QString& title, qint64 price, qint64 most,
                                  std::function<void(qint64)> on_confirm, bool selling) {
  VBox* column = app.w->vbox(18);
  QLabel* heading = app.w->label(title, "Title");
  heading->setObjectName("amount_title");
  column->add(heading);

  // The spinner counts in int; a larger stock than that is offered up to what it can count.
  const int top = int(std::clamp<qint64>(most, 1, INT_MAX));
  auto* spin = new QSpinBox;
  spin->setObjectName("amount_spin");
  spin->setRange(1, top);
  spin->setValue(1);
  spin->setMinimumHeight(Widgets::ROW_HEIGHT);
  const StyleBox field = app.skin->box("field", 14, 0, "line");
  spin->setStyleSheet(QString("QSpinBox { %1 color: %2; padding: 0 18px; }")
                          .arg(field.css(), app.skin->color("text").name()));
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

  QFrame* panel = app.w->card(column);
  // Over the screens, under the toast: the root that holds both (the app itself before any).
  QWidget* host = app._toast ? app._toast->parentWidget() : nullptr;
  auto* overlay = new AmountOverlay(host ? host : &app, panel);

  auto update_total = [total, confirm, price, selling](int amount) {
    total->setText(total_text(price, amount, selling));
    confirm->setEnabled(times(price, amount).has_value());
  };
  update_total(1);
  QObject::connect(spin, &QSpinBox::valueChanged, overlay, update_total);
  QObject::connect(cancel, &QPushButton::clicked, overlay, [overlay] {
    overlay->hide();
    overlay->deleteLater();
  });
  QObject::connect(confirm, &QPushButton::clicked, overlay,
                   [&app, overlay, spin, on_confirm = std::move(on_confirm)] {
                     // Offline nothing would leave: the dialog keeps its amount for a retry.
                     if (!app.conn->is_open()) {
                       app.toast(L::t(NO_CONNECTION));
                       return;
                     }
                     const qint64 amount = spin->value();
                     overlay->hide();
                     overlay->deleteLater();
                     if (on_confirm) on_confirm(amount);
                   });
  overlay->show();
  overlay->raise();
  return overlay;
}

}  // namespace vorn
