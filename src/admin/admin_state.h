#pragma once

// What the administration screen knows, apart from its widgets: the shown tab, the last
// answers of each view, the pending count, the last account search, what the user is typing
// in each field (so a redraw or a rebuild of the screen keeps it), the refusal shown in the
// error line and a question awaiting confirmation.
//
// Interface thread.

#include <QHash>
#include <QString>
#include <QStringList>

#include "wire/answer_queue.h"
#include "wire/value.h"

namespace vorn {

// An operation that waits for the user to confirm what it will do.
struct AdminQuestion {
  QString text;    // what will happen
  QString button;  // the confirming button's caption
  Value::Array payload;
  QStringList drafts;  // fields the operation consumes
  bool active() const { return !payload.empty(); }
};

class AdminState {
 public:
  QString tab = "market";
  bool account_open = false;
  Value::Map data;      // the last answer whose view is "market", "server" or "account"
  Value::Map accounts;  // the last answer whose view is "accounts"
  int pending = 0;
  QString query;
  QString error;
  AdminQuestion question;

  // The typed text of a field, or fallback while the user has not typed in it.
  QString draft(const QString& key, const QString& fallback = {}) const;
  void set_draft(const QString& key, const QString& text);
  // The fields a request sent on conn took (none for a view asked for): dropped when its own
  // answer brings no error, kept for correcting when it refuses. The answer to another
  // request (a refresh sent before it) leaves them.
  void mark_sent(const Connection& conn, const QStringList& keys);
  void settle(const Connection& conn, bool refused);
  // What belongs to one staff member's view: forgotten when a character without staff rights
  // is entered.
  void forget_views();

 private:
  QHash<QString, QString> _drafts;
  AnswerQueue<QStringList> _sent;
};

}  // namespace vorn
