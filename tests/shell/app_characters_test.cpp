// The character list, entering, re-entering and the wait for a character in the game.
#include "app_fixture.h"
#include "chat/chat_store.h"
#include "dev_server.h"
#include "support/file_probe.h"
#include "support/seen_text.h"

namespace vorn::test {
namespace {

using CharactersTest = AppTest;

// Reads a button of the character list by its object name. The placeholder keeps a missing row
// from being dereferenced and shows up in the failure message.
QString row_text(App& app, qint64 id) {
  auto* row = app.findChild<QPushButton*>(QString("char_%1").arg(id));
  return row ? row->text() : QString("<no row>");
}

TEST_F(CharactersTest, EnteringAsksForHistoryAndDrawsTheHeader) {
  start_server();
  start_app();
  enter(1001);
  EXPECT_EQ(ConfigFile::read().get_int("account", "actor"), 1001);
  EXPECT_EQ(app->chats->owner(), 1001);
  ASSERT_TRUE(wait([&] { return server.received_count("ChannelHistory") == 2; }));
  // There is no wait of its own here: the check relies on the whisper request having reached the
  // server by the time the second "ChannelHistory" has.
  EXPECT_EQ(server.received_count("WhisperHistory"), 1);
  auto* header = ui<Header>("home_header");
  EXPECT_EQ(test::seen(header->title->text()), "Aria");
  EXPECT_EQ(header->subtitle->text(), app->job_name(12) + " · Lv 55 · в приложении");
  // isVisible() is true for a widget only while its parents are shown too, so the settings screen
  // must be open before its button is checked, here and after leaving the character.
  app->_show("settings");
  EXPECT_TRUE(app->_settings->change_button->isVisible());

  // "Сменить персонажа" leaves the character: the list comes back, nothing is entered.
  app->_change_character();
  ASSERT_TRUE(wait_screen("chars"));
  EXPECT_FALSE(app->_entered());
  EXPECT_TRUE(test::seen(header->title->text()).isEmpty());
  app->_show("settings");
  EXPECT_FALSE(app->_settings->change_button->isVisible());
}

TEST_F(CharactersTest, ReconnectReentersAndKeepsTheSheetWhileAnotherCharacterClearsIt) {
  start_server();
  start_app();
  enter(1001);
  // A value planted by the test. It is still there after the reconnect only if the sheet was kept
  // rather than cleared and filled again.
  app->sheet.set("marker", 1);
  server.drop("Aria");
  ASSERT_TRUE(wait([&] { return app->_reconnect_timer->active(); }));
  // Counted before the timer fires, so that the wait below sees the new entry and not the first
  // one.
  const int entries = server.received_count("CompanionEnter");
  // The loop is manual, so one step just longer than the time left fires the reconnect timer
  // without really waiting for it.
  loop->step(app->_reconnect_timer->time_left() + 0.01);
  ASSERT_TRUE(wait([&] { return server.received_count("CompanionEnter") > entries; }));
  ASSERT_TRUE(wait([&] { return app->_reconnects == 0 && app->_entered(); }));
  EXPECT_EQ(app->_me_id(), 1001);
  EXPECT_EQ(app->screen, "home");
  EXPECT_TRUE(app->sheet.contains("marker"));

  // A list that leads to another character clears the sheet.
  app->_resume_actor = 1002;
  // A row holds the id, the name and the level, with the job number at index 4: Aria's 55 and 12
  // are the "Lv 55" and job_name(12) of the header in the test above.
  Value::Array rows{Value::array({1001, "Aria", 55, 0, 12}),
                    Value::array({1002, "Borin", 31, 0, 10})};
  emit app->conn->packet_received("UserCharacters",
                                  {Value::map({{"character_data", Value(rows)}})});
  // Checked straight after the emit, with no frame in between: the sheet has to be empty before
  // the new character's data arrives, or the old one's values would show under the new name.
  EXPECT_FALSE(app->sheet.contains("marker"));
  ASSERT_TRUE(wait([&] { return app->_entered() && app->_me_id() == 1002; }));
}

// A whisper written offline waits at the next entry for the whisper history, which claims it
// when the server already holds it: it goes out as soon as that history is in, or after
// PENDING_WAIT_SEC when the server leaves the history unanswered.
class PendingTest : public AppTest {
 protected:
  void waiting_whisper_goes_out(bool history_answered);
};

// Enters once, drops the connection, stores a whisper while offline and lets the app reconnect. It
// then measures on the loop's clock how long after the second entry the whisper goes out. The flag
// selects which of the two triggers is tested.
void PendingTest::waiting_whisper_goes_out(bool history_answered) {
  start_server();
  start_app();
  enter(1001);
  App& app = *this->app;
  // Lets the first entry finish its own wait, so that _pending_owed seen as true further down
  // belongs to the second entry.
  ASSERT_TRUE(wait([&] { return !app._pending_owed; }));
  // The route is replaced by one that does nothing after the first entry has had its history, so
  // only the second request stays unanswered. The request still counts as received, which the wait
  // further down needs.
  if (!history_answered)
    server.server().add_route("WhisperHistory", DevNeed::Character,
                              [](DevSession&, const Value::Array&) {});
  server.drop("Aria");
  ASSERT_TRUE(wait([&] { return app._reconnect_timer->active(); }));
  // Put straight into the store as an own message in the "sending" state, the form in which an
  // unsent whisper waits for the next entry.
  app.chats->add("Tarn", "Aria", "написано без связи", true, "sending");
  const int histories = server.received_count("WhisperHistory");
  loop->step(app._reconnect_timer->time_left() + 0.01);
  // Both conditions together catch the moment when the character is in but the whisper is still
  // held back; the measured time starts there.
  ASSERT_TRUE(wait([&] { return app._entered() && app._pending_owed; }));
  const double entered_at = loop->elapsed();
  ASSERT_TRUE(server.wait_received("WhisperHistory", histories + 1));
  if (history_answered) {
    // In frames so short that a time-out could not have come.
    ASSERT_TRUE(wait_still([&] { return server.received_count("Whisper") == 1; }));
    // wait_still() uses frames of 0.00001 s, so even 1000 of them add only 0.01 s to the loop's
    // clock. Staying under a second shows that the history released the whisper, not the timer.
    EXPECT_LT(loop->elapsed() - entered_at, 1.0);
  } else {
    // The limit of 20 s replaces the usual 10 and has to stay above PENDING_WAIT_SEC, or the wait
    // would give up before the app does.
    ASSERT_TRUE(wait([&] { return server.received_count("Whisper") == 1; }, 20));
    // The 0.05 s of slack covers entered_at being read after the frame in which the app began to
    // wait.
    EXPECT_GE(loop->elapsed() - entered_at, App::PENDING_WAIT_SEC - 0.05);
  }
  EXPECT_EQ(server.last_received("Whisper")->payloads[1].as_str(), "написано без связи");
}

TEST_F(PendingTest, WaitingWhispersGoOutAsSoonAsTheHistoryIsIn) {
  waiting_whisper_goes_out(true);
}

TEST_F(PendingTest, WaitingWhispersGoOutAfterTheirTimeOutWithoutAHistory) {
  waiting_whisper_goes_out(false);
}

TEST_F(CharactersTest, EmptyAccountAndRefusedEntryShowOnTheList) {
  start_server();
  start_app();
  sign_in();
  // The empty list is handed to the app directly, because the demo account on the server does have
  // characters.
  emit app->conn->packet_received("UserCharacters",
                                  {Value::map({{"character_data", Value(Value::Array{})}})});
  EXPECT_EQ(app->screen, "chars");
  auto* list = ui("chars_list");
  QStringList texts;
  for (auto* label : list->findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains("На аккаунте нет персонажей — создайте его в игре."))
      << qPrintable(texts.join("|"));

  emit app->conn->packet_received("Deny", {Value("Персонаж занят")});
  EXPECT_EQ(ui<QLabel>("chars_error")->text(), "Персонаж занят");
  EXPECT_EQ(app->screen, "chars");
  // A refused entry is not a failed sign-in: the token stays, and the user can pick another
  // character.
  EXPECT_TRUE(SecretStore::instance().has_token());
}

TEST_F(CharactersTest, WaitsForTheGameToEndProbesAndComesBack) {
  start_server();
  start_app();
  enter(1001);
  // The server now treats Aria as playing, which puts the app out of the character and back on the
  // list.
  server.set_in_game("Aria", true);
  ASSERT_TRUE(wait_screen("chars"));
  EXPECT_EQ(test::seen(ui<QLabel>("toast")->text()),
            "Aria в игре — вернусь, когда выйдешь из игры");
  EXPECT_FALSE(app->_entered());
  // Holds the id of the character the app is waiting for; -1 means that it waits for none.
  EXPECT_EQ(app->_in_game_actor, 1001);
  EXPECT_TRUE(row_text(*app, 1001).endsWith(" · в игре, жду выхода"));
  EXPECT_TRUE(app->_in_game_timer->active());

  // Still playing: the probe is refused quietly.
  const int entries = server.received_count("CompanionEnter");
  loop->step(App::IN_GAME_CHECK_SEC);
  ASSERT_TRUE(wait([&] { return server.received_count("CompanionEnter") == entries + 1; }));
  // _in_game_probe stays set until the probe is answered. Without this wait the error label below
  // could be empty merely because the refusal had not arrived yet.
  ASSERT_TRUE(wait([&] { return !app->_in_game_probe; }));
  EXPECT_TRUE(ui<QLabel>("chars_error")->text().isEmpty());
  EXPECT_EQ(app->screen, "chars");

  // Left the game: the next probe enters it again.
  server.set_in_game("Aria", false);
  // The same interval passes again, so the timer must still be running after a refused probe.
  loop->step(App::IN_GAME_CHECK_SEC);
  ASSERT_TRUE(wait([&] { return app->_entered(); }));
  EXPECT_EQ(test::seen(ui<QLabel>("toast")->text()), "Aria вышел из игры — снова в приложении");
  EXPECT_EQ(app->screen, "home");
  EXPECT_FALSE(app->_in_game_timer->active());
  EXPECT_EQ(app->_in_game_actor, -1);
}

TEST_F(CharactersTest, ChoosingAnotherCharacterEndsTheWait) {
  start_server();
  start_app();
  enter(1001);
  server.set_in_game("Aria", true);
  ASSERT_TRUE(wait_screen("chars"));
  click_widget(app->findChild<QPushButton*>("char_1002"));
  // Checked right after the click, before the new entry is complete: the choice itself ends the
  // wait, so no probe for Aria can come in between.
  EXPECT_EQ(app->_in_game_actor, -1);
  EXPECT_FALSE(row_text(*app, 1001).contains("жду выхода"));
  ASSERT_TRUE(wait([&] { return app->_entered(); }));
  EXPECT_EQ(app->_me_id(), 1002);
  EXPECT_FALSE(app->_in_game_timer->active());
}

TEST_F(CharactersTest, AListWithoutTheWaitingCharacterEndsTheWait) {
  start_server();
  start_app();
  enter(1001);
  server.set_in_game("Aria", true);
  ASSERT_TRUE(wait_screen("chars"));
  ASSERT_EQ(app->_in_game_actor, 1001);
  // Another account's list, as after signing out and in again: no probe for Aria from here.
  Value::Array rows{Value::array({1101, "Kestrel", 72, 0, 11})};
  emit app->conn->packet_received("UserCharacters",
                                  {Value::map({{"character_data", Value(rows)}})});
  EXPECT_EQ(app->_in_game_actor, -1);
  EXPECT_FALSE(app->_in_game_timer->active());
  const int entries = server.received_count("CompanionEnter");
  // Steps over the moment at which a probe would have been due, then one short frame more, since a
  // missing packet gives nothing to wait for.
  loop->step(App::IN_GAME_CHECK_SEC);
  loop->step(0.1);
  EXPECT_EQ(server.received_count("CompanionEnter"), entries);
}

TEST_F(CharactersTest, BackgroundSnapshotAndReturnKeepTheUserWhereTheyWere) {
  start_server();
  start_app();
  enter(1001);
  app->_show("settings");
  // Going to the background writes the snapshot and closes the connection at once, without a frame
  // of the loop.
  app->_on_app_state(Qt::ApplicationSuspended);
  EXPECT_TRUE(QFile::exists(Resume::path()));
  EXPECT_FALSE(app->conn->is_open());
  EXPECT_TRUE(app->_entered());  // no close event: the state stays in memory
  const int entries = server.received_count("CompanionEnter");
  app->_on_app_state(Qt::ApplicationActive);
  ASSERT_TRUE(wait([&] { return server.received_count("CompanionEnter") > entries; }));
  ASSERT_TRUE(wait([&] { return app->_reconnects == 0 && !app->_spinner->showing(); }));
  EXPECT_EQ(app->screen, "settings");

  // A cold start shows the snapshot (saved as "home") at once, with the spinner.
  ASSERT_TRUE(wait([&] { return !app->friends.empty(); }));
  // The friends were waited for first, so this second snapshot contains them; the check after the
  // restart depends on it.
  app->_on_app_state(Qt::ApplicationSuspended);
  restart_app();
  // No frame has run since the restart, so the screen, the character and the friends seen here
  // come from the snapshot and not from the server.
  EXPECT_EQ(app->screen, "home");
  EXPECT_EQ(app->_me_id(), 1001);
  EXPECT_FALSE(app->friends.empty());
  EXPECT_TRUE(app->_spinner->showing());
  ASSERT_TRUE(wait([&] { return !app->_spinner->showing(); }));
  EXPECT_EQ(app->screen, "home");
}

TEST_F(CharactersTest, StaffSeeTheAdministrationButtonWithPendingCount) {
  start_server();
  start_app();
  // Before sign-in the button may be missing or just hidden; the test accepts both, and the first
  // half guards against a null pointer.
  EXPECT_FALSE(ui("admin_button") && ui("admin_button")->isVisible());
  sign_in("gm", "gm");
  click_widget(app->findChild<QPushButton*>("char_1201"));
  ASSERT_TRUE(wait([&] { return app->_entered(); }));
  auto* admin = app->findChild<QPushButton*>("admin_button");
  ASSERT_NE(admin, nullptr);
  EXPECT_TRUE(admin->isVisible());
  EXPECT_EQ(admin->text(), "⚒ 2");
  click_widget(admin);
  EXPECT_EQ(app->screen, "admin");
  app->_go_back();
  EXPECT_EQ(app->screen, "home");
}

TEST_F(CharactersTest, WhispersAreWrittenAtTheEndOfTheFrameAndComeBackOnReentry) {
  start_server();
  start_app();
  enter(1001);
  emit app->conn->packet_received("Whisper", {"Alice", "one"});
  emit app->conn->packet_received("Whisper", {"Alice", "two"});
  const QString path = app->chats->path();
  // Both packets are in, but the file is written once at the end of the frame. The single step
  // that follows must bring the text to disk.
  EXPECT_FALSE(file_bytes(path).contains("two"));
  loop->step(0.01);
  ASSERT_TRUE(file_bytes(path).contains("two"));
  restart_app();
  ASSERT_TRUE(wait([&] { return app->_entered(); }));
  // The two whispers were emitted by the test and never passed through the server, so after the
  // restart they can only come from the file, and their unread count with them.
  ASSERT_EQ(app->chats->messages("Alice").size(), 2u);
  EXPECT_EQ(app->chats->unread_of("Alice"), 2);
}

TEST_F(CharactersTest, NameTablesFallBack) {
  start_app();
  EXPECT_EQ(app->job_name(0), "Novice");
  EXPECT_EQ(app->job_name(-5), "Novice");
  EXPECT_EQ(app->location_name("vorn_town"), "Ворн");
  EXPECT_EQ(app->location_name("nowhere_known"), "nowhere_known");
  L::set_language("en");
  // A change of language does not reach the location names already loaded; they have to be read
  // again.
  app->_reload_location_names();
  EXPECT_EQ(app->location_name("vorn_town"), "Vorn");
  // A missing table gives an empty result instead of stopping the app, which is what lets the
  // names above fall back.
  EXPECT_TRUE(App::_read_json("data/no_such_table.json").empty());
  EXPECT_TRUE(App::_read_json("data/i18n_en.json").size() > 10);
  L::set_language("ru");
}

}  // namespace
}  // namespace vorn::test
