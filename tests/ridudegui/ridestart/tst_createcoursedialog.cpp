/*
 * Tests the back-end of the dialog that cuts a new course out of a ride: its range and texts, when
 * it may be saved, its start picture and its altitude samples. Each test builds a back-end over
 * one of two small local rides and a thumbnailer that is made anew for every run. The thumbnailer
 * works in the test environment's folder, where a picture for the start of both rides is saved
 * beforehand. Later pictures are delivered by emitting the thumbnailer's own signal.
 */
#include "ridudegui/ridestart/createcoursedialog.h"

#include "competitorfixtures.h"
#include "tests/support/testenvironment.h"
#include "video/thumbnailer.h"

#include <QSignalSpy>
#include <QTest>

using velomira::model::RealLifeVideo;
using velomira::ridudegui::CreateNewCourseDialogBackend;
using velomira::test::setUnits;

namespace {

// A local ride with one video; pictures come from the thumbnailer's folder.
RealLifeVideo rideOf(std::vector<velomira::model::ProfileEntry> entries, const QString& name = "Col")
{
    using namespace velomira::model;
    // Both rides share the number 4, the file name and the video; only the name and the profile
    // tell them apart. The "another ride" row below relies on that being enough.
    const RealLifeVideoDetails details(4, "c.vmrt", name, "", "", QDate(), QUrl(), 0, 0, false, 0, 0.0f, false, false,
                                       RealLifeVideoFileType::GPX, QUrl(), false, RideType::ROAD, 25.0);
    const std::vector<VideoInformation> video = {VideoInformation(QUrl("file:///videos/col.mp4"), QUrl(), 0, QString(),
                                                                  30, "h264", 9, 1000, 0, 0, 100, QByteArray(), false,
                                                                  1920)};
    return RealLifeVideo(details, video, {}, {DistanceMappingEntry(0, 0, 0.5)}, Profile(ProfileType::SLOPE, entries),
                         {}, {}, {});
}

// Rises 250 m, drops 50 m, rises 223 m and ends flat, so the gain is 473 m although the ends
// differ by only 423 m. The length of 12345.6 m is not whole, to show how it is cut to metres.
RealLifeVideo climb()
{
    using velomira::model::ProfileEntry;
    return rideOf({ProfileEntry(0, 0, 100), ProfileEntry(4000, 0, 350), ProfileEntry(8000, 0, 300),
                   ProfileEntry(12000, 0, 523), ProfileEntry(12345.6, 0, 523)});
}

// 2560 m divides into 256 steps of exactly 10 m, and the equal altitudes leave no height range to
// scale by.
RealLifeVideo flatRide()
{
    using velomira::model::ProfileEntry;
    return rideOf({ProfileEntry(0, 0, 80), ProfileEntry(2560, 0, 80)}, "Flat");
}

QPixmap picture(Qt::GlobalColor colour)
{
    QPixmap pixmap(4, 3);
    pixmap.fill(colour);
    return pixmap;
}

} // namespace

class TestCreateCourseDialog : public QObject
{
    Q_OBJECT

    velomira::test::TestEnvironment m_environment;
    std::unique_ptr<velomira::video::Thumbnailer> m_thumbnailer;

private slots:
    void init()
    {
        // Runs before every data row too, so the imperial row cannot leave its units to the next
        // test.
        setUnits("Metric");
        m_thumbnailer = std::make_unique<velomira::video::Thumbnailer>(nullptr, nullptr, m_environment.path());
        // The picture at the ride's start is made already.
        for (const RealLifeVideo& ride : {climb(), flatRide()})
            QVERIFY(picture(Qt::blue).save(m_thumbnailer->createPreviewFilePathFor(ride, 0.0)));
    }

    // The back-ends are locals of the test functions, so they are already gone when the
    // thumbnailer they refer to is deleted.
    void cleanup() { m_thumbnailer.reset(); }

    void startsOverTheWholeRideWithoutAName()
    {
        CreateNewCourseDialogBackend backend(climb(), *m_thumbnailer);
        QCOMPARE(backend.totalDistanceMeters(), 12345);
        QCOMPARE(backend.startDistanceMeters(), 0);
        QCOMPARE(backend.endDistanceMeters(), 12345);
        QCOMPARE(backend.distanceText(), "12.35 km");
        QCOMPARE(backend.elevationGainText(), "473 m");
        QVERIFY(!backend.canSave());
        QVERIFY(backend.startScreenshot().startsWith("data:image/png;base64,"));
        // 256 equal steps and the end point.
        QCOMPARE(backend.altitudeSamples().size(), 257);
    }

    void rangeTexts_data()
    {
        // Numbers are padded to five characters, hence the space in " 4.80 km" but not in "12.35
        // km". From 0 to 4800 m the gain is 250 m, as the road falls after 4000 m. In imperial
        // units 473 m become 1552 ft.
        QTest::addColumn<QString>("units");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("distance");
        QTest::addColumn<QString>("gain");
        QTest::newRow("start at end") << "Metric" << 5000 << 5000 << " 0.00 km" << "0 m";
        QTest::newRow("start after end is taken") << "Metric" << 9000 << 3000 << " 0.00 km" << "0 m";
        QTest::newRow("the first climb") << "Metric" << 0 << 4800 << " 4.80 km" << "250 m";
        QTest::newRow("imperial") << "Imperial" << 0 << 12345 << " 7.67 mi" << "1552 ft";
    }

    void rangeTexts()
    {
        QFETCH(QString, units);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, distance);
        QFETCH(QString, gain);
        setUnits(units);
        CreateNewCourseDialogBackend backend(climb(), *m_thumbnailer);
        QSignalSpy texts(&backend, &CreateNewCourseDialogBackend::rangeTextChanged);
        backend.setEndDistance(end);
        backend.setStartDistance(start);
        backend.setStartDistance(start);
        // One signal for each value that really changes: setting the start a second time, or
        // setting the initial 0 or 12345, must stay silent. The first row expects 2, the imperial
        // row 0.
        QCOMPARE(texts.count(), (end != 12345 ? 1 : 0) + (start != 0 ? 1 : 0));
        QCOMPARE(backend.startDistanceMeters(), start);
        QCOMPARE(backend.distanceText(), distance);
        QCOMPARE(backend.elevationGainText(), gain);
    }

    void nameDecidesSaving_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("saves");
        QTest::newRow("spaces only") << "   " << false;
        QTest::newRow("spaces around") << "  Top part " << true;
    }

    // A name of spaces only must make accept() do nothing. An accepted name is kept as typed,
    // outer spaces included, and reject() takes back an earlier accept().
    void nameDecidesSaving()
    {
        QFETCH(QString, name);
        QFETCH(bool, saves);
        CreateNewCourseDialogBackend backend(climb(), *m_thumbnailer);
        QSignalSpy closes(&backend, &CreateNewCourseDialogBackend::shouldClose);
        backend.setCourseName(name);
        QCOMPARE(backend.canSave(), saves);
        backend.accept();
        QCOMPARE(closes.count(), saves ? 1 : 0);
        QCOMPARE(backend.isAccepted(), saves);
        QCOMPARE(backend.courseName(), name);
        backend.reject();
        QVERIFY(!backend.isAccepted());
    }

    // Only a picture of this ride at the current start is shown.
    void previewsForTheCurrentStartOnly_data()
    {
        QTest::addColumn<bool>("sameRide");
        QTest::addColumn<double>("distance");
        QTest::addColumn<bool>("shown");
        QTest::newRow("half a metre off") << true << 2000.5 << true;
        QTest::newRow("a metre off") << true << 2001.0 << false;
        QTest::newRow("another ride") << false << 2000.0 << false;
    }

    void previewsForTheCurrentStartOnly()
    {
        QFETCH(bool, sameRide);
        QFETCH(double, distance);
        QFETCH(bool, shown);
        const RealLifeVideo ride = climb();
        CreateNewCourseDialogBackend backend(ride, *m_thumbnailer);
        backend.setStartDistance(2000);
        // Read after the start has moved, so that only the signal below can account for a
        // difference.
        const QString before = backend.startScreenshot();
        // A direct connection runs its slot before emit returns, so the result can be checked at
        // once without an event loop.
        emit m_thumbnailer->previewPixmapUpdated(sameRide ? ride : flatRide(), distance, picture(Qt::red));
        QCOMPARE(backend.startScreenshot() != before, shown);
    }

    void flatRideSamples()
    {
        CreateNewCourseDialogBackend backend(flatRide(), *m_thumbnailer);
        const QVariantList samples = backend.altitudeSamples();
        QCOMPARE(samples.size(), 257);
        for (int i = 0; i < samples.size(); ++i) {
            // QCOMPARE allows doubles a relative error only, so the first x, expected to be 0, has
            // to be exactly 0.
            QCOMPARE(samples.at(i).toMap().value("y").toDouble(), 1.0);
            QCOMPARE(samples.at(i).toMap().value("x").toDouble(), i / 256.0);
        }
        QCOMPARE(samples.last().toMap().value("dist").toDouble(), 2560.0);
    }
};

// Makes the application object before the test object, which QPixmap needs.
QTEST_MAIN(TestCreateCourseDialog)
#include "tst_createcoursedialog.moc"
