#include "shell/connection_bar.h"

#include "kit/skins.h"
#include "kit/widgets.h"
#include "platform/l.h"

namespace vorn {

ConnectionBar::ConnectionBar(const Widgets& w, QWidget* host) : QLabel(host) {
  setObjectName("connection_bar");
  setAlignment(Qt::AlignCenter);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setStyleSheet(QString("#connection_bar { background: %1; color: %2; font-size: %3px; }")
                    .arg(Skins::css_color(w.skin.color("card_alt")),
                         Skins::css_color(w.skin.color("muted")), QString::number(FONT_SIZE)));
  hide();
}

QString ConnectionBar::text_of(State state) {
  switch (state) {
    case State::Waiting:
      return L::t("Нет связи — переподключаюсь…");
    case State::Connecting:
      return L::t("Подключение…");
    case State::Online:
      break;
  }
  return QString();
}

void ConnectionBar::show_state(State state, const QWidget* header) {
  _state = state;
  if (state == State::Online || !header || !parentWidget()) {
    hide();
    return;
  }
  const QString text = text_of(state);
  if (this->text() != text) setText(text);
  const int top = header->mapTo(parentWidget(), QPoint(0, header->height())).y();
  const QRect place(0, top, parentWidget()->width(), HEIGHT);
  if (geometry() != place) setGeometry(place);
  if (isHidden()) {
    show();
    raise();
  }
}

}  // namespace vorn
