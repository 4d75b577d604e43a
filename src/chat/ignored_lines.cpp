/*
 * Makes the header button for the hidden lines of ignored players and keeps its words in step with
 * their count: button() builds it once, and show() is called again after a change of count or
 * state.
 */
#include "chat/ignored_lines.h"

#include <QPushButton>

#include "kit/widgets.h"
#include "kit/wrap_label.h"
#include "platform/l.h"

namespace vorn {

QPushButton* IgnoredLines::button(const Widgets& w, Header* header, const QString& object_name,
                                  std::function<void()> toggle) {
  QPushButton* button = w.button(QString(), std::move(toggle), "FlatButton");
  button->setObjectName(object_name);
  // Stays hidden until show() gets a count above zero.
  button->hide();
  header->add(button);
  if (auto* subtitle = qobject_cast<WrapLabel*>(header->subtitle)) subtitle->set_max_lines(1);
  return button;
}

void IgnoredLines::show(QPushButton* button, int count, bool revealed) {
  if (!button) return;
  button->setVisible(count > 0);
  if (count <= 0) return;
  const QString n = QString::number(count);
  button->setText((revealed ? L::t("Скрыть: %1") : L::t("Скрыто: %1")).arg(n));
  // Spoken in full, because the short text does not say whose messages are counted.
  button->setAccessibleName((revealed
                                 ? L::t("Скрыть сообщения игнорируемых игроков, их %1")
                                 : L::t("Показать скрытые сообщения игнорируемых игроков, их %1"))
                                .arg(n));
}

}  // namespace vorn
