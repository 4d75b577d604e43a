/*
 * Lays out a row of search field, count, arrows and close button that only emits signals; the
 * owner runs the search and hands the result back through show_state().
 */
#include "chat/chat_search_bar.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "kit/widgets.h"
#include "platform/l.h"

namespace vorn {

ChatSearchBar::ChatSearchBar(const Widgets& w, QWidget* parent) : HBox(SPACING, parent) {
  setObjectName("chat_search_bar");
  _field = w.edit(L::t("Поиск в переписке"));
  _field->setObjectName("chat_search_field");
  _field->setMaxLength(QUERY_MAX);
  // textChanged also follows setText(), so a text changed by set_query() comes back to the owner
  // as query_changed.
  connect(_field, &QLineEdit::textChanged, this, &ChatSearchBar::query_changed);
  // Enter steps on to the next older match, as the up arrow does.
  connect(_field, &QLineEdit::returnPressed, this, &ChatSearchBar::older);
  add(_field, 1);
  _count = w.label(QString(), "Muted");
  _count->setObjectName("chat_search_count");
  _count->setWordWrap(false);
  add(_count);
  _older = w.button(
      "▲", [this] { emit older(); }, "FlatButton");
  _older->setObjectName("chat_search_older");
  _older->setAccessibleName(L::t("Раньше"));
  add(_older);
  _newer = w.button(
      "▼", [this] { emit newer(); }, "FlatButton");
  _newer->setObjectName("chat_search_newer");
  _newer->setAccessibleName(L::t("Позже"));
  add(_newer);
  QPushButton* close = w.button(
      "✕", [this] { emit closed(); }, "FlatButton");
  close->setObjectName("chat_search_close");
  close->setAccessibleName(L::t("Закрыть"));
  add(close);
}

void ChatSearchBar::set_query(const QString& query) {
  // Setting an equal text would still move the caret to the end while the user types.
  if (_field->text() != query) _field->setText(query);
}

void ChatSearchBar::show_state(const QString& label, bool older, bool newer) {
  _count->setText(label);
  // This turns off the arrow only; Enter still emits older, so the owner must cope with a step
  // where none is left.
  _older->setEnabled(older);
  _newer->setEnabled(newer);
}

}  // namespace vorn
