/*
 * Turns lengths of time and time points into text and back, and builds the web path of a ride from
 * its id, country and name. The time functions are independent of each other and differ in
 * rounding, padding and treatment of negative values, so one cannot stand in for another. For the
 * path, ridePath() calls rideSlug(), which filters the text character by character through
 * isSeparator() and isKept().
 */
#include "util/texthelpers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>

namespace velomira::util::time {

using namespace std::chrono;

QString durationToString(microseconds duration)
{
    constexpr qint64 hourUs = 3600000000LL;
    const qint64 us = duration.count();
    const qint64 hours = us / hourUs;
    const qint64 rest = us % hourUs;
    const qint64 minutes = rest / 60000000LL;
    const qint64 seconds = (rest % 60000000LL) / 1000000LL;
    // Fractions of a second are cut off, not rounded: 3725900000 microseconds leave 1 hour, 2
    // minutes and 5 seconds and read "1:02:05", while 125 seconds read " 2:05".
    if (us <= -hourUs || us >= hourUs) {
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(seconds, 2, 10, QLatin1Char('0'));
    }
    return QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char(' ')).arg(seconds, 2, 10, QLatin1Char('0'));
}

seconds stringToDurationS(const QString& text)
{
    QTime time = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
    // The longer form is tried first; a text such as "02:05" fails it and is read here as 125
    // seconds.
    if (!time.isValid())
        time = QTime::fromString(text, QStringLiteral("mm:ss"));
    if (!time.isValid())
        return seconds(0);
    return seconds(time.msecsSinceStartOfDay() / 1000);
}

QString timestampToString(system_clock::time_point time)
{
    const qint64 ms = duration_cast<microseconds>(time.time_since_epoch()).count() / 1000;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

system_clock::time_point stringToTimestamp(const QString& text)
{
    // A text without a zone is read as local time, so toUTC() is what brings both kinds to the
    // same scale.
    const QDateTime dateTime = QDateTime::fromString(text, Qt::ISODateWithMs).toUTC();
    if (!dateTime.isValid())
        return system_clock::time_point{};
    // The tick of system_clock differs between standard libraries, hence the cast from
    // microseconds.
    return system_clock::time_point{duration_cast<system_clock::duration>(
        microseconds(dateTime.toMSecsSinceEpoch() * 1000))};
}

QString durationToDifferenceString(microseconds difference)
{
    qint64 secs = difference.count() / 1000000LL;
    QString sign;
    // The sign is chosen from the microseconds, so a gap of less than a second either way gets
    // none. From there on secs is positive, which keeps the minus out of the single fields: -125
    // seconds become 125 and read "- 2m05s".
    if (difference.count() <= -1000000LL) {
        sign = QStringLiteral("-");
        secs = -secs;
    } else if (difference.count() >= 1000000LL) {
        sign = QStringLiteral("+");
    } else {
        secs = 0;
    }
    const qint64 h = secs / 3600;
    const qint64 m = (secs / 60) % 60;
    const qint64 s = secs % 60;
    if (h >= 1) {
        return QStringLiteral("%1 %2h%3m%4s")
            .arg(sign)
            .arg(h)
            .arg(m, 2, 10, QLatin1Char('0'))
            .arg(s, 2, 10, QLatin1Char('0'));
    }
    return QStringLiteral("%1 %2m%3s").arg(sign).arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

QString durationText(seconds duration)
{
    // Rounding comes before the choice of form, so "60 min" cannot appear: 3569 seconds give 59
    // minutes, 3570 give 60 and read "1 h".
    const qint64 minutes = (std::max<qint64>(duration.count(), 0) + 30) / 60;
    if (minutes < 60)
        return QCoreApplication::translate("QObject", "%1 min").arg(minutes);
    if (minutes % 60 == 0)
        return QCoreApplication::translate("QObject", "%1 h").arg(minutes / 60);
    return QCoreApplication::translate("QObject", "%1 h %2 min").arg(minutes / 60).arg(minutes % 60);
}

QString clockText(seconds duration)
{
    const qint64 s = std::max<qint64>(duration.count(), 0);
    // Seconds are kept, unlike in durationText(): 3599 reads "59:59" and 3600 reads "1:00:00".
    if (s < 3600)
        return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace velomira::util::time

namespace velomira::util {

namespace {

// The hyphen (45) counts as a separator along with white space, so "A - B" has one run of three
// separators.
bool isSeparator(QChar c)
{
    const ushort u = c.unicode();
    if ((u >= 9 && u <= 13) || u == 32 || u == 45 || u == 133 || u == 160)
        return true;
    return u >= 128 && c.isSpace();
}

// Letters of any script, decimal digits and connectors such as the underscore stay; other
// characters, an apostrophe for one, vanish without leaving a separator.
bool isKept(QChar c)
{
    switch (c.category()) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Punctuation_Connector:
    case QChar::Number_DecimalDigit:
        return true;
    default:
        return false;
    }
}

} // namespace

QString rideSlug(const QString& country, const QString& name)
{
    QString text = (country.isEmpty() ? name : country + QLatin1Char(' ') + name).trimmed();
    if (text.isEmpty())
        return {};
    // The label needs a number and a word boundary before it: "Part 2, Nice" becomes "Nice", while
    // "Counterpart 3" stays whole.
    static const QRegularExpression partLabel(QStringLiteral("\\bPart\\s+\\d+,?\\s*"),
                                              QRegularExpression::CaseInsensitiveOption
                                                  | QRegularExpression::UseUnicodePropertiesOption);
    text.remove(partLabel);
    // Decomposition splits an accented letter into its base letter and a combining mark; the loop
    // then skips the mark, so "È" ends as "E".
    text = text.normalized(QString::NormalizationForm_D);

    QString slug;
    slug.reserve(text.size());
    bool afterSeparator = false;
    for (const QChar c : std::as_const(text)) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        if (isSeparator(c)) {
            if (!afterSeparator)
                slug.append(QLatin1Char('_'));
            afterSeparator = true;
            continue;
        }
        if (isKept(c))
            slug.append(c);
        // A dropped character also ends a run of separators, so "A & B" leaves the loop as "A__B";
        // the replacement below folds that to "A_B".
        afterSeparator = false;
    }
    static const QRegularExpression underscores(QStringLiteral("_+"));
    slug.replace(underscores, QStringLiteral("_"));
    while (slug.startsWith(QLatin1Char('_')))
        slug.remove(0, 1);
    while (slug.endsWith(QLatin1Char('_')))
        slug.chop(1);
    return slug;
}

QString ridePath(int rideId, const QString& country, const QString& name)
{
    const QString slug = rideSlug(country, name);
    // A name made only of dropped characters, such as "!!!", gives an empty slug too, not just an
    // empty name.
    if (slug.isEmpty())
        return QStringLiteral("/ride/%1").arg(rideId);
    return QStringLiteral("/ride/%1/%2").arg(rideId).arg(slug);
}

} // namespace velomira::util
