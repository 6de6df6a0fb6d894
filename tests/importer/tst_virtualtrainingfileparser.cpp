/*
 * Runs the Virtual Training reader over altered copies of one fixture document, then checks how
 * that reader and the home-made one share the work on XML rides. As in the tests of the home-made
 * reader, text is written into a temporary folder and parsed from there, and most cases change one
 * part by string replacement. This reader gets no lookup, since the frame rate stands in the
 * document itself. The video files must exist before the tests run, because the size of one is
 * checked, so initTestCase creates them. The last test goes through parseXmlRideFile and counts
 * lookups to see which reader was used.
 */
#include "importer/virtualtrainingfileparser.h"
#include "importer/xmlridefile.h"

#include "ridefixtures.h"
#include "xmlridefixtures.h"

#include <QTemporaryDir>
#include <QtTest>

using velomira::model::RealLifeVideo;
using velomira::model::RealLifeVideoFileType;
using velomira::model::VideoInformation;

using namespace velomira;
using TrainingParser = importer::VirtualTrainingFileParser;

class TestVirtualTrainingFileParser : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::vector<QUrl> m_videos;

    QUrl write(const QString& name, const QByteArray& bytes)
    {
        fixtures::writeFile(m_dir.filePath(name), bytes);
        return QUrl::fromLocalFile(m_dir.filePath(name));
    }

    // Makes a new parser for each text, so nothing carries over from one ride to the next but the
    // list of videos.
    RealLifeVideo parseText(const QString& text)
    {
        return TrainingParser(m_videos).parseVirtualTrainingFile(write(QStringLiteral("vars.xml"), text.toUtf8()));
    }

private slots:
    void initTestCase()
    {
        // The fixture names this video vars.avi in lower case, so a match shows that case is
        // ignored. The 4321 bytes are there to be found again as the file size.
        QVERIFY(fixtures::writeFile(m_dir.filePath(QStringLiteral("Vars.AVI")), QByteArray(4321, 'v')));
        QVERIFY(fixtures::writeFile(m_dir.filePath(QStringLiteral("loop.mp4")), QByteArray()));
        // The second video is the one the home-made fixture asks for in the last test.
        m_videos = {QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("Vars.AVI"))),
                    QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("loop.mp4")))};
    }

    void completeRide()
    {
        const RealLifeVideo ride = parseText(fixtures::virtualTrainingRide());
        QVERIFY(ride.isValid());
        QCOMPARE(ride.fileType(), RealLifeVideoFileType::CYCLEOPS_VIRTUAL_TRAINING);
        QCOMPARE(ride.name(), QStringLiteral("Col de Vars"));
        QVERIFY(ride.description().isEmpty());
        QCOMPARE(ride.controlFilename(), QStringLiteral("vars.xml"));
        const VideoInformation& video = ride.videoInformationItems().at(0);
        QCOMPARE(video.videoUrl(), m_videos[0]);
        // Taken from the framerate element of the document.
        QCOMPARE(video.frameRate(), 29.97);
        QCOMPARE(video.fileSize(), qint64(4321));

        // The second altitude has no stretch after it, so it repeats the slope of the first.
        QCOMPARE(ride.profile().entries().size(), std::size_t(2));
        QCOMPARE(ride.profile().entries()[0].slope(), 2.0);
        QCOMPARE(ride.profile().entries()[1].slope(), 2.0);
        QCOMPARE(ride.profile().entries()[1].altitude(), 14.0);

        // Metres per frame come from the distance and frames up to the next row: 100 m over 250
        // frames is 0.4, and 50 m over the next 250 is 0.2. The last row has no next one and
        // repeats 0.2.
        const auto& mappings = ride.distanceMappings();
        QCOMPARE(mappings.size(), std::size_t(3));
        QCOMPARE(mappings[0].frameNumber(), 0u);
        QCOMPARE(mappings[0].metersPerFrame(), 0.4);
        QCOMPARE(mappings[1].distance(), 100.0);
        QCOMPARE(mappings[1].frameNumber(), 250u);
        QCOMPARE(mappings[1].metersPerFrame(), 0.2);
        QCOMPARE(mappings[2].distance(), 150.0);
        QCOMPARE(mappings[2].frameNumber(), 500u);
        QCOMPARE(mappings[2].metersPerFrame(), 0.2);

        QCOMPARE(ride.pointsOfInterest().size(), std::size_t(1));
        const auto& point = ride.pointsOfInterest()[0];
        QCOMPARE(point.type(), model::PointOfInterest::GEOGRAPHICAL);
        QCOMPARE(point.distance(), 120.0);
        // The file holds a backslash followed by the letter n, not a real line break; the reader
        // turns the pair into <br>.
        QCOMPARE(point.description(), QStringLiteral("Hairpin<br>slow down"));
        QCOMPARE(point.displayDuration(), std::chrono::seconds(6));

        QCOMPARE(ride.positions().size(), std::size_t(2));
        QCOMPARE(ride.positions()[1].coordinate().latitude(), 44.502);
        QCOMPARE(ride.positions()[1].bearing(), -1.0);
    }

    void courses()
    {
        const RealLifeVideo ride = parseText(fixtures::virtualTrainingRide());
        QCOMPARE(ride.courses().size(), std::size_t(2));
        bool sawWhole = false, sawClimb = false;
        // Courses are found by name, so the test doesn't depend on their order. The two flags are
        // needed because the checks in the loop would simply not run for a missing course.
        for (const model::Course& course : ride.courses()) {
            if (course.name() == QStringLiteral("Whole way")) {
                sawWhole = true;
                QCOMPARE(course.type(), model::Course::COMPLETE_DISTANCE);
                QCOMPARE(course.end(), 200.0);
            } else if (course.name() == QStringLiteral("Climb")) {
                sawClimb = true;
                QCOMPARE(course.type(), model::Course::LOCAL);
                // The start keeps its small value and is not rounded to 0.
                QCOMPARE(course.start(), 0.001);
            }
        }
        QVERIFY(sawWhole && sawClimb);
        // With a null argument in place of the fixture's default the ride has no courses, and none
        // is made up to cover the whole distance.
        QVERIFY(parseText(fixtures::virtualTrainingRide(QString())).courses().empty());
    }

    void mappingFramesAreTruncated()
    {
        QString text = fixtures::virtualTrainingRide();
        // 10.7 becomes frame 10, where rounding would give 11. The new value still lies between
        // the frames of the rows around it, 0 and 500, so the ride stays valid.
        text.replace(QStringLiteral("frame=\"250\""), QStringLiteral("frame=\"10.7\""));
        const RealLifeVideo ride = parseText(text);
        QCOMPARE(ride.distanceMappings()[1].frameNumber(), 10u);
    }

    void otherBackslashesAreKept()
    {
        QString text = fixtures::virtualTrainingRide();
        // In the file this reads C:\temp\nice. Only the backslash before the n counts as a line
        // break and takes that letter with it, while the one before the t is kept.
        text.replace(QStringLiteral("Hairpin\\nslow down"), QStringLiteral("C:\\temp\\nice"));
        const RealLifeVideo ride = parseText(text);
        QCOMPARE(ride.pointsOfInterest()[0].description(), QStringLiteral("C:\\temp<br>ice"));
    }

    void containerClosedInOtherCaseSwallowsTheRest()
    {
        QString text = fixtures::virtualTrainingRide();
        // Only the closing tag changes. XML names are case-sensitive, so the container stays open
        // and the reader runs on past its end.
        text.replace(QStringLiteral("</segments>"), QStringLiteral("</SEGMENTS>"));
        const RealLifeVideo ride = parseText(text);
        QVERIFY(!ride.isValid()); // the mappings after it are lost
        QCOMPARE(ride.courses().size(), std::size_t(0));
    }

    void noRide_data()
    {
        QTest::addColumn<QString>("text");
        QString noName = fixtures::virtualTrainingRide();
        noName.remove(QStringLiteral("<name>Col de Vars</name>"));
        QString childInRate = fixtures::virtualTrainingRide();
        childInRate.replace(QStringLiteral("<framerate>29.97</framerate>"),
                            QStringLiteral("<framerate><x/></framerate>"));
        QString noRate = fixtures::virtualTrainingRide();
        noRate.remove(QStringLiteral("<framerate>29.97</framerate>"));
        QString folderInPath = fixtures::virtualTrainingRide();
        // The video has to be given as a bare file name; with a folder in front the same name no
        // longer leads to a ride.
        folderInPath.replace(QStringLiteral(">vars.avi<"), QStringLiteral(">C:\\rides\\vars.avi<"));
        QString sameFrame = fixtures::virtualTrainingRide();
        // 0.5 is cut to frame 0, the same as the first row, so there are no frames between the two
        // to divide the distance by.
        sameFrame.replace(QStringLiteral("frame=\"250\""), QStringLiteral("frame=\"0.5\""));
        QString sameDistance = fixtures::virtualTrainingRide();
        // The trailing " height" keeps the change to the altitude rows. Both are then at 0 m, and
        // a slope can't be worked out over no distance.
        sameDistance.replace(QStringLiteral("distance=\"200\" height"), QStringLiteral("distance=\"0\" height"));
        QTest::newRow("no name") << noName;
        QTest::newRow("element inside the frame rate") << childInRate;
        QTest::newRow("no frame rate") << noRate;
        QTest::newRow("video path with a folder") << folderInPath;
        QTest::newRow("two mapping rows within one frame") << sameFrame;
        QTest::newRow("two altitudes at one place") << sameDistance;
        // A valid document for the other reader must be turned down here, or parseXmlRideFile
        // would never get as far as trying that one.
        QTest::newRow("a home-made ride") << fixtures::rouvyRide();
    }
    void noRide()
    {
        QFETCH(QString, text);
        QVERIFY(!parseText(text).isValid());
    }

    void notReadable()
    {
        TrainingParser parser(m_videos);
        QVERIFY(!parser.parseVirtualTrainingFile(QUrl(QStringLiteral("https://example.com/ride.xml"))).isValid());
        // Set just before the parse of the missing file, so the warning has to come from that
        // call; the web address above is refused without one being asked for.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^Virtual Training parse failed -- cannot open")));
        QVERIFY(!parser.parseVirtualTrainingFile(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("none.xml"))))
                     .isValid());
    }

    void xmlRidesTryVirtualTrainingFirst_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<RealLifeVideoFileType>("expected");
        QTest::newRow("virtual training") << fixtures::virtualTrainingRide()
                                          << RealLifeVideoFileType::CYCLEOPS_VIRTUAL_TRAINING;
        QTest::newRow("home-made") << fixtures::rouvyRide() << RealLifeVideoFileType::ROUVY;
        QTest::newRow("neither") << QStringLiteral("<gpx/>") << RealLifeVideoFileType::UNKNOWN;
    }
    void xmlRidesTryVirtualTrainingFirst()
    {
        QFETCH(QString, text);
        QFETCH(RealLifeVideoFileType, expected);
        // The counter is the only sign from outside of whether the home-made reader was tried, as
        // the Virtual Training reader takes no lookup.
        int lookups = 0;
        const RealLifeVideo ride = importer::parseXmlRideFile(
            write(QStringLiteral("either.xml"), text.toUtf8()), m_videos, [&lookups](const QUrl& url) {
                ++lookups;
                return VideoInformation::createForLocalVideo(url, 25.0, 0);
            });
        // UNKNOWN in the data stands for no ride at all, so the file type is compared only when
        // there is one.
        QCOMPARE(ride.isValid(), expected != RealLifeVideoFileType::UNKNOWN);
        if (ride.isValid())
            QCOMPARE(ride.fileType(), expected);
        // The lookup only serves the home-made reader, asked after the first.
        QCOMPARE(lookups, expected == RealLifeVideoFileType::CYCLEOPS_VIRTUAL_TRAINING ? 0 : 1);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. As the class with Q_OBJECT is
// defined in this source file, its moc output has to be included below it.
QTEST_GUILESS_MAIN(TestVirtualTrainingFileParser)
#include "tst_virtualtrainingfileparser.moc"
