// The keyboard-only focus ring, the keys every control shares, and the texts screen readers get.
#include "kit/key_focus.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "kit/choice_accessible.h"
#include "kit/rich_label.h"
#include "kit/spoken.h"
#include "kit_fixture.h"

namespace vorn::test {
namespace {

// Shows a field and three buttons in an active window, starting in pointer mode with the focus in
// the field. hidden_ lies between first_ and second_ so that Tab has something to skip.
class KeyFocusTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    KeyFocus::set_color(skin_.color("accent"));
    auto* box = new QVBoxLayout(root_.get());
    edit_ = w_.edit(L::t("Сообщение"));
    first_ = w_.button(L::t("Войти"), [this] { ++pressed_; });
    hidden_ = w_.button("⚙");
    second_ = w_.button("‹");
    for (QWidget* widget : {static_cast<QWidget*>(edit_), static_cast<QWidget*>(first_),
                            static_cast<QWidget*>(hidden_), static_cast<QWidget*>(second_)})
      box->addWidget(widget);
    hidden_->hide();
    root_->show();
    QApplication::setActiveWindow(root_.get());
    // Focus is only reported for the active window, so the checks on focusWidget() would fail if
    // the tests went on before activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(root_.get()));
    edit_->setFocus(Qt::OtherFocusReason);
    QTest::mouseClick(edit_, Qt::LeftButton);  // pointer mode at the start
  }

  // Whether the widget's edge shows the accent ring.
  bool ringed(QWidget* widget) {
    // Samples one pixel, the middle of the top edge one row in. A ring drawn thinner, further in
    // or in a blended colour would need this point or the tolerance of 8 adjusted.
    const QImage image = widget->grab().toImage();
    const QColor accent = KeyFocus::color();
    const QColor edge = image.pixelColor(image.width() / 2, 1);
    return std::abs(edge.red() - accent.red()) < 8 && std::abs(edge.green() - accent.green()) < 8 &&
           std::abs(edge.blue() - accent.blue()) < 8;
  }

  QLineEdit* edit_ = nullptr;
  QPushButton* first_ = nullptr;
  QPushButton* hidden_ = nullptr;
  QPushButton* second_ = nullptr;
  int pressed_ = 0;
};

TEST_F(KeyFocusTest, TabMovesThroughVisibleButtonsAndOnlyThenDrawsTheRing) {
  EXPECT_FALSE(KeyFocus::keyboard());
  QTest::mouseClick(first_, Qt::LeftButton);
  EXPECT_EQ(pressed_, 1);
  EXPECT_EQ(QApplication::focusWidget(), edit_) << "a press leaves the focus in the field";
  EXPECT_FALSE(ringed(first_));

  // Keys go to whichever widget has the focus now, asked afresh each time, because each Tab moves
  // it.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), first_);
  EXPECT_TRUE(KeyFocus::keyboard());
  EXPECT_TRUE(ringed(first_));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), second_) << "the hidden button is skipped";
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), first_);

  // Enter and Space press the focused button.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  // One mouse click earlier, then Return and Space: three presses in all.
  EXPECT_EQ(pressed_, 3);

  // A touch or a click puts the ring away; the focus stays.
  QTest::mouseClick(second_, Qt::LeftButton);
  EXPECT_FALSE(KeyFocus::keyboard());
  EXPECT_FALSE(ringed(first_));
  // Typing is no keyboard navigation: no ring round a clicked field.
  QTest::mouseClick(edit_, Qt::LeftButton);
  // Given explicitly with the mouse reason, so the field has the focus for typing whatever the
  // click did, and letters alone must not switch to keyboard mode.
  edit_->setFocus(Qt::MouseFocusReason);
  QTest::keyClicks(edit_, "abc");
  EXPECT_FALSE(KeyFocus::keyboard());
}

// The first control is the first visible one, so hiding the field passes the role to first_.
// focus_screen leaves the focus alone when it is already inside the screen, as with second_ at the
// end.
TEST_F(KeyFocusTest, AScreenGivesItsFirstControlTheFocusUnlessItHoldsItAlready) {
  EXPECT_EQ(KeyFocus::first_control(root_.get()), edit_);
  edit_->hide();
  EXPECT_EQ(KeyFocus::first_control(root_.get()), first_);
  KeyFocus::focus_screen(root_.get());
  EXPECT_EQ(QApplication::focusWidget(), first_);
  second_->setFocus();
  KeyFocus::focus_screen(root_.get());
  EXPECT_EQ(QApplication::focusWidget(), second_);
}

TEST(SpokenTextTest, DecorationAndDirectionMarksAreNotRead) {
  struct Case {
    const char* shown;
    const char* spoken;
  };
  // Decoration is dropped only at the ends: the star between two letters stays, and so do digits
  // and brackets. A line break is read as a comma. Direction marks are removed without reordering,
  // so the text after U+202E keeps its stored order, "ecilA".
  for (const Case& c :
       {Case{"‹ Назад", "Назад"}, Case{"● Онлайн", "Онлайн"}, Case{"Настроить ›", "Настроить"},
        Case{"⚙", ""}, Case{"➤", ""}, Case{"🔍", ""}, Case{"⚒ 3", "3"}, Case{"Цена ▲", "Цена"},
        Case{"Друзья (3)", "Друзья (3)"}, Case{"\u2068Aria\u2069\nAssassin", "Aria, Assassin"},
        Case{"\u202eecilA", "ecilA"}, Case{"a ★ b", "a ★ b"}}) {
    EXPECT_EQ(spoken_caption(QString::fromUtf8(c.shown)), QString::fromUtf8(c.spoken)) << c.shown;
  }
}

TEST_F(KeyFocusTest, FactoryControlsHaveNamesAndChoicesTheirState) {
  auto name_of = [](QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
  };
  EXPECT_EQ(name_of(edit_), "Сообщение");
  EXPECT_EQ(name_of(w_.button("‹ Назад")), "Назад");
  EXPECT_EQ(name_of(w_.badge(3)), "3 непрочитанных");
  // 21 takes the singular form in Russian, so a plural rule that only tests for 1 would fail here.
  EXPECT_EQ(name_of(w_.badge(21)), "21 непрочитанное");
  EXPECT_EQ(name_of(w_.status_dot("game")), "в игре");

  QPushButton* tab = w_.button("Мир");
  set_choice_kind(tab, ChoiceKind::Tab);
  QAccessibleInterface* tab_face = QAccessible::queryAccessibleInterface(tab);
  EXPECT_EQ(tab_face->role(), QAccessible::PageTab);
  EXPECT_FALSE(tab_face->state().selected);
  set_chosen(tab, true);
  // The interface is asked for again after the change, so the state is read as a screen reader
  // would find it now.
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(tab)->state().selected);

  QPushButton* swatch = w_.skin_swatch(skin_.name, {});
  QAccessibleInterface* swatch_face = QAccessible::queryAccessibleInterface(swatch);
  EXPECT_EQ(swatch_face->role(), QAccessible::RadioButton);
  // The swatch of the skin in use is checked from the start, without set_chosen; the one for
  // another skin is not.
  EXPECT_TRUE(swatch_face->state().checked);
  EXPECT_FALSE(QAccessible::queryAccessibleInterface(w_.skin_swatch("white", {}))->state().checked);
}

TEST_F(KeyFocusTest, ARichLabelReadsItsTextAndItsLinksArePressable) {
  auto* label = new RichLabel(root_.get());
  label->resize(800, 200);
  label->set_markup(
      "Купи [url=item:5]Белое зелье[/url] и [url=emoji:x][img]:/none.png[/img][/url]");
  // An empty name means the link keeps its own text, which is how the first stays "Белое зелье".
  // The second holds only a picture, so it depends on the name given here and adds nothing to the
  // label's text.
  label->set_link_names(
      [](const QString& target) { return target == "emoji:x" ? QString("Улыбка") : QString(); });
  label->show();
  QString activated;
  QObject::connect(label, &RichLabel::link_activated, [&](const QString& t) { activated = t; });
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(label);
  EXPECT_EQ(face->text(QAccessible::Name), "Купи Белое зелье и");
  ASSERT_EQ(face->childCount(), 2);
  EXPECT_EQ(face->child(0)->text(QAccessible::Name), "Белое зелье");
  EXPECT_EQ(face->child(1)->text(QAccessible::Name), "Улыбка");
  EXPECT_EQ(face->indexOfChild(face->child(1)), 1);
  // Pressing through the accessible interface must emit the same signal as a real press, with the
  // link's target rather than its text.
  face->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(activated, "item:5");
  // A link that goes is no longer pressable.
  QAccessibleInterface* held = face->child(1);
  label->set_markup("Пусто");
  EXPECT_FALSE(held->isValid());
  EXPECT_EQ(face->childCount(), 0);
}

}  // namespace
}  // namespace vorn::test
