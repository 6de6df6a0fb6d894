/*
 * Checks how live sessions and rider samples are read from JSON, when they count as valid, and how
 * they compare, along with the growing delay of ExponentialBackOff. Most input is short JSON text
 * that parse() turns into an object before it goes to fromJson(). Malformed input is expected to
 * give an invalid object, not an error, so the tests ask isValid() afterwards.
 */
#include "model/livesession.h"

#include <QJsonDocument>
#include <QTest>

using velomira::model::Competitor;

using namespace velomira::model;
using namespace std::chrono_literals;
using Timestamp = velomira::util::time::TimestampType;

namespace {
QJsonObject parse(const char* json)
{
    // Text that does not parse, or is not an object, yields an empty object here, so a typo in a
    // literal shows up as missing keys.
    return QJsonDocument::fromJson(json).object();
}
} // namespace

class TestLiveSession : public QObject
{
    Q_OBJECT

private slots:
    void sessionFromJson_data();
    void sessionFromJson();
    void sessionsFromArray();
    void sessionEquality();

    void sampleFromJson();
    void sampleValidity_data();
    void sampleValidity();
    void sampleEquality();
    void competitorSample();

    void backOff();
};

void TestLiveSession::sessionFromJson_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("name");
    // This is what the session should report, not what the JSON holds: the row with ride -3
    // expects 0 as well.
    QTest::addColumn<int>("rideId"); // 0: absent
    QTest::addColumn<bool>("valid");

    QTest::newRow("not riding") << QByteArray(R"({"sid": 17, "uid": 4, "name": "X", "rideId": 0})")
                                << qint64(17) << "X" << 0 << true;
    QTest::newRow("riding") << QByteArray(R"({"sid": 17, "uid": 4, "name": "X", "rideId": 812})")
                            << qint64(17) << "X" << 812 << true;
    QTest::newRow("negative ride") << QByteArray(R"({"sid": 17, "uid": 4, "name": "X", "rideId": -3})")
                                   << qint64(17) << "X" << 0 << true;
    QTest::newRow("no ride key") << QByteArray(R"({"sid": 17, "uid": 4, "name": "X"})")
                                 << qint64(17) << "X" << 0 << true;
    // 8589934592 is 2 to the power 33, so an id cut to 32 bits would come out as 0.
    QTest::newRow("64-bit id") << QByteArray(R"({"sid": 8589934592, "uid": 4, "name": "X"})")
                               << qint64(8589934592) << "X" << 0 << true;
    // An id sent as a string of digits is accepted like a number.
    QTest::newRow("id as text") << QByteArray(R"({"sid": "42", "uid": 4, "name": "X"})")
                                << qint64(42) << "X" << 0 << true;
    QTest::newRow("empty name") << QByteArray(R"({"sid": 17, "uid": 4, "name": ""})")
                                << qint64(17) << "" << 0 << false;
    QTest::newRow("sid 0") << QByteArray(R"({"sid": 0, "uid": 4, "name": "X"})")
                           << qint64(0) << "X" << 0 << false;
    // Values of the wrong kind fall back to 0 and an empty name, and those make the session
    // invalid.
    QTest::newRow("malformed") << QByteArray(R"({"sid": [1], "name": 5})") << qint64(0) << "" << 0
                               << false;
}

void TestLiveSession::sessionFromJson()
{
    QFETCH(QByteArray, json);
    QFETCH(qint64, id);
    QFETCH(QString, name);
    QFETCH(int, rideId);
    QFETCH(bool, valid);
    const LiveSession session = LiveSession::fromJson(parse(json));
    QCOMPARE(session.id(), id);
    QCOMPARE(session.name(), name);
    QCOMPARE(session.isRiding(), rideId > 0);
    // rideId() is empty when nobody is riding, so it may only be dereferenced for a positive ride.
    if (rideId > 0)
        QCOMPARE(*session.rideId(), rideId);
    QCOMPARE(session.isValid(), valid);
}

void TestLiveSession::sessionsFromArray()
{
    const QJsonArray array = QJsonDocument::fromJson(
        R"([{"sid": 1, "uid": 10, "name": "A", "rideId": 5}, {"sid": 2, "uid": 20, "name": "B"}, 7])")
                                 .array();
    const std::vector<LiveSession> sessions = LiveSession::fromJson(array);
    // The stray 7 is not skipped: it keeps its place as an invalid session, so callers have to
    // check each entry.
    QCOMPARE(sessions.size(), size_t(3));
    QCOMPARE(sessions[0], LiveSession(1, 10, "A", 5));
    QCOMPARE(sessions[1], LiveSession(2, 20, "B", std::nullopt));
    QVERIFY(!sessions[2].isValid());
}

void TestLiveSession::sessionEquality()
{
    const LiveSession a(1, 10, "A", std::nullopt);
    QVERIFY(a == LiveSession(1, 10, "A", std::nullopt));
    QVERIFY(a != LiveSession(1, 10, "A", 5));
    QVERIFY(LiveSession(1, 10, "A", 5) == LiveSession(1, 10, "A", 5));
    QVERIFY(a != LiveSession(1, 11, "A", std::nullopt));
    QVERIFY(a != LiveSession(1, 10, "B", std::nullopt));
}

void TestLiveSession::sampleFromJson()
{
    const Timestamp base(1'700'000'000s);
    // The offset is in milliseconds and the last argument is taken off: 12500 - 500 = 12000, so
    // the sample lies 12 s after base. Distance and speed arrive in hundredths: 123456 becomes
    // 1234.56 and 1111 becomes 11.11.
    const LiveServerSample sample = LiveServerSample::fromJson(
        parse(R"({"sid": 9, "off": 12500, "dtrCm": 123456, "spdCm": 1111, "pwr": 245})"), base, 500ms);
    QCOMPARE(sample.timestamp(), base + 12s);
    QCOMPARE(sample.sessionId(), qint64(9));
    QCOMPARE(sample.distanceOnTrack(), 1234.56);
    QCOMPARE(sample.speed(), 11.11);
    QCOMPARE(sample.powerWatts(), 245);
    QVERIFY(sample.isValid());
    QCOMPARE(sample, LiveServerSample::create(base + 12s, 9, 1234.56, 11.11, 245));
}

void TestLiveSession::sampleValidity_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("valid");
    // Session and time are enough; distance, speed and power may be missing.
    QTest::newRow("complete") << QByteArray(R"({"sid": 9, "off": 1000})") << true;
    QTest::newRow("sid 0") << QByteArray(R"({"sid": 0, "off": 1000})") << false;
    QTest::newRow("no sid") << QByteArray(R"({"off": 1000})") << false;
    QTest::newRow("before the epoch") << QByteArray(R"({"sid": 9, "off": -5000})") << false;
    QTest::newRow("at the epoch") << QByteArray(R"({"sid": 9, "off": 0})") << false;
}

void TestLiveSession::sampleValidity()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, valid);
    // With the base at the epoch and nothing taken off, "off" alone is the timestamp. That is how
    // the rows reach times at and before the epoch, which are invalid.
    QCOMPARE(LiveServerSample::fromJson(parse(json), Timestamp{}, 0ms).isValid(), valid);
}

void TestLiveSession::sampleEquality()
{
    const Timestamp t(100s);
    const auto a = LiveServerSample::create(t, 1, 100.0, 5.0, 200);
    QVERIFY(a == LiveServerSample::create(t, 1, 100.0, 5.0, 200));
    // From here on each line changes a single field, so a field left out of the comparison is
    // caught by its own line.
    QVERIFY(a != LiveServerSample::create(t + 1ms, 1, 100.0, 5.0, 200));
    QVERIFY(a != LiveServerSample::create(t, 2, 100.0, 5.0, 200));
    QVERIFY(a != LiveServerSample::create(t, 1, 100.01, 5.0, 200));
    QVERIFY(a != LiveServerSample::create(t, 1, 100.0, 5.1, 200));
    QVERIFY(a != LiveServerSample::create(t, 1, 100.0, 5.0, 201));
}

void TestLiveSession::competitorSample()
{
    const Timestamp t(100s);
    const Competitor rider(4, "Live", 70, QDate(2024, 1, 1), Qt::red, Competitor::LIVE);
    // Same id under another name: the comparison below must still hold, so a rename alone does not
    // make a sample different.
    const Competitor renamed(4, "Other name", 70, QDate(2024, 1, 1), Qt::red, Competitor::LIVE);
    const auto sample = LiveServerSample::create(t, 1, 100.0, 5.0, 200);
    const LiveCompetitorServerSample s(rider, sample);
    QCOMPARE(s.timestamp(), t);
    QCOMPARE(s.distanceOnTrack(), 100.0);
    QCOMPARE(s.speed(), 5.0);
    QCOMPARE(s.powerWatts(), 200);
    QVERIFY(s == LiveCompetitorServerSample(renamed, sample));
    QVERIFY(s != LiveCompetitorServerSample(rider, LiveServerSample::create(t, 1, 101.0, 5.0, 200)));
}

void TestLiveSession::backOff()
{
    ExponentialBackOff backOff(250ms, 5000ms);
    QList<qint64> delays;
    for (int i = 0; i < 7; ++i)
        delays << backOff.markFailure().count();
    // The delay doubles from 250 up to 4000; the next step would be 8000 and is held at the limit
    // of 5000, where it stays.
    QCOMPARE(delays, (QList<qint64>{250, 500, 1000, 2000, 4000, 5000, 5000}));
    backOff.reset();
    // After a reset the first failure waits the initial 250 ms again, and the second shows that
    // doubling starts over too.
    QCOMPARE(backOff.markFailure(), 250ms);
    QCOMPARE(backOff.markFailure(), 500ms);
}

QTEST_GUILESS_MAIN(TestLiveSession)
#include "tst_livesession.moc"
