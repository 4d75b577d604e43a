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

  // Every text the list shows, one label per line.
  QStringList texts() const {
    QStringList out;
    for (QLabel* label : find<QWidget>("admin_list")->findChildren<QLabel*>())
      if (!label->text().isEmpty()) out << seen(label->text());
    return out;
  }
  bool shows(const QString& text) const { return texts().contains(text); }

  int answers = 0;
};

}  // namespace vorn::test
