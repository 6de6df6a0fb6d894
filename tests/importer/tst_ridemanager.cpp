#include "importer/ridemanager.h"

#include "etafixtures.h"
#include "localridefixtures.h"

#include "config/velomirasettings.h"
#include "tests/support/testenvironment.h"

#include <QSignalSpy>
#include <QtTest>

using velomira::model::RealLifeVideo;
using velomira::config::VelomiraSettings;

using velomira::util::RideManager;

namespace {

// The catalogue import as far as the ride manager sees it.
class FakeWebRideSource : public velomira::importer::WebRideSource
{
public:
    // Only counts: the tests emit the import's result signals themselves, so they decide when
    // rides arrive and how many.
    void startImport() override { ++starts; }
    void markRideCompletedInCache(int rideId) const override { completed.append(rideId); }
    void setRideFlagInCache(int rideId, const QString& field, bool on) const override
    {
        // One line per call, such as "2 scheduled true", so a single list comparison checks id,
        // field, value and order together.
        flags.append(QStringLiteral("%1 %2 %3").arg(rideId).arg(field, on ? QStringLiteral("true") : QStringLiteral("false")));
    }

    int starts = 0;
    // Mutable because the cache calls that record here are const.
    mutable QList<int> completed;
    mutable QStringList flags;
};

// What the catalogue's list model offers the manager.
class FakeListModel : public QObject
{
public:
    explicit FakeListModel(QObject* parent) : QObject(parent) {}
    void clear() { rides.clear(); }
    void setVideos(const std::vector<RealLifeVideo>& videos) { rides = videos; }
    void setNrOfSessionsPerRideMap(std::unordered_map<int, int> map) { sessions = std::move(map); }
    void updateNrOfSessionsPerRideMap(int rideId, int count) { sessions[rideId] = count; }

    std::vector<RealLifeVideo> rides;
    std::unordered_map<int, int> sessions;
};

// Ids run from 1 to count, so lists of different length share their first ids.
std::vector<RealLifeVideo> webRides(int count)
{
    std::vector<RealLifeVideo> rides;
    for (int i = 1; i <= count; ++i)
        rides.push_back(fixtures::etaRide(QStringLiteral("Ride %1").arg(i), i, 1000));
    return rides;
}

} // namespace

class TestRideManager : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<velomira::test::TestEnvironment> m_environment;
    std::unique_ptr<VelomiraSettings> m_settings;
    std::unique_ptr<FakeWebRideSource> m_web;
    std::unique_ptr<RideManager> m_manager;

private slots:
    void init()
    {
        m_environment = std::make_unique<velomira::test::TestEnvironment>();
        m_settings = std::make_unique<VelomiraSettings>();
        m_web = std::make_unique<FakeWebRideSource>();
        // The manager is handed references to the source and the settings, so both have to exist
        // first.
        m_manager = std::make_unique<RideManager>(m_environment->filePath(QStringLiteral("cache")), *m_web,
                                                  *m_settings, &fixtures::localVideo);
    }

    // Reverse order of init(), so the manager goes before what it refers to. A test may already
    // have reset it; a second reset does nothing.
    void cleanup()
    {
        m_manager.reset();
        m_web.reset();
        m_settings.reset();
        m_environment.reset();
    }

    void webImportAndRevalidation()
    {
        QSignalSpy changed(m_manager.get(), &RideManager::webRidesChanged);
        QSignalSpy started(m_manager.get(), &RideManager::webImportStarted);
        QSignalSpy syncStarted(m_manager.get(), &RideManager::webRidesSyncStarted);
        QSignalSpy syncFinished(m_manager.get(), &RideManager::webRidesSyncFinished);
        auto model = m_manager->webVideoListModel<FakeListModel>();
        QVERIFY(model->rides.empty());

        m_manager->importWebRides();
        QCOMPARE(m_web->starts, 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(started.count(), 1);

        emit m_web->allRlvsImported(webRides(3));
        QCOMPARE(m_manager->webRides().size(), std::size_t(3));
        QCOMPARE(model->rides.size(), std::size_t(3));

        emit m_web->liveRevalidationStarted();
        QCOMPARE(syncStarted.count(), 1);
        emit m_web->webRidesRevalidated(webRides(8));
        // From 3 rides to 8 the sync reports 5. From 8 to 2 it reports 0, not a negative number,
        // and giving up also reports 0 while the last 2 rides stay.
        emit m_web->webRidesRevalidated(webRides(2));
        emit m_web->liveRevalidationAbandoned();
        QCOMPARE(syncFinished.count(), 3);
        QCOMPARE(syncFinished.at(0).at(0).toInt(), 5);
        QCOMPARE(syncFinished.at(1).at(0).toInt(), 0);
        QCOMPARE(syncFinished.at(2).at(0).toInt(), 0);
        QCOMPARE(model->rides.size(), std::size_t(2));
    }

    void flags()
    {
        auto rides = webRides(2);
        // A second ride with id 2: lookups and flags must go to the first one.
        rides.push_back(fixtures::etaRide(QStringLiteral("Same id"), 2, 500));
        emit m_web->allRlvsImported(rides);
        QSignalSpy completed(m_manager.get(), &RideManager::rideMarkedCompleted);
        QSignalSpy flagged(m_manager.get(), &RideManager::rideFlagsChanged);

        m_manager->markRideAsCompleted(1);
        m_manager->markRideAsCompleted(1);
        m_manager->markRideAsCompleted(99);
        QCOMPARE(completed.count(), 1);
        QCOMPARE(m_web->completed, QList<int>{1});
        // The manager was given this vector through a signal, so the check holds only if copies of
        // a ride share their flags.
        QVERIFY(rides[0].alreadyCompleted());

        // The first bool picks the field, true for scheduled and false for favorite. The repeat
        // and the unknown id 99 change nothing, leaving two signals out of four calls.
        m_manager->setRideFlag(2, true, true);
        m_manager->setRideFlag(2, true, true);
        m_manager->setRideFlag(2, false, true);
        m_manager->setRideFlag(99, false, true);
        QCOMPARE(flagged.count(), 2);
        QCOMPARE(m_web->flags, (QStringList{"2 scheduled true", "2 favorite true"}));
        QVERIFY(rides[1].scheduled() && rides[1].isFavorite());
        QVERIFY(!rides[2].scheduled() && !rides[2].isFavorite());
        QCOMPARE(m_manager->rideForId(2).name(), QStringLiteral("Ride 2"));
        QVERIFY(!m_manager->rideForId(99).isValid());
    }

    void liveSessionCounts()
    {
        // Set before the model exists, so it must be handed over on creation; the count for ride 5
        // must reach the model afterwards.
        m_manager->setNrOfSessionsForRide(4, 3);
        auto model = m_manager->webVideoListModel<FakeListModel>();
        QCOMPARE(model->sessions.at(4), 3);
        m_manager->setNrOfSessionsForRide(5, 1);
        QCOMPARE(model->sessions.at(5), 1);
        QCOMPARE(m_manager->nrOfSessionsPerRide().size(), std::size_t(2));
    }

    void localRides()
    {
        const QString rides = m_environment->filePath(QStringLiteral("rides"));
        QVERIFY(fixtures::gpxRideWithVideo(rides, QStringLiteral("Local")));
        // Added after the manager was built, so folders have to be read when the import starts.
        m_settings->addVideoFolder(rides);
        auto model = m_manager->localVideoListModel<FakeListModel>();
        QSignalSpy changed(m_manager.get(), &RideManager::localRidesChanged);
        QSignalSpy started(m_manager.get(), &RideManager::localImportStarted);

        m_manager->importLocalRides();
        // Both starts signal at once, before the event loop runs. The result must still hold the
        // ride once, not twice.
        m_manager->importLocalRides();
        QCOMPARE(changed.count(), 2);
        QCOMPARE(started.count(), 2);
        QVERIFY(changed.wait(10000));
        QCOMPARE(m_manager->localRides().size(), std::size_t(1));
        QCOMPARE(model->rides.size(), std::size_t(1));
        // Local rides are never found by id.
        QVERIFY(!m_manager->rideForId(m_manager->localRides().front().id()).isValid());
    }

    void modelsAreClearedWithTheManager()
    {
        emit m_web->allRlvsImported(webRides(2));
        auto model = m_manager->webVideoListModel<FakeListModel>();
        QCOMPARE(model->rides.size(), std::size_t(2));
        m_manager.reset();
        // The model is read after the manager is gone, so it has to outlive it.
        QVERIFY(model->rides.empty());
    }
};

// Runs with a QCoreApplication and no GUI; its event loop is what delivers the local import's
// result.
QTEST_GUILESS_MAIN(TestRideManager)
#include "tst_ridemanager.moc"
