#include "ridudegui/details/queuebuilderbackend.h"

#include "generalgui/quantityprinter.h"
#include "importer/rideetaestimator.h"
#include "model/unitconverter.h"
#include "util/errorreport.h"

#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <algorithm>

namespace velomira::ridudegui {

using velomira::generalgui::QuantityPrinter;
using velomira::model::Course;
using velomira::model::RealLifeVideo;
using velomira::ride::QueueSegment;

QueueBuilderBackend::QueueBuilderBackend(velomira::util::RideEtaEstimator& estimator, QObject* parent)
    : QAbstractListModel(parent)
    , m_request([&estimator](const RealLifeVideo& rlv, const Course& course) {
        return estimator.calculatedRideTimeInSeconds(rlv, course);
    })
    , m_printer(new QuantityPrinter(this))
{
    connect(&estimator, &velomira::util::RideEtaEstimator::cleared, this, &QueueBuilderBackend::onEstimatorCleared);
    // The rows and totals are written in the rider's units: again when they change.
    connect(&velomira::model::UnitSystemWatch::instance(), &velomira::model::UnitSystemWatch::systemChanged, this,
            [this] {
                if (count() > 0)
                    emit dataChanged(index(0), index(count() - 1));
                emit countChanged();
            });
}

QueueBuilderBackend::~QueueBuilderBackend() = default;

int QueueBuilderBackend::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

double QueueBuilderBackend::gainOf(const QueueSegment& segment)
{
    if (!segment.ride.isValid())
        return 0.0;
    return segment.ride.profile().elevationGain(segment.course.start(), segment.course.end());
}

QString QueueBuilderBackend::distanceText(double metres) const
{
    return QStringLiteral("%1 %2").arg(m_printer->printDistance(metres, QuantityPrinter::LowPrecision, 5),
                                       m_printer->unitString(velomira::model::quantities::Distance,
                                                             QuantityPrinter::LowPrecision, 0.0));
}

QString QueueBuilderBackend::elevationText(double metres) const
{
    return QStringLiteral("%1 %2").arg(
        m_printer->print(metres, velomira::model::quantities::Altitude, QuantityPrinter::LowPrecision, 5),
        m_printer->unitForAltitude());
}

QVariant QueueBuilderBackend::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() < 0 || index.column() < 0 || index.row() >= count())
        return {};
    const QueueSegment& segment = m_segments.at(index.row());
    const JoinFlags flags = std::size_t(index.row()) < m_joins.size() ? m_joins[std::size_t(index.row())] : JoinFlags();
    switch (role) {
    case DisplayNameRole:
        return segment.displayName();
    case DistanceTextRole:
        return distanceText(segment.course.end() - segment.course.start());
    case ElevationTextRole:
        return elevationText(gainOf(segment));
    case CountryRole:
        return segment.ride.country();
    case ImageUrlRole:
        return segment.ride.imageUrl();
    case JoinsPreviousRole:
        return flags.joinsPrevious;
    case JoinsNextRole:
        return flags.joinsNext;
    case RunParityRole:
        return flags.runParity;
    default:
        return {};
    }
}

QHash<int, QByteArray> QueueBuilderBackend::roleNames() const
{
    return {{DisplayNameRole, "displayName"}, {DistanceTextRole, "distanceText"},
            {ElevationTextRole, "elevationText"}, {CountryRole, "country"},
            {ImageUrlRole, "imageUrl"}, {JoinsPreviousRole, "joinsPrevious"},
            {JoinsNextRole, "joinsNext"}, {RunParityRole, "runParity"}};
}

QString QueueBuilderBackend::totalDistanceText() const
{
    double metres = 0.0;
    for (const QueueSegment& segment : m_segments)
        metres += segment.course.end() - segment.course.start();
    return distanceText(metres);
}

QString QueueBuilderBackend::totalElevationText() const
{
    double metres = 0.0;
    for (const QueueSegment& segment : m_segments)
        metres += gainOf(segment);
    return elevationText(metres);
}

QString QueueBuilderBackend::totalTimeText() const
{
    qint64 seconds = 0;
    for (const QueueSegment& segment : m_segments) {
        const auto found = m_estimates.constFind(estimateKey(segment));
        if (found == m_estimates.constEnd())
            return QStringLiteral("—");
        seconds += *found;
    }
    // To the nearest minute, half a minute up.
    const qint64 rounded = std::max<qint64>(seconds, 0) + 30;
    if (seconds >= 3570)
        return QStringLiteral("%1h %2m").arg(rounded / 3600).arg((rounded / 60) % 60);
    return QStringLiteral("%1m").arg((rounded / 60) % 60);
}

void QueueBuilderBackend::addRide(RealLifeVideo rlv, int courseNr)
{
    if (!rlv.isValid())
        return;
    const auto& courses = rlv.courses();
    Course course;
    if (courses.empty())
        course = Course::createCompleteDistanceCourse(rlv.name(), rlv.totalDistance());
    else if (courseNr >= 0 && courseNr < int(courses.size()))
        course = courses[std::size_t(courseNr)];
    else
        course = courses.front();
    beginInsertRows(QModelIndex(), count(), count());
    m_segments.append(QueueSegment{rlv, course});
    endInsertRows();
    emitJoinRolesChanged();
    const QueueSegment& added = m_segments.constLast();
    requestEstimateFor(added);
    emit countChanged();
    emit rideAdded(added.displayName());
}

void QueueBuilderBackend::removeAt(int index)
{
    if (index < 0 || index >= count())
        return;
    beginRemoveRows(QModelIndex(), index, index);
    m_segments.removeAt(index);
    endRemoveRows();
    emitJoinRolesChanged();
    emit countChanged();
}

void QueueBuilderBackend::moveSegment(int from, int to)
{
    if (from < 0 || from >= count() || to < 0 || to >= count() || from == to)
        return;
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), from < to ? to + 1 : to);
    m_segments.move(from, to);
    endMoveRows();
    emitJoinRolesChanged();
}

void QueueBuilderBackend::clear()
{
    if (m_segments.isEmpty())
        return;
    beginResetModel();
    m_segments.clear();
    endResetModel();
    emitJoinRolesChanged();
    emit countChanged();
}

void QueueBuilderBackend::startQueue()
{
    if (!canStart())
        return;
    QStringList ids;
    for (const QueueSegment& segment : m_segments)
        ids.append(QString::number(segment.ride.id()));
    velomira::util::logLineToApi(QStringLiteral("User started Q: %1").arg(ids.join(QStringLiteral(", "))),
                                 velomira::util::LogLevel(0), m_segments.constFirst().ride.id(), 0);
    emit startQueueRequested();
}

void QueueBuilderBackend::recomputeJoins()
{
    m_joins.assign(std::size_t(count()), JoinFlags());
    int joinedRuns = 0;
    for (const std::vector<int>& run : velomira::ride::contiguousRuns(m_segments, kJoinToleranceMeters)) {
        if (run.size() < 2)
            continue;
        for (std::size_t k = 0; k < run.size(); ++k) {
            JoinFlags& flags = m_joins[std::size_t(run[k])];
            flags.runParity = joinedRuns % 2;
            flags.joinsPrevious = k > 0;
            flags.joinsNext = k + 1 < run.size();
        }
        ++joinedRuns;
    }
}

void QueueBuilderBackend::emitJoinRolesChanged()
{
    recomputeJoins();
    if (count() > 0)
        emit dataChanged(index(0, 0), index(count() - 1, 0), {JoinsPreviousRole, JoinsNextRole, RunParityRole});
}

// Two rides may share a name and bounds; the id and control file tell them apart.
QString QueueBuilderBackend::estimateKey(const QueueSegment& segment)
{
    return QStringList{QString::number(segment.ride.id()), segment.ride.controlFilename(), segment.ride.name(),
                       QString::number(segment.course.start(), 'f', 1), QString::number(segment.course.end(), 'f', 1)}
        .join(QLatin1Char('|'));
}

void QueueBuilderBackend::requestEstimateFor(const QueueSegment& segment)
{
    const QString key = estimateKey(segment);
    if (m_estimates.contains(key) || !m_request)
        return;
    velomira::util::RideEtaEstimationReply* reply = m_request(segment.ride, segment.course);
    if (!reply)
        return;
    const int generation = m_generation;
    QPointer<QueueBuilderBackend> self(this);
    connect(reply, &velomira::util::RideEtaEstimationReply::finished, this,
            [self, reply, key, generation](std::chrono::seconds seconds) {
                reply->deleteLater();
                if (!self || generation != self->m_generation)
                    return;
                self->m_estimates.insert(key, int(seconds.count()));
                emit self->countChanged();
            });
}

void QueueBuilderBackend::onEstimatorCleared()
{
    ++m_generation;
    m_estimates.clear();
    for (const QueueSegment& segment : std::as_const(m_segments))
        requestEstimateFor(segment);
    emit countChanged();
}

} // namespace velomira::ridudegui
