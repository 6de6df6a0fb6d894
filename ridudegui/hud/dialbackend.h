/*
 * Declares a QML-facing model that keeps raw figures and their display texts side by side.
 * Quantities, names and values are writable properties; the unit and value texts are read-only as
 * properties and normally come from formatting the values, with public slots that can override
 * them. The secondary texts draw on two stored values, so a change to either one leads to the same
 * rebuild.
 */
#pragma once

#include "model/quantities.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velomira::generalgui {
// A forward declaration is enough, as the dial holds only a pointer; this header does not pull in
// the printer's.
class QuantityPrinter;
}

namespace velomira::ridudegui {

// The value model of one dial: a primary and a secondary figure of a quantity
// with labels, unit texts and value texts in the rider's units. A tertiary
// value above -1 turns the secondary text into a done/to-go pair.
class DialBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velomira::model::quantities::Quantity primaryQuantity READ primaryQuantity WRITE setPrimaryQuantity
                   NOTIFY primaryQuantityChanged)
    Q_PROPERTY(velomira::model::quantities::Quantity secondaryQuantity READ secondaryQuantity WRITE
                   setSecondaryQuantity NOTIFY secondaryQuantityChanged)
    Q_PROPERTY(QString primaryName READ primaryName WRITE setPrimaryName NOTIFY primaryNameChanged)
    Q_PROPERTY(double primaryValue READ primaryValue WRITE setPrimaryValue NOTIFY primaryValueChanged)
    Q_PROPERTY(QString primaryValueString READ primaryValueString NOTIFY primaryValueStringChanged)
    Q_PROPERTY(QString primaryUnit READ primaryUnit NOTIFY primaryUnitChanged)
    Q_PROPERTY(QString secondaryName READ secondaryName WRITE setSecondaryName NOTIFY secondaryNameChanged)
    Q_PROPERTY(double secondaryValue READ secondaryValue WRITE setSecondaryValue NOTIFY secondaryValueChanged)
    Q_PROPERTY(double tertiaryValue READ tertiaryValue WRITE setTertiaryValue)
    Q_PROPERTY(QString secondaryValueString READ secondaryValueString NOTIFY secondaryValueStringChanged)
    Q_PROPERTY(QString secondaryUnit READ secondaryUnit NOTIFY secondaryUnitChanged)

public:
    using Quantity = velomira::model::quantities::Quantity;

    // Starts with Quantity::None on both sides. QML needs this form to create the element, and
    // sets the quantities afterwards as properties.
    explicit DialBackend(QObject* parent = nullptr);
    DialBackend(Quantity primaryQuantity, Quantity secondaryQuantity, QObject* parent);

    Quantity primaryQuantity() const { return m_primaryQuantity; }
    Quantity secondaryQuantity() const { return m_secondaryQuantity; }
    QString primaryName() const { return m_primaryName; }
    double primaryValue() const { return m_primaryValue; }
    QString primaryValueString() const { return m_primaryValueString; }
    QString primaryUnit() const { return m_primaryUnit; }
    QString secondaryName() const { return m_secondaryName; }
    double secondaryValue() const { return m_secondaryValue; }
    double tertiaryValue() const { return m_tertiaryValue; }
    QString secondaryValueString() const { return m_secondaryValueString; }
    QString secondaryUnit() const { return m_secondaryUnit; }

    // These three take the quantity and values as arguments and change no member, so a figure can
    // be formatted without touching what the dial shows.
    QString determineUnitName(Quantity quantity, double value) const;
    QString determineQuantityText(Quantity quantity, double value) const;
    QString determineQuantityPairText(Quantity quantity, double done, double toGo) const;
    // Works from the stored secondary quantity and values, so these must be set before it is
    // called.
    void rebuildSecondaryValueString();

public slots:
    void setPrimaryQuantity(velomira::model::quantities::Quantity quantity);
    void setSecondaryQuantity(velomira::model::quantities::Quantity quantity);
    void setPrimaryName(const QString& primaryName);
    void setSecondaryName(const QString& secondaryName);
    void setPrimaryValue(double value);
    void setSecondaryValue(double value);
    // Has no signal of its own; a change shows through the secondary value text.
    void setTertiaryValue(double value);
    // Text written through these four setters lasts until the next formatting of that side
    // overwrites it.
    void setPrimaryUnit(const QString& primaryUnit);
    void setSecondaryUnit(const QString& secondaryUnit);
    void setPrimaryValueString(const QString& valueString);
    void setSecondaryValueString(const QString& valueString);

signals:
    void primaryQuantityChanged();
    void secondaryQuantityChanged();
    void primaryNameChanged();
    void primaryValueChanged(double value);
    void primaryValueStringChanged();
    void primaryUnitChanged();
    void secondaryNameChanged();
    void secondaryValueChanged(double value);
    void secondaryValueStringChanged();
    void secondaryUnitChanged();

private:
    QString abbreviation(Quantity quantity) const;

    // Neither quantity has a default here, so a constructor must set both; the one-argument
    // constructor does so by delegating.
    Quantity m_primaryQuantity;
    Quantity m_secondaryQuantity;
    // Created in the constructor as a QObject child of the dial, which deletes it.
    velomira::generalgui::QuantityPrinter* m_printer;
    QString m_primaryName;
    double m_primaryValue = 0.0;
    QString m_primaryValueString;
    QString m_primaryUnit;
    QString m_secondaryName;
    // Empty means that no custom name was given and the label follows the quantity. The text shown
    // is in m_secondaryName in either case.
    QString m_customSecondaryName;
    double m_secondaryValue = 0.0;
    // Exactly -1 counts as no tertiary value, since the test is for greater than -1; 0 already
    // makes a pair.
    double m_tertiaryValue = -1.0;
    QString m_secondaryValueString;
    QString m_secondaryUnit;
};

} // namespace velomira::ridudegui
