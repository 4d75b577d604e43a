#pragma once

// The question the administration screen asks before an operation that affects players
// (a maintenance, a ban, an unban): the app's dialog layer over the screen with a card saying
// what will happen, "Отмена" and the confirming button. Made once and asked again and again;
// Escape and the back action answer "Отмена", Enter the confirming button.
//
// Interface thread.

#include <functional>

#include "kit/overlay.h"

class QLabel;
class QPushButton;

namespace vorn {

class Widgets;

class AdminConfirm : public Overlay {
  Q_OBJECT
 public:
  AdminConfirm(const Widgets& w, QWidget* parent);

  // Shows the question; on_yes and on_no run once, when the user answers.
  void ask(const QString& text, const QString& button, std::function<void()> on_yes,
           std::function<void()> on_no);
  void dismiss();

  QLabel* text() const { return _text; }
  QPushButton* yes() const { return _yes; }
  QPushButton* no() const { return _no; }

 private:
  static QWidget* _make_panel(const Widgets& w);
  void _answer(bool yes);

  QLabel* _text = nullptr;
  QPushButton* _yes = nullptr;
  QPushButton* _no = nullptr;
  std::function<void()> _on_yes;
  std::function<void()> _on_no;
};

}  // namespace vorn
