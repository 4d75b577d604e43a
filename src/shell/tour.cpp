/*
 * Plays a fixed script of steps against the live App, one at a time, and writes pictures as it
 * goes. The constructor queues the whole script through _build_steps() and the _add_ methods,
 * whose lambdas look at the app only when their turn comes. _frame() then walks the queue: it
 * waits until a step's ready() has held long enough, calls its run() and moves on. The steps work
 * on one shared app, so each group must leave it on the screen that the next group waits for.
 */
#include "shell/tour.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <cstdio>

#include "chat/channel_screen.h"
#include "chat/chat_screen.h"
#include "chat/world_channels.h"
#include "chat/world_screen.h"
#include "kit/pull_scroll.h"
#include "market/auction_view.h"
#include "platform/frame_loop.h"
#include "shell/app.h"
#include "shell/connection_bar.h"
#include "shell/update_check.h"
#include "social/settings_screen.h"
#include "wire/connection.h"

namespace vorn {

Tour::Tour(App& app, const QString& out_dir, QObject* parent)
    : QObject(parent), _app(app), _out(out_dir) {
  // QImage::save() does not create missing directories, so the folder has to exist before the
  // first picture.
  QDir().mkpath(_out);
  _build_steps();
  FrameLoop::current()->add_frame_callback([this](double sec) { _frame(sec); }, this);
}

// Does nothing when the key is unknown or names something other than a push button. The script
// notices only later, when the screen that the click should have led to does not come and the next
// step times out.
void Tour::_click(const QString& ui_key) {
  if (auto* button = qobject_cast<QPushButton*>(_app._ui.value(ui_key).data())) button->click();
}

void Tour::_type(const QString& ui_key, const QString& text) {
  if (auto* edit = qobject_cast<QLineEdit*>(_app._ui.value(ui_key).data())) {
    edit->setText(text);
  }
}

void Tour::_shot(const QString& name) {
  const QString path = QDir(_out).filePath(name + ".png");
  // Rendered at the app's logical size: grab() would mix device and logical pixels when
  // the window is scaled.
  QImage picture(_app.size(), QImage::Format_ARGB32_Premultiplied);
  // One image pixel stands for one logical pixel, so the picture has the same size whatever the
  // scale of the display.
  picture.setDevicePixelRatio(1.0);
  // A new QImage holds uninitialized memory; whatever the widgets leave unpainted would show as
  // noise.
  picture.fill(Qt::black);
  _app.render(&picture);
  // A failed save is reported on stderr and left out of saved(), but the tour goes on:
  // finished(true) says that the steps ran, not that each picture was written.
  if (picture.save(path)) {
    _saved << path;
    std::printf("%s\n", qPrintable(path));
    // Flushed at once because stdout is block buffered when piped, and a reader would otherwise
    // see the paths late.
    std::fflush(stdout);
  } else {
    std::fprintf(stderr, "tour: could not save %s\n", qPrintable(path));
  }
}

// The skin is only a prefix for the file names here and in the other _add_ methods; the step that
// really changes the skin must be queued before them.
void Tour::_add_screens(const QString& skin) {
  // Makes a ready() check for a screen key. The inner lambda copies the key, because it is called
  // long after this method has returned.
  auto on = [this](const QString& key) { return [this, key] { return _app.screen == key; }; };
  for (const QString& page : App::PAGES) {
    // Selecting and photographing are separate steps, so the settle time of the second one lets
    // the page load and redraw before the picture.
    _steps.push_back({"page " + page, on("home"), [this, page] { _app._select_page(page); }});
    _steps.push_back({"shot " + page, on("home"),
                      [this, page, skin] { _shot(QString("%1_home_%2").arg(skin, page)); }});
  }
  _add_conversations(skin);
  _add_extras(skin);
  _add_channels(skin);
  _add_settings_screens(skin);
}

void Tour::_scroll(const QString& screen, double fraction) {
  QWidget* widget = _app._screens.value(screen).data();
  auto* area = widget ? widget->findChild<QScrollArea*>() : nullptr;
  if (!area) return;
  QScrollBar* bar = area->verticalScrollBar();
  // With a range of 0 to 500, a fraction of 0.78 gives 390; 0.0 is the top and 1.0 the very end.
  // The range is read when the step runs, since it depends on the content laid out by then.
  bar->setValue(bar->minimum() + int((bar->maximum() - bar->minimum()) * fraction));
}

void Tour::_add_sheet(const QString& skin) {
  auto scroll_sheet = [this](bool to_end) {
    auto* pull = qobject_cast<PullScroll*>(_app._ui.value("pull_CompanionCharacter").data());
    if (!pull) return;
    QScrollBar* bar = pull->area()->verticalScrollBar();
    bar->setValue(to_end ? bar->maximum() : bar->minimum());
  };
  _steps.push_back({"sheet", [this] { return _app.screen == "home"; },
                    [this] { _app._select_page("character"); }});
  // The page can be up before its data. Scrolling an empty sheet would go nowhere, so this step
  // also waits for the sheet to be filled.
  _steps.push_back({"sheet arrived",
                    [this] { return _app.screen == "home" && !_app.sheet.empty(); },
                    [scroll_sheet] { scroll_sheet(true); }});
  _steps.push_back({"shot sheet", [this] { return _app.screen == "home"; },
                    [this, skin, scroll_sheet] {
                      _shot(skin + "_character_inventory");
                      // Back to the top, so that later pictures of this page do not start scrolled
                      // down.
                      scroll_sheet(false);
                    }});
}

void Tour::_add_settings_screens(const QString& skin) {
  auto on = [this](const QString& key) { return [this, key] { return _app.screen == key; }; };
  _steps.push_back({"settings", on("home"), [this] { _app._show("settings"); }});
  _steps.push_back({"shot settings", on("settings"), [this, skin] { _shot(skin + "_settings"); }});
  _steps.push_back({"notify", on("settings"), [this] { _app._show("notify"); }});
  const std::pair<const char*, double> parts[] = {{"", 0.0}, {"_quiet", 0.78}, {"_friends", 1.0}};
  for (const auto& [suffix, fraction] : parts) {
    const QString name = skin + "_notify" + suffix;
    // A structured binding cannot be captured by a lambda before C++20, hence the plain copy.
    const double at = fraction;
    _steps.push_back({"scroll " + name, on("notify"), [this, at] { _scroll("notify", at); }});
    _steps.push_back({"shot " + name, on("notify"), [this, name] { _shot(name); }});
  }
  // Two steps back undo the two _show() calls: notify to settings, then settings to home, where
  // the next group starts.
  _steps.push_back({"back to settings", on("notify"), [this] { _app._go_back(); }});
  _steps.push_back({"back home", on("settings"), [this] { _app._go_back(); }});
}

void Tour::_add_market(const QString& skin) {
  auto home = [this] { return _app.screen == "home"; };
  // Looks the state up on each call, so the checks below see the auction data of that moment and
  // not of the time when the script was built.
  auto state = [this] { return &AuctionState::of(_app); };
  _steps.push_back({"auction", home, [this] { _app._select_page("auction"); }});
  _steps.push_back({"shot auction search", [state] { return !state()->lots.empty(); },
                    [this, skin] { _shot(skin + "_auction_search"); }});
  _steps.push_back({"amount dialog", home, [this] {
                      if (!_app._auction) return;
                      // Presses the first button of the first row that has an accent button in
                      // front, and stops there. If no row has one, no dialog opens and the next
                      // step runs into the timeout.
                      for (const AuctionRow& row : _app._auction->rows())
                        if (!row.buttons.empty() && row.buttons[0].variation == "AccentButton") {
                          row.buttons[0].press();
                          return;
                        }
                    }});
  _steps.push_back({"shot amount dialog",
                    [this] { return _app.findChild<QWidget*>("amount_dialog") != nullptr; },
                    [this, skin] {
                      _shot(skin + "_auction_amount");
                      // Cancelled rather than confirmed: the dialog must be gone before the next
                      // picture, and the tour does not submit an amount.
                      if (auto* cancel = _app.findChild<QPushButton*>("amount_cancel"))
                        cancel->click();
                    }});
  _steps.push_back({"auction own orders", home, [this] {
                      if (!_app._auction) return;
                      _app._auction->show_section("orders");
                      _app._auction->show_orders_view("mine");
                    }});
  _steps.push_back({"shot auction own orders", [state] { return !state()->mine.empty(); },
                    [this, skin] { _shot(skin + "_auction_orders"); }});
  for (const char* section : {"mine", "black"}) {
    const QString key = section;
    _steps.push_back({"auction " + key, home, [this, key] {
                        if (_app._auction) _app._auction->show_section(key);
                      }});
    // Waits for the list that belongs to the section, own lots for "mine" and the black market
    // otherwise; an empty list would hold the tour here until it gives up.
    _steps.push_back(
        {"shot auction " + key,
         [state, key] { return !(key == "mine" ? state()->mine : state()->black).empty(); },
         [this, skin, key] { _shot(skin + "_auction_" + key); }});
  }
  _steps.push_back({"auction back to search", home, [this] {
                      if (_app._auction) _app._auction->show_section("search");
                    }});
}

void Tour::_add_update_bar(const QString& skin) {
  // Waits for the check to end, whatever its result, so the picture does not depend on how fast
  // the site answers.
  _steps.push_back({"update check",
                    [this] { return _app.screen == "home" && !_app._update->running(); },
                    [this, skin] { _shot(skin + "_home_update"); }});
}

void Tour::_add_connection_bar(const QString& skin) {
  auto bar_shown = [this] {
    return _app.screen == "home" && _app._connection_bar && _app._connection_bar->isVisible();
  };
  // The line is lost as a phone loses it, three times in a row: the app says so and waits
  // longer each time (5 s after the third) before it tries again by itself.
  _steps.push_back({"connection lost", [this] { return _app.screen == "home"; },
                    [this] {
                      _app.conn->close(true);
                      for (int lost = 0; lost < 3; ++lost)
                        emit _app.conn->closed(QString::fromUtf8(Connection::CONNECTION_LOST));
                    }});
  // The bar has to stay visible for the whole settle time of 1.2 s, which fits into the 5 s pause
  // before the app reconnects.
  _steps.push_back(
      {"shot connection bar", bar_shown, [this, skin] { _shot(skin + "_connection_lost"); }});
  // An empty run(): the step exists only to wait. The groups after it need live server data, so
  // they must not start before the connection is open and the bar is gone.
  _steps.push_back({"back online",
                    [this] { return _app.conn->is_open() && !_app._connection_bar->isVisible(); },
                    [] {}});
}

void Tour::_add_channels(const QString& skin) {
  auto on = [this](const QString& key) { return [this, key] { return _app.screen == key; }; };
  _steps.push_back({"world", on("home"), [this] {
                      if (_app._world) _app._world->open();
                    }});
  _steps.push_back({"shot world", on("world"), [this, skin] {
                      _shot(skin + "_world");
                      // Switches the tab after the picture is saved; the next step then has its
                      // settle time to show the other channel.
                      if (_app._world) _app._world->select(WorldChannels::MARKET);
                    }});
  _steps.push_back({"shot market", on("world"), [this, skin] {
                      _shot(skin + "_world_market");
                      if (_app._world) _app._world->select(WorldChannels::WORLD);
                      _app._go_back();
                    }});
  for (const char* kind : {"party", "guild"}) {
    _steps.push_back({QString("open ") + kind, on("home"), [this, kind] {
                        // kind is a plain char pointer, so it is wrapped to compare the text and
                        // not the addresses.
                        if (ChannelScreen* screen =
                                kind == QLatin1String("guild") ? _app._guild : _app._party)
                          screen->open();
                      }});
    _steps.push_back({QString("shot ") + kind, on(kind), [this, skin, kind] {
                        _shot(skin + "_" + kind);
                        _app._go_back();
                      }});
  }
}

// Goes through the input field and send(), the way a user's message does, so the pictures show the
// real sending states.
void Tour::_whisper(const QString& text) {
  if (!_app._chat) return;
  _app._chat->edit->setText(text);
  _app._chat->send();
}

void Tour::_add_conversations(const QString& skin) {
  auto on = [this](const QString& key) { return [this, key] { return _app.screen == key; }; };
  // Borin is offline: the server keeps what he is sent until he enters.
  _steps.push_back({"chat", on("home"), [this] {
                      _app._select_page("friends");
                      _app._open_chat("Borin", false);
                    }});
  _steps.push_back({"chat queued", on("chat"), [this] { _whisper("Загляни, как будешь в игре"); }});
  _steps.push_back({"shot chat", on("chat"), [this, skin] {
                      // Taken before the server's answer: the newest message is on its way.
                      _whisper("Я пока с телефона");
                      _shot(skin + "_chat");
                    }});
  // Nox takes whispers from friends only.
  _steps.push_back({"chat failed", on("chat"), [this] { _app._open_chat("Nox", false); }});
  _steps.push_back({"send failed", on("chat"), [this] { _whisper("Привет! Пойдёшь в шахту?"); }});
  _steps.push_back(
      {"shot chat failed", on("chat"), [this, skin] { _shot(skin + "_chat_failed"); }});
  _steps.push_back({"leave chat", on("chat"), [this] { _app._go_back(); }});
}

// The order is the script. Sign-in and entering a character come first because the home screen
// steps depend on them, and each skin or language change is queued right before the groups that
// are named after it.
void Tour::_build_steps() {
  auto on = [this](const QString& key) { return [this, key] { return _app.screen == key; }; };
  _steps.push_back({"login screen", on("login"), [this] { _shot("dark_login"); }});
  // The splash as a cold start with a saved account shows it.
  _steps.push_back({"splash", on("login"), [this] { _app._show("splash"); }});
  _steps.push_back({"shot splash", on("splash"), [this] {
                      _shot("dark_splash");
                      // The splash is shown by hand here, so it also has to be left by hand; "sign
                      // in" waits for the login screen.
                      _app._show("login");
                    }});
  _steps.push_back({"sign in", on("login"), [this] {
                      _type("login_edit", "demo");
                      _type("password_edit", "demo");
                      _click("login_button");
                    }});
  _steps.push_back({"character list", on("chars"), [this] { _shot("dark_chars"); }});
  _steps.push_back({"enter", on("chars"), [this] {
                      // The first column of a character row is passed as its id. With an empty
                      // list nothing is entered, and the next step times out waiting for "home".
                      if (!_app.characters.empty()) _app._enter(_app.characters[0][0].as_int());
                    }});
  _add_update_bar("dark");
  _add_connection_bar("dark");
  _add_screens("dark");
  _add_sheet("dark");
  _add_market("dark");
  _add_text("dark");
  _add_people("dark");
  _steps.push_back({"white skin", on("home"), [this] { _app._set_skin("white"); }});
  _add_screens("white");
  // The same app in English.
  _steps.push_back({"english", on("home"), [this] {
                      if (_app._settings) _app._settings->choose_language("en");
                    }});
  _steps.push_back({"shot english", on("home"), [this] { _shot("white_home_online_en"); }});
  // "white_en" is again only a file prefix; the language was switched by the step above and the
  // skin is still white.
  _add_extras("white_en");
  _add_people("white_en");
  _steps.push_back({"english settings", on("home"), [this] { _app._show("settings"); }});
  _steps.push_back({"shot english settings", on("settings"), [this] {
                      _shot("white_settings_en");
                      // Russian is restored after the picture, so the remaining groups run in the
                      // language the tour began its white pictures with.
                      if (_app._settings) _app._settings->choose_language("ru");
                    }});
  _steps.push_back({"back home again", on("settings"), [this] { _app._go_back(); }});
  // The other two skins, for what only the chat screens draw themselves.
  for (const char* other : {"pink", "blue"}) {
    _steps.push_back(
        {QString("skin ") + other, on("home"), [this, other] { _app._set_skin(other); }});
    _add_extras(other);
    _add_people(other);
  }
  _steps.push_back({"white again", on("home"), [this] { _app._set_skin("white"); }});
  _steps.push_back({"white list", on("home"), [this] { _app._change_character(); }});
  _steps.push_back({"shot white list", on("chars"), [this] { _shot("white_chars"); }});
  // Signing out returns to the login screen, which both the white login picture and the staff
  // sign-in need.
  _steps.push_back({"sign out", on("chars"), [this] { _app._sign_out(); }});
  _steps.push_back({"shot white login", on("login"), [this] { _shot("white_login"); }});
  _add_admin_sign_in();
  _add_admin("white");
  _steps.push_back({"dark admin", on("admin"), [this] { _app._set_skin("dark"); }});
  _add_admin("dark");
}

void Tour::_frame(double frame_sec) {
  if (_done) return;
  if (_next >= _steps.size()) {
    _done = true;
    emit finished(true);
    return;
  }
  const Step& step = _steps[_next];
  // Counts from the end of the previous step and includes the settle time, so with limits of 20 s
  // and 1.2 s a step has to become ready within about 18.8 s.
  _waited += frame_sec;
  if (_waited > STEP_TIMEOUT_SEC) {
    std::fprintf(stderr, "tour: gave up waiting for: %s (screen %s)\n", qPrintable(step.what),
                 qPrintable(_app.screen));
    _done = true;
    emit finished(false);
    return;
  }
  if (!step.ready()) {
    // The condition must hold without a break: a screen that flickers away for one frame starts
    // the settle time from zero, while _waited keeps growing.
    _settle = 0.0;
    return;
  }
  _settle += frame_sec;
  if (_settle < SETTLE_SEC) return;
  step.run();
  // Moves on whatever run() achieved. A step has no result of its own, so its failure shows only
  // in the ready() check of a later step.
  _next += 1;
  _waited = 0.0;
  _settle = 0.0;
}

}  // namespace vorn
