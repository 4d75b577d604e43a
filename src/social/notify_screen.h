#pragma once

// The notification settings screen, reached from the settings screen.
//
// Runs on the interface thread.

#include <QWidget>

namespace vorn {

class App;

class NotifyScreen : public QWidget {
  Q_OBJECT
 public:
  explicit NotifyScreen(App& app, QWidget* parent = nullptr);

 private:
  App& _app;
};

}  // namespace vorn
