#pragma once

#include "model/reallifevideo.h"
#include "ridudegui/controls/serviceanswers.h"

#include <QDate>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <vector>

namespace velomira::network {
class HomeReply;
class PostReply;
} // namespace velomira::network

namespace velomira::ridudegui {

// Home's own texts: the quantity printer's in the unit system the back-end is
// handed.
QString unitDistanceText(double km, bool imperial);
QString unitElevationText(double metres, bool imperial);
// A whole figure that came from an answer into a map; fallback unless a whole number within an int.
int variantInt(const QVariant& value, int fallback);
QString longDateText(const QDate& date);
QString postLabel(const QString& type);
QString postLabelColor(const QString& type);
// A colour text of the service when it is a plain #rgb/#rrggbb/#aarrggbb, else the fallback.
QString checkedColor(const QString& text, const QString& fallback = QString());
// The rider-level object with its colours checked, percentages and stars clamped.
QVariantMap checkedLevel(QVariantMap level);
// The rich text an article body may show: only an allow-list of tags, links only
// https and mailto, pictures only over https from the given hosts; Markdown keeps no HTML.
QString safeArticleHtml(const QString& body, bool isMarkdown, const QStringList& imageHosts);

// The Home section's state: the rider's feed, the lists built from the local
// catalogue, one news post open for reading, and the page's actions.
class HomeBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList recentRides READ recentRides NOTIFY homeChanged)
    Q_PROPERTY(QVariantList challenges READ challenges NOTIFY homeChanged)
    Q_PROPERTY(QVariantList posts READ posts NOTIFY homeChanged)
    Q_PROPERTY(QVariantMap level READ level NOTIFY homeChanged)
    Q_PROPERTY(QVariantMap explorer READ explorer NOTIFY homeChanged)
    Q_PROPERTY(QVariantList scheduledRides READ scheduledRides NOTIFY catalogueListsChanged)
    Q_PROPERTY(int scheduledCount READ scheduledCount NOTIFY catalogueListsChanged)
    Q_PROPERTY(QVariantList topRatedNotDone READ topRatedNotDone NOTIFY catalogueListsChanged)
    Q_PROPERTY(QVariantMap heroRide READ heroRide NOTIFY catalogueListsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    // A rider is signed in, so there is something to ask the service for.
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY stateChanged)
    Q_PROPERTY(QString riderName READ riderName NOTIFY riderNameChanged)
    Q_PROPERTY(QVariantMap article READ article NOTIFY articleChanged)
    Q_PROPERTY(bool articleOpen READ articleOpen NOTIFY articleChanged)
    Q_PROPERTY(bool articleLoading READ articleLoading NOTIFY articleChanged)
    Q_PROPERTY(bool articleFailed READ articleFailed NOTIFY articleChanged)

public:
    static constexpr qint64 kFreshMs = 300000;

    HomeBackend(SectionServices services, QObject* parent = nullptr);
    ~HomeBackend() override;

    QVariantList recentRides() const { return m_recentRides; }
    QVariantList challenges() const { return m_challenges; }
    QVariantList posts() const { return m_posts; }
    QVariantMap level() const { return m_level; }
    QVariantMap explorer() const { return m_explorer; }
    QVariantList scheduledRides() const { return m_scheduledRides; }
    int scheduledCount() const { return m_scheduledCount; }
    QVariantList topRatedNotDone() const { return m_topRatedNotDone; }
    QVariantMap heroRide() const { return m_heroRide; }
    bool loading() const { return m_loading; }
    bool loaded() const { return m_loaded; }
    bool signedIn() const { return profileValid(); }
    bool failed() const { return m_homeFailed && !m_loaded; }
    QString riderName() const { return m_riderName; }
    QVariantMap article() const { return m_article; }
    bool articleOpen() const { return m_articleOpen; }
    bool articleLoading() const { return m_articleLoading; }
    bool articleFailed() const { return m_articleFailed; }

    QVariantMap catalogueRideRow(const RealLifeVideo& rlv) const;
    void setDifficulty(QVariantMap& row, const RealLifeVideo& rlv) const;
    void applyDifficulty(QVariantList& rows) const;
    QString distanceText(double km) const;
    QString elevationText(double metres) const;
    // Tests age the feed instead of waiting.
    void setClock(std::function<qint64()> elapsedMs) { m_elapsedMs = std::move(elapsedMs); }

    Q_INVOKABLE void refresh();
    // The rider asked to sign in from the page; the window opens the dialog.
    Q_INVOKABLE void requestSignIn() { emit signInRequested(); }
    Q_INVOKABLE void setActive(bool active);
    Q_INVOKABLE bool openRide(int rideId);
    Q_INVOKABLE bool rideAgain(int rideId);
    Q_INVOKABLE void openUrl(const QString& url);
    Q_INVOKABLE void openArticle(const QString& slug);
    // Asks again for the post that could not be loaded.
    Q_INVOKABLE void retryArticle();
    Q_INVOKABLE void closeArticle();

    // The feed's lists as the page shows them, from the answer's arrays.
    QVariantList parseRecentRides(const QJsonArray& rides) const;
    QVariantList parsePosts(const QJsonArray& news, int* rideAnnouncements) const;

public slots:
    void rebuildCatalogueLists();
    // Distances and climbs in miles and feet, or in kilometres and metres:
    // every list is written again at once.
    void setImperial(bool imperial);
    void onUserLoginCompleted();
    void onActivitySaved();

signals:
    void homeChanged();
    void catalogueListsChanged();
    void stateChanged();
    void signInRequested();
    void riderNameChanged();
    void articleChanged();
    void openRideRequested(velomira::model::RealLifeVideo rlv);
    void openRideInRidesRequested(velomira::model::RealLifeVideo rlv);
    void imageReady(QUrl url);
    void flagReady(QString country);

private:
    void ensureFresh();
    void forgetRider();
    void updateRiderName();
    void onReplyFinished();
    void onArticleReplyFinished();
    void abortArticle();
    bool profileValid() const;
    int profileId() const;
    RealLifeVideo rideForId(int rideId) const;

    SectionServices m_services;
    std::function<qint64()> m_elapsedMs;
    QVariantList m_recentRides, m_challenges, m_posts, m_scheduledRides, m_topRatedNotDone;
    // The feed's lists as answered, written again when the units change.
    QJsonArray m_recentRidesAnswer, m_newsAnswer;
    QVariantMap m_level, m_explorer, m_heroRide, m_article;
    int m_scheduledCount = 0;
    bool m_loading = false, m_loaded = false, m_homeFailed = false, m_active = false, m_stale = false;
    bool m_articleOpen = false, m_articleLoading = false, m_articleFailed = false;
    QString m_articleSlug;
    qint64 m_loadedAt = -1;
    QString m_riderName;
    int m_riderId = 0;
    int m_rideAgainPending = 0;
    QPointer<velomira::network::HomeReply> m_homeReply;
    QPointer<velomira::network::PostReply> m_articleReply;
};

} // namespace velomira::ridudegui
