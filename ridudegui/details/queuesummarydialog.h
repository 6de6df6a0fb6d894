#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QWidget;

namespace velomira::generalgui {
class QuantityPrinter;
}

namespace velomira::ridudegui {

// A ride of a finished queue offered for stars and the favourite flag.
struct QueueRideToRate
{
    int rideId = 0;
    QString name;
    bool favorite = false;
};

// The stars the rider gave one ride, 1 to 5.
struct QueueRideRating
{
    int rideId = 0;
    int rating = 0;
};

// The "Queue complete" dialog's side: the totals of the queue's saved
// segments as texts, fixed at construction, and the rides to rate. A
// favourite leaves at once through the callback; the stars are read when the
// dialog has closed.
class QueueSummaryDialogBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The dialog's host makes its back-end")
    Q_PROPERTY(int segments READ segments CONSTANT)
    Q_PROPERTY(QString distanceText READ distanceText CONSTANT)
    Q_PROPERTY(QString elevationText READ elevationText CONSTANT)
    Q_PROPERTY(QString durationText READ durationText CONSTANT)
    Q_PROPERTY(QString caloriesText READ caloriesText CONSTANT)
    Q_PROPERTY(QString avgPowerText READ avgPowerText CONSTANT)
    Q_PROPERTY(bool hasPower READ hasPower CONSTANT)
    Q_PROPERTY(QVariantList rides READ rides NOTIFY ridesChanged)

public:
    QueueSummaryDialogBackend(int segments, double distanceMeters, double elevationGainMeters, qint64 seconds,
                              double kilojoules, const QList<QueueRideToRate>& rides,
                              std::function<void(int rideId)> favoriteToggled, QObject* parent = nullptr);

    int segments() const { return m_segments; }
    QString distanceText() const { return m_distanceText; }
    QString elevationText() const { return m_elevationText; }
    QString durationText() const { return m_durationText; }
    QString caloriesText() const { return m_caloriesText; }
    QString avgPowerText() const { return m_avgPowerText; }
    bool hasPower() const { return m_hasPower; }
    QVariantList rides() const { return m_rides; }

    Q_INVOKABLE void setRating(int index, int rating);
    Q_INVOKABLE void toggleFavorite(int index);
    Q_INVOKABLE void requestClose() { emit shouldClose(); }

    QList<QueueRideRating> ratings() const;

    // The window's height for that many rides to rate.
    static int windowHeight(int rideCount);

signals:
    void shouldClose();
    void ridesChanged();

private:
    velomira::generalgui::QuantityPrinter* m_printer = nullptr;
    int m_segments = 0;
    QString m_distanceText;
    QString m_elevationText;
    QString m_durationText;
    QString m_caloriesText;
    QString m_avgPowerText;
    bool m_hasPower = false;
    QVariantList m_rides;
    std::function<void(int)> m_favoriteToggled;
};

// Shows the dialog in an application-modal window over parent and returns
// when it has closed; the stars given then replace *ratings when it is set.
void runQueueSummaryDialogQml(int segments, double distanceMeters, double elevationGainMeters, qint64 seconds,
                              double kilojoules, QWidget* parent, const QList<QueueRideToRate>& rides,
                              std::function<void(int rideId)> favoriteToggled, QList<QueueRideRating>* ratings);

} // namespace velomira::ridudegui
