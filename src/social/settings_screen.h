#pragma once

// The settings screen: the link to the notification settings, the skin, emoji animation, the
// image cache, the language and the account actions, with the version and server at the foot.
// Built anew, when first shown, after every build of the widget trees, so it always shows the
// current skin and language; the skin and language choices rebuild that tree at the end of the
// frame, after the click that asked for it has finished with its button.
//
// Runs on the interface thread.

#include <QWidget>

class QPushButton;

namespace vorn {

class App;

class SettingsScreen : public QWidget {
  Q_OBJECT
 public:
  // Bytes from which the freed size is shown in tenths of a MiB (0.1 MiB rounded up).
  static constexpr qint64 SHOWN_BYTES_MIN = 104858;

  explicit SettingsScreen(App& app, QWidget* parent = nullptr);

  // "Сменить персонажа": shown only while a character is entered.
  QPushButton* change_button = nullptr;

  void choose_language(const QString& code);
  void choose_skin(const QString& key);
  // Empties the image cache and says how much it freed.
  void clear_images();
  // "12,3 МБ", or "меньше 0,1 МБ" below SHOWN_BYTES_MIN.
  static QString freed_size_text(qint64 bytes);

 private:
  QWidget* _section(const QString& title, QWidget* body);
  QWidget* _notify_card();
  QWidget* _ignore_card();
  QWidget* _skin_card();
  QWidget* _emoji_card();
  QWidget* _images_card();
  QWidget* _language_card();
  QWidget* _account_card();
  void _set_emoji_animation(bool on);

  App& _app;
};

}  // namespace vorn
