/*
 * Turns raw numbers into the texts of a dial. A new primary or secondary value is stored and
 * announced first, then formatted by the quantity printer into a unit text and a padded value
 * text, which are announced only if they differ from the last ones. The primary side formats in
 * its own setter, while the secondary and tertiary values meet in one rebuild. Changing a quantity
 * updates the label at most, so the unit and value texts follow with the next value.
 */
#include "ridudegui/hud/dialbackend.h"

#include "generalgui/quantityprinter.h"

namespace velomira::ridudegui {

using velomira::generalgui::QuantityPrinter;
using velomira::model::quantities::Quantity;

namespace {
// Every value text is at least as wide as a ride time, so the digits of a
// dial do not jump when the value gains or loses a digit.
const QString MINIMUM_VALUE_WIDTH = QStringLiteral("00:00:00");
constexpr int FIELD_WIDTH = 5;
// Shorter units are filled with spaces on the right, so "km" gains two; a longer unit is kept
// whole, since leftJustified does not cut by default.
constexpr int UNIT_WIDTH = 4;

// Stores a text and announces it only when it really changed.
template <typename Signal>
void storeText(DialBackend* backend, QString& member, const QString& text, Signal signal)
{
    if (member == text)
        return;
    // The member is written before the signal goes out, so a handler that reads the getter sees
    // the new text.
    member = text;
    emit(backend->*signal)();
}
} // namespace

DialBackend::DialBackend(QObject* parent) : DialBackend(Quantity::None, Quantity::None, parent) {}

DialBackend::DialBackend(Quantity primaryQuantity, Quantity secondaryQuantity, QObject* parent)
    : QObject(parent)
    , m_primaryQuantity(primaryQuantity)
    , m_secondaryQuantity(secondaryQuantity)
    , m_printer(new QuantityPrinter(this))
{
    // The printer must exist by now, as abbreviation() goes through it. The value and unit texts
    // stay empty until they are first formatted or set.
    m_primaryName = abbreviation(primaryQuantity);
    m_secondaryName = abbreviation(secondaryQuantity);
}

QString DialBackend::abbreviation(Quantity quantity) const
{
    return m_printer->abbreviationString(quantity);
}

QString DialBackend::determineUnitName(Quantity quantity, double value) const
{
    return m_printer->unitString(quantity, QuantityPrinter::AdaptivePrecision, value).leftJustified(UNIT_WIDTH);
}

// The padding goes on the left, up to the eight characters of the minimum width: a printed text of
// five characters gets three spaces in front. Longer text is not cut.
QString DialBackend::determineQuantityText(Quantity quantity, double value) const
{
    return m_printer->print(value, quantity, QuantityPrinter::AdaptivePrecision, FIELD_WIDTH)
        .rightJustified(MINIMUM_VALUE_WIDTH.size());
}

QString DialBackend::determineQuantityPairText(Quantity quantity, double done, double toGo) const
{
    return m_printer->printPair(done, toGo, quantity, QuantityPrinter::AdaptivePrecision, FIELD_WIDTH)
        .rightJustified(MINIMUM_VALUE_WIDTH.size());
}

void DialBackend::rebuildSecondaryValueString()
{
    // Both texts are worked out before either is announced. The unit depends on the secondary
    // value alone, even when the text is a pair.
    const QString unit = determineUnitName(m_secondaryQuantity, m_secondaryValue);
    // NaN compares false, so it falls to the single text.
    const QString text = m_tertiaryValue > -1.0
                             ? determineQuantityPairText(m_secondaryQuantity, m_secondaryValue, m_tertiaryValue)
                             : determineQuantityText(m_secondaryQuantity, m_secondaryValue);
    storeText(this, m_secondaryUnit, unit, &DialBackend::secondaryUnitChanged);
    storeText(this, m_secondaryValueString, text, &DialBackend::secondaryValueStringChanged);
}

void DialBackend::setPrimaryQuantity(Quantity quantity)
{
    m_primaryQuantity = quantity;
    m_primaryName = abbreviation(quantity);
    emit primaryQuantityChanged();
    emit primaryNameChanged();
}

void DialBackend::setSecondaryQuantity(Quantity quantity)
{
    m_secondaryQuantity = quantity;
    // A name set through setSecondaryName outlives a change of quantity; only without one does the
    // label follow the abbreviation.
    const bool replaceName = m_customSecondaryName.isEmpty();
    if (replaceName)
        m_secondaryName = abbreviation(quantity);
    emit secondaryQuantityChanged();
    if (replaceName)
        emit secondaryNameChanged();
}

void DialBackend::setPrimaryName(const QString& primaryName)
{
    m_primaryName = primaryName;
    emit primaryNameChanged();
}

// An empty name drops the custom one and brings the abbreviation back.
void DialBackend::setSecondaryName(const QString& secondaryName)
{
    m_customSecondaryName = secondaryName;
    m_secondaryName = secondaryName.isEmpty() ? abbreviation(m_secondaryQuantity) : secondaryName;
    emit secondaryNameChanged();
}

void DialBackend::setPrimaryValue(double value)
{
    m_primaryValue = value;
    // Goes out before the texts are rebuilt: a handler that reads primaryValueString here still
    // gets the previous text.
    emit primaryValueChanged(value);
    storeText(this, m_primaryUnit, determineUnitName(m_primaryQuantity, value), &DialBackend::primaryUnitChanged);
    storeText(this, m_primaryValueString, determineQuantityText(m_primaryQuantity, value),
              &DialBackend::primaryValueStringChanged);
}

void DialBackend::setSecondaryValue(double value)
{
    m_secondaryValue = value;
    emit secondaryValueChanged(value);
    rebuildSecondaryValueString();
}

void DialBackend::setTertiaryValue(double value)
{
    // NaN never equals itself, so a repeated NaN passes this check and rebuilds; storeText still
    // holds back signals for unchanged texts.
    if (value == m_tertiaryValue)
        return;
    m_tertiaryValue = value;
    rebuildSecondaryValueString();
}

// Replaces the unit text only until the next setPrimaryValue formats its own.
void DialBackend::setPrimaryUnit(const QString& primaryUnit)
{
    storeText(this, m_primaryUnit, primaryUnit, &DialBackend::primaryUnitChanged);
}

void DialBackend::setSecondaryUnit(const QString& secondaryUnit)
{
    storeText(this, m_secondaryUnit, secondaryUnit, &DialBackend::secondaryUnitChanged);
}

void DialBackend::setPrimaryValueString(const QString& valueString)
{
    storeText(this, m_primaryValueString, valueString, &DialBackend::primaryValueStringChanged);
}

void DialBackend::setSecondaryValueString(const QString& valueString)
{
    storeText(this, m_secondaryValueString, valueString, &DialBackend::secondaryValueStringChanged);
}

} // namespace velomira::ridudegui
