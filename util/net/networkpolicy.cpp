#include "util/net/networkpolicy.h"

#include "util/logging.h"
#ifdef VELOMIRA_QT_PRIVATE
#include "util/net/headwatch.h"
#endif

#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <memory>

namespace velomira::util {

namespace {

constexpr const char* kRefusalProperty = "velomiraRefusal";

// Signed addresses carry their signature in the query; it never reaches a log.
QString addressForLog(const QUrl& url)
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
}

// The address logged is the one the request was sent to.
void refuse(QNetworkReply* reply, const QUrl& sentTo, const QString& why)
{
    if (NetworkPolicy::isRefused(reply))
        return;
    reply->setProperty(kRefusalProperty, why);
    qCWarning(lcNet).noquote() << "Answer from" << addressForLog(sentTo) << why << "-- refused";
    reply->abort();
}

// Bytes moved in both directions since the last check, across redirects
// (each hop counts its progress from zero again).
struct TransferProgress
{
    qint64 received = 0;
    qint64 sent = 0;
    qint64 moved = 0;
    qint64 movedAtCheck = 0;

    void onReceived(qint64 now)
    {
        moved += qMax<qint64>(0, now - received);
        received = now;
    }
    void onSent(qint64 now)
    {
        moved += qMax<qint64>(0, now - sent);
        sent = now;
    }
};

// The network layer can end a reply whose connection was reset midway as if
// it had arrived whole; the error it should have had is set here. Naming the
// setter through a class of its own is what lets it be reached from outside.
struct ReplyErrorSetter : QNetworkReply
{
    static void set(QNetworkReply* reply, QNetworkReply::NetworkError error, const QString& text)
    {
        (reply->*(&ReplyErrorSetter::setError))(error, text);
    }
};

// Whether the answer carries a body whose length its Content-Length gives as
// the bytes that arrive: not the answer to a HEAD, nor one that has no body
// by its status, nor one the network layer decodes (the length is of the
// encoded bytes).
bool bodyLengthAnnounced(const QNetworkReply* reply, int status)
{
    if (reply->operation() == QNetworkAccessManager::HeadOperation
        || reply->request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray().toUpper() == "HEAD")
        return false;
    if (status == 204 || status == 205 || status == 304)
        return false;
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity")
        return false;
    return reply->header(QNetworkRequest::ContentLengthHeader).isValid();
}

QUrl hopAddress(const QUrl& url)
{
    return url.adjusted(QUrl::RemoveFragment | QUrl::NormalizePathSegments);
}

// Ends the reply once it has run longer than the base plus one second for
// every bytesPerSecond bytes it moved; the allowance is worked out again when
// the timer fires, as the bytes moved meanwhile lengthen it.
void holdToDeadline(QNetworkReply* reply, const QUrl& sentTo, const std::shared_ptr<TransferProgress>& progress,
                    std::chrono::milliseconds base, qint64 bytesPerSecond)
{
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(
        deadline, &QTimer::timeout, reply, [reply, sentTo, progress, deadline, clock, base, bytesPerSecond] {
            const qint64 earned = bytesPerSecond > 0 ? progress->moved * 1000 / bytesPerSecond : 0;
            const qint64 allowed = base.count() + earned;
            const qint64 left = allowed - clock->elapsed();
            if (left > 0) {
                deadline->start(std::chrono::milliseconds(std::min<qint64>(left, std::numeric_limits<int>::max())));
                return;
            }
            refuse(reply, sentTo,
                   QStringLiteral("did not end within %1 ms (%2 bytes moved)").arg(allowed).arg(progress->moved));
        });
    QObject::connect(reply, &QNetworkReply::finished, deadline, &QTimer::stop);
    deadline->start(base);
}

} // namespace

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    const QString scheme = a.scheme().toLower();
    const int defaultPort = scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1;
    return scheme == b.scheme().toLower() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
           && a.port(defaultPort) == b.port(defaultPort);
}

void NetworkPolicy::prepare(QNetworkRequest& request) const
{
    // A caller that follows no redirect at all needs no check of them.
    const QVariant chosen = request.attribute(QNetworkRequest::RedirectPolicyAttribute);
    if (chosen.isValid() && chosen.toInt() == QNetworkRequest::ManualRedirectPolicy)
        return;
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(maxRedirects);
}

QNetworkReply* NetworkPolicy::get(QNetworkAccessManager& manager, QNetworkRequest request) const
{
    prepare(request);
    QNetworkReply* reply = manager.get(request);
    guard(reply);
    return reply;
}

bool NetworkPolicy::carriesCredential(const QNetworkRequest& request) const
{
    if (!request.url().userInfo().isEmpty() || request.header(QNetworkRequest::CookieHeader).isValid())
        return true;
    for (const QByteArray& name : credentialHeaders) {
        if (request.hasRawHeader(name))
            return true;
    }
    return false;
}

bool NetworkPolicy::allowsRedirect(const QNetworkRequest& original, const QUrl& target) const
{
    if (!target.isValid() || target.host().isEmpty())
        return false;
    const QString scheme = target.scheme().toLower();
    const bool plainHere = scheme == QLatin1String("http")
                           && original.url().scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0
                           && isLoopbackHost(target.host());
    if (scheme != QLatin1String("https") && !plainHere)
        return false;
    if (sameOrigin(target, original.url()))
        return true;
    if (carriesCredential(original))
        return false;
    return std::any_of(redirectOrigins.cbegin(), redirectOrigins.cend(),
                       [&target](const QUrl& origin) { return sameOrigin(target, origin); });
}

qint64 NetworkPolicy::answerSizeLimitFor(const QNetworkRequest& request) const
{
    const QVariant own = request.attribute(AnswerSizeLimitAttribute);
    return own.isValid() ? own.toLongLong() : answerSizeLimit;
}

void NetworkPolicy::guard(QNetworkReply* reply) const
{
    const QNetworkRequest original = reply->request();
    const QUrl sentTo = original.url();
    const qint64 limit = answerSizeLimitFor(original);
    if (limit > 0) {
        // Holds the network layer near the limit as well: a little past it,
        // it stops reading from the connection instead of piling up what
        // arrives. The margin lets an answer show that it is too large.
        const qint64 bufferSize = limit + 1024 * 1024;
        reply->setReadBufferSize(bufferSize);
        const QString why = QStringLiteral("is larger than %1 bytes").arg(limit);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, sentTo, limit, why, bufferSize] {
            // A request with a body may have started before the size above
            // was set, and so without it; the answer's head is the last
            // moment to hand it on.
            reply->setReadBufferSize(bufferSize);
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > limit)
                refuse(reply, sentTo, why);
        });
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, sentTo, limit, why](qint64 received, qint64) {
            if (received > limit || reply->bytesAvailable() > limit)
                refuse(reply, sentTo, why);
        });
        // The network layer reports progress at most every so often; once its
        // buffer is full it reads no more and reports nothing, so an answer
        // last reported below the limit would wait there for the progress
        // floor. What waits to be read is looked at as it comes.
        QObject::connect(reply, &QIODevice::readyRead, reply, [reply, sentTo, limit, why] {
            if (reply->bytesAvailable() > limit)
                refuse(reply, sentTo, why);
        });
    }

#ifdef VELOMIRA_QT_PRIVATE
    if (headSizeLimit > 0) {
        const qint64 headLimit = headSizeLimit;
        watchHead(reply, headLimit, [reply, sentTo, headLimit](qint64) {
            refuse(reply, sentTo, QStringLiteral("sent a head of more than %1 bytes without ending it").arg(headLimit));
        });
    }
#endif

    auto progress = std::make_shared<TransferProgress>();
    // The network layer's own count of redirects never ends a loop: past
    // the second hop it sends its last request again a few times and then
    // ends the reply without an error and without a final status. Each hop
    // is counted and checked here, and such an end is refused below.
    auto visited = std::make_shared<QList<QUrl>>(QList<QUrl>{hopAddress(sentTo)});
    // The body bytes of the current hop, which the network layer reports once
    // more as the reply ends: the floor, the deadline and the length check
    // below read them.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [progress](qint64 received, qint64) { progress->onReceived(received); });
    QObject::connect(
        reply, &QNetworkReply::redirected, reply,
        [this_ = *this, reply, original, sentTo, progress, visited](const QUrl& to) {
            const QUrl target = reply->url().resolved(to);
            if (!this_.allowsRedirect(original, target)) {
                refuse(reply, sentTo,
                       QStringLiteral("redirects to %1, where it may not go").arg(addressForLog(target)));
                return;
            }
            if (visited->contains(hopAddress(target))) {
                refuse(reply, sentTo, QStringLiteral("redirects in a loop, back to %1").arg(addressForLog(target)));
                return;
            }
            if (visited->size() > this_.maxRedirects) {
                refuse(reply, sentTo, QStringLiteral("redirects more than %1 times").arg(this_.maxRedirects));
                return;
            }
            visited->append(hopAddress(target));
            progress->received = 0;
            progress->sent = 0;
            emit reply->redirectAllowed();
        });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, sentTo, progress] {
        const QString scheme = reply->url().scheme().toLower();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || isRefused(reply)
            || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
            return;
        if (status < 200) {
            refuse(reply, sentTo, QStringLiteral("ended without a final status (status %1)").arg(status));
            return;
        }
        // A part where the whole was asked is not the answer: it would be taken for the whole.
        if (status == 206 && !reply->request().hasRawHeader("Range")) {
            ReplyErrorSetter::set(reply, QNetworkReply::ProtocolFailure,
                                  QStringLiteral("The answer is a part of what was asked whole."));
            refuse(reply, sentTo, QStringLiteral("is a part (206) of what was asked whole"));
            return;
        }
        if (!bodyLengthAnnounced(reply, status))
            return;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (progress->received >= announced)
            return;
        const QString why =
            QStringLiteral("ended after %1 of the %2 bytes it announced").arg(progress->received).arg(announced);
        ReplyErrorSetter::set(reply, QNetworkReply::RemoteHostClosedError, QStringLiteral("The answer %1.").arg(why));
        refuse(reply, sentTo, why);
    });

    const bool floorOn = progressInterval.count() > 0 && minimumBytesPerInterval > 0;
    const bool deadlineOn = requestDeadline.count() > 0;
    if (!floorOn && !deadlineOn)
        return;
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply,
                     [progress](qint64 sent, qint64) { progress->onSent(sent); });
    if (deadlineOn)
        holdToDeadline(reply, sentTo, progress, requestDeadline, deadlineBytesPerSecond);
    if (!floorOn)
        return;
    auto* floor = new QTimer(reply);
    const qint64 minimum = minimumBytesPerInterval;
    const QString why = QStringLiteral("came too slowly: fewer than %1 bytes in %2 ms").arg(minimum).arg(progressInterval.count());
    QObject::connect(floor, &QTimer::timeout, reply, [reply, sentTo, floor, progress, minimum, why] {
        if (progress->moved - progress->movedAtCheck < minimum) {
            floor->stop();
            refuse(reply, sentTo, why);
            return;
        }
        progress->movedAtCheck = progress->moved;
    });
    QObject::connect(reply, &QNetworkReply::finished, floor, &QTimer::stop);
    floor->start(progressInterval);
}

bool NetworkPolicy::watchesHeads()
{
#ifdef VELOMIRA_QT_PRIVATE
    return true;
#else
    return false;
#endif
}

bool NetworkPolicy::isRefused(const QNetworkReply* reply)
{
    return reply && reply->property(kRefusalProperty).isValid();
}

QString NetworkPolicy::refusal(const QNetworkReply* reply)
{
    return reply ? reply->property(kRefusalProperty).toString() : QString();
}

QString NetworkPolicy::errorText(const QNetworkReply* reply)
{
    if (!reply)
        return {};
    const QString why = refusal(reply);
    return why.isEmpty() ? reply->errorString() : QStringLiteral("The answer %1.").arg(why);
}

} // namespace velomira::util
