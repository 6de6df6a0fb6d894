/*
 * Feeds small JSON texts to the webriderecords functions and checks the records that come out.
 * Most tests go through ride(), which parses one JSON object into a WebRideRecord; the later
 * steps, from record to video list, file name or ride details, start from such a record. The range
 * tests also watch the log, because a refused number has to leave a warning as well as a harmless
 * value. The tests share no state, so they can run alone or in any order.
 */
#include "importer/webriderecords.h"

#include <QJsonArray>
#include <QtTest>

#include <map>

using namespace velomira::importer;

namespace {

// Malformed JSON gives a null document, whose object() is empty. A typo in a test's literal
// therefore doesn't fail here: it parses as a ride without fields, and the test sees defaults.
WebRideRecord ride(const QByteArray& json)
{
    return webriderecords::parseRide(QJsonDocument::fromJson(json).object());
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills a table first,
// and its partner then runs once for each row.
class TestWebRideRecords : public QObject
{
    Q_OBJECT

private slots:
    void flags_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("favorite");
        QTest::newRow("one") << QByteArray(R"({"favorite": 1})") << true;
        // A flag has to be a JSON number: neither true nor the text "1" sets it. Sizes are read
        // more loosely, see "size as text" below.
        QTest::newRow("true is not a number") << QByteArray(R"({"favorite": true})") << false;
        QTest::newRow("text is not a number") << QByteArray(R"({"favorite": "1"})") << false;
        QTest::newRow("missing") << QByteArray(R"({"rideID": 3})") << false;
    }

    void flags()
    {
        QFETCH(QByteArray, json);
        QTEST(ride(json).favorite, "favorite");
    }

    void fieldsAndDefaults()
    {
        // Leaves out videoSaturation and gives the second video file no fields, so that one parse
        // covers both read values and defaults.
        const WebRideRecord full = ride(R"({"rideID": 9, "name": "Col", "rideLocation": {"country": "FR"},
            "releaseDate": "2021-06-30", "rideData": {"vmDifficulty": 4, "estimatedRideTime": 59.9},
            "rating": 4.7, "controlFileUrl": "x/col.rlv", "videoFrameRate": 29.97,
            "videoFiles": [{"fileID": 90, "size": 5, "resolution": 1920, "formatName": "h265"}, {}]})");
        QCOMPARE(full.rideId, 9);
        QCOMPARE(full.country, "FR");
        QCOMPARE(full.releaseDate, QDate(2021, 6, 30));
        QCOMPARE(full.difficulty, 4);
        // Ride times are cut, not rounded: 59.9 becomes 59.
        QCOMPARE(full.estimatedRideTime, 59);
        QCOMPARE(full.rating, 4.7f);
        QCOMPARE(full.videoSaturation, 120);
        QCOMPARE(full.videoFiles.size(), size_t(2));
        // The size is scaled by 1000 on reading, so 5 in the JSON is 5000 in the record.
        QCOMPARE(full.videoFiles[0].size, qint64(5000));
        // An empty object still makes an entry in the list, and its missing fileID reads as -1.
        QCOMPARE(full.videoFiles[1].fileId, -1);

        // Dates are read year first. Any other order gives an invalid QDate instead of a guess.
        QVERIFY(!ride(R"({"releaseDate": "30-06-2021"})").releaseDate.isValid());

        // One item comes out per video file, the empty one included. Frame rate and saturation are
        // values of the ride, handed on to the items.
        const auto videos = webriderecords::createVideoInformationList(full);
        QCOMPARE(videos.size(), size_t(2));
        QCOMPARE(videos[0].frameRate(), 29.97);
        QCOMPARE(videos[0].saturation(), 120);

        // The cached name is the last part of the path with .rlv turned into .vmrt. A query is
        // dropped, and earlier dots stay: "b.c.vmrt?sig=1" gives "b.c.vmrt".
        QCOMPARE(webriderecords::cachedControlFileName(full.controlFileUrl), "col.vmrt");
        QCOMPARE(webriderecords::cachedControlFileName("https://h/a/b.c.vmrt?sig=1"), "b.c.vmrt");
    }

    void detailsTakeTheDescription()
    {
        // Completed is 2 here to show that a flag is set by a number other than 1 too.
        const WebRideRecord record = ride(R"({"rideID": 9, "name": "Col", "scheduled": 1, "completed": 2})");
        // The description isn't in the record: the callback is asked for it with the ride's id, so
        // id 9 gives "text 9".
        const auto rlv = velomira::model::RealLifeVideo(
            webriderecords::convertRideToDetails(record, [](int id) { return QStringLiteral("text %1").arg(id); }),
            {}, {}, {}, {}, {}, {}, {});
        QCOMPARE(rlv.description(), "text 9");
        QVERIFY(rlv.scheduled());
        QVERIFY(rlv.alreadyCompleted());
        QVERIFY(!rlv.isFavorite());
    }

    // Numbers out of range or not whole are refused with a line, never wrapped.
    void numbersOutOfRange_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("field");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<bool>("logged");

        // The value is pasted in as raw text, so the JSON parser meets the number exactly as the
        // row spells it.
        const auto size = [](const char* value) {
            return QByteArray(R"({"videoFiles": [{"fileID": 1, "size": )") + value + "}]}";
        };
        QTest::newRow("size 1e17") << size("1e17") << "size" << qint64(0) << true;
        QTest::newRow("size -5") << size("-5") << "size" << qint64(0) << true;
        QTest::newRow("size 1e300") << size("1e300") << "size" << qint64(0) << true;
        QTest::newRow("size 1.5") << size("1.5") << "size" << qint64(0) << true;
        QTest::newRow("size near the 64-bit limit") << size("9223372036854775807") << "size" << qint64(0) << true;
        // 9223372036854775 * 1000 = 9223372036854775000, which is 807 below the largest qint64.
        // One more would overflow, so this is the last size accepted.
        QTest::newRow("largest size whose bytes fit") << size("9223372036854775") << "size"
                                                      << qint64(9223372036854775000) << false;
        QTest::newRow("size as text") << size(R"("5")") << "size" << qint64(5000) << false;
        QTest::newRow("size as text near the limit") << size(R"("9223372036854775807")") << "size" << qint64(0)
                                                     << true;

        const auto time = [](const char* value) {
            return QByteArray(R"({"rideData": {"estimatedRideTime": )") + value + "}}";
        };
        QTest::newRow("ride time 1e17") << time("1e17") << "time" << qint64(0) << true;
        QTest::newRow("ride time -5") << time("-5") << "time" << qint64(0) << true;
        QTest::newRow("ride time 1e300") << time("1e300") << "time" << qint64(0) << true;
        // A fraction is fine for a time, which is cut without a warning, but not for a size or an
        // id, where 1.5 is refused.
        QTest::newRow("ride time 1.5 is cut") << time("1.5") << "time" << qint64(1) << false;
        QTest::newRow("ride time near the 64-bit limit") << time("9223372036854775807") << "time" << qint64(0) << true;

        QTest::newRow("ride id 1e17") << QByteArray(R"({"rideID": 1e17})") << "rideID" << qint64(0) << true;
        QTest::newRow("ride id 1.5") << QByteArray(R"({"rideID": 1.5})") << "rideID" << qint64(0) << true;
        // A refused file id reads as 0, which keeps it apart from a missing one, which reads as
        // -1.
        QTest::newRow("file id 1e300") << QByteArray(R"({"videoFiles": [{"fileID": 1e300}]})") << "fileID" << qint64(0)
                                       << true;
        QTest::newRow("favorite 1e300 is not set") << QByteArray(R"({"favorite": 1e300})") << "favorite" << qint64(0)
                                                   << true;
        // The fallback is the field's own default, 120, and not 0.
        QTest::newRow("saturation 1e17 is the default") << QByteArray(R"({"videoSaturation": 1e17})") << "saturation"
                                                        << qint64(120) << true;
        QTest::newRow("rating 1e300") << QByteArray(R"({"rating": 1e300})") << "rating" << qint64(0) << true;
    }

    void numbersOutOfRange()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, field);
        QFETCH(qint64, expected);
        QFETCH(bool, logged);
        // Has to come before ride(), which does the logging. ignoreMessage() fails the test if the
        // warning never comes, failOnWarning() if it does, so both kinds of row are really
        // checked.
        if (logged)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Refusing "));
        else
            QTest::failOnWarning(QRegularExpression("^Refusing "));
        const WebRideRecord record = ride(json);
        // The whole map is built for each row, also for rows without video files, so front() needs
        // the empty() guard. The -1 then only fills the slot.
        const std::map<QString, qint64> read{
            {"size", record.videoFiles.empty() ? -1 : record.videoFiles.front().size},
            {"fileID", record.videoFiles.empty() ? -1 : record.videoFiles.front().fileId},
            {"time", record.estimatedRideTime},
            {"rideID", record.rideId},
            {"favorite", record.favorite},
            {"saturation", record.videoSaturation},
            {"rating", qint64(record.rating)},
        };
        QCOMPARE(read.at(field), expected);
    }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("count");
        QTest::newRow("object") << QByteArray(R"({"rideID": 1})") << 0;
        QTest::newRow("array of strings") << QByteArray(R"(["a", "b"])") << 0;
        // Three elements give two rides: the repeated id isn't merged, and the object without an
        // id is dropped.
        QTest::newRow("same id twice is kept") << QByteArray(R"([{"rideID": 1}, {"rideID": 1}, {}])") << 2;
    }

    void answers()
    {
        QFETCH(QByteArray, json);
        // QTEST compares with the column of that name and needs the same type, hence the cast to
        // int.
        QTEST(int(webriderecords::extractRides(QJsonDocument::fromJson(json)).size()), "count");
    }
};

QTEST_GUILESS_MAIN(TestWebRideRecords)
#include "tst_webriderecords.moc"
