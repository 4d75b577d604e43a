#pragma once

// The settings screen: notification settings link, skin, language and the account actions.
// Built anew with every widget tree, so it always shows the current skin and language.
//
// Runs on the interface thread.

#include <QWidget>

class QPushButton;

namespace vorn {

class App;

class SettingsScreen : public QWidget {
  Q_OBJECT
 public:
  explicit SettingsScreen(App& app, QWidget* parent = nullptr);

  // "Сменить персонажа": shown only while a character is entered.
  QPushButton* change_button = nullptr;

  void choose_language(const QString& code);

 private:
  QWidget* _section(const QString& title, QWidget* body);

  App& _app;
};

}  // namespace vorn
