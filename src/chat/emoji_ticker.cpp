#include "chat/emoji_ticker.h"

#include <algorithm>

#include "chat/chat_emoji.h"
#include "chat/chat_lines.h"
#include "kit/rich_label.h"
#include "platform/config_file.h"
#include "platform/frame_loop.h"

namespace vorn {

EmojiTicker::EmojiTicker(QObject* parent) : QObject(parent) {
  playing_ = ConfigFile::read().get_bool(SECTION, KEY, true);
  ChatEmoji::set_playing(playing_);
  if (FrameLoop* loop = FrameLoop::current())
    loop->add_frame_callback([this](double frame_sec) { tick(frame_sec); }, this);
}

void EmojiTicker::set_playing(bool on) {
  playing_ = on;
  ChatEmoji::set_playing(on);
  config_set(SECTION, KEY, Value(on));
}

void EmojiTicker::watch(QWidget* label, bool on) {
  if (!label) return;
  const auto it = std::find(labels_.begin(), labels_.end(), label);
  if (on && it == labels_.end()) {
    labels_.emplace_back(label);
    connect(label, &QObject::destroyed, this, [this, label] {
      labels_.erase(
          std::remove_if(labels_.begin(), labels_.end(),
                         [label](const QPointer<QWidget>& p) { return !p || p == label; }),
          labels_.end());
    });
  } else if (!on && it != labels_.end()) {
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
