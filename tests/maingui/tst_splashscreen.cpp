#include "maingui/splashscreen.h"

#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

using velomira::maingui::SplashScreen;

class TestSplashScreen : public QObject
{
    Q_OBJECT

private slots:
    void equalMessageEmitsOnce();
    void versionAndWindow();
    void centredOnTheScreen_data();
    void centredOnTheScreen();
};

void TestSplashScreen::equalMessageEmitsOnce()
{
    SplashScreen splash;
    QSignalSpy spy(&splash, &SplashScreen::messageChanged);
    splash.showMessage("Loading rides");
    splash.showMessage("Loading rides");
    splash.showMessage("Signing in");
    QCOMPARE(spy.count(), 2);
    QCOMPARE(splash.message(), QStringLiteral("Signing in"));
}

void TestSplashScreen::versionAndWindow()
{
    SplashScreen splash;
    QVERIFY(!splash.version().isEmpty());
    QCOMPARE(splash.version(), splash.property("version").toString());
    QVERIFY(splash.is64Bit());
    QCOMPARE(splash.view()->flags(), Qt::WindowFlags(Qt::FramelessWindowHint));
    QCOMPARE(splash.view()->size(), QSize(960, 480));
    QVERIFY(!splash.view()->isVisible());
}

void TestSplashScreen::centredOnTheScreen_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("corner");
    QTest::newRow("full HD") << QRect(0, 0, 1920, 1080) << QPoint(479, 299);
    QTest::newRow("screen left of the origin") << QRect(-1920, 0, 1920, 1080) << QPoint(-1440, 299);
    QTest::newRow("screen below") << QRect(0, 1080, 1280, 800) << QPoint(159, 1239);
}

void TestSplashScreen::centredOnTheScreen()
{
    QFETCH(QRect, screen);
    QFETCH(QPoint, corner);
    QCOMPARE(SplashScreen::centredPosition(screen), corner);
}

QTEST_MAIN(TestSplashScreen)
#include "tst_splashscreen.moc"
