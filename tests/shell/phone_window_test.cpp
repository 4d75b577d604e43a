// Dialogs in the scaled desktop window: the app is drawn through a graphics scene, so every
// dialog must live in the app's own coordinates, centred over it and without a frame of its
// own, at any scale.
#include "shell/phone_window.h"

#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QEventLoop>
#include <QImage>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app_fixture.h"
#include "chat/chat_emoji.h"
#include "chat/emoji_ticker.h"
#include "kit/kit_edit.h"
#include "kit/overlay.h"
#include "kit/rich_label.h"
#include "kit/row_list.h"
#include "market/auction_trade.h"
#include "social/friend_requests.h"

namespace vorn::test {
namespace {

class PhoneWindowTest : public AppTest {};

TEST_F(PhoneWindowTest, DialogsAreCentredInsideTheAppAtEveryScale) {
  for (const double scale : {0.5, 1.0}) {
    SCOPED_TRACE(scale);
    app = std::make_unique<App>();
    PhoneWindow window(app.get(), App::WINDOW_WIDTH, App::WINDOW_HEIGHT, scale);
    window.show();
    ASSERT_TRUE(wait([&] { return app->isVisible(); }));
    const std::vector<QWidget*> dialogs = {
        FriendRequests::confirm_remove(*app, 2003, "Sova"),
        AuctionTrade::ask_amount(*app, "Кинжал", 100, 5, {}, false)};
    for (QWidget* shown : dialogs) {
      auto* dialog = qobject_cast<Overlay*>(shown);
      ASSERT_NE(dialog, nullptr);
      wait([] { return false; }, 0.05);
      EXPECT_FALSE(dialog->isWindow()) << qPrintable(dialog->objectName());
      QWidget* host = dialog->parentWidget();
      EXPECT_EQ(dialog->geometry(), host->rect());
      const QRect panel = dialog->panel()->geometry();
      EXPECT_TRUE(host->rect().contains(panel)) << qPrintable(dialog->objectName());
      EXPECT_LE((panel.center() - host->rect().center()).manhattanLength(), 2);
      // The whole title shows: the panel is as tall as its content asks.
      EXPECT_GE(panel.height(), dialog->panel()->minimumSizeHint().height());
      dialog->cancel();
    }
    app.reset();
  }
}

// What the scaled window repaints: the viewport's paint regions, in window pixels.
class PaintRegions : public QObject {
 public:
  explicit PaintRegions(QWidget* viewport, const KitEdit* field = nullptr) : field(field) {
    viewport->installEventFilter(this);
  }
  const KitEdit* field;
  std::vector<QRegion> regions;
  std::vector<bool> caret_shown;  // the field's caret as each paint found it
  std::function<void()> on_paint;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      regions.push_back(static_cast<QPaintEvent*>(event)->region());
      caret_shown.push_back(field && field->caret_on());
      if (on_paint) on_paint();
    }
    return false;
  }
};

// A bare interface of phone size with the kit's field, in the scaled window.
// The system's caret blink period for a test, restored after it.
struct FlashTime {
  const int was = QApplication::cursorFlashTime();
  explicit FlashTime(int ms) { QApplication::setCursorFlashTime(ms); }
  ~FlashTime() { QApplication::setCursorFlashTime(was); }
};

struct ScaledField {
  QWidget root;
  KitEdit* field = new KitEdit(Qt::red, &root);
  std::unique_ptr<PhoneWindow> window;

  explicit ScaledField(double scale) {
    root.resize(App::WINDOW_WIDTH, App::WINDOW_HEIGHT);
    field->setGeometry(100, 600, 800, 120);
    window = std::make_unique<PhoneWindow>(&root, App::WINDOW_WIDTH, App::WINDOW_HEIGHT, scale);
  }
  // Shows the window as the active one, ready to draw.
  bool show_active() {
    window->show();
    QApplication::setActiveWindow(window.get());
    return QTest::qWaitForWindowExposed(window.get());
  }
  // The field as the window shows it.
  QRect field_in_window() const {
    return window->mapFromScene(QRectF(field->geometry())).boundingRect();
  }
};

// Runs the real event loop until paints has grown by count (or timeout_ms passed: -1),
// counting the loop's turns.
int turns_for_paints(PaintRegions& paints, size_t count, int timeout_ms = 5000) {
  const size_t until = paints.regions.size() + count;
  int turns = 0;
  QEventLoop loop;
  paints.on_paint = [&] {
    if (paints.regions.size() >= until) loop.quit();
  };
  QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
  const auto counting = QObject::connect(QAbstractEventDispatcher::instance(),
                                         &QAbstractEventDispatcher::awake, [&] { ++turns; });
  loop.exec();
  QObject::disconnect(counting);
  paints.on_paint = nullptr;
  return paints.regions.size() >= until ? turns : -1;
}

TEST(PhoneWindowRepaint, ACursorBlinkRepaintsOnlyTheCursorAtEveryScale) {
  const FlashTime flash(100);
  for (const double scale : {0.5, 0.75, 1.0}) {
    SCOPED_TRACE(scale);
    ScaledField shown(scale);
    ASSERT_TRUE(shown.show_active());
    shown.field->setFocus();
    PaintRegions paints(shown.window->viewport(), shown.field);
    // The blink toggles the cursor a few times; every repaint after the first settles is
    // the cursor's rectangle only, showing and hiding it in turn.
    ASSERT_TRUE(QTest::qWaitFor([&] { return paints.regions.size() >= 4; }, 3000));
    const QRect field = shown.field_in_window();
    for (size_t i = 2; i < paints.regions.size(); ++i) {
      const QRect painted = paints.regions[i].boundingRect();
      EXPECT_TRUE(field.adjusted(-3, -3, 3, 3).contains(painted)) << i;
      EXPECT_LE(painted.width(), 16) << i;
      EXPECT_NE(paints.caret_shown[i], paints.caret_shown[i - 1]) << i;
    }
    // Each toggle is drawn in the turn of the loop its timer woke: no update travels on
    // through the scene and the view a turn at a time.
    constexpr size_t TOGGLES = 6;
    const int turns = turns_for_paints(paints, TOGGLES);
    ASSERT_GE(turns, 0) << "the caret stopped blinking";
    EXPECT_LE(turns, int(TOGGLES) + 2);  // room for a stray event or two
    // Typing shows it solid; losing the focus hides it and ends the blink, even where Qt
    // does not tell the field (clearFocus inside a scene).
    QTest::keyClick(shown.field, Qt::Key_A);
    EXPECT_TRUE(shown.field->caret_on());
    shown.field->clearFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.field->hasFocus(); }, 1000));
    turns_for_paints(paints, 1000, 300);  // the caret drawn away
    EXPECT_EQ(turns_for_paints(paints, 1, 200), -1) << "no blink without the focus";
  }
}

// The pixels of the window where the field's caret goes, the caret's neighbours included (the
// field's frame, which focus colours, left out).
QImage caret_pixels(const ScaledField& shown) {
  const QRect around = shown.field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
  const QRect caret(shown.field->caret_x() - 6, around.top(), 12, around.height());
  const QRect in_window =
      shown.window->mapFromScene(QRectF(caret.translated(shown.field->pos()))).boundingRect();
  return shown.window->viewport()->grab(in_window).toImage();
}

// Only the kit's caret shows, in the accent colour on whole pixels: Qt's own (an inverted
// hairline where the window scales) is never drawn, and the caret's hidden half shows the field
// as it is without focus.
TEST(PhoneWindowRepaint, TheCaretIsTheAccentLineAloneAtEveryScale) {
  const FlashTime flash(200);
  for (const double scale : {0.5, 0.75, 1.0}) {
    SCOPED_TRACE(scale);
    ScaledField shown(scale);
    shown.field->setText("demo");
    ASSERT_TRUE(shown.show_active());
    const QImage unfocused = caret_pixels(shown);
    shown.field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.field->caret_on(); }, 3000));
    EXPECT_EQ(caret_pixels(shown), unfocused) << "the hidden half draws no caret";
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.field->caret_on(); }, 3000));
    const QImage on = caret_pixels(shown);
    ASSERT_EQ(on.size(), unfocused.size());
    int accent = 0;
    for (int y = 0; y < on.height(); ++y)
      for (int x = 0; x < on.width(); ++x) {
        if (on.pixel(x, y) == unfocused.pixel(x, y)) continue;
        EXPECT_EQ(QColor(on.pixel(x, y)), QColor(Qt::red)) << x << "," << y;
        ++accent;
      }
    EXPECT_GT(accent, 0) << "the shown half draws the caret";
  }
}

TEST(PhoneWindowRepaint, AnEmojiTickRepaintsOnlyTheMovingPicture) {
  constexpr int EMOJI_PX = 37;
  for (const double scale : {0.5, 1.0}) {
    SCOPED_TRACE(scale);
    QWidget root;
    root.resize(App::WINDOW_WIDTH, App::WINDOW_HEIGHT);
    auto* label = new RichLabel(&root);
    label->set_markup("Привет " + ChatEmoji::bbcode(":ky_laugh:", EMOJI_PX) + " всем");
    label->setGeometry(60, 900, 900, 80);
    PhoneWindow window(&root, App::WINDOW_WIDTH, App::WINDOW_HEIGHT, scale);
    PaintRegions paints(window.viewport());
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !paints.regions.empty(); }, 3000));
    ASSERT_EQ(label->animated_pictures(), 1);
    EmojiTicker ticker;
    ticker.watch(label, true);
    // The window's first update after it shows still covers all of it; the ticks after it
    // are what an idle screen with a moving emoji costs.
    for (int round = 0; round < 2; ++round) {
      paints.regions.clear();
      ASSERT_EQ(ticker.tick(ChatEmoji::FRAME_SEC), 1);
      ASSERT_TRUE(QTest::qWaitFor([&] { return !paints.regions.empty(); }, 3000));
    }
    const QRect shown_label =
        window.mapFromScene(QRectF(label->geometry())).boundingRect().adjusted(-3, -3, 3, 3);
    for (const QRegion& region : paints.regions) {
      const QRect painted = region.boundingRect();
      EXPECT_TRUE(shown_label.contains(painted));
      EXPECT_LE(painted.width(), EMOJI_PX * scale + 8);
      EXPECT_LE(painted.height(), EMOJI_PX * scale + 8);
    }
  }
}

// Walks the accessible tree from top down to the object's interface; null when not reachable.
QAccessibleInterface* reach(QAccessibleInterface* top, QObject* object, int depth = 0) {
  if (!top || depth > 40) return nullptr;
  if (top->object() == object) return top;
  for (int i = 0; i < top->childCount(); ++i)
    if (QAccessibleInterface* found = reach(top->child(i), object, depth + 1)) return found;
  return nullptr;
}

// The app's own interfaces (a painted list, a rich label) report the size they really have in
// the scaled window, as Qt's own do once the window wraps them.
TEST(PhoneWindowAccessibility, TheAppsOwnInterfacesReportTheirScaledSize) {
  for (const double scale : {0.5, 0.75}) {
    SCOPED_TRACE(scale);
    QWidget root;
    root.resize(App::WINDOW_WIDTH, App::WINDOW_HEIGHT);
    auto* label = new RichLabel(&root);
    label->set_markup("Привет всем");
    label->setGeometry(60, 200, 900, 80);
    auto* list = new RowList({.count = [] { return 0; }}, RowList::SPACING, &root);
    list->setGeometry(40, 400, 1000, 600);
    PhoneWindow window(&root, App::WINDOW_WIDTH, App::WINDOW_HEIGHT, scale);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QPoint shown = window.mapToGlobal(QPoint(0, 0));
    for (QWidget* widget : std::vector<QWidget*>{label, list}) {
      SCOPED_TRACE(widget->metaObject()->className());
      QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
      ASSERT_NE(iface, nullptr);
      const QRect expected =
          window.mapFromScene(QRectF(widget->geometry())).boundingRect().translated(shown);
      const QRect reported = iface->rect();
      EXPECT_LE((reported.topLeft() - expected.topLeft()).manhattanLength(), 2);
      EXPECT_LE(std::abs(reported.width() - expected.width()), 2);
      EXPECT_LE(std::abs(reported.height() - expected.height()), 2);
    }
  }
}

TEST_F(PhoneWindowTest, TheShownWindowIsTheAccessibleWindowAtItsRealScaledSize) {
  start_server();
  for (const double scale : {0.5, 0.75}) {
    SCOPED_TRACE(scale);
    app = std::make_unique<App>();
    PhoneWindow window(app.get(), App::WINDOW_WIDTH, App::WINDOW_HEIGHT, scale);
    window.show();
    ASSERT_TRUE(wait_screen("login"));
    const QRect shown(window.mapToGlobal(QPoint(0, 0)), window.size());

    QAccessibleInterface* top = QAccessible::queryAccessibleInterface(&window);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->role(), QAccessible::Window);
    EXPECT_EQ(top->rect(), shown);
    ASSERT_EQ(top->childCount(), 1) << "the interface, nothing of the view itself";
    QAccessibleInterface* root = top->child(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->object(), app.get());
    EXPECT_EQ(root->parent(), top);
    EXPECT_LE((root->rect().topLeft() - shown.topLeft()).manhattanLength(), 2);
    EXPECT_EQ(root->rect().size(), shown.size());

    // A control deep inside is reached through the shown window, where it really is.
    auto* button = ui<QPushButton>("login_button");
    ASSERT_NE(button, nullptr);
    QAccessibleInterface* control = reach(top, button);
    ASSERT_NE(control, nullptr) << "reachable from the shown window";
    const QRectF in_app(button->mapTo(app.get(), QPoint(0, 0)), button->size());
    const QRect expected = window.mapFromScene(in_app).boundingRect().translated(shown.topLeft());
    const QRect reported = control->rect();
    EXPECT_LE((reported.topLeft() - expected.topLeft()).manhattanLength(), 2);
    EXPECT_LE(std::abs(reported.width() - expected.width()), 2);
    EXPECT_LE(std::abs(reported.height() - expected.height()), 2);
    EXPECT_TRUE(shown.contains(reported));
    EXPECT_EQ(top->childAt(reported.center().x(), reported.center().y()), root);
    // The application shows that window only: the interface is not a window apart.
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(application->role(), QAccessible::Application);
    std::vector<QObject*> windows;
    for (int i = 0; i < application->childCount(); ++i)
      windows.push_back(application->child(i)->object());
    EXPECT_EQ(windows, std::vector<QObject*>{&window});
    EXPECT_EQ(application->indexOfChild(top), 0);
    EXPECT_EQ(top->parent(), application);
    app.reset();
  }
}

}  // namespace
}  // namespace vorn::test
