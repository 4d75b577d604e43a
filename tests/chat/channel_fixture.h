#pragma once

// The app entered as Aria against the development server, with the channel histories in
// and notifications released, for the world, party and guild screen tests.

#include <QFrame>
#include <QScrollBar>
#include <QSignalSpy>

#include "chat/channel_screen.h"
#include "chat/chat_lines.h"
#include "chat/group_channel.h"
#include "chat/world_channels.h"
#include "chat/world_screen.h"
#include "dev_channels.h"
#include "shell/app_fixture.h"
#include "social/notify.h"
#include "support/row_probe.h"
#include "support/seen_text.h"

namespace vorn::test {

class ChannelTest : public AppTest {
 protected:
  WorldChannels& channels() { return *app->world_channels; }
  DevChannels& dev() { return *server.server().feature<DevChannels>(); }
  WorldScreen& world() { return *app->_world; }
  const WorldChannels::Channel& channel(const QString& key) { return channels().channel(key); }
  size_t lines(const QString& key) { return channel(key).lines.size(); }

  // Signs in, enters the character and waits until its histories and records are in.
  void enter_as(qint64 id = 1001) {
    start_server();
    start_app();
    enter(id);
    ASSERT_TRUE(wait([&] {
      return server.sent_count("WorldChatHistory") >= 2 &&
             server.sent_count("ChannelHistory") >= 2 && !app->notify->held &&
             !app->party_channel->awaiting() && !app->guild_channel->awaiting();
    }));
  }
  // Leaves the character for the list and enters it again.
  void reenter(qint64 id = 1001) {
    const int histories = server.sent_count("WorldChatHistory");
    app->_change_character();
    ASSERT_TRUE(wait_screen("chars"));
    click_widget(app->findChild<QWidget*>(QString("char_%1").arg(id)));
    ASSERT_TRUE(wait(
        [&] { return app->_entered() && server.sent_count("WorldChatHistory") >= histories + 2; }));
    frames();
  }
  void frames(int count = 8) {
    for (int i = 0; i < count; ++i) loop->step(1.0 / 60.0);
  }
  QScrollBar* bar(ChatLines* rows) { return rows->verticalScrollBar(); }
  // Where the row of a line sits in the visible part of the list.
  int on_screen(ChatLines* rows, int index) { return rows->row_rect(index).top(); }
  // The text a shown row paints.
  static QString shown_text(ChatLines* rows, int index) {
    const PaintedLine* laid = rows->laid(index);
    return laid ? laid->body->shown_text() : QString();
  }
  // Presses the part of a row where the list paints it.
  static void press(ChatLines* rows, int index, LinePart part, const QString& target = {}) {
    const QRect rect = rows->part_rect(index, part, target);
    ASSERT_FALSE(rect.isEmpty());
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rect.center());
  }
  QString toast_text() { return seen(test::seen(ui<QLabel>("toast")->text())); }
  // The texts of every label under the widget.
  static QStringList texts(QWidget* root) {
    QStringList out;
    if (!root) return out;
    for (QLabel* label : root->findChildren<QLabel*>()) out << seen(label->text());
    return out;
  }
};

}  // namespace vorn::test
