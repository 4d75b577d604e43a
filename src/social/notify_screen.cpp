#include "social/notify_screen.h"

#include <QVBoxLayout>

#include "kit/widgets.h"
#include "platform/l.h"
#include "shell/app.h"

namespace vorn {

NotifyScreen::NotifyScreen(App& app, QWidget* parent) : QWidget(parent), _app(app) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(18);
  column->addWidget(
      _app.back_header(L::t("Уведомления"), QString(), "notify_back", [this] { _app._go_back(); }));
  column->addWidget(_app.w->card(_app.w->label(L::t("Все уведомления включены."), "Muted")));
  column->addStretch(1);
}

}  // namespace vorn
