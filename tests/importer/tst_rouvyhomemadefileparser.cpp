/*
 * Writes small home-made ride documents into a temporary folder, runs the Rouvy reader over them
 * and checks the ride that comes back, or that none does. Most tests take one well-formed fixture
 * text and alter a single part of it by string replacement, so a failure points to that part.
 * parseText joins the steps: it encodes the text, stores it as ride.xml and parses it with the
 * shared video list and a lookup that answers with a chosen frame rate. The video list is filled
 * once in initTestCase, before the tests run, and is only read afterwards.
 */
#include "importer/rouvyhomemadefileparser.h"

#include "ridefixtures.h"
#include "xmlridefixtures.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

using velomira::model::RealLifeVideo;
using velomira::model::RealLifeVideoFileType;
using velomira::model::VideoInformation;

using namespace velomira;
using Parser = importer::RouvyHomeMadeFileParser;

namespace {

// Replaces the real video lookup with one that gives the same rate for whichever URL it is asked
// about. The rate is captured by value, so the returned function stays valid after this call ends.
importer::VideoInformationProvider frameRate(double rate)
{
    return [rate](const QUrl& url) { return VideoInformation::createForLocalVideo(url, rate, 0); };
}

} // namespace

class TestRouvyHomeMadeFileParser : public QObject
{
    Q_OBJECT

private:
    // QTemporaryDir deletes its folder and contents when the test object is destroyed, so the
    // tests need no clean-up of their own.
    QTemporaryDir m_dir;
    std::vector<QUrl> m_videos;

    QUrl write(const QString& name, const QByteArray& bytes)
    {
        fixtures::writeFile(m_dir.filePath(name), bytes);
        return QUrl::fromLocalFile(m_dir.filePath(name));
    }

    // At the default 25 frames per second a video time of 2 s is frame 50. Pass a rate of 0 to act
    // as a video whose frame rate is missing.
    RealLifeVideo parseText(const QString& text, double rate = 25.0)
    {
        return Parser(m_videos, frameRate(rate)).parse(write(QStringLiteral("ride.xml"), text.toUtf8()));
    }

private slots:
    void initTestCase()
    {
        // Only the URLs matter here; the two video files are not created. The one the fixture
        // names comes second, so a reader that simply took the first entry would be caught.
        m_videos = {QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("other.mp4"))),
                    QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("loop.mp4")))};
    }

    void completeRide()
    {
        // Records which video the parser asks about. The lookup holds a reference to it, so it is
        // declared before the parser.
        QUrl asked;
        Parser parser(m_videos, [&asked](const QUrl& url) {
            asked = url;
            return VideoInformation::createForLocalVideo(url, 25.0, 0);
        });
        const RealLifeVideo ride = parser.parse(write(QStringLiteral("Lake loop.xml"), fixtures::rouvyRide().toUtf8()));
        QVERIFY(ride.isValid());
        QCOMPARE(asked, m_videos[1]);
        QCOMPARE(ride.fileType(), RealLifeVideoFileType::ROUVY);
        QCOMPARE(ride.name(), QStringLiteral("Lake loop"));
        QCOMPARE(ride.description(), QStringLiteral("Around the lake"));
        QCOMPARE(ride.controlFilename(), QStringLiteral("Lake loop.xml"));
        QCOMPARE(ride.videoInformationItems()[0].videoUrl(), m_videos[1]);

        QCOMPARE(ride.courses().size(), std::size_t(1));
        QCOMPARE(ride.courses()[0].name(), QStringLiteral("Complete Distance"));
        // QCOMPARE allows doubles a small relative difference, but against 0.0 this amounts to an
        // exact check.
        QCOMPARE(ride.courses()[0].start(), 0.0);
        QCOMPARE(ride.courses()[0].end(), 300.0);

        // A slope describes the stretch from its entry to the next one. The last entry has no next
        // one and repeats the slope before it, hence -2 twice.
        const auto& entries = ride.profile().entries();
        QCOMPARE(entries.size(), std::size_t(3));
        QCOMPARE(entries[0].slope(), 5.0);
        QCOMPARE(entries[1].slope(), -2.0);
        QCOMPARE(entries[2].slope(), -2.0);
        QCOMPARE(entries[2].distance(), 300.0);
        QCOMPARE(entries[2].altitude(), 101.0);

        QCOMPARE(ride.positions().size(), std::size_t(3));
        QCOMPARE(ride.positions()[1].distance(), 100.0);
        QCOMPARE(ride.positions()[1].bearing(), -1.0);
        QCOMPARE(ride.positions()[1].coordinate().latitude(), 45.0009);

        const auto& mappings = ride.distanceMappings();
        QCOMPARE(mappings.size(), std::size_t(3));
        QCOMPARE(mappings[0].frameNumber(), 0u);
        QCOMPARE(mappings[0].metersPerFrame(), 1.0); // 50 m in 2 s at 25 fps
        QCOMPARE(mappings[1].frameNumber(), 50u);
        QCOMPARE(mappings[1].metersPerFrame(), 1.0);
        // Frame numbers are video time times rate: 6 s at 25 fps is frame 150. From 50 m to 150 m
        // there are 100 m over 100 frames, so 1 m per frame, which the last mapping repeats for
        // want of a following point.
        QCOMPARE(mappings[2].frameNumber(), 150u);
        QCOMPARE(mappings[2].metersPerFrame(), 1.0);
        QVERIFY(ride.pointsOfInterest().empty());
    }

    void attributeNamesInAnyCase_data()
    {
        QTest::addColumn<QString>("distance");
        QTest::addColumn<QString>("videoTime");
        QTest::newRow("lower case") << "distance" << "videotime";
        QTest::newRow("capitals") << "DISTANCE" << "VIDEOTIME";
    }
    void attributeNamesInAnyCase()
    {
        QFETCH(QString, distance);
        QFETCH(QString, videoTime);
        QString text = fixtures::rouvyRide();
        // QString::replace changes every match and is case-sensitive, so all attributes spelled
        // this way get the new name, whichever element they are in.
        text.replace(QStringLiteral("Distance="), distance + QLatin1Char('='));
        text.replace(QStringLiteral("VideoTime="), videoTime + QLatin1Char('='));
        const RealLifeVideo ride = parseText(text);
        QVERIFY(ride.isValid());
        QCOMPARE(ride.distanceMappings()[1].frameNumber(), 50u);
    }

    void secondVideoPointsReplaceFirst()
    {
        QString text = fixtures::rouvyRide();
        // The added list goes in just before the root closes, so it is read last. Its 10 m in 1 s
        // cover 25 frames, which is 0.4 m per frame; if the two lists were joined there would be
        // five mappings, not two.
        text.replace(QStringLiteral("</HomeMadeRide>"),
                     QStringLiteral("<VideoPoints><VideoPoint Distance=\"0\" VideoTime=\"0\"/>"
                                    "<VideoPoint Distance=\"10\" VideoTime=\"1\"/></VideoPoints></HomeMadeRide>"));
        const RealLifeVideo ride = parseText(text);
        QCOMPARE(ride.distanceMappings().size(), std::size_t(2));
        QCOMPARE(ride.distanceMappings()[0].metersPerFrame(), 0.4);
    }

    void containerClosedInOtherCaseRunsToTheEnd()
    {
        QString text = fixtures::rouvyRide();
        // The pattern has no bracket or slash in front, so it fits an opening and a closing tag
        // alike and the XML can stay well-formed. What goes wrong is the reader's search for the
        // end of the container.
        text.replace(QStringLiteral("AltitudePoints>"), QStringLiteral("altitudepoints>"));
        const RealLifeVideo ride = parseText(text);
        QVERIFY(!ride.isValid()); // the video points after it are never reached
    }

    void noRide_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("rate");
        QString withFolder = fixtures::rouvyRide(QStringLiteral("videos/loop.mp4"));
        QString noName = fixtures::rouvyRide();
        noName.remove(QStringLiteral("<Name>Lake loop</Name>"));
        QString emptyName = fixtures::rouvyRide();
        emptyName.replace(QStringLiteral("<Name>Lake loop</Name>"), QStringLiteral("<Name></Name>"));
        QString childInName = fixtures::rouvyRide();
        childInName.replace(QStringLiteral("<Name>Lake loop</Name>"), QStringLiteral("<Name>Lake <b>loop</b></Name>"));
        QString malformed = fixtures::rouvyRide();
        malformed.replace(QStringLiteral("</VideoPoints>"), QStringLiteral("</VideoPoint>"));
        QString oneVideoPoint = fixtures::rouvyRide();
        // One video point gives no stretch between two points, so no metres per frame can be
        // worked out.
        oneVideoPoint.remove(QRegularExpression(QStringLiteral("<VideoPoint Distance=\"(50|150)\"[^>]*/>")));
        QString repeatedDistance = fixtures::rouvyRide();
        // The trailing " Alt" limits the change to altitude points. Two of them at 100 m leave a
        // distance of zero to divide the climb by.
        repeatedDistance.replace(QStringLiteral("Distance=\"300\" Alt"), QStringLiteral("Distance=\"100\" Alt"));
        QString repeatedTime = fixtures::rouvyRide();
        // Both points now fall on frame 50, leaving no frames to spread the distance over.
        repeatedTime.replace(QStringLiteral("VideoTime=\"6\""), QStringLiteral("VideoTime=\"2\""));

        QTest::newRow("video named with a folder") << withFolder << 25.0;
        QTest::newRow("no name") << noName << 25.0;
        QTest::newRow("empty name") << emptyName << 25.0;
        QTest::newRow("element inside the name") << childInName << 25.0;
        QTest::newRow("malformed") << malformed << 25.0;
        QTest::newRow("one video point") << oneVideoPoint << 25.0;
        // The text is the unchanged fixture; only the rate of 0 makes the ride fail, as times
        // can't be turned into frame numbers.
        QTest::newRow("video without frame rate") << fixtures::rouvyRide() << 0.0;
        QTest::newRow("two altitude points at one place") << repeatedDistance << 25.0;
        QTest::newRow("two video points at one time") << repeatedTime << 25.0;
    }
    void noRide()
    {
        QFETCH(QString, text);
        QFETCH(double, rate);
        QVERIFY(!parseText(text, rate).isValid());
    }

    void notReadable()
    {
        Parser parser(m_videos, frameRate(25));
        QVERIFY(!parser.parse(QUrl(QStringLiteral("https://example.com/ride.xml"))).isValid());
        // The message must be announced before the call that logs it, and the test fails if it
        // never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Rouvy parse failed -- cannot open")));
        QVERIFY(!parser.parse(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("missing.xml")))).isValid());
    }

    void utf16FileWithSignature()
    {
        // WriteBom puts the byte order mark in front of the text. The encoder's result is
        // converted when the QByteArray is built, within this one statement.
        QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        const QByteArray bytes = encoder(fixtures::rouvyRide().replace(QStringLiteral("Lake loop"),
                                                                       QStringLiteral("Lac d'\u00c9pine")));
        const RealLifeVideo ride = Parser(m_videos, frameRate(25)).parse(write(QStringLiteral("utf16.xml"), bytes));
        QVERIFY(ride.isValid());
        QCOMPARE(ride.name(), QStringLiteral("Lac d'\u00c9pine"));
    }
};

QTEST_GUILESS_MAIN(TestRouvyHomeMadeFileParser)
#include "tst_rouvyhomemadefileparser.moc"
