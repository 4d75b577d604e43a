#pragma once

// The search row of the conversation, under its header: the query field, the count of
// matches ("3 из 12"), the steps up (older) and down (newer) and the close button. It shows
// what it is given and reports what the user does; the search itself is ChatSearch's.
//
// Interface thread only.

#include <QWidget>

#include "kit/boxes.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vorn {

class Widgets;

class ChatSearchBar : public HBox {
  Q_OBJECT
 public:
  static constexpr int SPACING = 8;
  static constexpr int QUERY_MAX = 100;

  explicit ChatSearchBar(const Widgets& w, QWidget* parent = nullptr);

  QLineEdit* field() const { return _field; }
  // The field shows query unless it already does (the caret stays where it is).
  void set_query(const QString& query);
  // The count label and which steps may be taken.
  void show_state(const QString& label, bool older, bool newer);

 signals:
  void query_changed(const QString& query);
  void older();
  void newer();
  void closed();

 private:
  QLineEdit* _field = nullptr;
  QLabel* _count = nullptr;
  QPushButton* _older = nullptr;
  QPushButton* _newer = nullptr;
};

}  // namespace vorn
