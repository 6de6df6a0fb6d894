/*
 * Follows an estimate through its life: the first question about a ride answers -1 and sets the
 * work going, waitForIdle() lets it finish, and the same question then gives seconds. Further
 * objects on the same file show that a result outlives the object that made it and holds only for
 * the same rider figures.
 */
#include "ridudegui/controls/ridetimeestimates.h"

#include "tests/support/testenvironment.h"

#include "catalog/catalogfixtures.h"

#include <QSignalSpy>
#include <QtTest>

using catalogfixtures::make;
using velomira::model::RealLifeVideo;
using velomira::ridudegui::RideTimeEstimates;

namespace {

// Power is captured by value, so the returned function stays valid after this call ends. The
// maximum speed comes from the ride asked about; the other figures are fixed.
RideTimeEstimates::InputsForRide riderOf(double power)
{
    return [power](const RealLifeVideo& rlv) {
        return RideTimeEstimates::Inputs{{80.0, 9.0, rlv.maximumSpeed()}, power};
    };
}

} // namespace

class TestRideTimeEstimates : public QObject
{
    Q_OBJECT

private slots:
    void estimatesAreMadeInTheBackgroundAndKeptBetweenStarts()
    {
        velomira::test::TestEnvironment environment;
        const QString file = environment.filePath(QStringLiteral("estimates/ride-times.json"));
        const RealLifeVideo ride = make({.id = 1, .length = 8000, .gain = 200});
        int seconds = -1;
        {
            RideTimeEstimates estimates(riderOf(200), file);
            QCOMPARE(estimates.secondsFor(ride), -1);
            // The spy is attached after the question, so a signal sent from inside secondsFor()
            // would be missed and the count would not reach 1.
            QSignalSpy arrived(&estimates, &RideTimeEstimates::estimatesArrived);
            estimates.waitForIdle();
            QCOMPARE(arrived.count(), 1);
            seconds = estimates.secondsFor(ride);
            QVERIFY(seconds > 0);
        }
        // The first object is gone by now, so an immediate answer with nothing running must come
        // from the file.
        RideTimeEstimates nextStart(riderOf(200), file);
        QCOMPARE(nextStart.secondsFor(ride), seconds);
        QVERIFY(!nextStart.busy());
        // Other figures of the rider make a new estimate.
        RideTimeEstimates stronger(riderOf(400), file);
        QCOMPARE(stronger.secondsFor(ride), -1);
        stronger.waitForIdle();
        QVERIFY(stronger.secondsFor(ride) < seconds);
    }

    void unreadableFileStartsEmpty()
    {
        velomira::test::TestEnvironment environment;
        const QString file = environment.filePath(QStringLiteral("ride-times.json"));
        QFile broken(file);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("{not json");
        broken.close();
        // The expected warning is announced before the object is built, and the test fails if it
        // never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Ride time estimates: ignoring unreadable"));
        RideTimeEstimates estimates(riderOf(200), file);
        QCOMPARE(estimates.knownCount(), 0);
        const RealLifeVideo ride = make({.id = 2});
        QCOMPARE(estimates.secondsFor(ride), -1);
        estimates.waitForIdle();
        QVERIFY(estimates.secondsFor(ride) > 0);
    }
};

QTEST_MAIN(TestRideTimeEstimates)
#include "tst_ridetimeestimates.moc"
