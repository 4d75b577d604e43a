#pragma once

// The character page: the entered character's sheet (App::sheet) as the server sent it.
//
// Runs on the interface thread.

#include <QWidget>

namespace vorn {

class App;
class VBox;

class CharacterView : public QWidget {
  Q_OBJECT
 public:
  explicit CharacterView(App& app, QWidget* parent = nullptr);

  void render();
  // While the first sheet is on its way.
  void show_loading();

 private:
  void _clear();

  App& _app;
  VBox* _box = nullptr;
};

}  // namespace vorn
