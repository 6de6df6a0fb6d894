/*
 * Checks a splash window through its life: messages and version, its place on the screen, and
 * animations that run only while it is shown and no modal window waits for an answer. The tests
 * look into the live QML scene to count running animations. State flags are checked at once, while
 * animations are polled, since they follow through the event loop. After close() the view is gone,
 * and the splash object must still accept calls.
 */
#include "maingui/splashscreen.h"

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

using velomira::maingui::SplashScreen;

class TestSplashScreen : public QObject
{
    Q_OBJECT

private slots:
    void equalMessageEmitsOnce();
    void versionAndWindow();
    void centredOnTheScreen_data();
    void centredOnTheScreen();
    void animatesOnlyWhileShown();
    void stillBehindAModalWindow();
};

namespace {

// The splash's animations that run now: any of them keeps every window of
// the application drawing frames.
int runningSplashAnimations(const SplashScreen& splash)
{
    int running = 0;
    for (QObject* object : splash.view()->rootObject()->findChildren<QObject*>()) {
        const QVariant value = object->property("running");
        if (object->inherits("QQuickAbstractAnimation") && value.toBool())
            ++running;
    }
    return running;
}

} // namespace

void TestSplashScreen::equalMessageEmitsOnce()
{
    SplashScreen splash;
    QSignalSpy spy(&splash, &SplashScreen::messageChanged);
    splash.showMessage("Loading rides");
    splash.showMessage("Loading rides");
    splash.showMessage("Signing in");
    // The repeated text is no change: three calls give two signals.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(splash.message(), QStringLiteral("Signing in"));
}

void TestSplashScreen::versionAndWindow()
{
    SplashScreen splash;
    QVERIFY(!splash.version().isEmpty());
    QCOMPARE(splash.version(), splash.property("version").toString());
    // Holds only in a 64-bit build, so the test fails on a 32-bit one.
    QVERIFY(splash.is64Bit());
    // Compares the whole set of flags, so any further window hint fails here too.
    QCOMPARE(splash.view()->flags(), Qt::WindowFlags(Qt::FramelessWindowHint));
    QCOMPARE(splash.view()->size(), QSize(960, 480));
    QVERIFY(!splash.view()->isVisible());
}

// The corner is QRect::center() less half of the 960 by 480 window. For full HD the centre is
// (959, 539), because QRect's right and bottom edges are 1919 and 1079, which gives (479, 299).
// Left of the origin, -1921 / 2 truncates to -960 and gives -1440.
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

// The splash object outlives its window until the application quits; the
// window, its engine and its pictures go when it closes.
void TestSplashScreen::animatesOnlyWhileShown()
{
    SplashScreen splash;
    QVERIFY(splash.view()->rootObject());
    QCOMPARE(runningSplashAnimations(splash), 0);
    splash.show();
    QTRY_VERIFY(runningSplashAnimations(splash) > 0);
    QPointer<QQuickView> view = splash.view();
    QPointer<QQmlEngine> engine = view->engine();
    splash.close();
    // The guarded pointers are null without a turn of the event loop, so close() must delete the
    // view and its engine directly; deleteLater() would fail here.
    QVERIFY(!view);
    QVERIFY(!engine);
    QVERIFY(!splash.view());
    // Whatever the start-up still says goes nowhere.
    splash.showMessage(QStringLiteral("Ready"));
    splash.setWindowTitle(QStringLiteral("Velomira"));
    splash.show();
    QCOMPARE(splash.message(), QStringLiteral("Ready"));
}

// The terms or the sign-in wait for the rider over the splash: nothing moves
// behind them, and the splash moves again once they are answered.
void TestSplashScreen::stillBehindAModalWindow()
{
    SplashScreen splash;
    splash.show();
    QTRY_VERIFY(runningSplashAnimations(splash) > 0);
    QSignalSpy waiting(&splash, &SplashScreen::waitingForRiderChanged);

    // An ordinary window over the splash does not count as waiting.
    QWindow plain;
    plain.resize(100, 100);
    plain.show();
    QVERIFY(!splash.waitingForRider());

    QWindow dialog;
    dialog.setModality(Qt::ApplicationModal);
    dialog.resize(200, 200);
    dialog.show();
    QVERIFY(splash.waitingForRider());
    QTRY_COMPARE(runningSplashAnimations(splash), 0);

    dialog.hide();
    QVERIFY(!splash.waitingForRider());
    QTRY_VERIFY(runningSplashAnimations(splash) > 0);

    {
        // Destroyed while still visible and never hidden by the test, so the splash must notice a
        // modal window's destruction as well as its hiding.
        QWindow closedByDeletion;
        closedByDeletion.setModality(Qt::ApplicationModal);
        closedByDeletion.show();
        QVERIFY(splash.waitingForRider());
    }
    QVERIFY(!splash.waitingForRider());
    // Two modal windows, each appearing and going, make four changes; the plain window adds none.
    QCOMPARE(waiting.count(), 4);
}

QTEST_MAIN(TestSplashScreen)
#include "tst_splashscreen.moc"
