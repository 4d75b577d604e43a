#pragma once

// The thin bar under the header of every signed-in screen while the connection to the server
// is down ("Нет связи — переподключаюсь…"), being made again ("Подключение…") or refused while
// the server is being updated (the server's own words), as a phone messenger shows it; it goes
// once the session is back. It lies over the top of the screen's content, in the app's own
// coordinates, below whatever bar shows under the header.
//
// Interface thread.

#include <QLabel>

namespace vorn {

class Widgets;

class ConnectionBar : public QLabel {
  Q_OBJECT
 public:
  enum class State { Online, Waiting, Connecting, Maintenance };
  static constexpr int HEIGHT = 48;
  static constexpr int FONT_SIZE = 22;
  static constexpr int PADDING = 8;  // above and below a text of several lines

  ConnectionBar(const Widgets& w, QWidget* host);

  // The bar's text for a state; empty when online. Maintenance: the server's text, which is
  // shown as plain text.
  static QString text_of(State state, const QString& maintenance = {});
  // Shows the state right under above, the header or a bar below it (hidden when online or
  // without one), as tall as its text needs.
  void show_state(State state, const QWidget* above, const QString& maintenance = {});
  State state() const { return _state; }

 private:
  State _state = State::Online;
};

}  // namespace vorn
