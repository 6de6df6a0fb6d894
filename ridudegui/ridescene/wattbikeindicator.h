#pragma once

#include "ridudegui/ridescene/sceneobjects.h"
#include "model/profile.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace velomira::ridudegui {


// The air-brake level (1 to 10) that suits the next 100 m of the road: their
// average gradient in percent, clamped.
class WattBikeIndicator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int value READ value NOTIFY valueChanged)
    Q_PROPERTY(velomira::ridudegui::RideWrapper* ride READ ride WRITE setRide)
    Q_PROPERTY(double riderDistance READ riderDistance WRITE setRiderDistance)

public:
    explicit WattBikeIndicator(QObject* parent = nullptr);

    int value() const { return m_value; }
    RideWrapper* ride() const { return m_ride; }
    double riderDistance() const { return m_riderDistance; }

signals:
    void valueChanged(int value);

public slots:
    void setRide(velomira::ridudegui::RideWrapper* ride);
    void setRiderDistance(double riderDistance);
    void updateValue();

private:
    int m_value = 1;
    QPointer<RideWrapper> m_ride;
    // A copy of its own, so its look-ups disturb no other user of the ride's profile.
    velomira::model::Profile m_profile;
    double m_riderDistance = 0.0;
};

} // namespace velomira::ridudegui
