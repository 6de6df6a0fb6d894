/*
 * Runs update checks through an UpdateFramework and turns its callbacks into signals for the
 * rider. Both kinds of check pass through initialize(), which on the first call picks the feed,
 * builds the delegate and starts the framework. The framework then answers through the delegate,
 * either later or while the check call is still running. The flag m_riderAsked ties the two ends
 * together: checkForUpdates() sets it, and the first outcome that arrives clears it and is emitted
 * as a signal. Without it an outcome is only logged.
 */
#include "util/net/autoupdater.h"

#include "util/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>

Q_LOGGING_CATEGORY(lcUpdater, "velomira.updater", QtDebugMsg)

#ifndef VELOMIRA_UPDATE_FEED_URL
#define VELOMIRA_UPDATE_FEED_URL "https://download.velomira.com/download/appcast-macos-qt6.xml"
#endif

namespace velomira::util {

namespace {

void logUpdaterState(const UpdateFramework* framework, const QString& context)
{
    // Null counts as missing, so the check methods pass nullptr while there is no controller.
    if (!framework || !framework->hasUpdater()) {
        qCWarning(lcUpdater).noquote() << context << "- the updater is missing";
        return;
    }
    const std::optional<QDateTime> last = framework->lastUpdateCheckDate();
    qCDebug(lcUpdater).noquote() << context << "canCheckForUpdates:" << framework->canCheckForUpdates()
                                 << "sessionInProgress:" << framework->sessionInProgress()
                                 << "automaticallyChecksForUpdates:" << framework->automaticallyChecksForUpdates()
                                 << "lastUpdateCheckDate:"
                                 << (last ? last->toString(Qt::ISODate) : QStringLiteral("(never)"));
}

QString itemVersion(const UpdateItem& item)
{
    // The version meant for people comes first, the build version second: an item with version
    // 4120 and display version 4.1.2 is announced as 4.1.2. The feed reader compares in the
    // opposite order of preference.
    if (!item.displayVersion.isEmpty())
        return item.displayVersion;
    if (!item.version.isEmpty())
        return item.version;
    return QStringLiteral("?");
}

} // namespace

// Answers the framework's callbacks: hands out the feed chosen at
// initialisation, logs every event and tells the outcome of a check the rider
// asked for.
class PlatformUpdaterDelegate : public UpdaterDelegate
{
public:
    // Keeps a reference to the checker, which owns this object. The feed is a copy, so it stays
    // the same for every later check.
    PlatformUpdaterDelegate(PlatformAutoUpdater& updater, QString feed, QString frameworkName)
        : m_updater(updater)
        , m_feed(std::move(feed))
        , m_name(std::move(frameworkName))
    {
    }

    QString feed() const { return m_feed; }

    QString feedUrlString() override
    {
        qCDebug(lcUpdater) << "feedURLStringForUpdater:" << m_feed;
        return m_feed;
    }
    void didFailToStart(const UpdateError* error) override
    {
        qCCritical(lcUpdater).noquote() << m_name << "FAILED TO START:"
                                        << (error ? error->description : QStringLiteral("(no error object)"))
                                        << "| domain:" << (error ? error->domain : QStringLiteral("-"))
                                        << "| code:" << (error ? error->code : 0);
        tellFailure(error);
    }
    void didFinishLoadingAppcast() override
    {
        qCDebug(lcUpdater).noquote() << m_name + QStringLiteral(": appcast loaded successfully");
    }
    void didFindValidUpdate(const UpdateItem& item) override
    {
        qCDebug(lcUpdater).noquote() << m_name + QStringLiteral(": update available —") << "version:"
                                     << itemVersion(item) << "| info URL:" << item.infoUrl.toString();
        // Reads and clears the flag in one step, so one request gets at most one outcome. It is
        // cleared before the signal goes out: a slot that asks for another check sets it again,
        // and that new request is not lost.
        if (std::exchange(m_updater.m_riderAsked, false))
            emit m_updater.updateAvailable(itemVersion(item), item.infoUrl);
    }
    void didNotFindUpdate() override
    {
        qCDebug(lcUpdater).noquote() << m_name + QStringLiteral(": no update found (running version is current)");
        if (std::exchange(m_updater.m_riderAsked, false))
            emit m_updater.upToDate();
    }
    void didAbortWithError(const UpdateError* error) override
    {
        qCWarning(lcUpdater).noquote() << m_name << "aborted:"
                                       << (error ? error->description : QStringLiteral("(no error object)"))
                                       << "| domain:" << (error ? error->domain : QStringLiteral("-"))
                                       << "| code:" << (error ? error->code : 0);
        tellFailure(error);
    }
    void userDidCancelDownload(const UpdateItem&) override
    {
        qCDebug(lcUpdater).noquote() << m_name + QStringLiteral(": user cancelled download");
    }
    void willInstallUpdate(const UpdateItem& item) override
    {
        qCDebug(lcUpdater).noquote() << m_name + QStringLiteral(": about to install update") << itemVersion(item);
    }
    void didInstallUpdate(const UpdateItem& item) override
    {
        qCDebug(lcUpdater).noquote() << m_name + QStringLiteral(": update") << itemVersion(item) << "installed";
    }

    void tellFailure(const UpdateError* error)
    {
        // Serves both a failed start and an aborted check. The error may be null or have no
        // description, and the rider then gets the general text instead of an empty one.
        if (std::exchange(m_updater.m_riderAsked, false))
            emit m_updater.checkFailed(error && !error->description.isEmpty()
                                           ? error->description
                                           : QCoreApplication::translate("AutoUpdater", "the check did not finish"));
    }

private:
    PlatformAutoUpdater& m_updater;
    QString m_feed;
    QString m_name;
};

AutoUpdater::AutoUpdater(QObject* parent)
    : QObject(parent)
{
}

QString AutoUpdater::chooseFeed(const QString& feed) const
{
    // Calling an empty std::function throws, so it is tested first; without a callback the release
    // feed is used.
    if (isTester && isTester()) {
        QString copy = feed;
        // The suffix goes before the last .xml, so feed.xml becomes feed-beta.xml. An address
        // without .xml is returned unchanged, and a tester then reads the same feed as everyone
        // else.
        const qsizetype at = copy.lastIndexOf(QLatin1String(".xml"));
        if (at > 0)
            copy.insert(at, QLatin1String("-beta"));
        qCInfo(lcUtil) << "auto updater: TEST-build feed (admin / tester)" << copy;
        return copy;
    }
    qCInfo(lcUtil) << "auto updater: release feed" << feed;
    return feed;
}

// Does nothing by default. A checker that must hold back during a ride overrides it.
void AutoUpdater::setRideActive(bool)
{
}

PlatformAutoUpdater::PlatformAutoUpdater(const QString& feedUrl, QObject* parent,
                                         std::unique_ptr<UpdateFramework> framework)
    : AutoUpdater(parent)
    , m_feedUrl(feedUrl, QUrl::TolerantMode)
    , m_framework(std::move(framework))
{
    // From here until the destructor m_framework is not null, which the other methods rely on when
    // they use it untested.
    if (!m_framework)
        m_framework = std::make_unique<FeedUpdateFramework>(QCoreApplication::applicationVersion());
    qCDebug(lcUpdater) << "PlatformAutoUpdater created with feed" << feedUrl;
}

// The order is spelled out because members are destroyed in reverse order of declaration:
// m_delegate, declared last, would otherwise go first and leave the framework with a dangling
// pointer.
PlatformAutoUpdater::~PlatformAutoUpdater()
{
    // The framework may still call its delegate while it goes.
    m_framework.reset();
    m_delegate.reset();
}

QString PlatformAutoUpdater::chosenFeed() const
{
    return m_delegate ? m_delegate->feed() : QString();
}

void PlatformAutoUpdater::initialize()
{
    if (m_initialized)
        return;
    // Set before the work, so setup is tried once per object. If no controller comes of it,
    // m_hasController stays false and later checks end early instead of trying again.
    m_initialized = true;
    qCDebug(lcUpdater) << "creating the standard update controller";

    const std::optional<QString> bundle = m_framework->bundlePath();
    qCDebug(lcUpdater).noquote() << "framework bundle:" << bundle.value_or(QStringLiteral("(framework not loaded)"));

    // isTester is asked here and not again, so it must be set before the first check, and a rider
    // who signs in afterwards does not change the feed. The delegate has to exist before
    // createController(), which is handed a plain pointer to it.
    m_delegate = std::make_unique<PlatformUpdaterDelegate>(*this, chooseFeed(m_feedUrl.toString()), m_framework->name());
    m_hasController = m_framework->createController(m_delegate.get());
    if (!m_hasController) {
        qCCritical(lcUpdater) << "creating the standard update controller returned nothing";
        return;
    }
    qCDebug(lcUpdater) << "controller created; starting the updater explicitly";
    if (const std::optional<UpdateError> error = m_framework->startUpdater()) {
        qCCritical(lcUpdater).noquote() << "starting the updater FAILED | description:" << error->description
                                        << "| domain:" << (error->domain.isEmpty() ? QStringLiteral("-") : error->domain)
                                        << "| code:" << error->code
                                        << "| userInfo:" << (error->userInfo.isEmpty() ? QStringLiteral("-") : error->userInfo);
    } else {
        qCDebug(lcUpdater) << "updater started";
    }
    logUpdaterState(m_framework.get(), QStringLiteral("immediately after start"));
    // With this as the context object, the timer does not fire into a checker that was destroyed
    // within the three seconds.
    QTimer::singleShot(3000, this, [this] {
        if (m_framework && m_hasController)
            logUpdaterState(m_framework.get(), QStringLiteral("delayed (3s after init)"));
    });
}

void PlatformAutoUpdater::checkForUpdates()
{
    qCDebug(lcUpdater) << "checkForUpdates() called (user-initiated)";
    initialize();
    logUpdaterState(m_hasController ? m_framework.get() : nullptr, QStringLiteral("before the user-initiated check"));
    // The signal is emitted before checkForUpdates() returns, so a receiver must be connected
    // before the call.
    if (!m_hasController) {
        emit checkFailed(tr("The update check could not be started."));
        return;
    }
    // Set before the call because the framework may answer within it, as the feed reader does when
    // it refuses the address. If a background check is already running there, the feed reader
    // starts no second one, and the outcome of the running check is told to the rider.
    m_riderAsked = true;
    m_framework->checkForUpdates();
    qCDebug(lcUpdater) << "checkForUpdates returned; the check goes on asynchronously";
}

void PlatformAutoUpdater::checkForUpdatesInBackground()
{
    qCDebug(lcUpdater) << "checkForUpdatesInBackground() called (automatic)";
    initialize();
    logUpdaterState(m_hasController ? m_framework.get() : nullptr, QStringLiteral("before the background check"));
    if (!m_hasController)
        return;
    // m_riderAsked is left as it is: clearing it here would silence a check the rider asked for
    // that is still under way.
    m_framework->checkForUpdatesInBackground();
    qCDebug(lcUpdater) << "checkForUpdatesInBackground returned; the check goes on asynchronously";
}

bool accessLevelGetsTestFeed(int accessLevel)
{
    return accessLevel < 2;
}

QString defaultUpdateFeedUrl()
{
    // Beside the web service's addresses, a deployment may name its own feed.
    const QString deployed = QSettings().value(QStringLiteral("webApi/updateFeedUrl")).toString();
    // An empty setting counts as none. The default QSettings object finds its store by the
    // application's organisation and name, so these must be set before this is called.
    return deployed.isEmpty() ? QStringLiteral(VELOMIRA_UPDATE_FEED_URL) : deployed;
}

std::unique_ptr<AutoUpdater> createAutoUpdater(const QString& feedUrl, std::function<bool()> isTester)
{
    // Setting isTester after construction is early enough, since the constructor does not choose
    // the feed.
    auto updater = std::make_unique<PlatformAutoUpdater>(feedUrl, nullptr);
    updater->isTester = std::move(isTester);
    return updater;
}

} // namespace velomira::util
