#pragma once

#include "model/activityfile.h"
#include "model/activitysample.h"
#include "model/course.h"
#include "model/reallifevideo.h"

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace velomira::ride {

// Keeps "activity-autosave.dat" in the data folder while a ride runs: a
// header, then one record per recorded sample, flushed at once, so that a ride
// survives a crash. A left-over file found when a new ride starts is moved
// aside under a time-stamped name ("activity-autosave-<UTC time>.dat"), never
// overwritten; the recovery at start-up takes every such file. A write that
// fails (a full disk) leaves the file cut back to its last whole record, so
// a crash still leaves those to the recovery, and crashProtectionLost()
// tells why the rest of the ride is not protected. The records the disk did
// not take are held in memory and the file is opened again at every later
// sample: once they are all written, the ride is whole in its file again and
// crashProtectionRestored() says so. A normal end removes the file.
// So that a full disk finds the ride protected still, the file holds room on
// the disk ahead of its end (ROOM_AHEAD, taken up again as it is written
// into), and beside it the room for the note of a ride to be stored
// (noteRoomOf()): the ride the rider ends on a full disk is then on the disk
// whole and noted, without a byte of free space.
class ActivityAutoSaveManager : public QObject
{
    Q_OBJECT

public:
    static constexpr qint32 MAGIC = qint32(0xC4C1FA51);
    static constexpr qint32 VERSION = 2;
    // Taken up again once half of it is written into: at least an hour and
    // a half of records (80 bytes a second) is always held.
    static constexpr qint64 ROOM_AHEAD = 1024 * 1024;
    // Far more than a note takes.
    static constexpr qint64 NOTE_ROOM = 64 * 1024;

    ActivityAutoSaveManager(const QFileInfo& dataFolder, QObject* parent = nullptr);
    ~ActivityAutoSaveManager() override;

    QString autoSaveFilePath() const { return m_path; }
    bool autoSaveFilePresent() const;
    // The file of this run's ride (when present and not recording) and the
    // files moved aside earlier, oldest first.
    QStringList pendingAutoSaveFiles() const;
    // A ride holds the file (also while its writing fails).
    bool isRecording() const { return m_recording; }
    // Why this ride is not, or no longer, protected against a crash; empty while it is.
    QString protectionLostReason() const { return m_lostReason; }
    // Writes what the disk did not take yet, once more; true when the file
    // holds every record of the ride.
    bool writePending();
    // The ride's recording ended: the room held ahead of its file goes back
    // to the disk, where the ride's store may need it; a record written
    // after all the same holds room again.
    void giveBackRoomAhead();

    // The ride a file holds. A damaged file gives the ride up to its damage:
    // the reading ends at a record of a type that no ride writes, and a
    // record whose time runs back is left out.
    velomira::model::ActivityFile savedActivityFile() const;
    velomira::model::ActivityFile savedActivityFile(const QString& path) const;
    // One record; none when its type is not one a ride writes. A value that
    // is no number keeps the previous sample's (the start's for the first);
    // a speed becomes 0 and a position none.
    static std::optional<velomira::model::ActivitySample>
    readSample(QDataStream& stream, const velomira::model::ActivitySample* previous = nullptr);
    // Why a write of that many bytes into the file at path failed, for the
    // rider: a full disk said as such, else the system's reason.
    static QString writeFailureReason(QFileDevice& file, const QString& path, qint64 unwritten);

    // A ride's file as the manager writes it: the header, then one record per
    // recorded sample. Its start time is the ride's own.
    static QByteArray fileBytes(const velomira::model::ActivityFile& activity);

signals:
    // The ride is no longer protected against a crash; once until it is again.
    void crashProtectionLost(QString reason);
    // After crashProtectionLost(): every record of the ride is in its file again.
    void crashProtectionRestored();

public slots:
    void onActivityStarted(velomira::model::RealLifeVideo rlv, velomira::model::Course course);
    void onActivityFinished();
    void onSampleTaken(velomira::model::ActivitySample sample);
    void removeAutoSaveFile() const;
    // Removes one pending file, and the room beside it; the file of a
    // recording ride is never removed.
    void removePendingFile(const QString& path) const;

    // The room held beside a copy (the auto-save file or one moved aside) for
    // its ride's note ("<copy name>.room"); it exists only while it is held.
    static QString noteRoomOf(const QString& copyPath);

private:
    void moveLeftOverAside();
    // Opens the file to go on from its last whole record (at its start when
    // nothing of it is written yet); the reason it cannot, empty when it can.
    QString openToAppend();
    // A write that failed: the file is cut back to its last whole record and closed.
    void giveUpFile(qint64 unwritten);
    void loseProtection(const QString& reason);
    // Holds the room of the ride's note beside its file; rooms whose copy went are given back.
    void holdNoteRoom() const;

    QString m_path;
    std::unique_ptr<QFile> m_file;
    bool m_recording = false;
    bool m_notOpenWarned = false;
    // The size of the file up to its last whole record.
    qint64 m_writtenSize = 0;
    // Where the room the open file holds on the disk ends (0: none known).
    qint64 m_roomEnd = 0;
    QByteArray m_header;
    // The records the file lacks yet.
    QByteArray m_pending;
    QString m_lostReason;
};

} // namespace velomira::ride
