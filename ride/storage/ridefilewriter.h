#pragma once

#include "model/activityfile.h"

#include <QDateTime>
#include <QObject>
#include <QString>

class QIODevice;
class QXmlStreamWriter;

namespace velomira::ride {

// Writes a recorded activity as a TCX document (Training Center Database v2
// with the activity extension for speed and power) and names ride files.
// Stateless: any thread may use a writer object of its own.
class RideFileWriter : public QObject
{
    Q_OBJECT

public:
    explicit RideFileWriter(QObject* parent = nullptr);

    // True when the document was written whole; the device must be open. It is written as it is
    // made, so a failure leaves part of it behind: write files through a QSaveFile.
    bool writeTcx(const velomira::model::ActivityFile& activity, QIODevice* device) const;

    // "Velomira-<ride name>-<UTC start>.tcx" in the ride-file folder (created when missing).
    QString determineFilePath(const QString& rideName, const QDateTime& startTime) const;

    // The time in UTC as "yyyy-MM-ddTHH:mm:ss[.zzz]Z".
    QString dateTimeString(const QDateTime& dateTime, bool withMilliseconds) const;

    // The name written as creator and author: the product and its website (a setting).
    static QString productName();

private:
    void writeLapSummary(QXmlStreamWriter& writer, const velomira::model::ActivityFile& activity, int lapIndex) const;
    void writeTrack(QIODevice& device, const velomira::model::ActivityFile& activity, const velomira::model::ActivityFile::Lap& lap) const;
    void writeCreatorElement(QXmlStreamWriter& writer) const;
    void writeAuthorElement(QXmlStreamWriter& writer) const;
};

} // namespace velomira::ride

namespace velomira::ride::tcx {
inline const QString kTrainingCenterNamespace =
    QStringLiteral("http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2");
inline const QString kActivityExtensionNamespace =
    QStringLiteral("http://www.garmin.com/xmlschemas/ActivityExtension/v2");
inline const QString kSchemaInstanceNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
} // namespace velomira::ride::tcx
