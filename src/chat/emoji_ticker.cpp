#include "chat/emoji_ticker.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <algorithm>

#include "chat/chat_emoji.h"
#include "chat/chat_lines.h"
#include "kit/rich_label.h"
#include "platform/config_file.h"
#include "platform/frame_loop.h"

namespace vorn {

EmojiTicker::EmojiTicker(QObject* parent) : QObject(parent), timer_(new FrameTimer(this)) {
  playing_ = ConfigFile::read().get_bool(SECTION, KEY, true);
  ChatEmoji::set_playing(playing_);
  timer_->set_one_shot(false);
  connect(timer_, &FrameTimer::timeout, this, &EmojiTicker::_on_timer);
}

void EmojiTicker::set_playing(bool on) {
  playing_ = on;
  ChatEmoji::set_playing(on);
  config_set(SECTION, KEY, Value(on));
  if (on)
    _wake();
  else
    _sleep();
}

QWidget* EmojiTicker::_drawing_surface(QWidget* label) {
  // A scrolled list draws on its viewport, not on itself.
  auto* area = qobject_cast<QAbstractScrollArea*>(label);
  return area ? area->viewport() : nullptr;
}

bool EmojiTicker::awake() const {
  return timer_->active();
}

void EmojiTicker::_wake() {
  if (!playing_ || labels_.empty() || timer_->active() || !FrameLoop::current()) return;
  left_ = 0.0;
  timer_->start(ChatEmoji::FRAME_SEC);
}

void EmojiTicker::_sleep() {
  timer_->stop();
}

void EmojiTicker::_on_timer() {
  if (tick(ChatEmoji::FRAME_SEC) == 0) _sleep();
}

bool EmojiTicker::eventFilter(QObject* watched, QEvent* event) {
  // A label that shows or draws anew may have moving pictures on screen now.
  if (event->type() == QEvent::Show || event->type() == QEvent::Paint) _wake();
  return QObject::eventFilter(watched, event);
}

void EmojiTicker::watch(QWidget* label, bool on) {
  if (!label) return;
  const auto it = std::find(labels_.begin(), labels_.end(), label);
  if (on && it == labels_.end()) {
    labels_.emplace_back(label);
    label->installEventFilter(this);
    if (QWidget* surface = _drawing_surface(label)) surface->installEventFilter(this);
    connect(label, &QObject::destroyed, this, [this, label] {
      labels_.erase(
          std::remove_if(labels_.begin(), labels_.end(),
                         [label](const QPointer<QWidget>& p) { return !p || p == label; }),
          labels_.end());
    });
    _wake();
  } else if (!on && it != labels_.end()) {
    label->removeEventFilter(this);
    if (QWidget* surface = _drawing_surface(label)) surface->removeEventFilter(this);
    disconnect(label, &QObject::destroyed, this, nullptr);
    labels_.erase(it);
  }
}

bool EmojiTicker::watching(QWidget* label) const {
  return std::find(labels_.begin(), labels_.end(), label) != labels_.end();
}

int EmojiTicker::tick(double frame_sec) {
  if (!playing_) return 0;
  left_ -= frame_sec;
  if (left_ > 0.0) return 0;
  left_ = ChatEmoji::FRAME_SEC;
  // Each widget repaints on its own, so every watched label on screen gets its request, for
  // the rectangles of its moving pictures only.
  int repainted = 0;
  for (const QPointer<QWidget>& label : labels_) {
    if (!label || !label->isVisible() || label->visibleRegion().isEmpty()) continue;
    if (auto* rich = qobject_cast<RichLabel*>(label.data())) {
      rich->update_pictures();
    } else if (auto* lines = qobject_cast<ChatLines*>(label.data())) {
      // A painted list asks only for its moving pictures on screen, when it has any.
      if (!lines->update_pictures()) continue;
    } else {
      label->update();
    }
    ++repainted;
  }
  return repainted;
}

}  // namespace vorn
