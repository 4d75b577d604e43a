#pragma once

// The app with the desktop's push plugin on a private session bus where a stand-in
// notification service answers: the fixture of the desktop notification tests.

#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>

#include "shell/app_fixture.h"
#include "social/notification_service.h"
#include "vorn_push/desktop_push.h"
#include "vorn_push/native_singletons.h"

namespace vorn::test {

// A private session bus for one test: its own dbus-daemon, gone with the object.
class PrivateBus {
 public:
  PrivateBus() {
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    if (daemon.isEmpty()) return;
    process_.start(daemon, {"--session", "--nofork", "--nopidfile", "--print-address=1"});
    if (!process_.waitForStarted(5000)) return;
    if (!QTest::qWaitFor([&] { return process_.canReadLine(); }, 5000)) return;
    address_ = QString::fromUtf8(process_.readLine().trimmed());
  }
  ~PrivateBus() {
    for (const QString& name : names_) QDBusConnection::disconnectFromBus(name);
    process_.kill();
    process_.waitForFinished(5000);
  }
  bool ok() const { return !address_.isEmpty(); }
  QDBusConnection connect(const QString& name) {
    names_ << name;
    return QDBusConnection::connectToBus(address_, name);
  }

 private:
  QProcess process_;
  QString address_;
  QStringList names_;
};

class DesktopPushTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    if (!bus.ok()) GTEST_SKIP() << "no dbus-daemon on this machine";
    QDBusConnection service_bus = bus.connect("notification-service");
    ASSERT_TRUE(service_bus.isConnected());
    ASSERT_TRUE(service_bus.registerService(DesktopPush::SERVICE));
    ASSERT_TRUE(service_bus.registerObject(
        DesktopPush::PATH, &service,
        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    plugin = std::make_unique<DesktopPush>(bus.connect("vorn-plugin"));
    NativeSingletons::add(VornPush::SINGLETON_NAME, plugin.get());
  }
  void TearDown() override {
    AppTest::TearDown();
    plugin.reset();
  }
  // The window goes out of sight, as when minimised: no window of the app is active.
  void deactivate() {
    app->hide();
    ASSERT_TRUE(wait([] { return !DesktopPush::window_active(); }));
  }
  // Another program takes the focus, as on a desktop (hiding alone leaves it where it was on
  // the offscreen platform).
  void focus_elsewhere() {
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(wait([&] { return other.isActiveWindow(); }));
    other.hide();
    deactivate();
  }
  void activate() {
    app->show();
    app->activateWindow();
    ASSERT_TRUE(wait([] { return DesktopPush::window_active(); }));
  }

  // Signs in and enters Aria from the character list.
  void enter_from_list() {
    sign_in();
    click_widget(app->findChild<QWidget*>("char_1001"));
    ASSERT_TRUE(wait([&] { return app->_entered(); }));
  }

  PrivateBus bus;
  NotificationService service;
  std::unique_ptr<DesktopPush> plugin;
};

}  // namespace vorn::test
