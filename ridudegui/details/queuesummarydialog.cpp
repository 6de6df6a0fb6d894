#include "ridudegui/details/queuesummarydialog.h"

#include "generalgui/quantityprinter.h"
#include "ridudegui/controls/topleveldialog.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace velomira::ridudegui {

using velomira::generalgui::QuantityPrinter;

namespace {

int roundedAwayFromZero(double value) { return int(std::lround(value)); }

} // namespace

QueueSummaryDialogBackend::QueueSummaryDialogBackend(int segments, double distanceMeters, double elevationGainMeters,
                                                     qint64 seconds, double kilojoules,
                                                     const QList<QueueRideToRate>& rides,
                                                     std::function<void(int)> favoriteToggled, QObject* parent)
    : QObject(parent)
    , m_printer(new QuantityPrinter(this))
    , m_segments(segments)
    , m_favoriteToggled(std::move(favoriteToggled))
{
    m_distanceText = QStringLiteral("%1 %2").arg(
        m_printer->printDistance(distanceMeters, QuantityPrinter::LowPrecision, 5),
        m_printer->unitString(velomira::model::quantities::Distance, QuantityPrinter::LowPrecision, 0.0));
    m_elevationText = QStringLiteral("%1 %2").arg(m_printer->printAltitude(elevationGainMeters),
                                                  m_printer->unitForAltitude());
    m_durationText = QuantityPrinter::formatClock(seconds);
    m_caloriesText = QStringLiteral("%1 kcal").arg(roundedAwayFromZero(kilojoules));
    const int averagePower = seconds < 1 ? 0 : roundedAwayFromZero(kilojoules * 1000.0 / double(seconds));
    m_avgPowerText = QStringLiteral("%1 %2").arg(averagePower).arg(
        m_printer->unitString(velomira::model::quantities::Power, QuantityPrinter::LowPrecision, 0.0));
    m_hasPower = averagePower > 0;
    for (const QueueRideToRate& ride : rides)
        m_rides.append(QVariantMap{{QStringLiteral("rideId"), ride.rideId},
                                   {QStringLiteral("name"), ride.name},
                                   {QStringLiteral("favorite"), ride.favorite},
                                   {QStringLiteral("rating"), 0}});
}

void QueueSummaryDialogBackend::setRating(int index, int rating)
{
    if (index < 0 || index >= m_rides.size())
        return;
    QVariantMap ride = m_rides.at(index).toMap();
    const int current = ride.value(QStringLiteral("rating"), 0).toInt();
    // The star already given takes the rating back.
    ride.insert(QStringLiteral("rating"), rating == current ? 0 : std::clamp(rating, 0, 5));
    m_rides[index] = ride;
    emit ridesChanged();
}

void QueueSummaryDialogBackend::toggleFavorite(int index)
{
    if (index < 0 || index >= m_rides.size())
        return;
    QVariantMap ride = m_rides.at(index).toMap();
    ride.insert(QStringLiteral("favorite"), !ride.value(QStringLiteral("favorite"), false).toBool());
    m_rides[index] = ride;
    emit ridesChanged();
    if (m_favoriteToggled)
        m_favoriteToggled(ride.value(QStringLiteral("rideId")).toInt());
}

QList<QueueRideRating> QueueSummaryDialogBackend::ratings() const
{
    QList<QueueRideRating> result;
    for (const QVariant& entry : m_rides) {
        const QVariantMap ride = entry.toMap();
        const int rating = ride.value(QStringLiteral("rating")).toInt();
        if (rating > 0)
            result.append({ride.value(QStringLiteral("rideId")).toInt(), rating});
    }
    return result;
}

int QueueSummaryDialogBackend::windowHeight(int rideCount)
{
    if (rideCount <= 0)
        return 340;
    return std::min(520, 384 + 40 * std::min(rideCount, 6));
}

void runQueueSummaryDialogQml(int segments, double distanceMeters, double elevationGainMeters, qint64 seconds,
                              double kilojoules, QWidget* parent, const QList<QueueRideToRate>& rides,
                              std::function<void(int)> favoriteToggled, QList<QueueRideRating>* ratings)
{
    QueueSummaryDialogBackend backend(segments, distanceMeters, elevationGainMeters, seconds, kilojoules, rides,
                                      std::move(favoriteToggled));
    const int height = QueueSummaryDialogBackend::windowHeight(int(rides.size()));
    TopLevelDialog dialog;
    dialog.backend = &backend;
    dialog.propertyName = QStringLiteral("qsum");
    dialog.source = QStringLiteral("qrc:/qt/qml/velomira/ridudegui/QueueSummaryDialog.qml");
    dialog.title = QStringLiteral(QT_TRANSLATE_NOOP("QObject", "Queue complete"));
    dialog.minimumSize = QSize(440, height);
    dialog.openingSize = QSize(480, height);
    runTopLevelDialog(dialog, parent);
    if (ratings)
        *ratings = backend.ratings();
}

} // namespace velomira::ridudegui
