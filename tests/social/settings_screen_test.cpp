// The settings screen against the development server: the skin and language switches rebuild
// the tree once their click is over, the emoji switch and the picture cache, the account
// actions without a character, and the footer.
#include "social/settings_screen.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <functional>

#include "chat/chat_screen.h"
#include "chat/emoji_ticker.h"
#include "kit/image_cache.h"
#include "kit/pull_scroll.h"
#include "shell/app_fixture.h"
#include "social/settings_controls.h"

namespace vorn::test {
namespace {

// Drives the settings page through its real buttons and checks the results where they end up: in
// the widgets, the configuration file, the picture directory and the server's log. Some changes
// replace the whole widget tree, so tests look widgets up by name again after a rebuild or a
// restart instead of keeping a pointer.
class SettingsScreenTest : public AppTest {
 protected:
  template <typename T = QPushButton>
  T* named(const QString& name) const {
    return app->findChild<T*>(name);
  }
  void open_settings() {
    // The page has two ways in: from the home screen once a character is entered, and from the
    // character list before that. A failed ASSERT here ends this helper and not the test that
    // called it.
    click_widget(named(app->_entered() ? "home_settings" : "chars_settings"));
    ASSERT_TRUE(wait_screen("settings"));
  }
  QString toast() const { return ui<QLabel>("toast")->text(); }
};

// A finger on the page, where the screen has it: mouse events the platform makes from a touch,
// sent to the widget that was under the finger when it went down.
void touch(QWidget* widget, QEvent::Type type, const QPoint& global) {
  // Follows Qt's rules for mouse events: a move names no button as its cause but reports the left
  // one as held, and a release names the button but holds none.
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  // Mapped anew for each event, because the widget slides along with the page while the finger
  // keeps its own place on the screen.
  const QPoint at = widget->mapFromGlobal(global);
  QMouseEvent event(type, at, widget->mapTo(widget->window(), at), global, button, held,
                    Qt::NoModifier, Qt::MouseEventSynthesizedBySystem);
  // Goes straight to the given widget, without a search for what lies under the point. That
  // matches a touch, which stays with the widget where it began.
  QApplication::sendEvent(widget, &event);
}

// Controls take mouse events for themselves, so a drag that starts on one could get stuck there or
// be taken for a click. The same drag is therefore tried from a label, a switch and, where the
// page has one, a picker.
TEST_F(SettingsScreenTest, BothSettingsPagesScrollByATouchDragThatStartsOnAnyControl) {
  start_server();
  start_app();
  enter();
  open_settings();
  app->resize(app->width(), 900);  // a short window: both pages scroll
  for (const char* page : {"settings", "notify"}) {
    SCOPED_TRACE(page);
    if (QString(page) == "notify") {
      click_widget(named("settings_notify"));
      ASSERT_TRUE(wait_screen("notify"));
    }
    QWidget* screen = app->_screens.value(page);
    auto* list = screen->findChild<PullScroll*>();
    ASSERT_NE(list, nullptr);
    QScrollBar* bar = list->area()->verticalScrollBar();
    // The condition is never true, so this simply runs the loop for 0.05 s and lets the new window
    // size reach the layout.
    wait([] { return false; }, 0.05);
    ASSERT_GT(bar->maximum(), 300);
    // A drag that starts on a label, on a switch or on a picker moves the page and changes
    // nothing; none pulls for fresh data, which these pages have none of.
    auto* toggle = screen->findChild<SettingsSwitch*>();
    ASSERT_NE(toggle, nullptr);
    const bool was_on = toggle->isChecked();
    std::vector<QWidget*> starts = {list->area()->widget()->findChild<QLabel*>(), toggle};
    if (auto* picker = screen->findChild<SettingsPicker*>()) starts.push_back(picker);
    for (QWidget* start : starts) {
      // Each drag starts from the top, or from as little below it as brings the control into view.
      // That is why the value is read after the scroll and not taken as zero.
      bar->setValue(0);
      list->area()->ensureWidgetVisible(start);
      const int before = bar->value();
      const QPoint at = start->mapToGlobal(start->rect().center());
      touch(start, QEvent::MouseButtonPress, at);
      // Ten moves of 20 pixels upwards, 200 in all, which should push the page down by the same
      // amount.
      for (int step = 1; step <= 10; ++step)
        touch(start, QEvent::MouseMove, at - QPoint(0, 20 * step));
      touch(start, QEvent::MouseButtonRelease, at - QPoint(0, 200));
      // Near the end of the page the drag is cut short: from 250 with a maximum of 400 it stops at
      // 400, not at 450.
      EXPECT_EQ(bar->value(), std::min(bar->maximum(), before + 200));
      EXPECT_FALSE(list->hint()->isVisible());
      EXPECT_FALSE(list->spinner()->isVisible());
    }
    // The release came after a long move, so it must not count as a tap on the switch.
    EXPECT_EQ(toggle->isChecked(), was_on);
  }
}

// A megabyte is 1048576 bytes here, so a tenth is 104857.6. That puts 104857 just below the limit
// and 104858 just above it. 12900000 / 1048576 is about 12.302 and shows as 12,3, and a whole
// number keeps its decimal.
TEST_F(SettingsScreenTest, FreedSizeText) {
  const std::pair<qint64, const char*> cases[] = {
      {0, "меньше 0,1 МБ"},  {104857, "меньше 0,1 МБ"}, {104858, "0,1 МБ"},
      {12900000, "12,3 МБ"}, {1048576, "1,0 МБ"},
  };
  for (const auto& [bytes, text] : cases)
    EXPECT_EQ(SettingsScreen::freed_size_text(bytes), QString::fromUtf8(text)) << bytes;
  // The language changes the decimal sign as well as the words.
  L::set_language("en");
  EXPECT_EQ(SettingsScreen::freed_size_text(12900000), "12.3 MB");
  EXPECT_EQ(SettingsScreen::freed_size_text(10), "less than 0.1 MB");
}

TEST_F(SettingsScreenTest, ClearingThePictureCacheSaysWhatItFreed) {
  start_server();
  start_app();
  enter();
  open_settings();
  QDir().mkpath(ImageCache::directory());
  QFile picture(QDir(ImageCache::directory()).filePath("item_501.png"));
  ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
  // The smallest whole number of bytes that is shown as 0,1 МБ rather than as less than that.
  picture.write(QByteArray(104858, 'x'));
  // Closing writes out what is still buffered, so the file has its full size when the cache is
  // measured.
  picture.close();
  click_widget(named("settings_clear_images"));
  EXPECT_EQ(toast(), "Кэш очищен: 0,1 МБ");
  EXPECT_FALSE(picture.exists());
  // With the picture gone there is nothing left to free, and the message must say so instead of
  // repeating the last amount.
  click_widget(named("settings_clear_images"));
  EXPECT_EQ(toast(), "Кэш очищен: меньше 0,1 МБ");
}

TEST_F(SettingsScreenTest, ASkinOrLanguageButtonRebuildsTheTreeOnceItsClickIsOver) {
  struct Case {
    const char* button;
    const char* key;  // of the "ui" section
    const char* value;
    // A function and not a stored text, as the value must be read after the click, when the app
    // may hold a new skin.
    std::function<QString()> in_use;
  };
  const Case cases[] = {
      {"skin_pink", "skin", "pink", [&] { return app->skin->name; }},
      {"language_en", "language", "en", [] { return Connection::language(); }},
  };
  start_server();
  start_app();
  enter();
  open_settings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // The first round changes the setting. The second presses the same button again, and the tree
    // must be rebuilt in the same way.
    for (int round = 0; round < 2; ++round) {  // the choice in use rebuilds too
      // QPointer turns null when its widget is destroyed, which makes it possible to see when the
      // old tree goes away.
      QPointer<SettingsScreen> before = app->_settings;
      QPointer<QPushButton> button = named(c.button);
      click_widget(button);
      // Deleting the button from within its own click would leave Qt working on a destroyed
      // object, so the rebuild has to come later.
      EXPECT_TRUE(button) << "the button outlives its own click";
      EXPECT_EQ(app->_settings.data(), before.data()) << "the rebuild waits for the frame's end";
      // Both halves are needed: the old page must be gone and a new one must be in its place
      // before anything is read from it.
      ASSERT_TRUE(wait([&] { return before.isNull() && app->_settings; }));
      EXPECT_EQ(c.in_use(), c.value);
      EXPECT_EQ(app->screen, "settings");
      EXPECT_TRUE(app->_settings->isVisible());
      EXPECT_EQ(ConfigFile::read().get_string("ui", c.key), c.value);
    }
  }
}

// Choosing English for the first time tells the server. Choosing it again rebuilds the page
// without a second message.
TEST_F(SettingsScreenTest, TheActiveLanguageSendsNothingButStillRebuilds) {
  start_server();
  start_app();
  enter();
  open_settings();
  // Every connection announces its language first; the switch sends one more.
  const int announced = server.received_count("SetLanguage");
  QPointer<SettingsScreen> before = app->_settings;
  click_widget(named("language_en"));
  ASSERT_TRUE(wait([&] { return before.isNull() && app->_settings; }));
  ASSERT_TRUE(server.wait_received("SetLanguage", announced + 1));
  EXPECT_EQ(named<QLabel>("settings_footer")->text(), "Vorn 0.1.0 · server 127.0.0.1");
  EXPECT_EQ(named("language_en")->property("variation").toString(), "AccentButton");
  EXPECT_EQ(named("language_ru")->property("variation").toString(), "");

  before = app->_settings;
  click_widget(named("language_en"));
  ASSERT_TRUE(wait([&] { return before.isNull() && app->_settings; }));
  // Time for an unwanted message to arrive; without it the count could be read too early and look
  // right.
  loop->advance(0.3);
  EXPECT_EQ(server.received_count("SetLanguage"), announced + 1);
  EXPECT_EQ(ConfigFile::read().get_string("ui", "language"), "en");
}

TEST_F(SettingsScreenTest, TheEmojiSwitchIsStoredAndShownAfterARestart) {
  start_server();
  start_app();
  sign_in();
  open_settings();
  auto* animate = named<SettingsSwitch>("settings_emoji_anim");
  ASSERT_NE(animate, nullptr);
  EXPECT_TRUE(animate->isChecked());
  // The switch starts out on because of a default. Storing that default on opening the page would
  // look like a choice the user made.
  EXPECT_FALSE(ConfigFile::read().has("ui", "emoji_anim")) << "building writes nothing";
  click_widget(animate);
  EXPECT_FALSE(app->_chat->links->emoji()->playing()) << "the animations stop at once";
  // The fallback passed here is true, so a false can only come from the file.
  EXPECT_FALSE(ConfigFile::read().get_bool("ui", "emoji_anim", true));
  restart_app();
  app->_show("settings");
  // Looked up again, since the restart replaced the app that owned the earlier switch.
  EXPECT_FALSE(named<SettingsSwitch>("settings_emoji_anim")->isChecked());
}

// The switch keeps the heights it measured; a new text or font is measured again.
TEST_F(SettingsScreenTest, ASwitchMeasuresAgainWhenItsTextOrFontChanges) {
  // The switch is built on its own, without app or server, as its height depends on just the skin,
  // the text, the font and the width.
  const Skins skin{"dark"};
  SettingsSwitch toggle(skin, "Звук", false, 28, {});
  const int width = 400;
  const int short_text = toggle.heightForWidth(width);
  EXPECT_EQ(short_text, SettingsSwitch::MIN_HEIGHT);
  // Four copies are far too long for one line at this width, so the text wraps and needs more
  // height than the minimum.
  toggle.setText(QString("Тихие часы — без звука и вибрации, ").repeated(4));
  const int long_text = toggle.heightForWidth(width);
  EXPECT_GT(long_text, short_text);
  QFont bigger = toggle.font();
  bigger.setPixelSize(56);
  toggle.setFont(bigger);
  // The width is the same in each measurement. A stored height looked up by width alone would come
  // back unchanged here.
  EXPECT_GT(toggle.heightForWidth(width), long_text);
  toggle.setText("Звук");
  // A new switch with the same text and a 56 pixel font has nothing stored, so its height is the
  // true one to compare with.
  EXPECT_EQ(toggle.heightForWidth(width),
            SettingsSwitch(skin, "Звук", false, 56, {}).heightForWidth(width));
}

// With no character entered there is none to change, but signing out must remain possible. Back
// leads to the character list, which is where this page was opened from.
TEST_F(SettingsScreenTest, WithoutACharacterTheChangeButtonIsHiddenAndBackLeadsToTheList) {
  start_server();
  start_app();
  sign_in();
  open_settings();
  EXPECT_FALSE(app->_settings->change_button->isVisible());
  EXPECT_TRUE(named("settings_sign_out")->isVisible());
  EXPECT_EQ(named<QLabel>("settings_footer")->text(), "Vorn 0.1.0 · сервер 127.0.0.1");
  click_widget(named("settings_back"));
  EXPECT_EQ(app->screen, "chars");
}

}  // namespace
}  // namespace vorn::test
