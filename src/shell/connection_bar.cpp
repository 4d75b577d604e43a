/*
 * Turns a connection state into a line of text laid over the host widget, just below another
 * widget. show_state stores the state, then either hides the label or takes the wording from
 * text_of, measures it and places the label itself. The position is computed only in that call, so
 * it has to be repeated when the host's width or the widget above changes.
 */
#include "shell/connection_bar.h"

#include <algorithm>

#include "kit/skins.h"
#include "kit/widgets.h"
#include "platform/l.h"

namespace vorn {

ConnectionBar::ConnectionBar(const Widgets& w, QWidget* host) : QLabel(host) {
  setObjectName("connection_bar");
  setAlignment(Qt::AlignCenter);
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setStyleSheet(QString("#connection_bar { background: %1; color: %2; font-size: %3px; }")
                    .arg(Skins::css_color(w.skin.color("card_alt")),
                         Skins::css_color(w.skin.color("muted")), QString::number(FONT_SIZE)));
  hide();
}

QString ConnectionBar::text_of(State state, const QString& maintenance) {
  switch (state) {
    case State::Maintenance:
      return maintenance.trimmed().isEmpty() ? L::t("Сервер обновляется…")
                                             : L::t(maintenance.trimmed());
    case State::Waiting:
      return L::t("Нет связи — переподключаюсь…");
    case State::Connecting:
      return L::t("Подключение…");
    case State::Online:
      break;
  }
  return QString();
}

void ConnectionBar::show_state(State state, const QWidget* above, const QString& maintenance) {
  _state = state;
  if (state == State::Online || !above || !parentWidget()) {
    hide();
    return;
  }
  const QString text = text_of(state, maintenance);
  if (this->text() != text) setText(text);
  // mapTo needs the parent to be an ancestor of above, so both must belong to the same widget
  // tree.
  const int top = above->mapTo(parentWidget(), QPoint(0, above->height())).y();
  const int width = parentWidget()->width();
  // The font size comes from the style sheet, so it must be applied before heightForWidth measures
  // the text.
  ensurePolished();
  // A text 30 px tall needs 46 with padding, so the bar keeps its 48; one of 60 px makes it 76.
  const QRect place(0, top, width, std::max(HEIGHT, heightForWidth(width) + 2 * PADDING));
  if (geometry() != place) setGeometry(place);
  if (isHidden()) {
    show();
    raise();
  }
}

}  // namespace vorn
