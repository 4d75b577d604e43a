/*
 * Assembles a row from kit widgets: message lays out avatar, bubble and side room, and bubble
 * fills a self-painted frame with name, text and time. Links, copying and the name button come
 * from the chat screen's ChatLinks, so a row can also be built, in simpler form, while that screen
 * is absent.
 */
#include "chat/channel_row.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "chat/chat_links.h"
#include "chat/chat_screen.h"
#include "kit/avatar.h"
#include "kit/skins.h"
#include "kit/widgets.h"
#include "shell/app.h"

namespace vorn {

namespace {

// The bubble paints its own rounded fill: a style sheet box costs a path per paint and a
// style pass per row.
class Bubble : public QWidget {
 public:
  explicit Bubble(const QColor& fill) : _fill(fill) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_fill);
    painter.drawRoundedRect(rect(), ChannelRow::BUBBLE_RADIUS, ChannelRow::BUBBLE_RADIUS);
  }

 private:
  QColor _fill;
};

QWidget* bubble(App& app, const QString& sender, const QString& text, qint64 time, bool mine) {
  auto* frame = new Bubble(app.skin->color(mine ? "mine" : "theirs"));
  frame->setObjectName(mine ? "bubble_mine" : "bubble_theirs");
  VBox* column = app.w->vbox(ChannelRow::BUBBLE_SPACING);
  // Null without a chat screen: the text then becomes a plain label, with no name button and
  // nothing offered to copy.
  ChatLinks* links = app._chat ? app._chat->links.get() : nullptr;
  if (!mine && links) column->add(links->nick_button(sender), 0, Qt::AlignLeft);
  QWidget* body = links ? links->message(text, mine) : app.w->label(text);
  body->setObjectName("channel_text");
  if (links) links->offer_copy(body, text);
  column->add(body);
  column->add(ChatLinks::stamp_label(time));
  // The margins belong to this outer layout; the fill covers them too, as paintEvent uses the
  // whole rect.
  auto* box = new QVBoxLayout(frame);
  const int margin = ChannelRow::BUBBLE_MARGIN;
  box->setContentsMargins(margin, margin, margin, margin);
  box->addWidget(column);
  return frame;
}

}  // namespace

QWidget* ChannelRow::message(App& app, const QString& sender, const QString& text, qint64 time,
                             bool mine) {
  HBox* row = app.w->hbox();
  if (mine) {
    // The fixed room keeps the bubble, which stretches over the rest, from reaching the opposite
    // edge.
    row->box()->addSpacing(MINE_ROOM);
    row->add(bubble(app, sender, text, time, true), 1);
    return row;
  }
  row->add(app.w->avatar(sender, Widgets::AVATAR_CHAT), 0, Qt::AlignTop);
  row->add(bubble(app, sender, text, time, false), 1);
  row->box()->addSpacing(THEIRS_ROOM);
  return row;
}

QWidget* ChannelRow::rare_drop(App& app, const QString& sentence, qint64 time) {
  const QString stamp = ChatLinks::stamp(time);
  // An empty stamp takes the separator with it, so the line then starts at the star.
  QString text = stamp.isEmpty() ? QString() : stamp + " · ";
  text += "★ " + sentence;
  QLabel* label = app.w->label(text, "Muted");
  label->setObjectName("rare_drop");
  return label;
}

}  // namespace vorn
