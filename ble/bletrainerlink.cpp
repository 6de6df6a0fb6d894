/*
 * Turns the outcome of single trainer commands into one warning that is raised and cleared once.
 * Refusals build up a count and a running time, an accepted command wipes both, and a denial of
 * control skips the thresholds. All three share m_controlProblemReported, so controlProblemChanged
 * fires only when the state changes.
 */
#include "ble/bletrainerlink.h"

#include "util/logging.h"

namespace velomira::ble {

BleTrainerLink::BleTrainerLink(const QBluetoothUuid& primaryService, QObject* parent, BleContext* context)
    : BleLinkBase(primaryService, parent, context)
    , m_refusalTimer(&this->context().clock())
{
}

void BleTrainerLink::noteCommandAccepted(const QString& what)
{
    m_refusedCount = 0;
    m_refusalTimer.invalidate();
    if (m_controlProblemReported) {
        m_controlProblemReported = false;
        qCInfo(lcBle).noquote() << prefix() << "trainer accepting resistance commands again (" << what << ")";
        emit controlProblemChanged(false);
    }
}

void BleTrainerLink::noteCommandRefused(const QString& what)
{
    ++m_refusedCount;
    // The time runs from the first refusal of a row. With one refusal per second the third comes
    // after about 2 s and stays silent; the warning follows once 10000 ms have passed.
    if (!m_refusalTimer.isValid())
        m_refusalTimer.start();
    if (!m_controlProblemReported && m_refusedCount >= 3 && m_refusalTimer.elapsed() >= 10000) {
        m_controlProblemReported = true;
        qCWarning(lcBle).noquote() << prefix() << m_refusedCount << "resistance commands refused in a row over"
                                   << m_refusalTimer.elapsed() << "ms (last:" << what
                                   << ") -> rider warned: resistance is not being applied";
        emit controlProblemChanged(true);
    }
}

void BleTrainerLink::noteControlDenied(const QString& reason)
{
    m_inControl = false;
    emit controlDenied(reason);
    if (!m_refusalTimer.isValid())
        m_refusalTimer.start();
    if (!m_controlProblemReported) {
        m_controlProblemReported = true;
        qCWarning(lcBle).noquote() << prefix() << "trainer DENIED control (" << reason
                                   << ") -> rider warned: resistance is not being applied";
        emit controlProblemChanged(true);
    }
}

} // namespace velomira::ble
