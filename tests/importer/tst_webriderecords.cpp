#include "importer/webriderecords.h"

#include <QJsonArray>
#include <QtTest>

using namespace velomira::importer;

namespace {

WebRideRecord ride(const QByteArray& json)
{
    return webriderecords::parseRide(QJsonDocument::fromJson(json).object());
}

} // namespace

class TestWebRideRecords : public QObject
{
    Q_OBJECT

private slots:
    void flags_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("favorite");
        QTest::newRow("one") << QByteArray(R"({"favorite": 1})") << true;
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
        const WebRideRecord full = ride(R"({"rideID": 9, "name": "Col", "rideLocation": {"country": "FR"},
            "releaseDate": "2021-06-30", "rideData": {"vmDifficulty": 4, "estimatedRideTime": 59.9},
            "rating": 4.7, "controlFileUrl": "x/col.rlv", "videoFrameRate": 29.97,
            "videoFiles": [{"fileID": 90, "size": 5, "resolution": 1920, "formatName": "h265"}, {}]})");
        QCOMPARE(full.rideId, 9);
        QCOMPARE(full.country, "FR");
        QCOMPARE(full.releaseDate, QDate(2021, 6, 30));
        QCOMPARE(full.difficulty, 4);
        QCOMPARE(full.estimatedRideTime, 59);
        QCOMPARE(full.rating, 4.7f);
        QCOMPARE(full.videoSaturation, 120);
        QCOMPARE(full.videoFiles.size(), size_t(2));
        QCOMPARE(full.videoFiles[0].size, qint64(5000));
        QCOMPARE(full.videoFiles[1].fileId, -1);

        QVERIFY(!ride(R"({"releaseDate": "30-06-2021"})").releaseDate.isValid());

        const auto videos = webriderecords::createVideoInformationList(full);
        QCOMPARE(videos.size(), size_t(2));
        QCOMPARE(videos[0].frameRate(), 29.97);
        QCOMPARE(videos[0].saturation(), 120);

        QCOMPARE(webriderecords::cachedControlFileName(full.controlFileUrl), "col.vmrt");
        QCOMPARE(webriderecords::cachedControlFileName("https://h/a/b.c.vmrt?sig=1"), "b.c.vmrt");
    }

    void detailsTakeTheDescription()
    {
        const WebRideRecord record = ride(R"({"rideID": 9, "name": "Col", "scheduled": 1, "completed": 2})");
        const auto rlv = velomira::model::RealLifeVideo(
            webriderecords::convertRideToDetails(record, [](int id) { return QStringLiteral("text %1").arg(id); }),
            {}, {}, {}, {}, {}, {}, {});
        QCOMPARE(rlv.description(), "text 9");
        QVERIFY(rlv.scheduled());
        QVERIFY(rlv.alreadyCompleted());
        QVERIFY(!rlv.isFavorite());
    }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("count");
        QTest::newRow("object") << QByteArray(R"({"rideID": 1})") << 0;
        QTest::newRow("array of strings") << QByteArray(R"(["a", "b"])") << 0;
        QTest::newRow("same id twice is kept") << QByteArray(R"([{"rideID": 1}, {"rideID": 1}, {}])") << 2;
    }

    void answers()
    {
        QFETCH(QByteArray, json);
        QTEST(int(webriderecords::extractRides(QJsonDocument::fromJson(json)).size()), "count");
    }
};

QTEST_GUILESS_MAIN(TestWebRideRecords)
#include "tst_webriderecords.moc"
