#pragma once

// The settings screen's list of ignored players: one line per player with «Не игнорировать»,
// or a note that nobody is ignored. It draws itself from App's list whenever it is shown and
// after every change made from it.
//
// Runs on the interface thread.

#include <QWidget>

class QVBoxLayout;

namespace vorn {

class App;

class IgnoreSettings : public QWidget {
  Q_OBJECT
 public:
  explicit IgnoreSettings(App& app, QWidget* parent = nullptr);

  void render();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  App& _app;
  QVBoxLayout* _rows = nullptr;
  quint64 _drawn = 0;  // the list's revision drawn
};

}  // namespace vorn
