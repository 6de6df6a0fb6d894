#pragma once

#include "generalgui/quantityprinter.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velomira::ridudegui {

// A number written with a full stop as its decimal separator ("1234.50"),
// written again in the default locale: its separator, its digit grouping and
// as many decimals ("1,234.50", "1.234,50"). Any other text comes back only
// trimmed.
QString localizedNumber(const QString& number);
// A distance in kilometres or miles with two decimals, and a climb in whole
// metres or feet, each with its unit and localised as above.
QString localizedDistanceText(double km, bool imperial);
QString localizedElevationText(double metres, bool imperial);
// A ride's rating as every screen writes it: two decimals after a full stop
// in every locale ("4.50"); empty for a ride without a rating (0 or less).
QString ratingText(double rating);

// The shared quantity texts for QML, so that a screen writing a distance, a
// length of time, an energy, a power or a number of rides itself gives the
// same text as the back-ends: each call hands over to the quantity printer.
class QuantityTexts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    QuantityTexts() = default;

    Q_INVOKABLE QString distance(double metres) const { return m_printer.formatDistance(metres); }
    Q_INVOKABLE QString duration(double seconds) const;
    Q_INVOKABLE QString clock(double seconds) const;
    Q_INVOKABLE QString energy(double kilojoules) const
    {
        return velomira::generalgui::QuantityPrinter::formatEnergy(kilojoules);
    }
    Q_INVOKABLE QString power(int watts) const { return velomira::generalgui::QuantityPrinter::formatPower(watts); }
    Q_INVOKABLE QString rating(double rating) const { return ratingText(rating); }
    Q_INVOKABLE QString rideCount(int rides) const
    {
        return velomira::generalgui::QuantityPrinter::formatRideCount(rides);
    }

private:
    velomira::generalgui::QuantityPrinter m_printer;
};

} // namespace velomira::ridudegui
