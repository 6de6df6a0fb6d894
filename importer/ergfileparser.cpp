/*
 * Turns the text of an ERG or MRC file into a workout. parse scans the stream once for each
 * bracketed section and reads the header first, because the data points mean nothing without its
 * units and FTP. Pairs of points then become intervals, and timed texts become messages.
 * Unreadable lines are skipped one by one, while a file that yields no interval is refused as a
 * whole and the cause is worked out afterwards.
 */
#include "importer/ergfileparser.h"

#include "util/logging.h"

#include <QIODevice>
#include <QMap>
#include <QRegularExpression>
#include <QTextStream>

#include <cmath>

namespace velomira::util {

namespace {

// Limits the memory one line can take: readLine hands a longer line back in pieces of at most this
// many characters, and each piece is then treated as a line.
constexpr qint64 kMaximumLineLength = 1024;

const QRegularExpression& whiteSpace()
{
    static const QRegularExpression pattern(QStringLiteral("\\s+"));
    return pattern;
}

bool nearlyEqual(double a, double b)
{
    // The tolerance is relative to the smaller value: 200 and 200.0000000001 count as equal, while
    // 0 equals nothing but 0.
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

model::Interval ergInterval(std::chrono::seconds duration, double start, double end,
                            model::Interval::PowerType powerType)
{
    if (nearlyEqual(start, end))
        return model::Interval::createSteadyStateInterval(duration, start, powerType, 0, {});
    return model::Interval::createRampInterval(duration, start, end, powerType, 0, {});
}

} // namespace

model::Workout ErgFileParser::parse(QIODevice* device, QString* refusal) const
{
    const auto refuse = [refusal](const QString& reason) {
        if (refusal)
            *refusal = reason;
        return model::Workout::createEmptyWorkout();
    };
    if (device->size() == 0)
        return refuse(QStringLiteral("the file is empty"));
    QTextStream stream(device);
    const CourseHeader header = parseCourseHeader(linesInSection(stream, QStringLiteral("COURSE HEADER")));
    const std::vector<CourseDatum> data = parseCourseData(linesInSection(stream, QStringLiteral("COURSE DATA")));
    bool overBudget = false;
    const auto intervals = courseDataToIntervals(data, header.fileType, header.ftp, &overBudget);
    // An empty result has several causes, checked from the most basic on: without a file type no
    // point is converted at all, so that is reported before a lack of points or a spent budget.
    if (intervals.empty()) {
        if (header.fileType == UNKNOWN)
            return refuse(QStringLiteral("its [COURSE HEADER] has no MINUTES line to say whether its figures are "
                                         "watts or percent of FTP"));
        if (data.size() < 2)
            return refuse(QStringLiteral("its [COURSE DATA] holds fewer than two points of minutes and power"));
        if (overBudget)
            return refuse(
                QStringLiteral("it expands to more than %1 intervals or %2 hours")
                    .arg(model::MAX_WORKOUT_INTERVALS)
                    .arg(std::chrono::duration_cast<std::chrono::hours>(model::MAX_WORKOUT_DURATION).count()));
        return refuse(QStringLiteral("it holds no interval of a second or more"));
    }
    const auto messages = courseTextToMessages(parseCourseText(linesInSection(stream, QStringLiteral("COURSE TEXT"))));
    return model::Workout::createLocalWorkout(header.name, header.description, QString(), {}, intervals, messages);
}

QStringList ErgFileParser::linesInSection(QTextStream& stream, const QString& sectionName) const
{
    // Starts over for each section, so the sections may stand in any order in the file.
    stream.seek(0);
    const QString opening = QLatin1Char('[') + sectionName + QLatin1Char(']');
    const QString closing = QStringLiteral("[END ") + sectionName + QLatin1Char(']');
    QStringList lines;
    bool inSection = false;
    while (!stream.atEnd()) {
        const QString line = stream.readLine(kMaximumLineLength).trimmed();
        if (!inSection) {
            inSection = line == opening;
            continue;
        }
        // Without a closing line the section runs to the end of the file.
        if (line == closing)
            break;
        lines.append(line);
    }
    return lines;
}

ErgFileParser::CourseHeader ErgFileParser::parseCourseHeader(const QStringList& lines) const
{
    CourseHeader header;
    if (lines.isEmpty())
        return header;
    QMap<QString, QString> values;
    for (const QString& line : lines) {
        // Only a line with exactly one '=' gives a value; the column line is read separately by
        // determineFileType.
        if (line.count(QLatin1Char('=')) != 1)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // A key given twice keeps its last value.
        values.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    const QString fileName = values.value(QStringLiteral("FILE NAME"));
    // "a/hill.v2.erg" gives "hill": the part after the last slash, up to its first dot. Without a
    // slash or a dot the search returns -1, and the whole text is kept.
    const QString lastComponent = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
    header.name = lastComponent.left(lastComponent.indexOf(QLatin1Char('.')));
    header.description = values.value(QStringLiteral("DESCRIPTION"));
    if (header.name.isEmpty())
        header.name = header.description;
    bool ftpUsable = false;
    // A missing FTP, or one such as "250.5", fails to convert and leaves header.ftp at -1.
    const int ftp = values.value(QStringLiteral("FTP")).toInt(&ftpUsable, 10);
    // An FTP of 0 or less would turn every target into a division by zero or
    // a negative power; the values are then read as the watts they are.
    if (ftpUsable && ftp <= 0) {
        qCWarning(lcUtil) << "Ignoring the FTP" << ftp << "of an ERG/MRC workout; reading absolute watts";
        ftpUsable = false;
    }
    if (ftpUsable)
        header.ftp = ftp;
    header.fileType = determineFileType(lines, ftpUsable);
    return header;
}

ErgFileParser::FileType ErgFileParser::determineFileType(const QStringList& lines, bool ftpUsable) const
{
    for (const QString& line : lines) {
        if (!line.startsWith(QLatin1String("MINUTES")))
            continue;
        // The first MINUTES line decides: WATTS with a usable FTP gives shares of FTP, WATTS
        // without one gives absolute power, and anything else counts as percent.
        if (!line.contains(QLatin1String("WATTS")))
            return PERCENT;
        return ftpUsable ? WATTS_WITH_FTP : WATTS;
    }
    return UNKNOWN;
}

std::vector<ErgFileParser::CourseDatum> ErgFileParser::parseCourseData(const QStringList& lines) const
{
    std::vector<CourseDatum> data;
    for (const QString& line : lines) {
        const QStringList parts = line.split(whiteSpace(), Qt::SkipEmptyParts);
        if (parts.size() < 2)
            continue;
        // Both numbers must convert; when a line fails, the points on either side of it are paired
        // with each other.
        bool minutesOk = false;
        bool valueOk = false;
        const double minutes = parts.at(0).toDouble(&minutesOk);
        const double value = parts.at(1).toDouble(&valueOk);
        if (minutesOk && valueOk)
            data.push_back({minutes, value});
    }
    return data;
}

std::vector<model::Interval> ErgFileParser::courseDataToIntervals(const std::vector<CourseDatum>& data,
                                                                  FileType fileType, qint32 ftp, bool* overBudget) const
{
    std::vector<model::Interval> intervals;
    if (fileType == UNKNOWN)
        return intervals;
    // A caller may pass the type and the FTP directly, so the division below is guarded here too.
    if (fileType == WATTS_WITH_FTP && ftp <= 0)
        fileType = WATTS;
    // Relative values are fractions of FTP: 200 W at an FTP of 250 and 80 percent both give 0.8.
    const auto scaled = [&](double value) {
        switch (fileType) {
        case WATTS_WITH_FTP:
            return value / ftp;
        case PERCENT:
            return value / 100.0;
        default:
            return value;
        }
    };
    const auto powerType = fileType == WATTS ? model::Interval::ABSOLUTE : model::Interval::RELATIVE;
    // Intervals last whole seconds; the fraction each one cannot hold goes to the next, so a
    // workout of 19.8 s steps keeps its length and its later steps their times.
    double carried = 0.0;
    // Files come written both as pairs (start and end point of each interval)
    // and as chains (each point ends one interval and starts the next). One
    // interval per consecutive pair of points whose second point is later
    // reads both: the joining step of a pair file has no duration and is
    // skipped, and a chain loses nothing.
    // The whole file shares one budget, as a ".zwo" workout does.
    model::WorkoutBudget budget;
    for (std::size_t i = 0; i + 1 < data.size(); ++i) {
        const CourseDatum& from = data[i];
        const CourseDatum& to = data[i + 1];
        const double seconds = (to.minutes - from.minutes) * 60.0;
        // Points at 0, 5, 5 and 10 minutes give two intervals of 300 s; the middle step of 0 s
        // falls out here, as do steps back in time and those under a second.
        if (!std::isfinite(seconds) || seconds < 1.0)
            continue;
        const double a = scaled(from.value);
        const double b = scaled(to.value);
        if (!std::isfinite(a) || !std::isfinite(b))
            continue;
        // Only steps that become intervals use up the budget. One too many refuses the whole file
        // instead of cutting it short.
        if (!budget.take(1.0, seconds)) {
            qCWarning(lcUtil) << "Refusing ERG/MRC workout - it expands to more than" << model::MAX_WORKOUT_INTERVALS
                              << "intervals or" << model::MAX_WORKOUT_DURATION.count() << "s";
            if (overBudget)
                *overBudget = true;
            return {};
        }
        // Three steps of 19.8 s become 19, 20 and 20 s, with 0.8, 0.6 and 0.4 s carried on. As
        // each step is at least a second long, no interval comes out with 0 s.
        const double exact = seconds + carried;
        const double whole = std::floor(exact);
        carried = exact - whole;
        intervals.push_back(ergInterval(std::chrono::seconds(static_cast<std::int64_t>(whole)), a, b, powerType));
    }
    // The fraction left over at the end belongs to the last interval, so that the workout ends at
    // the file's last point to the nearest second: 13.83 minutes is 830 s, not 829.
    if (!intervals.empty() && carried >= 0.5) {
        // The carried fraction is below 1, so one added second is enough; less than half a second
        // is dropped.
        const model::Interval last = intervals.back();
        intervals.back() =
            ergInterval(last.duration() + std::chrono::seconds(1), last.startPower(), last.endPower(), powerType);
    }
    return intervals;
}

std::vector<ErgFileParser::CourseText> ErgFileParser::parseCourseText(const QStringList& lines) const
{
    std::vector<CourseText> texts;
    for (const QString& line : lines) {
        qCDebug(lcUtil) << "Parsing line" << line;
        // Only tabs separate the columns, since the text itself may hold spaces. Empty columns are
        // skipped, so a line with three columns and no text has too few parts and is left out.
        const QStringList parts = line.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        if (parts.size() < 3)
            continue;
        bool timeOk = false;
        bool durationOk = false;
        const double time = parts.at(0).toDouble(&timeOk);
        const double duration = parts.at(2).toDouble(&durationOk);
        if (timeOk && durationOk)
            texts.push_back({time, parts.at(1), duration});
    }
    return texts;
}

std::vector<model::WorkoutMessage> ErgFileParser::courseTextToMessages(const std::vector<CourseText>& texts) const
{
    std::vector<model::WorkoutMessage> messages;
    for (const CourseText& text : texts) {
        const double showTime = text.time;
        // A text beyond the longest workout is never shown; it is skipped.
        constexpr double kLimit = double(model::MAX_WORKOUT_DURATION.count());
        // The negated comparisons also catch NaN, for which a comparison is false, and keep such
        // values away from the casts below.
        if (!(std::abs(showTime) <= kLimit) || !(std::abs(text.duration) <= kLimit)) {
            qCWarning(lcUtil) << "Skipping ERG/MRC course text" << text.text << "at" << text.time
                              << "s lasting" << text.duration << "s: beyond the limits of a workout";
            continue;
        }
        // The casts cut fractions off: a text at 12.7 s shows from second 12.
        messages.emplace_back(std::chrono::seconds(static_cast<std::int64_t>(showTime)),
                              std::chrono::seconds(static_cast<qint32>(text.duration)), text.text);
    }
    return messages;
}

} // namespace velomira::util
