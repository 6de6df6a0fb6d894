#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

namespace velomira::ride {
class PendingRideSaves;
}

namespace velomira::util {

class RideSaver;

// The rides of this run that the database did not take, each held by its
// saver with the whole ride in memory until it is stored: the keeper owns
// those savers, lets the rider store them again once there is room, and
// tells how many wait. A saver it holds is its child; once its ride is
// stored, the keeper lets it go and it deletes itself when it finishes
// (unless the save window that made it is still there and does so). What it
// tells of the disk is read when it is told: while rides wait, a change of
// the disk (room again, full again) changes the text.
class UnstoredRides : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Takes over a saver whose store failed (notStored()).
    void hold(RideSaver* saver);
    int count() const;
    // For the rider, plain text: which rides wait, what is kept of them and
    // what to do; empty when none waits.
    QString text() const;
    // The retried saves count among those that quitting waits for.
    void setPendingSaves(velomira::ride::PendingRideSaves* pendingSaves) { m_pendingSaves = pendingSaves; }

public slots:
    // Offers every ride that waits to the database again; those it refuses
    // again stay, with what they keep on the disk brought up to date, and
    // are told (stillNotStored()) when the rider asked.
    void storeAgain(bool riderAsked = false);

signals:
    // count() or text() changed.
    void changed();
    // A ride the rider asked to store again was refused again: why, and what is kept (plain text).
    void stillNotStored(QString text);

private:
    void forget(RideSaver* saver);
    void watchTheDisk();
    void onFinished(RideSaver* saver);
    static QString textFor(const RideSaver& saver);

    QList<QPointer<RideSaver>> m_savers;
    QSet<const RideSaver*> m_askedAgain;
    QPointer<velomira::ride::PendingRideSaves> m_pendingSaves;
    QTimer m_diskWatch;
    QString m_toldText;
};

} // namespace velomira::util
