/*
 * Checks the figures and the ride list that a summary dialog backend offers after a queue has been
 * ridden. The backend is built directly from totals, a list of rides and a callback for
 * favourites, so no window is needed. Ratings and favourites are changed by position in the list,
 * while the results and the callback carry ride ids. The tests read state back through rides(), a
 * list of maps, or through ratings().
 */
#include "ridudegui/details/queuesummarydialog.h"

#include "tests/support/testenvironment.h"

#include <QSignalSpy>
#include <QTest>

using velomira::ridudegui::QueueRideToRate;
using velomira::ridudegui::QueueSummaryDialogBackend;

namespace {

// The ids start at 11 so that a mix-up between id and list position shows. Only the middle ride
// begins as a favourite.
QList<QueueRideToRate> threeRides()
{
    return {{11, QStringLiteral("Alpe"), false}, {12, QStringLiteral("Col"), true}, {13, QStringLiteral("Passo"), false}};
}

// A missing "rating" key would also read as 0, the same as an unrated ride.
int ratingOf(const QueueSummaryDialogBackend& backend, int index)
{
    return backend.rides().at(index).toMap().value(QStringLiteral("rating")).toInt();
}

} // namespace

class TestQueueSummaryDialog : public QObject
{
    Q_OBJECT

    velomira::test::TestEnvironment m_environment;

private slots:
    // Energy in kJ is shown as the same number of kcal, rounded: 512.5 gives 513 and 512.4 gives
    // 512. Average power is energy over time: 512.5 kJ in 605 s is 847 W. Without energy or with
    // no positive time, power is "0 W" and hasPower is false. Negative time shows as "0:00", and
    // the hours field appears from 3600 s.
    void texts_data()
    {
        QTest::addColumn<double>("metres");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<double>("kilojoules");
        QTest::addColumn<QString>("distance");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("calories");
        QTest::addColumn<QString>("power");
        QTest::addColumn<bool>("hasPower");
        QTest::newRow("nothing") << 0.0 << qint64(0) << 0.0 << " 0.00 km" << "0:00" << "0 kcal" << "0 W" << false;
        QTest::newRow("negative time") << 8000.0 << qint64(-5) << 10.0 << " 8.00 km" << "0:00" << "10 kcal" << "0 W"
                                       << false;
        QTest::newRow("under a minute") << 12000.0 << qint64(59) << 0.0 << "12.00 km" << "0:59" << "0 kcal" << "0 W"
                                        << false;
        QTest::newRow("minutes") << 123456.0 << qint64(605) << 512.5 << "123.46 km" << "10:05" << "513 kcal"
                                 << "847 W" << true;
        QTest::newRow("just under an hour") << 0.0 << qint64(3599) << 512.4 << " 0.00 km" << "59:59" << "512 kcal"
                                            << "142 W" << true;
        QTest::newRow("an hour") << 0.0 << qint64(3600) << 360.0 << " 0.00 km" << "1:00:00" << "360 kcal" << "100 W"
                                 << true;
        QTest::newRow("hours") << 0.0 << qint64(36000) << 0.0 << " 0.00 km" << "10:00:00" << "0 kcal" << "0 W" << false;
        QTest::newRow("mixed") << 0.0 << qint64(3661) << 0.0 << " 0.00 km" << "1:01:01" << "0 kcal" << "0 W" << false;
    }

    void texts()
    {
        QFETCH(double, metres);
        QFETCH(qint64, seconds);
        QFETCH(double, kilojoules);
        const QueueSummaryDialogBackend backend(2, metres, 123.5, seconds, kilojoules, {}, {});
        QTEST(backend.distanceText(), "distance");
        QTEST(backend.durationText(), "duration");
        QTEST(backend.caloriesText(), "calories");
        QTEST(backend.avgPowerText(), "power");
        QTEST(backend.hasPower(), "hasPower");
        // 123.5 m rounds up. The segment count is the number passed in; the ride list is empty
        // here.
        QCOMPARE(backend.elevationText(), QStringLiteral("124 m"));
        QCOMPARE(backend.segments(), 2);
    }

    void starRule()
    {
        QueueSummaryDialogBackend backend(1, 0, 0, 0, 0, threeRides(), {});
        QSignalSpy changed(&backend, &QueueSummaryDialogBackend::ridesChanged);
        // The steps build on one another, so their order matters. Asking for the current rating
        // clears it, as with the second 3; 7 is limited to 5, so the 5 after it clears again; -2
        // ends at 0.
        const QList<std::pair<int, int>> steps{{3, 3}, {3, 0}, {7, 5}, {5, 0}, {-2, 0}};
        for (const auto& [asked, result] : steps) {
            backend.setRating(1, asked);
            QCOMPARE(ratingOf(backend, 1), result);
        }
        // One signal per step, even for the last, where the rating was already 0. Positions
        // outside the list, tested next, send none.
        QCOMPARE(changed.size(), steps.size());
        backend.setRating(-1, 3);
        backend.setRating(3, 3);
        QCOMPARE(changed.size(), steps.size());
    }

    // Ride 12 has no stars and is left out, so the second entry is ride 13 and not the second ride
    // in the list.
    void ratingsListOnlyStarredRidesInOrder()
    {
        QueueSummaryDialogBackend backend(3, 0, 0, 0, 0, threeRides(), {});
        QVERIFY(backend.ratings().isEmpty());
        backend.setRating(0, 4);
        backend.setRating(2, 2);
        const auto ratings = backend.ratings();
        QCOMPARE(ratings.size(), 2);
        QCOMPARE(ratings.at(0).rideId, 11);
        QCOMPARE(ratings.at(0).rating, 4);
        QCOMPARE(ratings.at(1).rideId, 13);
        QCOMPARE(ratings.at(1).rating, 2);
    }

    // The flag flips in the backend's own list during the call, without waiting for a reply. The
    // callback gets the id, 12, and not the position, 1; position 5 does not exist and must not
    // reach it.
    void favouriteLeavesAtOnce()
    {
        QList<int> toggled;
        QueueSummaryDialogBackend backend(3, 0, 0, 0, 0, threeRides(), [&](int id) { toggled.append(id); });
        backend.toggleFavorite(1);
        QVERIFY(!backend.rides().at(1).toMap().value(QStringLiteral("favorite")).toBool());
        backend.toggleFavorite(1);
        backend.toggleFavorite(5);
        QCOMPARE(toggled, (QList<int>{12, 12}));
        QVERIFY(backend.rides().at(1).toMap().value(QStringLiteral("favorite")).toBool());

        // With an empty callback the flag must still change.
        QueueSummaryDialogBackend silent(3, 0, 0, 0, 0, threeRides(), {});
        silent.toggleFavorite(0);
        QVERIFY(silent.rides().at(0).toMap().value(QStringLiteral("favorite")).toBool());
    }

    // From one ride to three the height grows by 40 per ride, 424 to 504. Nine at that rate would
    // need 744, but the height stops at 520.
    void windowHeightFollowsTheRides_data()
    {
        QTest::addColumn<int>("rides");
        QTest::addColumn<int>("height");
        QTest::newRow("none") << 0 << 340;
        QTest::newRow("one") << 1 << 424;
        QTest::newRow("three") << 3 << 504;
        QTest::newRow("many") << 9 << 520;
    }

    void windowHeightFollowsTheRides()
    {
        QFETCH(int, rides);
        QTEST(QueueSummaryDialogBackend::windowHeight(rides), "height");
    }
};

QTEST_MAIN(TestQueueSummaryDialog)
#include "tst_queuesummarydialog.moc"
