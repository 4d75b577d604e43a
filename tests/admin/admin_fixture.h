#pragma once

// The app signed in as the staff account "gm" (character Warden) against the development
// server, with helpers that find the administration screen's widgets by object name, type
// into them as a user does and wait for the server's answers.

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include "admin/admin_confirm.h"
#include "admin/admin_format.h"
#include "admin/admin_screen.h"
#include "kit/pull_scroll.h"
#include "kit/row_list.h"
#include "market/auction_trade.h"
#include "shell/app_fixture.h"
#include "support/seen_text.h"

namespace vorn::test {

class AdminTest : public AppTest {
 protected:
  static constexpr qint64 WARDEN = 1201;

  void enter_staff() {
    start_server();
    start_app();
    count_answers();
    sign_in("gm", "gm");
    click_widget(app->findChild<QWidget*>(QString("char_%1").arg(WARDEN)));
    ASSERT_TRUE(wait([&] { return app->_entered() && app->screen == "home"; }));
  }

  AdminScreen& admin() const { return *app->_admin; }

  template <typename T = QWidget>
  T* find(const QString& name) const {
    return app->_admin ? app->_admin->findChild<T*>(name) : nullptr;
  }

  // Counts the "AppAdmin" answers the app receives (the screen has handled each by then).
  void count_answers() {
    QObject::connect(app->conn, &Connection::packet_received, app.get(),
                     [this](const std::string& action, const Value::Array&) {
                       if (action == "AppAdmin") ++answers;
                     });
  }
  bool wait_answer(int before) {
    return wait([&] { return answers > before; });
  }

  // Opens the screen from the header button and waits for the market view.
  void open_admin() {
    const int before = answers;
    click_widget(app->findChild<QPushButton*>("admin_button"));
    ASSERT_EQ(app->screen, "admin");
    ASSERT_TRUE(wait_answer(before));
  }

  void show_tab(const QString& tab) {
    const int before = answers;
    click_widget(find<QPushButton>("admin_tab_" + tab));
    ASSERT_TRUE(wait_answer(before));
  }

  // Clicks a button of the screen and waits until the server has answered.
  void press(const QString& name) {
    const int before = answers;
    click_widget(find<QPushButton>(name));
    ASSERT_TRUE(wait_answer(before));
  }

  // Replaces the field's text as the keyboard would (any script, unlike QTest::keyClicks).
  void type_into(const QString& name, const QString& text) {
    auto* edit = find<QLineEdit>(name);
    ASSERT_NE(edit, nullptr) << qPrintable(name);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    key_in(edit, text);
  }
  static void key_in(QWidget* widget, const QString& text) {
    for (const QChar ch : text) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(widget, &press);
    }
  }

  QString error_text() const {
    return admin().error_line()->isVisible() ? admin().error_line()->text() : QString();
  }

  // The payload of the last "AppAdmin" the server received.
  Value::Array last_request() const {
    const DevLogEntry* entry = server.last_received("AppAdmin");
    return entry ? entry->payloads : Value::Array{};
  }

  // Every text the list shows: the lines of its painted rows, and a label per line of the rows
  // of controls on screen.
  QStringList texts() const {
    QStringList out;
    RowList* list = admin().list();
    for (int i = 0; i < list->count(); ++i)
      if (list->painted(i)) out << painted_lines(i);
    for (QLabel* label : list->findChildren<QLabel*>())
      if (!label->text().isEmpty() && label->isVisibleTo(list)) out << seen(label->text());
    return out;
  }
  // A painted card's lines (title, main, muted); a muted line may itself hold a line break.
  QStringList painted_lines(int i) const {
    const QStringList parts = seen(admin().list()->text_of(i)).split('\n');
    QStringList lines = parts.mid(0, 2);
    if (parts.size() > 2) lines << parts.mid(2).join('\n');
    return lines;
  }
  // Taps the button of the painted card whose title is title, where the list shows it, and
  // waits until the server has answered.
  void tap_card(const QString& title) {
    RowList* list = admin().list();
    int row = -1;
    for (int i = 0; i < list->count() && row < 0; ++i)
      if (list->painted(i) && painted_lines(i).value(0) == seen(title)) row = i;
    ASSERT_GE(row, 0) << qPrintable(title);
    list->scroll_to(row);
    const QRect button = list->part_rect(row, 0);
    ASSERT_FALSE(button.isEmpty());
    const int before = answers;
    QTest::mouseClick(list, Qt::LeftButton, {}, button.center());
    ASSERT_TRUE(wait_answer(before));
  }
  bool shows(const QString& text) const { return texts().contains(text); }

  int answers = 0;
};

}  // namespace vorn::test
