#pragma once

#include <QObject>
#include <QString>
#include <QTime>
#include <QtQml/qqmlregistration.h>

namespace velomira::model {

// Tells what shows figures that the rider changed the unit system, so that it
// shows them again in the new one at once. One for the process, GUI thread.
class UnitSystemWatch : public QObject
{
    Q_OBJECT

public:
    static UnitSystemWatch& instance();

signals:
    void systemChanged();

private:
    UnitSystemWatch() = default;
};

// Converts between the internal metric units and the display units of the
// rider's chosen unit system (setting "units"), and formats durations.
class UnitConverter : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    enum UnitSystem : int { Metric = 0, Imperial = 1 };
    Q_ENUM(UnitSystem)

    enum DistanceUnit : int { Meters = 0, Kilometers = 1, Yards = 2, Miles = 3, Feet = 4 };
    Q_ENUM(DistanceUnit)

    enum SpeedUnit : int { MetersPerSecond = 0, KilometersPerHour = 1, MilesPerHour = 2 };
    Q_ENUM(SpeedUnit)

    explicit UnitConverter(QObject* parent = nullptr);

    // Read once from the settings and then cached for the whole process.
    UnitSystem system() const;
    // Must be called after "units" changed, or the old system stays in use;
    // UnitSystemWatch tells of a change it finds.
    static void invalidateSystemCache();

    static double convertDistanceTo(double metres, DistanceUnit unit);
    static double convertDistanceFrom(double value, DistanceUnit unit);
    static double convertSpeedTo(double metresPerSecond, SpeedUnit unit);

    double convertDistanceFromSystemUnit(double value) const;
    double convertSpeedToSystemUnit(double metresPerSecond) const;
    double convertAltitudeToSystemUnit(double metres) const;
    double convertAltitudeFromSystemUnit(double value) const;
    double convertWeightToSystemUnit(double kilograms) const;
    double convertWeightFromSystemUnit(double value) const;

    Q_INVOKABLE QString durationString(QTime time, bool alwaysLong) const;

private:
    static int _cachedSystem;
};

} // namespace velomira::model
