/*
 * Keeps savers whose rides the database refused and drives their next tries. hold() adopts a saver
 * and wires its signals: stored() leads to forget(), which releases it, and finished() to
 * onFinished(), which reports a repeated refusal. storeAgain() marks in m_askedAgain the savers
 * whose retry the rider asked for. A two-second timer compares the current text with the last one
 * told while rides wait.
 */
#include "util/upload/unstoredrides.h"

#include "ride/session/ridesessionservices.h"
#include "util/logging.h"
#include "util/upload/ridesaver.h"

#include <QStringList>

#include <utility>

namespace velomira::util {

void UnstoredRides::hold(RideSaver* saver)
{
    if (!saver)
        return;
    // A saver handed over again is not wired twice; only the watch check and changed() run for it.
    if (!m_savers.contains(saver)) {
        m_savers.append(saver);
        saver->setParent(this);
        saver->setHeldUntilStored(true);
        connect(saver, &RideSaver::stored, this, [this, saver] { forget(saver); });
        connect(saver, &RideSaver::finished, this, [this, saver] { onFinished(saver); });
        // Qt clears QPointers before destroyed() goes out, so the null test finds this entry; the
        // raw pointer serves only as a set key here.
        connect(saver, &QObject::destroyed, this, [this, saver] {
            m_askedAgain.remove(saver);
            m_savers.removeIf([](const QPointer<RideSaver>& held) { return held.isNull(); });
            emit changed();
        });
        qCInfo(lcUtil) << "Holding the ride" << saver->rideTitle() << "until it is stored";
    }
    if (!m_diskWatch.isActive()) {
        m_diskWatch.setInterval(2000);
        // The connection outlives a stopped timer, so a later restart must not add a second one.
        connect(&m_diskWatch, &QTimer::timeout, this, &UnstoredRides::watchTheDisk, Qt::UniqueConnection);
        m_diskWatch.start();
    }
    emit changed();
}

void UnstoredRides::onFinished(RideSaver* saver)
{
    // Its copy on the disk is known now.
    emit changed();
    // Removing the mark spends it: one request by the rider gives at most one message.
    if (m_askedAgain.remove(saver) && m_savers.contains(saver))
        emit stillNotStored(textFor(*saver));
}

void UnstoredRides::forget(RideSaver* saver)
{
    m_askedAgain.remove(saver);
    if (!m_savers.removeOne(saver))
        return;
    saver->setHeldUntilStored(false);
    // Stored now: it finishes its files and uploads, then goes.
    connect(saver, &RideSaver::finished, saver, &QObject::deleteLater);
    qCInfo(lcUtil) << "The ride" << saver->rideTitle() << "is stored now";
    emit changed();
}

void UnstoredRides::watchTheDisk()
{
    if (count() == 0) {
        m_diskWatch.stop();
        m_toldText.clear();
        return;
    }
    const QString now = text();
    // m_toldText starts empty, so the first tick with a ride waiting emits changed().
    if (std::exchange(m_toldText, now) != now)
        emit changed();
}

int UnstoredRides::count() const
{
    int held = 0;
    for (const QPointer<RideSaver>& saver : m_savers)
        held += saver ? 1 : 0;
    return held;
}

QString UnstoredRides::textFor(const RideSaver& saver)
{
    QString text = tr("Your ride %1 is not stored yet.").arg(saver.rideTitle());
    for (const QString& part : {saver.localSaveError(), saver.keptText()}) {
        if (!part.isEmpty())
            text += QLatin1Char(' ') + part;
    }
    return text;
}

QString UnstoredRides::text() const
{
    QStringList parts;
    for (const QPointer<RideSaver>& saver : m_savers) {
        if (saver)
            parts << textFor(*saver);
    }
    return parts.join(QLatin1Char('\n'));
}

void UnstoredRides::storeAgain(bool riderAsked)
{
    // Loops over a copy, because a stored() arriving during retryStore() makes forget() shrink
    // m_savers.
    const QList<QPointer<RideSaver>> waiting = m_savers;
    for (const QPointer<RideSaver>& saver : waiting) {
        if (!saver)
            continue;
        if (m_pendingSaves)
            m_pendingSaves->track(saver.data());
        if (saver->retryStore() && riderAsked)
            m_askedAgain.insert(saver.data());
    }
}

} // namespace velomira::util
