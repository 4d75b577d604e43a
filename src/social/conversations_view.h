#pragma once

// The conversations screen («Переписки»), opened from the home screen's header: every
// conversation of the whisper store, newest first, filtered by the partner's name as the user
// types; a row opens the conversation or deletes it from this device after a confirmation.
// The list builds rows only for what is on screen. What it shows lives in App's conversations
// (the list and the filter), so a rebuild of the screens loses nothing.
//
// Runs on the interface thread.

#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include "kit/card_rows.h"
#include "kit/row_list.h"
#include "social/conversations.h"
#include "wire/value.h"

namespace vorn {

class App;
class Overlay;

class ConversationsView : public QWidget {
  Q_OBJECT
 public:
  // The buttons of a row, by what they do.
  enum Button { OPEN_BUTTON, DELETE_BUTTON };
  static constexpr int LIST_SPACING = 12;
  // The rows' kinds: the note an empty list shows is of its own, so its height is not the
  // guess for the conversations' rows.
  enum Kind { CONVERSATION_KIND, NOTE_KIND };

  explicit ConversationsView(App& app, QWidget* parent = nullptr);

  // Reads the store again and redraws; only while shown (showing the screen draws it).
  void render();
  // Redraws from the list already read (the filter or where the partners are changed).
  void draw();
  RowList* list() const { return _list; }
  QLineEdit* filter() const { return _filter; }
  // What the row of list item index shows (painted by the list).
  Card card(int index) const;
  // Asks whether to delete the conversation with peer from this device.
  Overlay* confirm_delete(const QString& peer);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  Card _card(const Conversation& c) const;
  // Where the partner is, from the lists as they were at the drawing.
  Conversations::Presence _presence(const QString& peer) const;
  void _tap(int index, int button);

  App& _app;
  QPointer<RowList> _list;
  QPointer<QLineEdit> _filter;
  // The friends' status dots by name, read once per drawing (a copy: the friend list may be
  // replaced before the next drawing); the cards of the rows drawn since.
  QHash<QString, QString> _friends;
  mutable QHash<QString, Card> _cards;
};

}  // namespace vorn
