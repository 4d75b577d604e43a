#pragma once

// The question the administration screen asks before an operation that affects players
// (a maintenance, a ban, an unban): a dimmed layer over the screen with a card saying what
// will happen, "Отмена" and the confirming button. It covers its parent and follows its size.
//
// Interface thread.

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace vorn {

class Widgets;

class AdminConfirm : public QWidget {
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

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* _text = nullptr;
  QPushButton* _yes = nullptr;
  QPushButton* _no = nullptr;
  std::function<void()> _on_yes;
  std::function<void()> _on_no;
};

}  // namespace vorn
