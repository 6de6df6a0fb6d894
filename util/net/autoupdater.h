#pragma once

#include "util/net/updateframework.h"

#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcUpdater)

namespace velomira::util {

// The update checker: picks the release or the test feed and lets the
// platform's update framework check.
class AutoUpdater : public QObject
{
    Q_OBJECT

public:
    explicit AutoUpdater(QObject* parent = nullptr);

    // Answers whether the signed-in rider gets the test feed.
    std::function<bool()> isTester;

    QString chooseFeed(const QString& feed) const;

public slots:
    virtual void checkForUpdates() = 0;
    virtual void checkForUpdatesInBackground() = 0;
    virtual void setRideActive(bool riding);

signals:
    void shutdownRequested();
    // The outcome of a check the rider asked for; background checks stay quiet.
    void upToDate();
    void updateAvailable(const QString& version, const QUrl& infoUrl);
    void checkFailed(const QString& error);
};

class PlatformUpdaterDelegate;

// The checker over an UpdateFramework. Nothing of the framework is touched
// before the first check; the feed is chosen once, at that check.
class PlatformAutoUpdater : public AutoUpdater
{
    Q_OBJECT

public:
    // Without a framework, the feed reader of this platform serves.
    PlatformAutoUpdater(const QString& feedUrl, QObject* parent = nullptr,
                        std::unique_ptr<UpdateFramework> framework = {});
    ~PlatformAutoUpdater() override;

    void checkForUpdates() override;
    void checkForUpdatesInBackground() override;

    // The feed the delegate hands out; empty before the first check.
    QString chosenFeed() const;
    UpdateFramework* framework() const { return m_framework.get(); }

private:
    void initialize();
    friend class PlatformUpdaterDelegate;

    QUrl m_feedUrl;
    std::unique_ptr<UpdateFramework> m_framework;
    bool m_initialized = false;
    bool m_hasController = false;
    // A check the rider asked for is under way: its outcome is told.
    bool m_riderAsked = false;
    std::unique_ptr<PlatformUpdaterDelegate> m_delegate;
};

// Access levels 0 (admin) and 1 (tester) get the test feed.
bool accessLevelGetsTestFeed(int accessLevel);

// The release feed: the build setting, unless the deployment stores
// "webApi/updateFeedUrl".
QString defaultUpdateFeedUrl();

// The composition root's factory: the checker has no parent; the caller owns it.
std::unique_ptr<AutoUpdater> createAutoUpdater(const QString& feedUrl, std::function<bool()> isTester);

} // namespace velomira::util
