#include "kit/row_list.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <vector>

#include "kit/key_focus.h"
#include "kit/pull_scroll.h"
#include "kit_fixture.h"

namespace vorn::test {
namespace {

// A row as the long lists build them: a card with a text and a button that acts on the item
// the row shows now.
class TestRow : public QFrame {
 public:
  TestRow(const Widgets& w, std::vector<int>& clicked) {
    set_variation(this, "Card");
    auto* row = new QHBoxLayout(this);
    text = w.label(QString());
    row->addWidget(text, 1);
    button = w.button(
        "✉", [this, &clicked] { clicked.push_back(item); }, "FlatButton");
    row->addWidget(button);
  }
  QLabel* text = nullptr;
  QPushButton* button = nullptr;
  int item = -1;
};

// 2000 items in a pull list of an 800 px high window; every seventh has a long text that
// wraps over several lines.
class RowListTest : public KitTest {
 protected:
  static constexpr int ITEMS = 2000;

  void SetUp() override {
    KitTest::SetUp();
    for (int i = 0; i < ITEMS; ++i) texts_.push_back(text_for(i, "Игрок"));
    list_ = new RowList({.count = [this] { return int(texts_.size()); },
                         .kind = [this](int i) { return texts_[size_t(i)].size() > 40 ? 1 : 0; },
                         .make = [this](int) { return new TestRow(w_, clicked_); },
                         .fill =
                             [this](QWidget* widget, int i) {
                               auto* row = static_cast<TestRow*>(widget);
                               row->item = i;
                               row->text->setText(texts_[size_t(i)]);
                               ++fills_;
                             }},
                        12);
    pull_ = w_.pull(list_, [this] { ++refreshes_; });
    auto* layout = new QVBoxLayout(root_.get());
    layout->addWidget(pull_);
    root_->resize(1080, 800);
    root_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root_.get()));
  }

  static QString text_for(int i, const QString& name) {
    QString text = QStringLiteral("%1 %2").arg(name).arg(i);
    if (i % 7 == 3)
      text += QString(" — длинная подпись, которая не помещается в одну строку").repeated(4);
    return text;
  }

  QScrollBar* bar() const { return pull_->area()->verticalScrollBar(); }
  TestRow* row(int i) const { return static_cast<TestRow*>(list_->row_at(i)); }
  // The item whose row holds the view's top edge.
  int top_item() const {
    for (int i : list_->shown())
      if (row(i)->geometry().bottom() >= bar()->value()) return i;
    return -1;
  }

  std::vector<QString> texts_;
  std::vector<int> clicked_;
  RowList* list_ = nullptr;
  PullScroll* pull_ = nullptr;
  int fills_ = 0;
  int refreshes_ = 0;
};

TEST_F(RowListTest, ScrollingEndToEndKeepsTheRowsBoundedAndEndsOnTheLastRowWhole) {
  const int view = pull_->area()->viewport()->height();
  int most_made = 0;
  int most_shown = 0;
  while (bar()->value() < bar()->maximum()) {
    bar()->setValue(bar()->value() + view / 3);
    most_made = std::max(most_made, list_->rows_made());
    most_shown = std::max(most_shown, int(list_->shown().size()));
    // Every built row shows the text of its own item.
    for (int i : list_->shown()) ASSERT_EQ(row(i)->text->text(), texts_[size_t(i)]) << i;
  }
  // The view and its margins hold about a dozen rows, whatever the length of the list.
  EXPECT_LT(most_shown, 40);
  EXPECT_LT(most_made, 60);

  TestRow* last = row(ITEMS - 1);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->text->text(), texts_.back());
  EXPECT_TRUE(last->isVisible());
  // The last row ends where the list ends, inside the view.
  EXPECT_EQ(last->geometry().bottom() + 1, list_->total_height());
  EXPECT_EQ(bar()->value() + view, list_->total_height());
  EXPECT_GE(last->height(), last->heightForWidth(last->width()));
  // Rows do not overlap.
  const std::vector<int> shown = list_->shown();
  for (size_t k = 1; k < shown.size(); ++k)
    EXPECT_EQ(row(shown[k - 1])->geometry().bottom() + 1 + 12, row(shown[k])->geometry().top());
}

TEST_F(RowListTest, WrappedRowsAreMeasuredAtTheirRealHeight) {
  list_->scroll_to(500);
  // Item 500 wraps (500 % 7 == 3), 501 does not.
  const int wrapped = 500;
  ASSERT_NE(row(501), nullptr);
  ASSERT_NE(row(wrapped), nullptr);
  EXPECT_GT(row(wrapped)->height(), row(501)->height() + 20);
  EXPECT_EQ(row(wrapped)->height(), row(wrapped)->heightForWidth(row(wrapped)->width()));

  // A narrower list wraps more: the rows on screen measure again at the new width.
  const int before = row(wrapped)->height();
  root_->resize(600, 800);
  QApplication::processEvents();
  ASSERT_NE(row(wrapped), nullptr);
  EXPECT_GT(row(wrapped)->height(), before);
  for (int i : list_->shown())
    EXPECT_EQ(row(i)->height(), row(i)->heightForWidth(row(i)->width())) << i;
}

TEST_F(RowListTest, AResetWhileScrolledKeepsThePositionAndShowsTheNewItems) {
  list_->scroll_to(1200);
  const int value = bar()->value();
  const int top = top_item();
  for (int i = 0; i < ITEMS; ++i) texts_[size_t(i)] = text_for(i, "Гость");
  const int made = list_->rows_made();
  list_->reset();
  EXPECT_EQ(bar()->value(), value);
  EXPECT_EQ(top_item(), top);
  EXPECT_EQ(list_->rows_made(), made);  // the same rows, filled again
  for (int i : list_->shown()) EXPECT_EQ(row(i)->text->text(), texts_[size_t(i)]);

  // A shorter list clamps the position and still ends whole.
  texts_.resize(50);
  list_->reset();
  EXPECT_EQ(bar()->value(), bar()->maximum());
  ASSERT_NE(row(49), nullptr);
  EXPECT_EQ(row(49)->geometry().bottom() + 1, list_->total_height());
}

TEST_F(RowListTest, AHiddenListFillsNoRowAndShowsItsItemsWhereItWasScrolledOnceShown) {
  pull_->hide();
  const int fills = fills_;
  for (int i = 0; i < ITEMS; ++i) texts_[size_t(i)] = text_for(i, "Гость");
  list_->reset();
  list_->scroll_to(1200);
  EXPECT_EQ(fills_, fills) << "a hidden list fills and measures nothing";
  EXPECT_TRUE(list_->shown().empty());

  pull_->show();
  QApplication::processEvents();
  EXPECT_EQ(top_item(), 1200);
  ASSERT_FALSE(list_->shown().empty());
  for (int i : list_->shown()) {
    EXPECT_EQ(row(i)->text->text(), texts_[size_t(i)]) << i;
    EXPECT_TRUE(row(i)->isVisible()) << i;
  }
}

TEST_F(RowListTest, AButtonOnAReusedRowActsOnTheItemItShows) {
  QWidget* first_row = row(0);
  list_->scroll_to(1500);
  ASSERT_EQ(row(0), nullptr);
  // The widget that showed item 0 now shows another item.
  int reused_item = -1;
  for (int i : list_->shown())
    if (row(i) == first_row) reused_item = i;
  ASSERT_GE(reused_item, 1500 - 20);
  QTest::mouseClick(row(reused_item)->button, Qt::LeftButton);
  QTest::mouseClick(row(1501)->button, Qt::LeftButton);
  EXPECT_EQ(clicked_, (std::vector<int>{reused_item, 1501}));
}

TEST_F(RowListTest, ADragOnARowScrollsAndAPullAtTheTopRefreshes) {
  QPointingDevice* touch = QTest::createTouchDevice();
  auto drag = [&](int dy) {
    QWidget* target = root_.get();
    const QPoint start = row(1)->mapTo(target, QPoint(100, 20)) + QPoint(0, dy < 0 ? 300 : 0);
    QTest::touchEvent(target, touch).press(0, start, target);
    for (int moved = 0; moved != dy;) {
      moved += dy > 0 ? 10 : -10;
      QTest::touchEvent(target, touch).move(0, start + QPoint(0, moved), target);
    }
    QTest::touchEvent(target, touch).release(0, start + QPoint(0, dy), target);
  };
  drag(200);
  EXPECT_EQ(refreshes_, 1);
  drag(-300);
  EXPECT_EQ(bar()->value(), 300);
  EXPECT_EQ(refreshes_, 1);
}

TEST_F(RowListTest, ARowThatWasEmptyShowsWhatAFillAddsLater) {
  // A row whose content the fill rebuilds: empty at first, then a card added to it while it
  // is on screen.
  int lines = 0;
  auto* list = new RowList({.count = [] { return 2; },
                            .kind = {},
                            .make = [this](int) { return w_.vbox(0); },
                            .fill =
                                [&](QWidget* widget, int) {
                                  auto* box = static_cast<VBox*>(widget);
                                  while (QLayoutItem* item = box->box()->takeAt(0)) {
                                    delete item->widget();
                                    delete item;
                                  }
                                  for (int i = 0; i < lines; ++i) box->add(w_.label("Строка"));
                                }},
                           12);
  PullScroll* pull = w_.pull(list, {});
  pull_->hide();
  root_->layout()->addWidget(pull);
  pull->show();
  ASSERT_TRUE(list->isVisible());
  EXPECT_EQ(list->total_height(), 12);
  lines = 2;
  list->reset();
  ASSERT_NE(list->row_at(0), nullptr);
  EXPECT_GT(list->row_at(0)->height(), 40);
  EXPECT_TRUE(list->row_at(0)->findChild<QLabel*>()->isVisibleTo(list));
}

// Painted rows: 100 px each, a colour per item, one button at the right named after the item.
class SquaresPainter : public RowPainter {
 public:
  static constexpr int HEIGHT = 100;
  static QColor color_of(int index) { return QColor::fromHsv(index * 37 % 360, 200, 200); }

  int height(int, int) override { return HEIGHT; }
  void paint(QPainter& painter, const QRect& rect, int index, int pressed) override {
    painted.push_back(index);
    painter.fillRect(rect, pressed == 0 ? QColor(Qt::white) : color_of(index));
  }
  std::vector<RowPart> parts(int index, const QSize& size) override {
    return {{QRect(size.width() - 90, 8, 84, 84), QStringLiteral("Открыть %1").arg(index)}};
  }
  void tap(int index, int part) override { taps.push_back({index, part}); }
  bool long_press(int index, int) override {
    longs.push_back(index);
    return true;
  }
  QString text(int index) override { return QStringLiteral("Строка %1").arg(index); }
  void prepare(int index, const QSize& size, qreal) override {
    prepared.push_back(index);
    EXPECT_EQ(size.height(), HEIGHT);
  }

  std::vector<int> prepared;
  std::vector<int> painted;
  std::vector<std::pair<int, int>> taps;
  std::vector<int> longs;
};

// 2000 items, every tenth a widget row (TestRow), the others painted.
class PaintedRowsTest : public RowListTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    for (int i = 0; i < ITEMS; ++i) texts_.push_back(text_for(i, "Игрок"));
    list_ = new RowList(
        {.count = [this] { return int(texts_.size()); },
         .kind = [](int i) { return i % 10 == 0 ? 0 : 1; },
         .make = [this](int) { return new TestRow(w_, clicked_); },
         .fill = [](QWidget* widget,
                    int i) { static_cast<TestRow*>(widget)->text->setText(QString::number(i)); },
         .painter = [this](int kind) -> RowPainter* {
           if (kind == 0) return nullptr;
           painter_ = new SquaresPainter;
           return painter_;
         }},
        12);
    list_->set_fill(QColor(1, 2, 3));
    pull_ = w_.pull(list_, {});
    (new QVBoxLayout(root_.get()))->addWidget(pull_);
    root_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root_.get()));
    ASSERT_NE(painter_, nullptr);
  }
  QImage screen() const { return pull_->area()->viewport()->grab().toImage(); }
  QPoint on_screen(const QPoint& in_list) const {
    return list_->mapTo(pull_->area()->viewport(), in_list);
  }
  SquaresPainter* painter_ = nullptr;
};

TEST_F(PaintedRowsTest, PaintedRowsHaveNoWidgetAndAreDrawnAtTheirPlaceWithTheFillBetween) {
  list_->scroll_to(1001);
  EXPECT_EQ(list_->row_at(1001), nullptr);
  EXPECT_TRUE(list_->painted(1001));
  EXPECT_FALSE(list_->painted(1010));
  EXPECT_NE(list_->row_at(1010), nullptr);
  EXPECT_EQ(list_->row_rect(1001).height(), SquaresPainter::HEIGHT);
  const QImage image = screen();
  for (int i : {1001, 1005}) {
    const QPoint middle = on_screen(list_->row_rect(i).center());
    EXPECT_TRUE(color_is(image.pixelColor(middle), SquaresPainter::color_of(i))) << i;
    const QPoint gap = on_screen(list_->row_rect(i).bottomLeft() + QPoint(10, 6));
    EXPECT_TRUE(color_is(image.pixelColor(gap), QColor(1, 2, 3))) << i;
  }
  // Scrolling the whole list builds widgets for the widget rows on screen only.
  QScrollBar* bar = pull_->area()->verticalScrollBar();
  int most = 0;
  for (bar->setValue(0); bar->value() < bar->maximum(); bar->setValue(bar->value() + 300))
    most = std::max(most, list_->rows_made());
  EXPECT_LE(most, 6);
}

TEST_F(PaintedRowsTest, AScrollPaintsOnlyTheRowsThatComeIntoView) {
  list_->scroll_to(501);
  QApplication::processEvents();
  painter_->painted.clear();
  pull_->area()->verticalScrollBar()->setValue(pull_->area()->verticalScrollBar()->value() + 30);
  QApplication::processEvents();
  // The view shows about eight rows; what was drawn moved, and only the new strip was painted.
  ASSERT_FALSE(painter_->painted.empty());
  EXPECT_LE(painter_->painted.size(), 2u);
}

TEST_F(PaintedRowsTest, ATapActsOnThePartItBeganOnAndAMoveOrALongPressTapsNothing) {
  list_->scroll_to(41);
  const QPoint button = list_->part_rect(42, 0).center();
  QTest::mousePress(list_, Qt::LeftButton, {}, button);
  // Held down, the part is drawn pressed.
  EXPECT_TRUE(color_is(screen().pixelColor(on_screen(button)), Qt::white));
  QTest::mouseRelease(list_, Qt::LeftButton, {}, button);
  QTest::mouseClick(list_, Qt::LeftButton, {}, list_->row_rect(43).center() - QPoint(200, 0));
  EXPECT_EQ(painter_->taps, (std::vector<std::pair<int, int>>{{42, 0}, {43, -1}}));

  painter_->taps.clear();
  QTest::mousePress(list_, Qt::LeftButton, {}, button);
  QTest::mouseMove(list_, button + QPoint(0, 40));
  QTest::mouseRelease(list_, Qt::LeftButton, {}, button + QPoint(0, 40));
  QTest::mousePress(list_, Qt::LeftButton, {}, button);
  advance(RowList::LONG_PRESS_SEC + 0.05);
  QTest::mouseRelease(list_, Qt::LeftButton, {}, button);
  EXPECT_TRUE(painter_->taps.empty());
  EXPECT_EQ(painter_->longs, std::vector<int>{42});

  // A finger that scrolls the list from the part and stays down past the long-press time
  // neither taps nor long-presses it.
  painter_->longs.clear();
  QPointingDevice* finger = QTest::createTouchDevice();
  QWidget* window = root_.get();
  const QPoint start = list_->mapTo(window, button);
  QTest::touchEvent(window, finger).press(0, start, window);
  for (int dy = 10; dy <= 100; dy += 10)
    QTest::touchEvent(window, finger).move(0, start - QPoint(0, dy), window);
  advance(RowList::LONG_PRESS_SEC + 0.05);
  QTest::touchEvent(window, finger).release(0, start - QPoint(0, 100), window);
  EXPECT_TRUE(painter_->taps.empty());
  EXPECT_TRUE(painter_->longs.empty());
}

// What a screen reader finds among a list interface's children: the painted row (a list item)
// with that name, null for none.
QAccessibleInterface* row_named(QAccessibleInterface* list, const QString& name) {
  for (int i = 0; i < list->childCount(); ++i)
    if (QAccessibleInterface* child = list->child(i);
        child && child->role() == QAccessible::ListItem && child->text(QAccessible::Name) == name)
      return child;
  return nullptr;
}

TEST_F(PaintedRowsTest, AScreenReaderSeesEachPaintedRowAsAnItemWithItsPartsAsButtons) {
  list_->scroll_to(61);
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(list_);
  ASSERT_NE(list, nullptr);
  QAccessibleInterface* row = row_named(list, "Строка 62");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->parent(), list);
  EXPECT_GE(list->indexOfChild(row), 0);
  EXPECT_EQ(row->rect().size(), QSize(list_->width(), SquaresPainter::HEIGHT));
  ASSERT_EQ(row->childCount(), 1);
  QAccessibleInterface* part = row->child(0);
  EXPECT_EQ(part->role(), QAccessible::Button);
  EXPECT_EQ(part->text(QAccessible::Name), "Открыть 62");
  EXPECT_EQ(part->rect().size(), QSize(84, 84));
  EXPECT_EQ(part->parent(), row);
  EXPECT_EQ(row->indexOfChild(part), 0);
  EXPECT_EQ(row->childAt(part->rect().center().x(), part->rect().center().y()), part);
  part->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  // The row's own press is its first part's.
  row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(painter_->taps, (std::vector<std::pair<int, int>>{{62, 0}, {62, 0}}));
}

// Rows known by their key: players whose rows say "<name>, <line>" with a "+" that adds them.
class KeyedPainter : public RowPainter {
 public:
  explicit KeyedPainter(std::vector<std::pair<QString, QString>>& people) : _people(people) {}
  int height(int, int) override { return 100; }
  void paint(QPainter& painter, const QRect& rect, int, int) override {
    painter.fillRect(rect, Qt::gray);
  }
  std::vector<RowPart> parts(int index, const QSize& size) override {
    return {
        {QRect(size.width() - 90, 8, 84, 84), "Добавить " + _people[size_t(index)].first, "add"}};
  }
  void tap(int index, int) override { added.push_back(_people[size_t(index)].first); }
  QString text(int index) override {
    return _people[size_t(index)].first + '\n' + _people[size_t(index)].second;
  }
  QString key(int index) override { return _people[size_t(index)].first; }

  std::vector<QString> added;

 private:
  std::vector<std::pair<QString, QString>>& _people;
};

// Rows of plain lines, without keys.
class TextRows : public RowPainter {
 public:
  explicit TextRows(std::vector<QString>& lines) : _lines(lines) {}
  int height(int, int) override { return 40; }
  void paint(QPainter&, const QRect&, int, int) override {}
  QString text(int index) override { return _lines[size_t(index)]; }

 private:
  std::vector<QString>& _lines;
};

class KeyedRowsTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    people_ = {{"Ansa", "Lv 10"}, {"Borin", "Lv 20"}, {"Cato", "Lv 30"}};
    list_ = new RowList({.count = [this] { return int(people_.size()); },
                         .painter = [this](int) { return painter_ = new KeyedPainter(people_); }});
    (new QVBoxLayout(root_.get()))->addWidget(w_.pull(list_, {}));
    root_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root_.get()));
    iface_ = QAccessible::queryAccessibleInterface(list_);
  }
  void insert(int at, const QString& name) {
    people_.insert(people_.begin() + at, {name, "Lv 1"});
    list_->reset();
  }
  std::vector<std::pair<QString, QString>> people_;
  RowList* list_ = nullptr;
  KeyedPainter* painter_ = nullptr;
  QAccessibleInterface* iface_ = nullptr;
};

TEST_F(KeyedRowsTest, AHeldRowFollowsItsRecordThroughInsertRefreshAndRemove) {
  QAccessibleInterface* ansa = row_named(iface_, "Ansa, Lv 10");
  ASSERT_NE(ansa, nullptr);
  QAccessibleInterface* add = ansa->child(0);
  ASSERT_EQ(add->text(QAccessible::Name), "Добавить Ansa");

  // A row inserted above: the held objects still show Ansa, and are the list's objects for her.
  insert(0, "Anen");
  EXPECT_EQ(list_->find("Ansa"), 1);
  EXPECT_EQ(ansa->text(QAccessible::Name), "Ansa, Lv 10");
  EXPECT_EQ(add->text(QAccessible::Name), "Добавить Ansa");
  EXPECT_EQ(row_named(iface_, "Ansa, Lv 10"), ansa);
  EXPECT_EQ(iface_->indexOfChild(ansa), 1);
  EXPECT_EQ(ansa->rect(),
            QRect(list_->mapToGlobal(list_->row_rect(1).topLeft()), list_->row_rect(1).size()));
  add->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(painter_->added, std::vector<QString>{"Ansa"});

  // Refreshed with new content: the same object says it.
  people_[1].second = "Lv 11";
  list_->refill(1);
  EXPECT_EQ(ansa->text(QAccessible::Name), "Ansa, Lv 11");
  EXPECT_EQ(row_named(iface_, "Ansa, Lv 11"), ansa);

  // Gone: the objects are invalid and press nothing, though another row now stands there.
  people_.erase(people_.begin() + 1);
  list_->reset();
  EXPECT_TRUE(add->state().invalid || !add->isValid());
  EXPECT_FALSE(ansa->isValid());
  add->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(painter_->added, std::vector<QString>{"Ansa"});
}

TEST_F(KeyedRowsTest, RowsWithoutAKeyAreKnownByWhatTheySayAndRepeatsByTheirOrder) {
  std::vector<QString> lines = {"Загрузка…", "Ничего", "Загрузка…"};
  auto* plain = new RowList({.count = [&] { return int(lines.size()); },
                             .painter = [&](int) -> RowPainter* { return new TextRows(lines); }});
  std::unique_ptr<RowList> owner(plain);
  EXPECT_EQ(plain->key_of(0), "0|Загрузка…");
  EXPECT_EQ(plain->key_of(2), "0|Загрузка…#2");
  EXPECT_EQ(plain->find("0|Ничего"), 1);
  lines.erase(lines.begin());
  plain->reset();
  EXPECT_EQ(plain->find("0|Ничего"), 0);
  EXPECT_EQ(plain->find("0|Загрузка…#2"), -1);
}

TEST_F(KeyedRowsTest, TheKeyboardMovesARowFocusThatFollowsItsRowAndPressesItsParts) {
  list_->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(list_->hasFocus());
  EXPECT_EQ(list_->focus_row(), 0);
  QTest::keyClick(list_, Qt::Key_Down);
  EXPECT_EQ(list_->key_of(list_->focus_row()), "Borin");
  QAccessibleInterface* focus = iface_->focusChild();
  ASSERT_NE(focus, nullptr);
  EXPECT_EQ(focus->text(QAccessible::Name), "Borin, Lv 20");
  EXPECT_TRUE(focus->state().focused);
  // Enter presses the row's main part; Tab reaches the part, and the next Tab leaves the list.
  QTest::keyClick(list_, Qt::Key_Return);
  QTest::keyClick(list_, Qt::Key_Tab);
  EXPECT_EQ(list_->focus_part(), 0);
  EXPECT_EQ(iface_->focusChild()->text(QAccessible::Name), "Добавить Borin");
  QTest::keyClick(list_, Qt::Key_Space);
  EXPECT_EQ(painter_->added, (std::vector<QString>{"Borin", "Borin"}));
  // Shift+Tab comes back to the row before it leaves the list.
  QTest::keyClick(list_, Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_TRUE(list_->hasFocus());
  EXPECT_EQ(list_->focus_part(), -1);
  // The ring in the accent marks the focused row while the keyboard leads; a click hides it.
  auto ring_shows = [&] {
    const QRect row = list_->row_rect(list_->focus_row());
    const QImage shot = list_->grab(row).toImage();
    return near(shot.pixelColor(int(KeyFocus::RING_WIDTH / 2), row.height() / 2), KeyFocus::color(),
                12);
  };
  QTest::keyClick(list_, Qt::Key_Down);
  QTest::keyClick(list_, Qt::Key_Up);
  EXPECT_TRUE(ring_shows());
  QTest::mouseClick(list_, Qt::LeftButton, {}, list_->row_rect(2).center());
  EXPECT_FALSE(ring_shows());
  // A row inserted above: the focus stays on Borin.
  insert(0, "Anen");
  EXPECT_EQ(list_->key_of(list_->focus_row()), "Borin");
  QTest::keyClick(list_, Qt::Key_End);
  EXPECT_EQ(list_->key_of(list_->focus_row()), "Cato");
  QTest::keyClick(list_, Qt::Key_Home);
  EXPECT_EQ(list_->key_of(list_->focus_row()), "Anen");
  // The focused row goes: the focus is on the row now in its place.
  people_.erase(people_.begin());
  list_->reset();
  EXPECT_EQ(list_->key_of(list_->focus_row()), "Ansa");
}

TEST_F(PaintedRowsTest, RowsNearTheViewArePreparedInFramesWithNothingElseToDo) {
  QScrollBar* bar = pull_->area()->verticalScrollBar();
  bar->setValue(5000);
  painter_->prepared.clear();
  // The frame that placed the rows has had its work; the next ones prepare a few rows each.
  loop_->step(1.0 / 60);
  EXPECT_TRUE(painter_->prepared.empty());
  advance(1.0);
  // Every painted row within half a view of it, once; the view's own first, then below.
  const int view = pull_->area()->viewport()->height();
  std::vector<int> near;
  for (int i = 0; i < list_->count(); ++i) {
    const int top = list_->top_of(i);
    if (list_->painted(i) && top + SquaresPainter::HEIGHT > 5000 - view / 2 &&
        top < 5000 + view + view / 2)
      near.push_back(i);
  }
  std::vector<int> prepared = painter_->prepared;
  std::sort(prepared.begin(), prepared.end());
  EXPECT_EQ(prepared, near);
  EXPECT_EQ(painter_->prepared.front(),
            list_->visible().front() + (list_->painted(list_->visible().front()) ? 0 : 1));
  // Done: nothing more however long the list stays still, until it moves again.
  const size_t done = painter_->prepared.size();
  advance(1.0);
  EXPECT_EQ(painter_->prepared.size(), done);
  bar->setValue(9000);
  advance(0.5);
  EXPECT_GT(painter_->prepared.size(), done);
}

TEST_F(RowListTest, AnEmptyListBuildsNothing) {
  texts_.clear();
  list_->reset();
  EXPECT_TRUE(list_->shown().empty());
  EXPECT_EQ(list_->total_height(), 0);
  EXPECT_EQ(bar()->maximum(), 0);
}

}  // namespace
}  // namespace vorn::test
