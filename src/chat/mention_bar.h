#pragma once

// The row of name suggestions above a message field: while the user types a name tag ("@"
// and the start of a name), the online players whose names begin with it, players in the
// game first; a tap on one completes the tag.
//
// Runs on the interface thread.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "wire/value.h"

class QLineEdit;

namespace vorn {

class App;
class HBox;
class IgnoreList;

class MentionBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int MAX_NAMES = 8;
  static constexpr int PREFIX_MAX = 24;
  static constexpr int BUTTON_SPACING = 8;

  // Follows every text change of the field.
  MentionBar(App& app, QLineEdit* field, QWidget* parent = nullptr);

  // Reads the field again and shows the suggestions for the tag at the caret. The name tags
  // call it by name after inserting one.
  Q_INVOKABLE void refresh();
  // Completes the tag at the caret with the name and one space. Refused with a toast when
  // the field could not hold the result.
  void pick(const QString& name);
  // The names suggested now.
  QStringList names() const { return _names; }

  // Position of the "@" of the tag being typed before the caret, or -1.
  static int tag_start(const QString& text, int caret);
  // The players (online list records) whose names begin with the prefix, ignoring case:
  // players in the game, then players in the app, each in natural order; at most MAX_NAMES.
  // Players the account ignores are never suggested.
  static QStringList matches(const Value::Array& players, const QString& prefix, const QString& own,
                             const IgnoreList* ignored = nullptr);
  // Natural order ignoring case: digit runs compare as numbers ("Ann2" before "ann10").
  static bool natural_less(const QString& a, const QString& b);

 private:
  void _show_names(const QStringList& names);

  App& _app;
  QPointer<QLineEdit> _field;
  HBox* _row = nullptr;
  QStringList _names;
};

}  // namespace vorn
