#pragma once

// Long paths through the app as a user walks them: sign-ins, skin and language switches,
// dropped connections and server restarts around the chat screens. These suites also run in
// the sanitizer build (make asan), where a stale row or a late callback is a hard failure.

#include <QPushButton>

#include "chat/channel_fixture.h"
#include "kit/row_list.h"
#include "support/row_probe.h"

namespace vorn::test {

class TrialTest : public ChannelTest {
 protected:
  // A button of the shown interface, by object name, clicked as the user would.
  void tap(const QString& name) {
    auto* button = app->findChild<QPushButton*>(name);
    ASSERT_NE(button, nullptr) << qPrintable(name);
    ASSERT_TRUE(button->isVisible()) << qPrintable(name);
    click_widget(button);
  }
  // Through the settings screen's swatch or language button; the interface is built anew
  // when the frame ends.
  void switch_skin(const QString& key) { rebuild_by("skin_" + key); }
  void switch_language(const QString& code) { rebuild_by("language_" + code); }
  void rebuild_by(const QString& button) {
    app->_show("settings");
    const void* before = app->_world.data();
    tap(button);
    ASSERT_TRUE(wait([&] { return app->_world.data() != before && app->_world; }));
    frames();
  }
  // The world chat card's "✉" on the online page.
  void open_world() {
    ASSERT_TRUE(probe(ui<RowList>("online_list"), "world_card").tap("world_open"));
    frames();
  }
  // Back to the online page of the home screen.
  void go_home() {
    app->_show("home");
    app->_select_page("online");
    frames();
  }
  // The connection is cut; the app reconnects and enters the character again, and the entry
  // brings the world histories anew.
  void drop_and_reenter() {
    const int histories = server.sent_count("WorldChatHistory");
    server.drop("Aria");
    ASSERT_TRUE(wait([&] { return !app->conn->is_open(); }));
    ASSERT_TRUE(wait(
        [&] { return app->_entered() && server.sent_count("WorldChatHistory") >= histories + 2; },
        60.0));
    frames();
  }
  // The rows of the shown channel describe lines it holds, up to its newest.
  void expect_rows_match(const QString& key) {
    ChatLines* rows = world().rows;
    EXPECT_EQ(rows->first() + rows->shown(), int(lines(key)));
    ASSERT_GT(rows->shown(), 0);
    const QString newest = channel(key).lines.back().text;
    const QString shown = shown_text(rows, int(lines(key)) - 1);
    EXPECT_TRUE(shown.contains(newest)) << shown.toStdString();
  }
};

}  // namespace vorn::test
