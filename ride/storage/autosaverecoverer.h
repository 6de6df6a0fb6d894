#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace velomira::ride {
class ActivityAutoSaveManager;
class RideFileWriter;
} // namespace velomira::ride

namespace velomira::util {

// Turns the auto-save files of rides that did not end normally into TCX ride
// files, once at start-up. A file that cannot be written is kept and tried
// again at the next start; an unreadable or empty one is removed. The copies
// of a ride the rider saved but that is noted as not stored yet are left for
// its store (RideToStore).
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
    void recover(const QString& autoSavePath);

    velomira::ride::ActivityAutoSaveManager& m_manager;
    velomira::ride::RideFileWriter* m_writer;
};

} // namespace velomira::util
