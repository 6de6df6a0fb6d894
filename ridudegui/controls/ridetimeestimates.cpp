/*
 * Answers how long each ride takes from a hash and works out the missing ones off the GUI thread.
 * A question for an unknown ride goes from secondsFor or prepare through enqueue into the queue; a
 * zero timer then lets startBatches cut it into pool jobs, whose finished handlers fill the hash
 * back on the object's own thread. The hash, queue and counters are therefore touched without
 * locks. The file is read once on construction and written when no work is left.
 */
#include "ridudegui/controls/ridetimeestimates.h"

#include "model/course.h"
#include "util/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

using velomira::model::RealLifeVideo;
using velomira::util::RideEtaEstimator;

namespace velomira::ridudegui {

namespace {

// Small enough that the first cards get their times soon, large enough that
// the hand-over costs nothing beside a simulation.
constexpr int kBatchSize = 32;
constexpr double kPowerWithoutFtp = 220.0;

using Results = std::vector<std::pair<QString, int>>;

// Saves run one after the other, so the last one wins.
QThreadPool& writer()
{
    // One thread makes this pool a queue: a later snapshot cannot be overtaken by an earlier one.
    // It is separate from the global pool, so waitForIdle can wait for the saves on their own.
    static QThreadPool pool;
    pool.setMaxThreadCount(1);
    return pool;
}

} // namespace

RideTimeEstimates::RideTimeEstimates(InputsForRide inputs, QString cacheFile, QObject* parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
    , m_cacheFile(std::move(cacheFile))
{
    load();
}

RideTimeEstimates::~RideTimeEstimates() = default;

RideTimeEstimates::InputsForRide RideTimeEstimates::inputsFromProfile(RideEtaEstimator::UserProfileProvider profile)
{
    // The profile is asked anew on each call, so a changed rider shows in the next key without
    // rebuilding this function.
    return [profile = std::move(profile)](const RealLifeVideo& rlv) {
        const auto full = profile();
        const auto settings = full.savedUserProfile().simulationSettings();
        const int ftp = full.ftp();
        if (ftp <= 0)
            return Inputs{{80.0, 9.0, rlv.maximumSpeed()}, kPowerWithoutFtp};
        // The correction is a percentage and the corrected power is cut to whole watts before the
        // 0.8: FTP 250 with 5 gives 262.5, then 262, then 209.6.
        const double correction = settings.powerForElevationCorrection() * 0.01 + 1.0;
        return Inputs{{settings.userWeight(), settings.bikeWeight(rlv.rideType()), rlv.maximumSpeed()},
                      int(correction * ftp) * 0.8};
    };
}

QString RideTimeEstimates::keyFor(const RealLifeVideo& rlv) const
{
    // The figures are part of the key, so an estimate made for another weight or power is simply
    // not found. Rounding sets how fine that is: powers of 209.58 and 209.61 both read 209.6 and
    // share one estimate.
    const Inputs in = m_inputs(rlv);
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
        .arg(rlv.id())
        .arg(rlv.name())
        .arg(rlv.totalDistance(), 0, 'f', 1)
        .arg(in.power, 0, 'f', 1)
        .arg(in.parameters.riderWeight, 0, 'f', 1)
        .arg(in.parameters.bikeWeight, 0, 'f', 1)
        .arg(in.parameters.maximumSpeed, 0, 'f', 2);
}

// An invalid ride gives 0 and an unfinished estimate -1; estimatedRideTimeText turns both into an
// empty text.
int RideTimeEstimates::secondsFor(const RealLifeVideo& rlv)
{
    if (!rlv.isValid())
        return 0;
    const QString key = keyFor(rlv);
    const auto found = m_seconds.constFind(key);
    if (found != m_seconds.constEnd())
        return found.value();
    enqueue(rlv, key);
    return -1;
}

void RideTimeEstimates::prepare(const std::vector<RealLifeVideo>& rides)
{
    for (const RealLifeVideo& rlv : rides) {
        if (!rlv.isValid())
            continue;
        const QString key = keyFor(rlv);
        if (!m_seconds.contains(key))
            enqueue(rlv, key);
    }
}

void RideTimeEstimates::enqueue(const RealLifeVideo& rlv, const QString& key)
{
    // A card may ask again on each repaint while its estimate is under way; the pending set keeps
    // that from starting a second simulation.
    if (m_pendingKeys.contains(key))
        return;
    m_pendingKeys.insert(key);
    m_queue.append({key, rlv});
    // The timer fires after the current event is handled, so a thousand calls in one loop are
    // gathered first and then cut into full batches.
    if (!m_batchScheduled) {
        m_batchScheduled = true;
        QTimer::singleShot(0, this, &RideTimeEstimates::startBatches);
    }
}

void RideTimeEstimates::startBatches()
{
    m_batchScheduled = false;
    // With 70 rides waiting this starts batches of 32, 32 and 6.
    while (!m_queue.isEmpty()) {
        const qsizetype count = std::min<qsizetype>(kBatchSize, m_queue.size());
        std::vector<std::pair<QString, Inputs>> jobs;
        std::vector<RealLifeVideo> rides;
        jobs.reserve(std::size_t(count));
        rides.reserve(std::size_t(count));
        for (qsizetype i = 0; i < count; ++i) {
            const auto& [key, rlv] = m_queue.at(i);
            // The inputs are read here, before the hand-over, so the worker never calls into the
            // profile.
            jobs.emplace_back(key, m_inputs(rlv));
            rides.push_back(rlv);
        }
        m_queue.remove(0, count);

        auto* watcher = new QFutureWatcher<Results>(this);
        // The batch remembers the generation it was started in; clear() moves the counter on,
        // which marks its results as outdated.
        const int generation = m_generation;
        connect(watcher, &QFutureWatcher<Results>::finished, this, [this, watcher, generation] {
            watcher->deleteLater();
            // Outdated batches are counted down too, otherwise busy() would stay true after a
            // clear().
            --m_running;
            if (generation == m_generation) {
                for (const auto& [key, seconds] : watcher->result()) {
                    m_pendingKeys.remove(key);
                    m_seconds.insert(key, seconds);
                }
                emit estimatesArrived();
            }
            // Checked after the signal on purpose: a slot that asked for more rides has filled the
            // queue again, and saving then waits for those.
            if (!busy()) {
                save();
                emit idle();
            }
        });
        ++m_running;
        // The job owns its rides and figures and does not use this object, which may be gone
        // before the job ends.
        watcher->setFuture(QtConcurrent::run([jobs = std::move(jobs), rides = std::move(rides)] {
            Results results;
            results.reserve(jobs.size());
            for (std::size_t i = 0; i < jobs.size(); ++i) {
                const RealLifeVideo& rlv = rides[i];
                const auto course = velomira::model::Course::createCustomCourseWithStartAndEnd(0, rlv.totalDistance());
                const auto seconds = RideEtaEstimator::calculateRideTimeInSecondsForCourse(
                    rlv, course, jobs[i].second.parameters, jobs[i].second.power);
                results.emplace_back(jobs[i].first, int(seconds.count()));
            }
            return results;
        }));
    }
}

void RideTimeEstimates::clear()
{
    // Running jobs are not stopped; their results are dropped on arrival. Emptying the pending set
    // lets the same rides be queued again at once.
    ++m_generation;
    m_seconds.clear();
    m_pendingKeys.clear();
    m_queue.clear();
    emit cleared();
}

void RideTimeEstimates::waitForIdle()
{
    // Waiting for the pool is not enough: the timer that starts batches and the handlers that
    // count them down both need the event loop. The last handler queues the save, so the writer is
    // waited for afterwards.
    while (busy()) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    writer().waitForDone();
}

void RideTimeEstimates::load()
{
    if (m_cacheFile.isEmpty())
        return;
    QFile file(m_cacheFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qCWarning(lcGui) << "Ride time estimates: ignoring unreadable" << m_cacheFile << error.errorString();
        return;
    }
    const QJsonObject entries = document.object();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        // Text, fractions and negative numbers all end up below zero and are skipped, so those
        // rides are estimated again.
        const int seconds = it.value().toInt(-1);
        if (seconds >= 0)
            m_seconds.insert(it.key(), seconds);
    }
}

void RideTimeEstimates::save()
{
    if (m_cacheFile.isEmpty())
        return;
    QJsonObject entries;
    for (auto it = m_seconds.constBegin(); it != m_seconds.constEnd(); ++it)
        entries.insert(it.key(), it.value());
    // The bytes are made here, so the writer thread never sees the live hash.
    const QByteArray bytes = QJsonDocument(entries).toJson(QJsonDocument::Compact);
    const QString path = m_cacheFile;
    (void)QtConcurrent::run(&writer(), [bytes, path] {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            qCWarning(lcGui) << "Ride time estimates: could not save" << path;
    });
}

} // namespace velomira::ridudegui
