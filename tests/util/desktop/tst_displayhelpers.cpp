/*
 * Checks the desktop helpers against the real Qt font, window and URL services, with small fakes
 * where an outcome has to be forced. Several tests change state of the whole process, such as the
 * application font, the message handler or the URL handler. They put it back before the
 * comparisons at the end, because a failing QCOMPARE returns from the test at once.
 */
#include "util/desktop/displayhelpers.h"
#include "util/desktop/screensaverblocker.h"
#include "util/systeminfo.h"

#include <QDesktopServices>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QFontInfo>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

using namespace velomira::util;

namespace {

// Counts calls in integers owned by the test, because the blocker takes ownership of this object
// and may destroy it before the counts are read.
class FakeInhibitor : public ScreenSaverInhibitor
{
public:
    FakeInhibitor(int* inhibits, int* releases, bool fail)
        : m_inhibits(inhibits)
        , m_releases(releases)
        , m_fail(fail)
    {
    }
    void inhibit() override
    {
        ++*m_inhibits;
        // Emitted from inside inhibit(), so the failure is reported before the call returns.
        if (m_fail)
            emit failed(true);
    }
    void release() override { ++*m_releases; }

private:
    int* m_inhibits;
    int* m_releases;
    bool m_fail;
};

} // namespace

class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Called by name through QDesktopServices::setUrlHandler(), so it has to stay a slot named
    // open that takes a QUrl.
    void open(const QUrl& url) { urls.append(url); }
};

class TestDisplayHelpers : public QObject
{
    Q_OBJECT

private slots:
    void fontsAreRegistered()
    {
        registerFonts();
        const QStringList families = QFontDatabase::families();
        for (const char* family : {"Roboto", "Inter", "tabler-icons", "DSEG7 Classic", "DSEG14 Classic"})
            QVERIFY2(families.contains(QLatin1String(family)), family);
        // The same weight may be listed with or without a space, so either spelling passes.
        QVERIFY(QFontDatabase::styles(QStringLiteral("Inter")).contains(QStringLiteral("SemiBold"))
                || QFontDatabase::styles(QStringLiteral("Inter")).contains(QStringLiteral("Semi Bold")));
        // Qt keeps substitutes in lower case.
        QCOMPARE(QFont::substitutes(QStringLiteral("Roboto Mono")).mid(0, 2), QStringList({"lucida console", "menlo"}));
        // QFontInfo gives the font really used, while QFont::family() would only repeat the
        // requested name. This shows that the alias resolves to the bundled font.
        QCOMPARE(QFontInfo(QFont(QStringLiteral("Velomira Seven"))).family(), QStringLiteral("DSEG7 Classic"));
        QCOMPARE(QFontInfo(QFont(QStringLiteral("Velomira Fourteen"))).family(), QStringLiteral("DSEG14 Classic"));
    }

    // A text that names no family is drawn in Inter, whatever the desktop's
    // font, and keeps the desktop's size.
    void plainTextsTakeInter()
    {
        const QFont desktop = QGuiApplication::font();
        QFont serif(QStringLiteral("DejaVu Serif"));
        // A size set here, so that finding 13.0 again below shows the size was carried over and
        // only the family replaced.
        serif.setPointSizeF(13.0);
        QGuiApplication::setFont(serif);
        registerFonts();
        useInterAsApplicationFont();
        const QFont now = QGuiApplication::font();
        QGuiApplication::setFont(desktop);
        QCOMPARE(now.family(), QStringLiteral("Inter"));
        QCOMPARE(now.pointSizeF(), 13.0);
    }

    void apiNames_data()
    {
        QTest::addColumn<int>("api");
        QTest::addColumn<QString>("name");
        QTest::newRow("0") << 0 << "Unknown";
        QTest::newRow("1") << 1 << "Software";
        QTest::newRow("3") << 3 << "OpenGL";
        QTest::newRow("6") << 6 << "Metal";
        QTest::newRow("8") << 8 << "Direct3D12";
        // A value past the known ones has to fall back to the same name as 0.
        QTest::newRow("9") << 9 << "Unknown";
    }
    void apiNames()
    {
        QFETCH(int, api);
        QFETCH(QString, name);
        QCOMPARE(graphicsApiName(api), name);
    }

    void renderingLoggedOnce()
    {
        // Static because the handler is a plain function pointer: its lambda can capture nothing,
        // so it reaches only static data.
        static QStringList lines;
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext& context, const QString& message) {
                if (QByteArray(context.category) == "velomira.gui")
                    lines.append(message);
            });
        // Qt wants the graphics API chosen before the first QQuickWindow is made.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        // A null window has to be accepted, log nothing and leave the single log line for a real
        // window.
        logRenderingAdapterOnce(nullptr, QStringLiteral("none"));
        QQuickWindow first;
        QQuickWindow second;
        logRenderingAdapterOnce(&first, QStringLiteral("shell"));
        logRenderingAdapterOnce(&second, QStringLiteral("other"));
        QSignalSpy firstReady(&first, &QQuickWindow::sceneGraphInitialized);
        first.resize(50, 50);
        first.show();
        // The signal may already have come during show(), so the test waits only when the spy is
        // still empty.
        QVERIFY(firstReady.count() > 0 || firstReady.wait(10000));
        // Later initialisations, of this window or another, log nothing.
        emit second.sceneGraphInitialized();
        emit first.sceneGraphInitialized();
        qInstallMessageHandler(previous);
        QCOMPARE(lines, QStringList({"Rendering on: Software [shell window]"}));
    }

    void blockerReleasesOnDestruction()
    {
        int inhibits = 0;
        int releases = 0;
        {
            // The inner scope ends the blocker's life, so the release can be counted after it.
            ScreenSaverBlocker blocker(std::make_unique<FakeInhibitor>(&inhibits, &releases, false));
            QCOMPARE(inhibits, 1);
            QVERIFY(blocker.isBlocking());
        }
        QCOMPARE(releases, 1);
    }

    void failedBlockerTouchesNothingLater()
    {
        int inhibits = 0;
        int releases = 0;
        {
            // Has to come before the constructor that logs the message. QtTest also fails the test
            // if the expected message never appears.
            QTest::ignoreMessage(QtDebugMsg, "screensaver blocker could not be started.");
            ScreenSaverBlocker blocker(std::make_unique<FakeInhibitor>(&inhibits, &releases, true));
            QVERIFY(!blocker.isBlocking());
            // Runs pending deleteLater() calls while the blocker still exists, so its destructor
            // comes after them and still must not call release().
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QCOMPARE(inhibits, 1);
        QCOMPARE(releases, 0);
    }

    void withoutSessionBus()
    {
        // The test runs without a session bus: the desktop layer gives up quietly.
        QTest::ignoreMessage(QtDebugMsg, "screensaver blocker could not be started.");
        ScreenSaverBlocker blocker;
        QVERIFY(!blocker.isBlocking());
    }

    void processorFromCpuInfo()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath("cpuinfo"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Two things are tried at once: the double space before "i7" has to shrink to one, and the
        // first "model name" has to win over the second processor's "other".
        file.write("processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Core(TM)  i7 CPU @ 2.60GHz\n"
                   "processor\t: 1\nmodel name\t: other\n");
        file.close();
        QCOMPARE(processorName(file.fileName()), QStringLiteral("Intel(R) Core(TM) i7 CPU @ 2.60GHz"));
        QCOMPARE(processorName(dir.filePath("missing")), QString());
        // Unlike processorName(), which gives an empty string for a missing file, machineName()
        // still has to find something to return.
        QVERIFY(!machineName(dir.filePath("missing")).isEmpty());
        // The kernel's file reports a size of 0.
        QFile real(QStringLiteral("/proc/cpuinfo"));
        // Some processors' files have no "model name" line, and some systems have no such file;
        // the check is skipped there.
        if (real.open(QIODevice::ReadOnly) && real.readAll().contains("model name"))
            QVERIFY(!processorName().isEmpty());
    }

    void revealOpensTheFolder()
    {
        UrlRecorder recorder;
        // Sends file URLs to the recorder, so no file manager opens during the test.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
        revealInFolder(QStringLiteral("/tmp/some folder/bundle.zip"));
        // Unset while the recorder is still alive, and before a comparison that could leave the
        // test early.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(recorder.urls, QList<QUrl>({QUrl::fromLocalFile(QStringLiteral("/tmp/some folder"))}));
    }
};

QTEST_MAIN(TestDisplayHelpers)
#include "tst_displayhelpers.moc"
