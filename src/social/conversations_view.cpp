/*
 * Shows the stored conversations as a filtered list of cards and handles their two buttons.
 * render() takes a snapshot of the friends' status, has App's conversations read the store again,
 * and ends in draw(), which drops the cached cards and resets the list. The list then asks card()
 * for its items, and each card is built at the first request and kept until the next draw().
 * Typing in the filter goes straight to draw(), without reading the store. Deleting goes through a
 * dialog that hands the partner's name to App.
 */
#include "social/conversations_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "chat/chat_drafts.h"
#include "chat/chat_store.h"
#include "kit/bidi_text.h"
#include "kit/overlay.h"
#include "kit/pull_scroll.h"
#include "kit/row_list.h"
#include "kit/spoken.h"
#include "kit/widgets.h"
#include "platform/l.h"
#include "shell/app.h"
#include "social/conversations.h"
#include "social/ignore_list.h"
#include "social/person_row.h"

namespace vorn {

ConversationsView::ConversationsView(App& app, QWidget* parent) : QWidget(parent), _app(app) {
  const Widgets& w = *_app.w;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  column->addWidget(_app.back_header(L::t("Переписки"), L::t("Все разговоры на этом телефоне"),
                                     "conversations_back", [this] { _app._go_back(); }));
  _filter = w.edit(L::t("Найти по имени"));
  _filter->setObjectName("conversations_filter");
  _filter->setAccessibleName(L::t("Найти переписку по имени"));
  // Set before the signal is connected, so restoring the text does not start a drawing while the
  // list does not exist yet.
  _filter->setText(_app.conversations->filter());
  connect(_filter, &QLineEdit::textChanged, this, [this](const QString& text) {
    // The filter is stored trimmed, so going from "bo" to "bo " changes nothing and redraws
    // nothing.
    if (_app.conversations->set_filter(text)) draw();
  });
  column->addWidget(_filter);

  // An empty result still has one item, which carries the note; with 0 conversations the list is
  // told 1.
  _list = CardRows::list(
      w.skin, [this] { return std::max(1, _app.conversations->count()); },
      [this](int) { return _app.conversations->count() == 0 ? NOTE_KIND : CONVERSATION_KIND; },
      [this](int i) { return card(i); }, [this](int i, int, int button) { _tap(i, button); },
      LIST_SPACING);
  _list->setObjectName("conversations_list");
  _list->setAccessibleName(L::t("Переписки"));
  // In a scroll area of its own, which the list needs to measure its rows and reach them all.
  column->addWidget(w.pull(_list, {}), 1);
}

void ConversationsView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A sign-out since it was last shown emptied the filter.
  if (_filter && _filter->text().trimmed() != _app.conversations->filter())
    _filter->setText(_app.conversations->filter());
  render();
}

void ConversationsView::render() {
  // A hidden screen skips the work; showEvent() calls this again when it is shown, and the widget
  // already counts as visible then.
  if (!isVisible()) return;
  _friends.clear();
  _friends.reserve(qsizetype(_app.friends.size()));
  for (const Value& f : _app.friends)
    if (f.is_map())
      _friends.insert(QString::fromStdString(f["name"].as_str()),
                      f["online"].as_bool() ? QStringLiteral("game")
                      : f["app"].as_bool()  ? QStringLiteral("app")
                                            : QStringLiteral("off"));
  _app.conversations->rebuild(*_app.chats, *_app.ignored);
  draw();
}

void ConversationsView::draw() {
  // Must go before the reset, or card() would answer with rows made from the old messages and
  // statuses.
  _cards.clear();
  if (_list) _list->reset();
}

// The friend list decides first, even when it says "off"; other partners are searched among the
// players online. A partner in neither keeps an empty dot, meaning not known.
Conversations::Presence ConversationsView::_presence(const QString& peer) const {
  Conversations::Presence out;
  const auto known = _friends.constFind(peer);
  if (known != _friends.cend()) {
    out.is_friend = true;
    out.dot = *known;
    return out;
  }
  // Only the rows drawn look their partner up among the players online.
  const std::string name = peer.toStdString();
  for (const Value& p : _app.online.get(std::string_view("players")).as_array())
    if (p["name"].as_str() == name) {
      out.dot = p["app"].as_bool() ? "app" : "game";
      break;
    }
  return out;
}

// Cards are cached by partner, not by index, so an entry belongs to its conversation wherever the
// row stands. An index outside the list gives an empty card.
Card ConversationsView::card(int index) const {
  const Conversations& list = *_app.conversations;
  if (list.count() == 0 && index == 0)
    return Card{.key = "no_conversations",
                .framed = false,
                .note = list.filter().isEmpty()
                            ? L::t("Переписок пока нет. Напишите игроку из списка «Онлайн» "
                                   "или «Друзья».")
                            : L::t("Нет переписок с таким именем.")};
  if (index < 0 || index >= list.count()) return {};
  const Conversation& c = list.at(index);
  auto it = _cards.constFind(c.peer);
  if (it == _cards.cend()) it = _cards.insert(c.peer, _card(c));
  return *it;
}

Card ConversationsView::_card(const Conversation& c) const {
  const ConversationRow row = Conversations::row(c, *_app.drafts, _presence(c.peer));
  // One line under the name: the time and the last line. Where the partner is shows in the
  // avatar's dot, and a screen reader says it with the name.
  const QString when = Conversations::when(c.at);
  // A time of "14:05" and a last line "Ага" give "14:05 · Ага"; when the time cannot be shown, the
  // line stands without the separator.
  const QString line = when.isEmpty() ? row.last : when + QStringLiteral(" · ") + row.last;
  QString suffix = row.is_friend ? QStringLiteral("  ♥") : QString();
  if (c.ignored) suffix += QStringLiteral("  ⊘");
  // An unknown presence is drawn fully transparent, as there is no colour role to look up for it.
  const QColor dot = row.presence.isEmpty() ? QColor(0, 0, 0, 0) : _app.w->skin.color(row.presence);
  CardLine out =
      PersonRow::line(c.peer, suffix, line, dot, c.unread,
                      {PersonRow::button("✉", OPEN_BUTTON, false, "conversation_open",
                                         "Открыть переписку с %s", c.peer),
                       PersonRow::button("✕", DELETE_BUTTON, false, "conversation_delete",
                                         "Удалить переписку с %s", c.peer)});
  // The spoken text replaces the signs ♥ and ⊘ with words. For an ignored partner it says so in
  // place of the status.
  out.spoken = spoken_join({visible_name(c.peer), row.is_friend ? L::t("друг") : QString(),
                            c.ignored ? L::t("игнорируется") : row.status});
  return PersonRow::card(c.peer, std::move(out));
}

void ConversationsView::_tap(int index, int button) {
  // Also catches a tap on the note: its index is 0 while count() is 0.
  if (index < 0 || index >= _app.conversations->count()) return;
  // A copy, because at() refers into a list that the next rebuild replaces.
  const QString peer = _app.conversations->at(index).peer;
  if (button == OPEN_BUTTON)
    _app._open_chat(peer);
  else if (button == DELETE_BUTTON)
    confirm_delete(peer);
}

Overlay* ConversationsView::confirm_delete(const QString& peer) {
  const Widgets& w = *_app.w;
  VBox* column = w.vbox(18);
  column->add(w.label(L::t("Удалить переписку"), "DialogTitle"));
  QLabel* text =
      w.label(App::fill(L::t("Удалить переписку с %s с этого телефона? У собеседника она "
                             "останется."),
                        {visible_name(peer)}));
  // A label would otherwise guess the format, and a name with tags in it could be shown as rich
  // text.
  text->setTextFormat(Qt::PlainText);
  text->setObjectName("conversation_delete_text");
  column->add(text);
  HBox* buttons = w.hbox(12);
  buttons->add_stretch(1);
  QPushButton* cancel = w.button(L::t("Отмена"), {}, "FlatButton");
  cancel->setObjectName("conversation_delete_cancel");
  QPushButton* confirm = w.button(L::t("Удалить"), {}, "AccentButton");
  confirm->setObjectName("conversation_delete_confirm");
  buttons->add(cancel);
  buttons->add(confirm);
  column->add(buttons);

  auto* dialog = new Overlay(_app.overlay_host(), w.card(column), "conversation_delete_dialog");
  dialog->set_accept(confirm);
  connect(cancel, &QPushButton::clicked, dialog, &Overlay::close_overlay);
  // The dialog may outlive this screen (a rebuild): it holds only the app.
  App& app = _app;
  // The name is copied, since the caller's string may be gone by the time of the click. Capturing
  // the reference binds to the App object itself, so it stays valid after this function returns.
  // With the dialog as context, the connection ends when the dialog is destroyed.
  connect(confirm, &QPushButton::clicked, dialog, [&app, dialog, peer] {
    dialog->close_overlay();
    app._forget_conversation(peer);
  });
  dialog->present();
  return dialog;
}

}  // namespace vorn
