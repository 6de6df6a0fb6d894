/*
 * Limits a dialog request to one answer, and follows savers until the last one has finished or
 * gone.
 */
#include "ride/session/ridesessionservices.h"

namespace velomira::ride {

void DialogRequest::answer(int value)
{
    if (m_answered)
        return;
    // Set before the signal, so that a slot answering again is ignored.
    m_answered = true;
    emit answered(value);
}

void PendingRideSaves::track(RideSaverInterface* saver)
{
    if (!saver || m_savers.contains(saver))
        return;
    m_savers.append(saver);
    // A saver that goes away without its finished() must not hold quitting up.
    connect(saver, &RideSaverInterface::finished, this, [this, saver] { forget(saver); });
    connect(saver, &QObject::destroyed, this, [this](QObject* gone) { forget(gone); });
}

int PendingRideSaves::pendingCount() const
{
    int count = 0;
    for (const auto& saver : m_savers)
        if (saver)
            ++count;
    return count;
}

void PendingRideSaves::forget(QObject* saver)
{
    const qsizetype before = m_savers.size();
    // QPointers to a dying saver are already null when destroyed() arrives.
    m_savers.removeIf([saver](const QPointer<RideSaverInterface>& s) {
        return s.isNull() || static_cast<QObject*>(s.data()) == saver;
    });
    // finished() followed by destroyed() comes here twice; the second removes nothing, so
    // drained() is not repeated.
    if (m_savers.size() != before && m_savers.isEmpty())
        emit drained();
}

} // namespace velomira::ride
