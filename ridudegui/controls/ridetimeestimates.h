#pragma once

#include "importer/rideetaestimator.h"
#include "model/reallifevideo.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <vector>

namespace velomira::ridudegui {

// The catalogue's whole-ride time estimates. Each one rides the whole ride in
// one-second physics steps, far too slow for the GUI thread with a thousand
// rides, so they are worked out on the thread pool and kept in a file: the
// next start shows them at once. An estimate is known by the ride and the
// rider's figures it was made with, so new figures make new estimates.
// GUI thread only.
class RideTimeEstimates : public QObject
{
    Q_OBJECT

public:
    struct Inputs
    {
        velomira::util::RideEtaEstimator::RideTimeCalculationParameters parameters;
        double power = 0.0;
    };
    using InputsForRide = std::function<Inputs(const velomira::model::RealLifeVideo&)>;

    // An empty cache file keeps the estimates in memory only.
    RideTimeEstimates(InputsForRide inputs, QString cacheFile, QObject* parent = nullptr);
    ~RideTimeEstimates() override;

    // The rider's usual figures, as the whole-ride estimate of the
    // estimator uses them.
    static InputsForRide inputsFromProfile(velomira::util::RideEtaEstimator::UserProfileProvider profile);

    // Seconds, or -1 while the estimate is being made (it is started here).
    int secondsFor(const velomira::model::RealLifeVideo& rlv);
    // Starts the estimates of all rides not known yet.
    void prepare(const std::vector<velomira::model::RealLifeVideo>& rides);
    bool busy() const { return m_running > 0 || !m_queue.isEmpty(); }
    int knownCount() const { return int(m_seconds.size()); }

    // Drops every estimate (the rider's figures changed).
    void clear();
    // Blocks until the estimates under way are in and saved: benchmarks and
    // tests only.
    void waitForIdle();

signals:
    // New estimates arrived; at most once per finished batch.
    void estimatesArrived();
    // Nothing is being estimated any more.
    void idle();
    void cleared();

private:
    QString keyFor(const velomira::model::RealLifeVideo& rlv) const;
    void enqueue(const velomira::model::RealLifeVideo& rlv, const QString& key);
    void startBatches();
    void load();
    void save();

    InputsForRide m_inputs;
    QString m_cacheFile;
    QHash<QString, int> m_seconds;
    QSet<QString> m_pendingKeys;
    QList<std::pair<QString, velomira::model::RealLifeVideo>> m_queue;
    int m_running = 0;
    bool m_batchScheduled = false;
    int m_generation = 0;
};

} // namespace velomira::ridudegui
