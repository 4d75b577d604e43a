// The app with the keyboard alone and as a screen reader reads it: a whole session with key
// presses only, the names and states of every screen's controls, and the announced toasts.
#include <QAccessible>
#include <QApplication>

#include "admin/admin_format.h"
#include "admin/admin_screen.h"
#include "app_fixture.h"
#include "chat/chat_emoji.h"
#include "chat/chat_screen.h"
#include "chat/chat_search.h"
#include "chat/chat_search_bar.h"
#include "kit/key_focus.h"
#include "kit/rich_label.h"
#include "kit/row_list.h"
#include "market/auction_trade.h"
#include "shell/catch_up.h"
#include "shell/phone_window.h"
#include "social/notify.h"

namespace vorn::test {
namespace {

class KeyboardTest : public AppTest {
 protected:
  void start_active_app() {
    start_app();
    QApplication::setActiveWindow(app.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.get()));
  }

  QWidget* focused() const { return QApplication::focusWidget(); }
  QString focused_name() const { return focused() ? focused()->objectName() : QString(); }
  void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    ASSERT_NE(focused(), nullptr);
    QTest::keyClick(focused(), k, mods);
  }
  void keys(const QString& text) {
    ASSERT_NE(focused(), nullptr);
    QTest::keyClicks(focused(), text);
  }
  // Presses Tab until the control with that name has the focus; false when a round through
  // the screen does not reach it.
  bool tab_to(const QString& name) {
    for (int i = 0; i < 40 && focused_name() != name; ++i) QTest::keyClick(focused(), Qt::Key_Tab);
    return focused_name() == name;
  }
  // The focus is on a control of the shown screen (not on a hidden one).
  bool focus_on_screen() const {
    QWidget* shown = app->_screens.value(app->screen);
    return focused() && shown && shown->isAncestorOf(focused()) && focused()->isVisible();
  }

  static QString name_of(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
  }
  static QAccessible::State state_of(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget)->state();
  }
  QWidget* named(const QString& object_name) const { return app->findChild<QWidget*>(object_name); }
  // Every control Tab reaches on the shown screen says in words what it is: a name with a
  // letter, without the marks that steer the drawing.
  void expect_controls_named() {
    QWidget* shown = app->_screens.value(app->screen);
    ASSERT_NE(shown, nullptr);
    for (QWidget* w : shown->findChildren<QWidget*>()) {
      if (!w->isVisible() || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy()) continue;
      const QString name = name_of(w);
      bool letter = false;
      for (QChar c : name) letter = letter || c.isLetter();
      EXPECT_TRUE(letter) << qPrintable(app->screen) << " " << qPrintable(w->objectName()) << " "
                          << w->metaObject()->className() << " [" << qPrintable(name) << "]";
      for (QChar c : name) {
        const char16_t u = c.unicode();
        EXPECT_FALSE(u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) ||
                     (u >= 0x2066 && u <= 0x2069))
            << qPrintable(w->objectName());
      }
    }
  }
};

TEST_F(KeyboardTest, ASessionWithKeysOnly) {
  start_server();
  start_active_app();
  ASSERT_TRUE(wait_screen("login"));
  EXPECT_EQ(focused_name(), "login_edit");
  keys("demo");
  key(Qt::Key_Tab);
  EXPECT_EQ(focused_name(), "password_edit");
  keys("demo");
  key(Qt::Key_Return);
  ASSERT_TRUE(wait_screen("chars")) << qPrintable(message());

  // «Кем войти?»: the character buttons are reached by Tab and pressed with Enter.
  EXPECT_TRUE(focus_on_screen());
  ASSERT_TRUE(tab_to("char_1001"));
  key(Qt::Key_Return);
  ASSERT_TRUE(wait([&] { return app->_entered() && app->screen == "home"; }));
  EXPECT_TRUE(focus_on_screen());

  // Esc on the home page stays in the app.
  key(Qt::Key_Escape);
  EXPECT_EQ(app->screen, "home");
  EXPECT_EQ(backgrounded, 0);

  ASSERT_TRUE(wait([&] { return !app->friends.empty(); }));
  ASSERT_TRUE(tab_to("nav_friends"));
  key(Qt::Key_Return);
  EXPECT_EQ(app->page, "friends");
  loop->advance(0.05);  // the page's rows are drawn at the end of the frame
  ASSERT_TRUE(tab_to("friends_list"));
  auto* list = qobject_cast<RowList*>(focused());
  ASSERT_NE(list, nullptr);
  for (int i = 0; i < 20 && !list->spoken_of(list->focus_row()).contains("Alice"); ++i)
    key(Qt::Key_Down);
  ASSERT_TRUE(list->spoken_of(list->focus_row()).contains("Alice"));
  key(Qt::Key_Return);
  ASSERT_TRUE(wait_screen("chat"));
  EXPECT_EQ(app->chat_with, "Alice");
  EXPECT_EQ(focused_name(), "chat_edit");

  keys("typed without a mouse");
  key(Qt::Key_Return);
  ASSERT_TRUE(wait([&] { return server.received_count("Whisper") == 1; }));
  EXPECT_EQ(server.last_received("Whisper")->payloads[1].as_str(), "typed without a mouse");

  // The emoji picker: its emoji are links the arrows go through; Enter puts one in the field.
  ASSERT_TRUE(tab_to("EmojiButton"));
  key(Qt::Key_Return);
  auto* picker = qobject_cast<RichLabel*>(focused());
  ASSERT_NE(picker, nullptr) << qPrintable(focused_name());
  const QStringList emoji = ChatEmoji::names();
  EXPECT_EQ(picker->focus_link(), "emoji:" + emoji[0]);
  EXPECT_EQ(name_of(picker), "Смайлики");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(picker)->child(0)->text(QAccessible::Name),
            ChatEmoji::label(emoji[0]));
  key(Qt::Key_Right);
  key(Qt::Key_Return);
  EXPECT_EQ(app->_chat->edit->text(), ChatEmoji::code(emoji[1]));
  EXPECT_EQ(focused_name(), "chat_edit");
  app->_chat->edit->clear();

  // Ctrl+F searches; Esc leaves the search, then the conversation.
  key(Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(app->chat_search->open());
  EXPECT_EQ(focused(), app->_chat->search_bar()->field());
  key(Qt::Key_Escape);
  EXPECT_FALSE(app->chat_search->open());
  EXPECT_EQ(app->screen, "chat");
  key(Qt::Key_Escape);
  EXPECT_EQ(app->screen, "home");
  EXPECT_TRUE(focus_on_screen()) << qPrintable(focused_name());

  // ⚙, and back to switch the page.
  ASSERT_TRUE(tab_to("home_settings"));
  key(Qt::Key_Space);
  EXPECT_EQ(app->screen, "settings");
  EXPECT_TRUE(focus_on_screen());
  EXPECT_EQ(focused_name(), "settings_back");
  key(Qt::Key_Return);
  EXPECT_EQ(app->screen, "home");
  EXPECT_TRUE(focus_on_screen());
  ASSERT_TRUE(tab_to("nav_auction"));
  key(Qt::Key_Return);
  EXPECT_EQ(app->page, "auction");
  EXPECT_TRUE(state_of(named("nav_auction")).selected);
  EXPECT_FALSE(state_of(named("nav_friends")).selected);
  // Shift+Tab goes back the same way.
  key(Qt::Key_Backtab);
  EXPECT_NE(focused_name(), "nav_auction");
  EXPECT_TRUE(focus_on_screen());
}

TEST_F(KeyboardTest, EveryScreensControlsHaveNamesInWordsAndTheirStates) {
  start_server();
  start_active_app();
  ASSERT_TRUE(wait_screen("login"));
  expect_controls_named();
  struct Named {
    const char* control;
    const char* name;
  };
  const Named login[] = {
      {"login_edit", "Логин или почта"}, {"password_edit", "Пароль"}, {"eye", "Показать пароль"}};
  for (const Named& n : login) EXPECT_EQ(name_of(named(n.control)), n.name) << n.control;
  QWidget* eye = named("eye");
  EXPECT_FALSE(state_of(eye).checked);
  QTest::mouseClick(eye, Qt::LeftButton);
  EXPECT_TRUE(state_of(eye).checked);

  enter(1001);
  ASSERT_TRUE(wait([&] { return !app->friends.empty(); }));  // the notify screen lists them
  expect_controls_named();
  app->_select_page("auction");
  expect_controls_named();
  app->_select_page("friends");
  expect_controls_named();
  app->_open_chat("Alice");
  expect_controls_named();
  for (const char* screen : {"settings", "notify", "world", "party", "guild"}) {
    app->_show(screen);
    expect_controls_named();
  }

  const Named names[] = {
      {"home_settings", "Настройки"},
      {"nav_online", "Онлайн"},
      {"nav_character", "Персонаж"},
      {"chat_back", "Назад"},
      {"chat_send", "Отправить"},
      {"chat_search", "Поиск в переписке"},
      {"settings_back", "Назад"},
      {"settings_notify", "Настроить"},
      {"world_tab_world", "Мир"},
      {"world_send", "Отправить"},
      {"auction_sort", "Цена: сначала дешёвые"},
      {"notify_vibrate_message", "Вибрация: Личные сообщения"},
      {"notify_friend_Alice", "Alice"},
  };
  for (const Named& n : names) EXPECT_EQ(name_of(named(n.control)), n.name) << n.control;
  EXPECT_EQ(name_of(app->_chat->findChild<QWidget*>("EmojiButton")), "Смайлики");

  // A count on a page tab is said in words.
  app->set_nav("friends", 3);
  EXPECT_EQ(name_of(named("nav_friends")), "Друзья, 3 непрочитанных");

  // Selected tabs and checked options follow the choice.
  struct Chosen {
    const char* control;
    bool tab;
    bool chosen;
  };
  app->_select_page("friends");
  app->_show("settings");
  const Chosen chosen[] = {
      {"nav_friends", true, true},        {"nav_online", true, false},
      {"world_tab_world", true, true},    {"world_tab_market", true, false},
      {"auction_tab_search", true, true}, {"auction_tab_mine", true, false},
      {"skin_dark", false, true},         {"skin_white", false, false},
      {"language_ru", false, true},       {"language_en", false, false},
  };
  for (const Chosen& c : chosen) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(named(c.control));
    ASSERT_NE(face, nullptr) << c.control;
    EXPECT_EQ(face->role(), c.tab ? QAccessible::PageTab : QAccessible::RadioButton) << c.control;
    EXPECT_EQ(c.tab ? face->state().selected : face->state().checked, c.chosen) << c.control;
  }
  app->_show("world");
  QTest::mouseClick(qobject_cast<QPushButton*>(named("world_tab_market")), Qt::LeftButton);
  EXPECT_TRUE(state_of(named("world_tab_market")).selected);
  EXPECT_FALSE(state_of(named("world_tab_world")).selected);
  // A switch is reached by Tab and says whether it is on.
  QWidget* animate = named("settings_emoji_anim");
  ASSERT_NE(animate, nullptr);
  EXPECT_TRUE(animate->focusPolicy() & Qt::TabFocus);
  EXPECT_TRUE(state_of(animate).checkable);
}

// Tab goes round each screen's controls in the order they are read, top to bottom; Shift+Tab
// goes back the same way.
TEST_F(KeyboardTest, TabGoesRoundEachScreenInReadingOrder) {
  start_server();
  start_active_app();
  // The controls Tab visits from the screen's first one until it comes back to it, a list's
  // row parts counted once.
  auto round = [&](bool forward) {
    QWidget* first = KeyFocus::first_control(app->_screens.value(app->screen));
    if (!first) return QStringList();
    first->setFocus(Qt::OtherFocusReason);
    QStringList seen{focused_name()};
    for (int i = 0; i < 60; ++i) {
      QTest::keyClick(focused(), forward ? Qt::Key_Tab : Qt::Key_Backtab);
      if (focused() == first) break;
      if (seen.last() != focused_name()) seen << focused_name();
    }
    return seen;
  };
  struct Screen {
    const char* key;
    const char* page;
    QStringList order;
  };
  std::vector<Screen> screens = {
      {"chars", "", {"chars_settings", "char_1001", "char_1002", "char_1003", "chars_sign_out"}},
      {"home",
       "friends",
       {"home_settings", "friend_edit", "friend_add", "friends_list", "nav_online", "nav_friends",
        "nav_character", "nav_auction"}},
      {"chat",
       "",
       {"chat_back", "chat_search", "chat_list", "chat_edit", "EmojiButton", "chat_send"}},
      {"settings",
       "",
       {"settings_back", "settings_notify", "skin_dark", "skin_pink", "skin_blue", "skin_white",
        "settings_emoji_anim", "settings_clear_images", "language_ru", "language_en",
        "change_character", "settings_sign_out"}},
      {"world",
       "",
       {"world_back", "world_tab_world", "world_tab_market", "world_older", "world_list",
        "world_edit", "EmojiButton", "world_send"}},
  };
  ASSERT_TRUE(wait_screen("login"));
  EXPECT_EQ(round(true),
            (QStringList{"login_edit", "password_edit", "eye", "login_button", "site_button"}));
  sign_in();
  for (const Screen& screen : screens) {
    // The list shows first, then the character's screens.
    if (screen.key == QLatin1String("chat")) {
      app->_open_chat("Alice");
    } else if (screen.key != QLatin1String("chars")) {
      if (*screen.page) app->_select_page(screen.page);
      app->_show(screen.key);
    } else {
      ASSERT_TRUE(wait([&] { return named("char_1003") != nullptr; }));
    }
    loop->advance(0.1);
    // Controls another part of the app adds (an admin or conversations button) may come in
    // between; the screen's own stay in this order.
    QStringList forward = round(true);
    QStringList own;
    for (const QString& name : forward)
      if (screen.order.contains(name)) own << name;
    EXPECT_EQ(own, screen.order) << screen.key << ": " << qPrintable(forward.join(' '));
    QStringList backward = round(false);
    std::reverse(backward.begin() + 1, backward.end());
    EXPECT_EQ(backward, forward) << screen.key;
    if (app->screen == "chars") {
      click_widget(named("char_1001"));
      ASSERT_TRUE(wait([&] { return app->_entered() && app->screen == "home"; }));
      ASSERT_TRUE(wait([&] { return !app->friends.empty(); }));
    }
  }
}

// In the desktop window (the app inside a scaled scene) the keys work the same: the first
// control has them from the start, Tab comes round after the last control and Shift+Tab back.
TEST_F(KeyboardTest, TheDesktopWindowTakesTheKeysAndTabComesRound) {
  app = std::make_unique<App>();
  PhoneWindow window(app.get(), App::WINDOW_WIDTH, App::WINDOW_HEIGHT, 0.5);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  ASSERT_TRUE(wait([&] { return app->isVisible() && app->screen == "login"; }));
  // The window has the keys; inside the scene, the app's focused control.
  auto inner = [&] { return app->focusWidget() ? app->focusWidget()->objectName() : QString(); };
  EXPECT_EQ(inner(), "login_edit");
  QStringList seen;
  for (int i = 0; i < 5; ++i) {
    key(Qt::Key_Tab);
    seen << inner();
  }
  EXPECT_EQ(seen,
            (QStringList{"password_edit", "eye", "login_button", "site_button", "login_edit"}));
  key(Qt::Key_Backtab);
  EXPECT_EQ(inner(), "site_button");
  key(Qt::Key_Escape);
  EXPECT_EQ(app->screen, "login");
  EXPECT_EQ(backgrounded, 0);
}

// While the connection is down, the spinner is a stop after the screen's controls, and Enter
// on it reconnects at once, as a tap does.
TEST_F(KeyboardTest, TheReconnectSpinnerIsReachedAndPressedByKeys) {
  start_server();
  start_active_app();
  enter(1001);
  server.drop("Aria");
  ASSERT_TRUE(wait([&] { return app->_spinner->showing(); }));
  EXPECT_EQ(name_of(named("spinner")), "Переподключиться");
  ASSERT_TRUE(tab_to("spinner"));
  const int logins = server.received_count("AppLogin");
  key(Qt::Key_Return);
  EXPECT_TRUE(ui<QLabel>("toast")->text().startsWith("Переподключаюсь"))
      << qPrintable(ui<QLabel>("toast")->text());
  ASSERT_TRUE(wait([&] { return server.received_count("AppLogin") > logins; }));
  key(Qt::Key_Tab);
  EXPECT_TRUE(focus_on_screen()) << "from the spinner Tab comes round to the screen";
}

// The staff screen and the app's dialogs say what their controls are; a dialog takes the focus.
TEST_F(KeyboardTest, AdminTabsAndDialogsHaveNamesInWords) {
  start_server();
  start_active_app();
  sign_in("gm", "gm");
  click_widget(named("char_1201"));
  ASSERT_TRUE(wait([&] { return app->_entered() && app->screen == "home"; }));
  EXPECT_TRUE(name_of(named("admin_button")).startsWith("Админка"));
  click_widget(named("admin_button"));
  ASSERT_EQ(app->screen, "admin");
  EXPECT_TRUE(focus_on_screen());
  for (const QString& tab : AdminFormat::TABS) {
    click_widget(named("admin_tab_" + tab));
    ASSERT_TRUE(wait([&] { return app->_admin->findChild<QWidget*>("admin_list")->isVisible(); }));
    loop->advance(0.2);
    expect_controls_named();
    EXPECT_TRUE(state_of(named("admin_tab_" + tab)).selected) << qPrintable(tab);
  }

  app->_show("home");
  app->_select_page("auction");
  AuctionTrade::ask_amount(
      *app, "Белое зелье", 100, 5, [](qint64) {}, false);
  QWidget* spin = named("amount_spin");
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(name_of(spin), "Количество");
  EXPECT_EQ(focused(), spin) << "the dialog's first control takes the keys";
  key(Qt::Key_Escape);
  EXPECT_FALSE(named("amount_dialog") && named("amount_dialog")->isVisible());
  EXPECT_EQ(app->screen, "home");
}

// A toast (a whisper while another screen is shown is one) is an alert for screen readers,
// named by what it says. (The Alert event it sends reaches only a platform with an
// accessibility bridge; the offscreen one has none, the bus test hears it.)
TEST_F(KeyboardTest, ToastsAndWhispersOnAnotherScreenAreAlerts) {
  start_server();
  start_app();
  enter(1001);
  // Past the hold that keeps the catch-up after an entry quiet.
  ASSERT_TRUE(wait([&] { return !app->notify->held; }, CatchUp::GRACE_SEC + 5));
  server.send("Aria", "Whisper", {Value("Alice"), Value("есть минутка?")});
  QWidget* toast = named("toast");
  ASSERT_TRUE(wait([&] { return toast->isVisible(); }));
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(toast);
  EXPECT_EQ(face->role(), QAccessible::AlertMessage);
  EXPECT_EQ(face->text(QAccessible::Name), "Alice: есть минутка?");
  EXPECT_FALSE(face->state().invisible);
  // A rebuild makes a new toast, an alert too.
  app->_set_skin("white");
  face = QAccessible::queryAccessibleInterface(named("toast"));
  EXPECT_EQ(face->role(), QAccessible::AlertMessage);
  EXPECT_EQ(face->text(QAccessible::Name), "Alice: есть минутка?");
}

}  // namespace
}  // namespace vorn::test
