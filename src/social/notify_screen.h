#pragma once

// The notification settings screen, reached from the settings screen: per event on/off, sound
// and vibration; the quiet hours; and per friend whether their comings and goings are
// announced. Every change goes straight into Notify, which saves it (and so updates the push
// registration). Built when first shown after each build of the widget trees; the values live
// in Notify.
//
// Runs on the interface thread.

#include <QPointer>
#include <QWidget>

namespace vorn {

class App;
class VBox;

class NotifyScreen : public QWidget {
  Q_OBJECT
 public:
  explicit NotifyScreen(App& app, QWidget* parent = nullptr);

  // Rebuilds the friend switches from the app's friend list.
  void render_friends();
  // Friend names in natural order, letter case ignored (Bob2 before bob10).
  static bool natural_less(const QString& a, const QString& b);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* _events_card();
  QWidget* _event_block(int index);
  QWidget* _quiet_card();
  QWidget* _friends_card();
  QWidget* _hour_picker(const QString& key, int hour);

  App& _app;
  QPointer<VBox> _friends;
  bool _friends_queued = false;
};

}  // namespace vorn
