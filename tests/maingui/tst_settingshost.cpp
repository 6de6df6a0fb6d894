#include "maingui/preferencesqmlwindow.h"

#include "config/velomirasettings.h"
#include "ridudegui/controls/messagebox.h"
#include "tests/support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using velomira::maingui::PreferencesQmlWindow;

namespace {

// Stands in for an upload service client and its authorization signals.
class FakeServiceClient : public QObject
{
    Q_OBJECT

signals:
    void authorizationFailed(QString errorMessage);
    void authorizationSucceeded();
    void authorizationAbandoned();
};

// A settings pane's back-end that counts its refreshes.
class FakePane : public QObject
{
    Q_OBJECT

public:
    int refreshes = 0;

public slots:
    void refreshAll() { ++refreshes; }
};

// The Sensors pane: showing its values again is not reloading the sensors.
class FakeSensorsPane : public FakePane
{
    Q_OBJECT

public:
    int shown = 0;

public slots:
    void refreshDisplay() { ++shown; }
};

} // namespace

class TestSettingsHost : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void folderTestLeavesRiderFilesAlone();
    void unwritableFolderIsAskedAgain();
    void startFolderFallsBackToHome();
    void authorizationIsReportedOnce();
    void handsItselfToTheShell();
    void publishesAndRefreshesItsPanes();

private:
    velomira::test::TestEnvironment m_env;
};

void TestSettingsHost::cleanup() { velomira::ui::setMessageBoxAutoAnswer({}); }

void TestSettingsHost::folderTestLeavesRiderFilesAlone()
{
    QTemporaryDir folder;
    // A rider's own file under the name a write test might pick.
    QFile own(folder.filePath("testfile"));
    QVERIFY(own.open(QIODevice::WriteOnly));
    own.write("keep me");
    own.close();

    QVERIFY(PreferencesQmlWindow::isWritableFolder(folder.path()));
    QVERIFY(own.open(QIODevice::ReadOnly));
    QCOMPARE(own.readAll(), QByteArray("keep me"));
    own.close();
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"testfile"});
    QVERIFY(!PreferencesQmlWindow::isWritableFolder(folder.filePath("missing")));
    QVERIFY(!PreferencesQmlWindow::isWritableFolder(QString()));
}

void TestSettingsHost::unwritableFolderIsAskedAgain()
{
    QTemporaryDir writable;
    // No one, not even an administrator, can make a file here.
    const QString locked = QStringLiteral("/proc");
    QVERIFY(!PreferencesQmlWindow::isWritableFolder(locked));

    velomira::config::VelomiraSettings settings;
    PreferencesQmlWindow host(settings);
    QStringList answers{locked, writable.path()};
    QStringList starts;
    host.setFolderPicker([&](const QString&, const QString& start) {
        starts << start;
        return answers.takeFirst();
    });
    QStringList warnings;
    velomira::ui::setMessageBoxAutoAnswer([&](const velomira::ui::MessageBoxRequest& request) {
        warnings << request.text;
        return int(velomira::ui::Ok);
    });
    QCOMPARE(host.chooseWritableFolder("Choose Ride File Directory", "/start"), writable.path());
    QCOMPARE(warnings.size(), 1);
    QVERIFY(warnings.first().contains(QDir::toNativeSeparators(locked)));
    QCOMPARE(starts, (QStringList{"/start", "/start"}));

    // Cancelling ends the question without a folder.
    answers = QStringList{QString()};
    QCOMPARE(host.chooseWritableFolder("Choose Ride File Directory", "/start"), QString());
}

void TestSettingsHost::startFolderFallsBackToHome()
{
    QTemporaryDir folder;
    QCOMPARE(PreferencesQmlWindow::startFolderFor(folder.path()), folder.path());
    QCOMPARE(PreferencesQmlWindow::startFolderFor(folder.filePath("gone")), QDir::homePath());
    QCOMPARE(PreferencesQmlWindow::startFolderFor(QString()), QDir::homePath());
}

void TestSettingsHost::authorizationIsReportedOnce()
{
    velomira::config::VelomiraSettings settings;
    PreferencesQmlWindow host(settings);
    FakeServiceClient client;
    QStringList reports;
    auto failed = [&](const QString& error) { reports << "failed " + error; };
    auto succeeded = [&] { reports << "connected"; };

    host.reportAuthorizationOnce(&client, failed, succeeded);
    emit client.authorizationFailed("denied");
    host.reportAuthorizationOnce(&client, failed, succeeded);
    // A second request replaces the first, so one success is one box.
    host.reportAuthorizationOnce(&client, failed, succeeded);
    emit client.authorizationSucceeded();
    // Token renewals later emit the same signals and show nothing.
    emit client.authorizationSucceeded();
    emit client.authorizationFailed("expired");
    QCOMPARE(reports, (QStringList{"failed denied", "connected"}));

    // An attempt the client dropped by itself (another rider signed in) is no news to anyone.
    host.reportAuthorizationOnce(&client, failed, succeeded);
    emit client.authorizationAbandoned();
    emit client.authorizationFailed("The sign-in was cancelled");
    QCOMPARE(reports, (QStringList{"failed denied", "connected"}));
}

void TestSettingsHost::handsItselfToTheShell()
{
    velomira::config::VelomiraSettings settings;
    PreferencesQmlWindow host(settings);
    QCOMPARE(host.shellProperties().keys(), QStringList{"settingsHost"});
    QCOMPARE(host.shellProperties().value("settingsHost").value<QObject*>(), &host);
    QVERIFY(host.canCheckForUpdates());
}

void TestSettingsHost::publishesAndRefreshesItsPanes()
{
    velomira::config::VelomiraSettings settings;
    PreferencesQmlWindow host(settings);
    FakePane general;
    QObject about;
    auto* gone = new FakePane;
    host.addPane(QStringLiteral("general"), &general);
    host.addPane(QStringLiteral("about"), &about);
    host.addPane(QStringLiteral("gone"), gone);
    FakeSensorsPane sensors;
    host.addPane(QStringLiteral("sensors"), &sensors);
    delete gone;
    const QVariantMap shell = host.shellProperties();
    QCOMPARE(shell.value("general").value<QObject*>(), &general);
    QCOMPARE(shell.value("about").value<QObject*>(), &about);
    QCOMPARE(shell.value("sensors").value<QObject*>(), &sensors);
    // A pane already gone is left out rather than handed over as nothing.
    QVERIFY(!shell.contains("gone"));
    QCOMPARE(host.pane("sensors"), &sensors);
    QCOMPARE(host.pane("gone"), nullptr);
    QCOMPARE(host.pane("none"), nullptr);
    // A pane without refreshAll() and one already gone are passed over.
    host.refreshPanes();
    host.refreshPanes();
    QCOMPARE(general.refreshes, 2);
    // Each visit of the page shows the sensors again; only a reload asks the hubs.
    QCOMPARE(sensors.shown, 2);
    QCOMPARE(sensors.refreshes, 0);
    host.refreshAllPanes(true);
    QCOMPARE(general.refreshes, 3);
    QCOMPARE(sensors.refreshes, 1);
    QCOMPARE(sensors.shown, 2);
}

QTEST_MAIN(TestSettingsHost)
#include "tst_settingshost.moc"
