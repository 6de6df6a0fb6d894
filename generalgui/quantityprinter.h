#pragma once

#include "model/quantities.h"
#include "model/unitconverter.h"

#include <QObject>
#include <QString>

namespace velomira::generalgui {

// Value and unit texts of displayed quantities in the rider's unit system
// (read at every call), and the dial labels. Values come in base units:
// metres, metres per second, kilograms, watts, beats and revolutions per
// minute, percent. Each owner keeps its own instance.
class QuantityPrinter : public QObject
{
    Q_OBJECT

public:
    using Quantity = velomira::model::quantities::Quantity;

    enum Precision : int {
        LowPrecision = 0,      // kilometres or miles
        AdaptivePrecision = 1, // metres or yards below one kilometre or mile
        HighPrecision = 2,     // metres or yards
    };
    Q_ENUM(Precision)

    explicit QuantityPrinter(QObject* parent = nullptr);

    QString unitString(Quantity quantity, Precision precision = LowPrecision, double value = 0.0) const;
    QString unitForDistance(Precision precision, double metres) const;
    QString unitForAltitude() const;
    QString unitForWeight() const;

    // A positive field width pads on the left, a negative one on the right.
    QString print(double value, Quantity quantity, Precision precision = LowPrecision, int fieldWidth = 0) const;
    QString printAltitude(double metres) const;
    QString printDistance(double metres, Precision precision, int fieldWidth) const;
    QString printSpeed(double metresPerSecond, int fieldWidth) const;
    QString printWeight(double kilograms) const;
    // Only altitudes come in pairs; other quantities give an empty text.
    QString printPair(double first, double second, Quantity quantity, Precision precision = LowPrecision,
                      int fieldWidth = 0) const;
    QString printAltitudePair(double first, double second) const;

    // The texts every screen shows for a distance, a climb, a length of time,
    // an energy and a number of rides, the same everywhere, without padding.
    // Distances are in kilometres or miles with two decimals, climbs in whole
    // metres or feet, energy in whole kilojoules, each with a non-breaking
    // space before its unit; the time is util::time::durationText's "%1 min",
    // "%1 h" or "%1 h %2 min" with plain spaces. The forms with a unit system
    // serve back-ends that are handed the rider's system.
    QString formatDistance(double metres) const;
    static QString formatDistance(double metres, bool imperial);
    QString formatAltitude(double metres) const;
    static QString formatAltitude(double metres, bool imperial);
    static QString formatDuration(qint64 seconds);
    static QString formatClock(qint64 seconds);
    static QString formatEnergy(double kilojoules);
    // Whole watts with their unit, the two kept on one line ("215 W").
    static QString formatPower(int watts);
    static QString formatRideCount(int rides);

    Q_INVOKABLE QString nameString(velomira::model::quantities::Quantity quantity) const;
    Q_INVOKABLE QString abbreviationString(velomira::model::quantities::Quantity quantity) const;

private:
    bool imperial() const;

    velomira::model::UnitConverter m_converter;
};

} // namespace velomira::generalgui
