#pragma once

#include "model/workout.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class QIODevice;
class QTextStream;

namespace velomira::util {

// Reads ERG and MRC workout files: a header, a table of (minute, power)
// points and timed texts. The header's column line, not the extension,
// decides whether the values are watts or percent of FTP. Stateless; one
// instance may serve any number of files on any thread.
class ErgFileParser
{
public:
    enum FileType { UNKNOWN = 0, WATTS = 1, WATTS_WITH_FTP = 2, PERCENT = 3 };

    struct CourseHeader
    {
        QString name;
        QString description;
        qint32 ftp = -1;
        FileType fileType = UNKNOWN;
    };

    struct CourseDatum
    {
        double minutes = 0.0;
        double value = 0.0;
    };

    struct CourseText
    {
        // Seconds from the start, as the files that carry texts write them (not minutes, as
        // the data points are).
        double time = 0.0;
        QString text;
        double duration = 0.0;
    };

    // The device must be open and seekable; it is left open. A file that gives no workout leaves
    // the reason in refusal, when given.
    model::Workout parse(QIODevice* device, QString* refusal = nullptr) const;

    QStringList linesInSection(QTextStream& stream, const QString& sectionName) const;
    CourseHeader parseCourseHeader(const QStringList& lines) const;
    FileType determineFileType(const QStringList& lines, bool ftpUsable) const;
    std::vector<CourseDatum> parseCourseData(const QStringList& lines) const;
    // Refused (empty) when the data expand beyond a workout's limits; overBudget, when given, says so.
    std::vector<model::Interval> courseDataToIntervals(const std::vector<CourseDatum>& data, FileType fileType,
                                                       qint32 ftp, bool* overBudget = nullptr) const;
    std::vector<CourseText> parseCourseText(const QStringList& lines) const;
    std::vector<model::WorkoutMessage> courseTextToMessages(const std::vector<CourseText>& texts) const;
};

} // namespace velomira::util
