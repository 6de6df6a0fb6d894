/*
 * Checks for updates by downloading an appcast, an RSS-like XML feed, and comparing its newest
 * item with the running version. createController() and startUpdater() must both have succeeded
 * before a check does anything. startCheck() then sends one request, onFinished() receives it, and
 * newestItem() parses the body. A check that gets past startCheck()'s first test ends with a
 * callback to the delegate followed by checkFinished(). m_reply is set while a request is under
 * way and keeps a second one from starting.
 */
#include "util/net/updateframework.h"

#include "util/net/networkpolicy.h"

#include <QNetworkAccessManager>
#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QVersionNumber>
#include <QXmlStreamReader>

namespace velomira::util {

namespace {

constexpr int kFeedTimeoutMs = 30000;

// The codes tell the failures of this domain apart: 1 for no delegate, 2 for a refused address, 3
// for an unreadable feed. Network errors carry a domain of their own.
UpdateError feedError(const QString& description, int code)
{
    return {description, QStringLiteral("FeedUpdater"), code, {}};
}

QString versionOf(const UpdateItem& item)
{
    return item.version.isEmpty() ? item.displayVersion : item.version;
}

} // namespace

FeedUpdateFramework::FeedUpdateFramework(const QString& runningVersion, QObject* parent)
    : QObject(parent)
    , m_runningVersion(runningVersion)
    , m_network(new QNetworkAccessManager(this))
{
}

FeedUpdateFramework::~FeedUpdateFramework()
{
    // abort() emits finished() at once. Without the disconnect, onFinished() would run in the
    // middle of destruction and call a delegate.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void FeedUpdateFramework::addCaCertificates(const QList<QSslCertificate>& certificates)
{
    // Adds to the earlier ones and takes effect from the next check on, since the list is read
    // when a request is built.
    m_extraCa += certificates;
}

bool FeedUpdateFramework::createController(UpdaterDelegate* delegate)
{
    // Only the pointer is kept: the delegate belongs to the caller and must outlive this object's
    // checks.
    m_delegate = delegate;
    return m_delegate != nullptr;
}

std::optional<UpdateError> FeedUpdateFramework::startUpdater()
{
    if (!m_delegate)
        return feedError(QStringLiteral("no delegate"), 1);
    m_started = true;
    return std::nullopt;
}

void FeedUpdateFramework::checkForUpdates()
{
    startCheck();
}

void FeedUpdateFramework::checkForUpdatesInBackground()
{
    startCheck();
}

void FeedUpdateFramework::startCheck()
{
    // A call during a running request returns without a callback or checkFinished(); the outcome
    // of that request answers both.
    if (!m_delegate || !m_started || m_reply)
        return;
    const QUrl feed(m_delegate->feedUrlString(), QUrl::StrictMode);
    // The feed decides what the rider is offered: it is only believed over
    // https, or from this machine itself (a local service).
    const bool local = feed.scheme() == QLatin1String("http") && QHostAddress(feed.host()).isLoopback();
    // QHostAddress parses numeric addresses only and looks up no names, so plain http passes for a
    // literal loopback address but not for the name localhost.
    if (!feed.isValid() || (feed.scheme() != QLatin1String("https") && !local)) {
        // The error lives on the stack, so the delegate may use the pointer only during the
        // callback.
        const UpdateError error = feedError(QStringLiteral("the update feed must be an https address"), 2);
        m_delegate->didAbortWithError(&error);
        emit checkFinished();
        return;
    }
    QNetworkRequest request(feed);
    request.setTransferTimeout(kFeedTimeoutMs);
    if (!m_extraCa.isEmpty()) {
        // A configuration set on a request replaces the default one, so the extra certificates are
        // added to a copy of it; starting from an empty one would lose the system's authorities.
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificates(m_extraCa);
        request.setSslConfiguration(configuration);
    }
    m_reply = NetworkPolicy().get(*m_network, request);
    connect(m_reply, &QNetworkReply::finished, this, &FeedUpdateFramework::onFinished);
}

void FeedUpdateFramework::onFinished()
{
    QNetworkReply* reply = m_reply;
    // Cleared before the delegate is called, so that a callback can start the next check. The
    // reply is deleted later because this slot runs inside its own signal.
    m_reply = nullptr;
    reply->deleteLater();
    m_lastCheck = QDateTime::currentDateTimeUtc();
    if (reply->error() != QNetworkReply::NoError) {
        const UpdateError error{NetworkPolicy::errorText(reply), QStringLiteral("network"), int(reply->error()), {}};
        m_delegate->didAbortWithError(&error);
        emit checkFinished();
        return;
    }
    const std::optional<UpdateItem> newest = newestItem(reply->readAll());
    if (!newest) {
        const UpdateError error = feedError(QStringLiteral("the update feed could not be read"), 3);
        m_delegate->didAbortWithError(&error);
        emit checkFinished();
        return;
    }
    m_delegate->didFinishLoadingAppcast();
    if (isNewer(versionOf(*newest), m_runningVersion))
        m_delegate->didFindValidUpdate(*newest);
    else
        m_delegate->didNotFindUpdate();
    emit checkFinished();
}

std::optional<UpdateItem> FeedUpdateFramework::newestItem(const QByteArray& appcast)
{
    QXmlStreamReader xml(appcast);
    std::optional<UpdateItem> newest;
    bool sawChannel = false;
    std::optional<UpdateItem> current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView name = xml.name();
            if (name == QLatin1String("channel")) {
                sawChannel = true;
            } else if (name == QLatin1String("item")) {
                // current has a value only between an item's start and end tags, which keeps the
                // channel's own link from being taken for an item's.
                current = UpdateItem{};
            } else if (current && name == QLatin1String("version")) {
                current->version = xml.readElementText().trimmed();
            } else if (current && name == QLatin1String("shortVersionString")) {
                current->displayVersion = xml.readElementText().trimmed();
            } else if (current && (name == QLatin1String("link") || name == QLatin1String("releaseNotesLink"))) {
                const QString link = xml.readElementText().trimmed();
                // The first link that is not empty wins, whether it is the download page or the
                // release notes.
                if (current->infoUrl.isEmpty())
                    current->infoUrl = QUrl(link);
            } else if (current && name == QLatin1String("enclosure")) {
                const QXmlStreamAttributes attributes = xml.attributes();
                for (const QXmlStreamAttribute& attribute : attributes) {
                    // Attributes only fill gaps, so a version given as an element is kept. name()
                    // leaves out the namespace prefix, so prefixed attributes match too.
                    if (attribute.name() == QLatin1String("version") && current->version.isEmpty())
                        current->version = attribute.value().toString().trimmed();
                    if (attribute.name() == QLatin1String("shortVersionString") && current->displayVersion.isEmpty())
                        current->displayVersion = attribute.value().toString().trimmed();
                }
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("item") && current) {
            // An item without any version is skipped, and of two equal versions the earlier in the
            // feed stays.
            if (!versionOf(*current).isEmpty() && (!newest || isNewer(versionOf(*current), versionOf(*newest))))
                newest = current;
            current.reset();
        }
    }
    // A feed cut off in transit ends in a parse error and is rejected whole, even if complete
    // items were read before that.
    if (xml.hasError() || !sawChannel)
        return std::nullopt;
    // A readable feed with nothing usable is no error: the empty item has no version, isNewer() is
    // false for it, and the check ends as up to date.
    if (!newest)
        return UpdateItem{};
    return newest;
}

bool FeedUpdateFramework::isNewer(const QString& a, const QString& b)
{
    if (a.isEmpty())
        return false;
    // Compares segment by segment as numbers: 4.10.0 is newer than 4.9.2 because 10 > 9, where
    // comparing text would say the opposite. Equal versions are not newer.
    return QVersionNumber::compare(QVersionNumber::fromString(a), QVersionNumber::fromString(b)) > 0;
}

} // namespace velomira::util
