#pragma once

#include "model/activityfile.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace velomira::ride {
class ActivityAutoSaveManager;
} // namespace velomira::ride

namespace velomira::util {

// Writes a ride recovered from its copy as a TCX ride file in the rides
// folder, under its ride's name, or a name of its own when a file holds that
// one already (never over it); its path, or empty with error telling why.
QString writeRecoveredRide(const velomira::model::ActivityFile& activity, QString* error = nullptr);

// Turns the auto-save files of rides that did not end normally into TCX ride
// files, once at start-up: each ride once, from its copy that goes furthest,
// its shorter copies going with it. A file that cannot be written is kept and
// tried again at the next start; an unreadable or empty one is removed. The
// copies of a ride the rider saved but that is noted as not stored yet are
// left for its store (RideToStore).
class AutoSaveRecoverer : public QObject
{
    Q_OBJECT

public:
    AutoSaveRecoverer(velomira::ride::ActivityAutoSaveManager& manager, QObject* parent = nullptr);

public slots:
    void checkAutoSave();
    // Recovers those of the files that are still there: the copies that
    // were left when the recovery was due, and not those of the rides
    // recorded since.
    void recoverFrom(const QStringList& paths);

signals:
    void autoSaveFound();
    void autoSaveFileSavedToTcx(QString filePath);
    // The recovered ride could not be written to filePath (why: error); its copy is kept for the next start.
    void autoSaveRecoveryFailed(QString filePath, QString error);

private:
    void recover(const QString& autoSavePath, const velomira::model::ActivityFile& activity,
                 const QStringList& shorter);

    velomira::ride::ActivityAutoSaveManager& m_manager;
};

} // namespace velomira::util
