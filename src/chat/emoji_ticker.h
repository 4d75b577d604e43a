#pragma once

// Keeps the animated emoji on screen moving and holds the user's choice between animated and
// still emoji (app.cfg "ui"/"emoji_anim", default on). Twenty times a second it repaints the
// moving pictures of the watched rich-text labels that are on screen; with none on screen, or
// with animations off, it repaints nothing and its timer sleeps. A watched label that is
// shown or repainted (new text, a scroll) wakes it, and a tick that finds nothing to move
// lets it sleep again. A painted chat list (ChatLines) is asked for its pictures on screen.
//
// Interface thread only.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace vorn {

class FrameTimer;

class EmojiTicker : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* SECTION = "ui";
  static constexpr const char* KEY = "emoji_anim";

  explicit EmojiTicker(QObject* parent = nullptr);

  bool playing() const { return playing_; }
  // Keeps the choice, starts or stops every animation and stores the choice at once.
  void set_playing(bool on);
  void watch(QWidget* label, bool on);
  bool watching(QWidget* label) const;
  int watched() const { return int(labels_.size()); }
  // One frame of the ticker (its timer calls it); returns how many labels it repainted.
  int tick(double frame_sec);
  // The timer runs: something watched may be moving.
  bool awake() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static QWidget* _drawing_surface(QWidget* label);
  void _wake();
  void _sleep();
  void _on_timer();

  bool playing_ = true;
  double left_ = 0.0;
  std::vector<QPointer<QWidget>> labels_;
  FrameTimer* timer_;
};

}  // namespace vorn
