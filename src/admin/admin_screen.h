#pragma once

// The administration screen for staff accounts: its "⚒" button sits in the home header.
// It listens to the connection's packets itself, after App.
//
// Runs on the interface thread.

#include <QPointer>
#include <QWidget>

#include "wire/value.h"

class QPushButton;

namespace vorn {

class App;

class AdminScreen : public QWidget {
  Q_OBJECT
 public:
  explicit AdminScreen(App& app, QWidget* parent = nullptr);

  // The right-hand group of the home header: "⚒" then the settings button.
  QWidget* header_buttons(QPushButton* settings);
  void open();
  void back();
  void refresh();

 private:
  void _on_packet(const std::string& action, const Value::Array& payloads);
  void _update_button();

  App& _app;
  QPointer<QPushButton> _button;
};

}  // namespace vorn
