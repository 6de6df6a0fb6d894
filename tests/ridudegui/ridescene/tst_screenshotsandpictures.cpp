/*
 * Checks two separate things: that screenshots reach the disk whole and report their outcome, and
 * that the ride profile is painted only when its picture would differ. A screenshot's path is
 * returned at once while the file is written in the background, so tests wait for the writes or
 * for the message that the event loop delivers later. The profile tests compare a paint counter
 * that all profile items share. The folder and the unit system live in QSettings, so the tests set
 * them up and clean up after themselves.
 */
#include "config/velomirasettings.h"
#include "model/unitconverter.h"
#include "ridudegui/controls/rideprofileitem.h"
#include "ridudegui/hud/ridehudcontrol.h"
#include "ridudegui/ridescene/screenshotsaver.h"
#include "tests/ridudegui/ridescene/profilefixtures.h"
#include "tests/support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using velomira::ridudegui::RideGuiControl;
using velomira::ridudegui::RideProfileItem;
using velomira::ridudegui::ScreenshotSaver;
using velomira::test::rideWithProfile;
using velomira::test::stretchesProfile;

namespace {

// One flat colour makes the later pixel checks simple: any spot of the saved picture tells which
// picture it came from.
QImage picture(QColor colour, int width = 640, int height = 360)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Paints the item straight into an image, without a window, and returns how many new pictures that
// took: 1 when one was drawn, 0 when it came from the cache or nothing was to be drawn. The
// counter belongs to the class and keeps growing, so only the difference has a meaning.
int paintCount(RideProfileItem& item)
{
    // One pixel more than the rounded size leaves room for a fractional width; 300.4 gives a
    // target 301 wide. It also keeps the image valid when the item's width rounds to 0.
    QImage target(qRound(item.width()) + 1, qRound(item.height()) + 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    const int before = RideProfileItem::paintedImageCount();
    item.paint(&painter);
    return RideProfileItem::paintedImageCount() - before;
}

} // namespace

// Screenshots of the ride scene, and the painted whole-ride profile.
class TestScreenshotsAndPictures : public QObject
{
    Q_OBJECT

    velomira::test::TestEnvironment m_env;
    // The folder the current test saves to, kept so that results can be compared with what was put
    // into the settings.
    QString m_folder;

    // Writes the folder to the settings and reads it back through VelomiraSettings, which proves
    // that the key is the one the program looks at.
    void useFolder(const QString& folder)
    {
        m_folder = folder;
        QSettings().setValue(QStringLiteral("screenshotSaveFolder"), folder);
        QCOMPARE(velomira::config::VelomiraSettings().screenshotFolder(), folder);
    }

private slots:
    // Runs before each test. The folder lies two levels deep and is not created here, so the saver
    // has to make the whole path itself.
    void init() { useFolder(m_env.filePath(QStringLiteral("shots/deeper"))); }
    void cleanup()
    {
        // The writes must end before the folder is removed, or a late one could leave a file
        // behind for the next test.
        ScreenshotSaver::waitForWrites();
        QDir(m_env.filePath(QStringLiteral("shots"))).removeRecursively();
    }

    void aScreenshotIsWrittenWholeIntoARecreatedFolder()
    {
        RideGuiControl control;
        ScreenshotSaver saver;
        saver.setRideGuiControl(&control);
        // The spy is attached before the save so that the message cannot slip past it.
        QSignalSpy shown(&control, &RideGuiControl::topMessageTextChanged);
        const QString path = saver.saveImage(picture(Qt::darkGreen), rideWithProfile(stretchesProfile({{100, 1}})));

        QVERIFY(QDir(m_folder).exists());
        QCOMPARE(QFileInfo(path).dir().absolutePath(), QDir(m_folder).absolutePath());
        // The name is the ride's name followed by a four-digit year and five two-digit groups, so
        // its finest step is one second.
        QVERIFY(QRegularExpression(QStringLiteral("^Alpe_\\d{4}_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d\\.jpg$"))
                    .match(QFileInfo(path).fileName())
                    .hasMatch());
        // Runs the event loop until the outcome arrives; the file is complete from then on and can
        // be read.
        QVERIFY(shown.wait());
        QCOMPARE(control.topMessageText(), QStringLiteral("Screenshot saved"));
        QImageReader reader(path);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        QCOMPARE(reader.read().size(), QSize(640, 360));
        // Nothing but the picture is left in the folder.
        QCOMPARE(QDir(m_folder).entryList(QDir::Files).size(), 1);
    }

    void aSlashInTheRideNameStaysInTheFileName()
    {
        ScreenshotSaver saver;
        const QString path = saver.saveImage(picture(Qt::red), rideWithProfile(stretchesProfile({{100, 1}}), "Col/Tourmalet"));
        ScreenshotSaver::waitForWrites();
        // Left as it is, the slash would make "Col" a folder and "Tourmalet" the start of the file
        // name. The next line checks that no such folder came into the path.
        QVERIFY(QFileInfo(path).fileName().startsWith(QStringLiteral("Col_Tourmalet_")));
        QCOMPARE(QFileInfo(path).dir().absolutePath(), QDir(m_folder).absolutePath());
        QVERIFY(QFile::exists(path));
    }

    void screenshotsOfOneSecondLeaveOneWholePicture()
    {
        ScreenshotSaver saver;
        const auto rlv = rideWithProfile(stretchesProfile({{100, 1}}));
        QStringList paths;
        // Since names go down to seconds only, shots taken this quickly normally share a path and
        // compete for one file. The large size makes the writes last longer and so more likely to
        // overlap. The list may hold the same path several times.
        for (const QColor colour : {QColor(Qt::red), QColor(Qt::blue), QColor(Qt::red), QColor(Qt::blue)})
            paths << saver.saveImage(picture(colour, 1920, 1080), rlv);
        ScreenshotSaver::waitForWrites();
        for (const QString& path : paths) {
            const QImage image(path);
            QCOMPARE(image.size(), QSize(1920, 1080));
            // One picture, never the top of one and the bottom of another.
            QCOMPARE(QColor(image.pixel(10, 10)).blue() > 128, QColor(image.pixel(10, 1070)).blue() > 128);
        }
    }

    void aFolderThatIsAFileShowsTheFailureWithThePath()
    {
        // An ordinary file takes the name of the folder, so creating the folder fails. Nothing has
        // been saved yet in this test, so the name is still free.
        const QString blocker = m_env.filePath(QStringLiteral("shots"));
        QDir().mkpath(QFileInfo(blocker).path());
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        useFolder(blocker);

        RideGuiControl control;
        ScreenshotSaver saver;
        saver.setRideGuiControl(&control);
        QSignalSpy shown(&control, &RideGuiControl::topMessageTextChanged);
        const QString path = saver.saveImage(picture(Qt::red), rideWithProfile(stretchesProfile({{100, 1}})));
        QVERIFY(shown.wait());
        // The path is returned even though the write fails, and the message has to name that same
        // path.
        QCOMPARE(control.topMessageText(), QStringLiteral("Unable to save screenshot %1").arg(path));
        // Removed here because cleanup() clears a directory of this name, while this is a file.
        QFile::remove(blocker);
    }

    void aRideThatEndsDuringTheWriteStillGetsItsFile()
    {
        ScreenshotSaver saver;
        auto control = std::make_unique<RideGuiControl>();
        saver.setRideGuiControl(control.get());
        const QString path = saver.saveImage(picture(Qt::red, 1920, 1080), rideWithProfile(stretchesProfile({{100, 1}})));
        // The controller goes away while the write may still be running. The file must be finished
        // all the same, and the saver must then report a null controller instead of a dangling
        // one.
        control.reset();
        ScreenshotSaver::waitForWrites();
        QCoreApplication::processEvents(); // the outcome arrives for a controller that is gone
        QVERIFY(QFile::exists(path));
        QCOMPARE(saver.rideGuiControl(), nullptr);
    }

    void aNullGrabWritesNothing()
    {
        ScreenshotSaver saver;
        saver.saveImage(QImage(), rideWithProfile(stretchesProfile({{100, 1}})));
        ScreenshotSaver::waitForWrites();
        // A folder that was never created lists no files either, so this holds whether or not the
        // saver made one.
        QVERIFY(QDir(m_folder).entryList(QDir::Files).isEmpty());
    }

    void equalPicturesArePaintedOnce()
    {
        const auto rlv = rideWithProfile(stretchesProfile({{2000, 3}, {1000, -4}}));
        RideProfileItem first;
        RideProfileItem second;
        for (RideProfileItem* item : {&first, &second}) {
            item->setRlv(rlv);
            item->setSize(QSizeF(300.4, 80));
        }
        QCOMPARE(paintCount(first), 1);
        // The second item has the same ride and size, so it takes the picture the first one drew:
        // the cache is shared between items.
        QCOMPARE(paintCount(second), 0);
        // Had 300.4 been rounded up, this width would find the earlier picture and count 0. The 1
        // shows that 301 is a size of its own.
        second.setWidth(301);
        QCOMPARE(paintCount(second), 1);
        second.setTransparentBackground(true);
        // The key has to carry the background as well, or the opaque picture would be reused for
        // the transparent item.
        QVERIFY(second.imageKey(301, 80).contains(QStringLiteral("|0t|")));
        QCOMPARE(paintCount(second), 1);
    }

    void whatIsDrawnFollowsTheRideAndTheHighlight()
    {
        RideProfileItem item;
        item.setSize(QSizeF(200, 50));
        QCOMPARE(paintCount(item), 0); // no valid ride
        item.setRlv(rideWithProfile(stretchesProfile({{1000, 2}})));
        // A width of 0.4 rounds to 0 pixels, so nothing is drawn even with a valid ride.
        item.setSize(QSizeF(0.4, 50));
        QCOMPARE(paintCount(item), 0);

        item.setSize(QSizeF(200, 50));
        QSignalSpy highlight(&item, &RideProfileItem::highlightChanged);
        // The start is already -1, and setting an equal value must not signal. The three real
        // changes that follow give one signal each, hence 3.
        item.setHighlightStartDistance(-1);
        QCOMPARE(highlight.count(), 0);
        item.setHighlightStartDistance(200);
        item.setHighlightEndDistance(200);
        item.setHighlightColor(Qt::yellow);
        QCOMPARE(highlight.count(), 3);
        // Distances enter the key with one decimal and the colour as a decimal number; opaque
        // yellow, 0xffffff00, becomes 4294967040.
        QVERIFY(item.imageKey(200, 50).contains(QStringLiteral("|200.0|200.0|%1|").arg(QColor(Qt::yellow).rgba())));

        QSignalSpy ride(&item, &RideProfileItem::rlvChanged);
        item.setRlv(rideWithProfile(stretchesProfile({{500, 5}}))); // same id and control file
        QCOMPARE(ride.count(), 0);
    }

    // The marks' labels are in the rider's units: a new unit system draws the shown picture
    // again, and never takes the one drawn in the other units from the cache.
    void aNewUnitSystemDrawsThePictureAgain()
    {
        // Declared first so that it runs last, and it runs even when a failed check leaves the
        // test early. Otherwise the unit setting would leak into later tests.
        const auto restore = qScopeGuard([] {
            QSettings().remove(QStringLiteral("units"));
            velomira::model::UnitConverter::invalidateSystemCache();
        });
        QSettings().setValue(QStringLiteral("units"), QStringLiteral("Metric"));
        // The converter keeps the unit system it has read, so a new setting takes effect only
        // after this call, and the setting has to be written first.
        velomira::model::UnitConverter::invalidateSystemCache();
        QQuickWindow window;
        window.resize(320, 120);
        // The item is declared after the window it lives in, so it is destroyed before it.
        RideProfileItem item(window.contentItem());
        item.setShowMarkers(true);
        item.setRlv(rideWithProfile(stretchesProfile({{1000, 2}, {600, -3}})));
        item.setSize(QSizeF(300.2, 90));
        const QString metricKey = item.imageKey(300, 90);
        const int before = RideProfileItem::paintedImageCount();
        window.show();
        QTRY_COMPARE(RideProfileItem::paintedImageCount(), before + 1);

        QSettings().setValue(QStringLiteral("units"), QStringLiteral("Imperial"));
        velomira::model::UnitConverter::invalidateSystemCache();
        // The test does not ask the item for a repaint; the change of units alone must bring the
        // second picture.
        QTRY_COMPARE(RideProfileItem::paintedImageCount(), before + 2);
        QVERIFY(item.imageKey(300, 90) != metricKey);
    }

    void hoverTextDescribesThePointUnderThePointer_data()
    {
        // The ride is 1000 m at 2 % across 200 px, so one pixel is 5 m and the end lies 1000 x
        // 0.02 = 20 m above the start at 100 m. Both edges belong to the profile, and half a pixel
        // beyond gives an empty text. The expected texts are metric and would fail with imperial
        // units left in the settings.
        QTest::addColumn<double>("x");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << 0.0 << QStringLiteral("Distance  0.00km, Altitude 100m, Slope   2.0%");
        QTest::newRow("end") << 200.0 << QStringLiteral("Distance  1.00km, Altitude 120m, Slope   2.0%");
        QTest::newRow("left of it") << -1.0 << QString();
        QTest::newRow("right of it") << 200.5 << QString();
    }
    void hoverTextDescribesThePointUnderThePointer()
    {
        QFETCH(double, x);
        QFETCH(QString, text);
        RideProfileItem item;
        item.setSize(QSizeF(200, 50));
        item.setRlv(rideWithProfile(stretchesProfile({{1000, 2}})));
        QCOMPARE(item.tooltipForX(x), text);
    }
};

QTEST_MAIN(TestScreenshotsAndPictures)
#include "tst_screenshotsandpictures.moc"
