#pragma once

#include "model/course.h"
#include "model/reallifevideo.h"
#include "ride/session/ridequeue.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

namespace velomira::generalgui {
class QuantityPrinter;
}
namespace velomira::util {
class RideEtaEstimationReply;
class RideEtaEstimator;
}

namespace velomira::ridudegui {

// The ride queue built in the catalogue's Build a Queue mode: segments (a
// ride with one of its courses) ridden back to back, where consecutive ones
// join on the ground, and the queue's totals with a ride-time estimate per
// segment gathered in the background. It starts no ride: the main window
// copies segments() on startQueueRequested(). GUI thread only.
class QueueBuilderBackend : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY countChanged)
    Q_PROPERTY(bool canStart READ canStart NOTIFY countChanged)
    Q_PROPERTY(QString totalDistanceText READ totalDistanceText NOTIFY countChanged)
    Q_PROPERTY(QString totalElevationText READ totalElevationText NOTIFY countChanged)
    Q_PROPERTY(QString totalTimeText READ totalTimeText NOTIFY countChanged)

public:
    enum Roles {
        DisplayNameRole = Qt::UserRole + 1,
        DistanceTextRole,
        ElevationTextRole,
        CountryRole,
        ImageUrlRole,
        JoinsPreviousRole,
        JoinsNextRole,
        RunParityRole,
    };

    struct JoinFlags
    {
        bool joinsPrevious = false;
        bool joinsNext = false;
        int runParity = -1;
    };

    // Starts one course estimate; the reply says when it is done.
    using EstimateRequest = std::function<velomira::util::RideEtaEstimationReply*(
        const velomira::model::RealLifeVideo&, const velomira::model::Course&)>;

    static constexpr double kJoinToleranceMeters = 50.0;

    explicit QueueBuilderBackend(velomira::util::RideEtaEstimator& estimator, QObject* parent = nullptr);
    ~QueueBuilderBackend() override;

    // Replaces how estimates are asked for (tests answer them by hand).
    void setEstimateRequest(EstimateRequest request) { m_request = std::move(request); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_segments.size()); }
    bool empty() const { return m_segments.isEmpty(); }
    bool canStart() const { return m_segments.size() >= 2; }
    QString totalDistanceText() const;
    QString totalElevationText() const;
    QString totalTimeText() const;
    const QList<velomira::ride::QueueSegment>& segments() const { return m_segments; }

    Q_INVOKABLE void addRide(velomira::model::RealLifeVideo rlv, int courseNr);
    Q_INVOKABLE void addRide(velomira::model::RealLifeVideo rlv) { addRide(std::move(rlv), 0); }
    Q_INVOKABLE void removeAt(int index);
    Q_INVOKABLE void moveSegment(int from, int to);
    Q_INVOKABLE void clear();
    Q_INVOKABLE void startQueue();

signals:
    void countChanged();
    void rideAdded(QString name);
    void startQueueRequested();

private:
    void recomputeJoins();
    void emitJoinRolesChanged();
    void requestEstimateFor(const velomira::ride::QueueSegment& segment);
    void onEstimatorCleared();
    static QString estimateKey(const velomira::ride::QueueSegment& segment);
    QString distanceText(double metres) const;
    QString elevationText(double metres) const;
    static double gainOf(const velomira::ride::QueueSegment& segment);

    std::vector<JoinFlags> m_joins;
    QList<velomira::ride::QueueSegment> m_segments;
    EstimateRequest m_request;
    QHash<QString, int> m_estimates;
    // Raised when the estimates are dropped: answers asked for before then
    // were made with the rider's old figures and are thrown away.
    int m_generation = 0;
    velomira::generalgui::QuantityPrinter* m_printer = nullptr;
};

} // namespace velomira::ridudegui
