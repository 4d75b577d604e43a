#pragma once

// The thin bar under the header of every signed-in screen while the connection to the server
// is down ("Нет связи — переподключаюсь…") or being made again ("Подключение…"), as a phone
// messenger shows it; it goes once the session is back. It lies over the top of the screen's
// content, in the app's own coordinates.
//
// Interface thread.

#include <QLabel>

namespace vorn {

class Widgets;

class ConnectionBar : public QLabel {
  Q_OBJECT
 public:
  enum class State { Online, Waiting, Connecting };
  static constexpr int HEIGHT = 48;
  static constexpr int FONT_SIZE = 22;

  ConnectionBar(const Widgets& w, QWidget* host);

  // The bar's text for a state; empty when online.
  static QString text_of(State state);
  // Shows the state right under header (hidden when online or without a header).
  void show_state(State state, const QWidget* header);
  State state() const { return _state; }

 private:
  State _state = State::Online;
};

}  // namespace vorn
