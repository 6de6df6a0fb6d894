#include "network/upload/uploadanswer.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace velomira::network {

QDateTime RetryAfter::notBefore(const QDateTime& now) const
{
    if (delay)
        return now.addSecs(std::min(*delay, kLongestWait).count());
    // Without a clock to hold it against, the date as the service named it.
    if (!at.isValid() || !now.isValid())
        return at;
    return std::min(at, now.addSecs(kLongestWait.count()));
}

UploadHold UploadHold::asked(const QDateTime& notBefore, const QDateTime& now)
{
    return UploadHold{notBefore, std::max<qint64>(0, now.secsTo(notBefore))};
}

QDateTime UploadHold::endOn(const QDateTime& now)
{
    if (until.isValid() && until > now.addSecs(waitSeconds))
        until = now.addSecs(waitSeconds);
    return until;
}

void UploadHold::extend(const UploadHold& other, const QDateTime& now)
{
    if (!other.isValid())
        return;
    if (!isValid() || endOn(now) < other.until)
        *this = other;
}

RetryAfter RetryAfter::parse(const QByteArray& value)
{
    const QByteArray text = value.trimmed();
    RetryAfter result;
    if (text.isEmpty())
        return result;
    bool number = false;
    const qlonglong seconds = text.toLongLong(&number);
    if (number) {
        if (seconds >= 0)
            result.delay = std::chrono::seconds(seconds);
        return result;
    }
    // The preferred form, then the two obsolete ones HTTP still allows. The
    // weekday goes first: it adds nothing, and a two-digit year would make it
    // disagree with the date.
    QString date = QString::fromLatin1(text).simplified();
    const qsizetype comma = date.indexOf(QLatin1Char(','));
    date = comma >= 0 ? date.mid(comma + 1).trimmed() : date.section(QLatin1Char(' '), 1);
    // The day and the clock are read apart and put together in UTC: read as
    // one, they would be a local time, and one in a gap of the local clock
    // (a change to summer time) would not exist.
    const QStringList words = date.split(QLatin1Char(' '));
    const auto utc = [](const QString& day, const char* dayFormat, const QString& clock) {
        const QDate onDay = QLocale::c().toDate(day, QLatin1String(dayFormat));
        const QTime atTime = QLocale::c().toTime(clock, QStringLiteral("HH:mm:ss"));
        return onDay.isValid() && atTime.isValid() ? QDateTime(onDay, atTime, Qt::UTC) : QDateTime();
    };
    const QLatin1String gmt("GMT");
    QDateTime at;
    if (words.size() == 5 && words[4] == gmt)
        at = utc(words.mid(0, 3).join(QLatin1Char(' ')), "dd MMM yyyy", words[3]);
    else if (words.size() == 3 && words[2] == gmt)
        at = utc(words[0], "dd-MMM-yy", words[1]);
    else if (words.size() == 4)
        at = utc(words[0] + QLatin1Char(' ') + words[1] + QLatin1Char(' ') + words[3], "MMM d yyyy", words[2]);
    if (at.isValid()) {
        if (at.date().year() < 1970)
            at = at.addYears(100);
        result.at = at;
    }
    return result;
}

RetryAfter RetryAfter::fromAnswer(int httpStatus, const QByteArray& headerValue)
{
    if (httpStatus != 429 && httpStatus != 503)
        return {};
    return parse(headerValue);
}

namespace uploadanswer {

bool mayHaveArrived(QNetworkReply::NetworkError error, int httpStatus)
{
    if (httpStatus >= 200 && httpStatus <= 299)
        return error != QNetworkReply::NoError;
    if (httpStatus != 0)
        return false;
    switch (error) {
    case QNetworkReply::NoError:
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        return false;
    default:
        return true;
    }
}

bool refusesTheQuestion(int httpStatus)
{
    // Not 401: a token that ran out is renewed by the next question.
    return httpStatus == 403 || httpStatus == 404 || httpStatus == 405 || httpStatus == 501;
}

} // namespace uploadanswer

} // namespace velomira::network
