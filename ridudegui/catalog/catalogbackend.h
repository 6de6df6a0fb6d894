#pragma once

#include "model/reallifevideo.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

namespace velomira::generalgui {
class QuantityPrinter;
}

namespace velomira::config {
class VelomiraSettings;
}

namespace velomira::ridudegui {

class RlvSortFilterProxyModel;

class RideTimeEstimates;

// The native side of one catalogue tab: the filtered list for QML, one apply
// slot per filter control, the selection, the card texts and the map pins.
// QML re-reads rows when the two revision counters move, which they do at
// most once per turn of the event loop. GUI thread only.
class CatalogBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel* model READ model CONSTANT)
    Q_PROPERTY(bool webRides READ webRides CONSTANT)
    Q_PROPERTY(bool fourKEnabled READ fourKEnabled NOTIFY fourKEnabledChanged)
    Q_PROPERTY(int currentRow READ currentRow WRITE setCurrentRow NOTIFY currentRowChanged)
    Q_PROPERTY(QStringList countries READ countries NOTIFY countriesChanged)
    Q_PROPERTY(int ridesFound READ ridesFound NOTIFY ridesFoundChanged)
    Q_PROPERTY(int sourceCount READ sourceCount NOTIFY sourceCountChanged)
    Q_PROPERTY(int modelRevision READ modelRevision NOTIFY modelRevisionChanged)
    Q_PROPERTY(int rowsRevision READ rowsRevision NOTIFY rowsRevisionChanged)
    Q_PROPERTY(QString mapCacheDirectory READ mapCacheDirectory CONSTANT)
    Q_PROPERTY(QString syncStatusText READ syncStatusText NOTIFY syncStatusChanged)
    Q_PROPERTY(bool syncStatusVisible READ syncStatusVisible NOTIFY syncStatusChanged)
    Q_PROPERTY(bool importTimedOut READ importTimedOut NOTIFY importTimedOutChanged)
    // The web catalogue has not come in yet and has not given up either.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The service did not hand out the web catalogue; retry() asks again.
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)
    // Nobody is signed in, so there is no web catalogue to ask for.
    Q_PROPERTY(bool signInNeeded READ signInNeeded NOTIFY signInNeededChanged)
    // The text the list is filtered on by name, whoever applied it.
    Q_PROPERTY(QString nameFilter READ nameFilter NOTIFY nameFilterChanged)
    Q_PROPERTY(int elevationGainMin READ elevationGainMin NOTIFY elevationGainBoundsChanged)
    Q_PROPERTY(int elevationGainMax READ elevationGainMax NOTIFY elevationGainBoundsChanged)
    Q_PROPERTY(int difficultyMin READ difficultyMin NOTIFY difficultyBoundsChanged)
    Q_PROPERTY(int difficultyMax READ difficultyMax NOTIFY difficultyBoundsChanged)
    Q_PROPERTY(int rideTimeMin READ rideTimeMin NOTIFY rideTimeBoundsChanged)
    Q_PROPERTY(int rideTimeMax READ rideTimeMax NOTIFY rideTimeBoundsChanged)
    // The rider's unit system (0 metric, 1 imperial): the texts of figures
    // that the page asks for read it, so they are written again when it changes.
    Q_PROPERTY(int unitSystem READ unitSystem NOTIFY unitSystemChanged)
    Q_PROPERTY(QVariantList sortOptions READ sortOptions CONSTANT)
    Q_PROPERTY(QVariantList completedOptions READ completedOptions CONSTANT)

public:
    CatalogBackend(RlvSortFilterProxyModel* proxy, RideTimeEstimates& estimates,
                   velomira::config::VelomiraSettings& settings, bool webRides, QObject* parent = nullptr);
    ~CatalogBackend() override;

    QAbstractItemModel* model() const;
    bool webRides() const { return m_webRides; }
    bool fourKEnabled() const { return m_fourKEnabled; }
    int currentRow() const { return m_currentRow; }
    void setCurrentRow(int row);
    QStringList countries() const { return m_countries; }
    int ridesFound() const { return m_ridesFound; }
    int unitSystem() const;
    int sourceCount() const;
    int modelRevision() const { return m_modelRevision; }
    int rowsRevision() const { return m_rowsRevision; }
    static QString mapCacheDirectory();
    QString syncStatusText() const { return m_syncStatusText; }
    bool syncStatusVisible() const { return m_syncStatusVisible; }
    bool importTimedOut() const { return m_importTimedOut; }
    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    bool signInNeeded() const { return m_signInNeeded; }
    QString nameFilter() const { return m_nameFilter; }
    int elevationGainMin() const { return m_elevationGainMin; }
    int elevationGainMax() const { return m_elevationGainMax; }
    int difficultyMin() const { return m_difficultyMin; }
    int difficultyMax() const { return m_difficultyMax; }
    int rideTimeMin() const { return m_rideTimeMin; }
    int rideTimeMax() const { return m_rideTimeMax; }
    QVariantList sortOptions() const { return m_sortOptions; }
    QVariantList completedOptions() const { return m_completedOptions; }

    velomira::model::RealLifeVideo rlvForProxyRow(int row) const;
    void setCountries(const QStringList& countries);
    void setElevationGainBounds(int min, int max);
    void setDifficultyBounds(int min, int max);
    void setRideTimeBounds(int min, int max);
    void setSyncStatus(const QString& text, bool visible);
    void setImportTimedOut(bool timedOut);
    void setFailed(bool failed);
    void setSignInNeeded(bool needed);

    // Asks for the web catalogue again after a failure or time-out; the
    // list shows it loading until the import answers. Nothing on the local tab.
    Q_INVOKABLE void retry();
    // The rider asked to sign in from the empty web tab.
    Q_INVOKABLE void requestSignIn();

public slots:
    void selectRow(int row);
    bool selectRide(int rideId);
    velomira::model::RealLifeVideo rlvAt(int proxyRow) const { return rlvForProxyRow(proxyRow); }
    int liveRidersAt(int proxyRow) const;
    bool isFavoriteAt(int proxyRow) const;
    bool isScheduledAt(int proxyRow) const;
    void toggleFavoriteAt(int proxyRow);
    void toggleScheduledAt(int proxyRow);
    QVariantList mapPins() const;
    // The track of the ride at a row, for the map; empty without one.
    QVariantList routeAt(int proxyRow) const;

    QString distanceTextFor(const velomira::model::RealLifeVideo& rlv) const;
    QString elevationTextFor(const velomira::model::RealLifeVideo& rlv) const;
    QString etaTextFor(const velomira::model::RealLifeVideo& rlv) const;
    QString difficultyPillText(const velomira::model::RealLifeVideo& rlv) const;
    QColor difficultyColor(const velomira::model::RealLifeVideo& rlv) const;
    QString difficultyValueLabel(int score) const;
    QColor difficultyColorForScore(int score) const;
    QString elevationValueLabel(int gain) const;
    QString rideTimeValueLabel(int seconds) const;

    void applyNameFilter(const QString& text);
    void applyCountryFilter(const QString& country);
    void applyOnlyPreDownloaded(bool on);
    void applyOnlyWithOtherRiders(bool on);
    void applyCompletedOption(int optionValue);
    void applySortField(int sortFieldValue);
    void applyElevationGainRange(int lo, int hi);
    void applyDifficultyRange(int lo, int hi);
    void applyRideTimeRange(int lo, int hi);
    void resetFilters();
    void showScheduledRides();
    void showTopRatedNotCompleted();

signals:
    void currentRowChanged();
    void rowSelected(velomira::model::RealLifeVideo rlv, int courseNr);
    void rowRevealRequested(int row);
    void imageReady(QUrl url);
    void flagReady(QString country);
    void countriesChanged();
    void ridesFoundChanged();
    void fourKEnabledChanged();
    void sourceCountChanged();
    void modelRevisionChanged();
    void rowsRevisionChanged();
    void syncStatusChanged();
    void importTimedOutChanged();
    void loadingChanged();
    void failedChanged();
    void signInNeededChanged();
    void retryRequested();
    void signInRequested();
    void nameFilterChanged();
    void unitSystemChanged();
    void elevationGainBoundsChanged();
    void difficultyBoundsChanged();
    void rideTimeBoundsChanged();
    void filtersReset();
    void presetApplied(int completedOption, int sortField);
    void rideFlagToggleRequested(int rideId, bool scheduled);

private slots:
    void onProxyRowsChanged();
    void bumpModelRevision();
    void onImageLoadedFromSingleton(const QUrl& url);
    void onFlagLoadedFromSingleton(const QString& country);

private:
    void bumpRowsRevision();
    void updateLoading();
    void setNameFilter(const QString& text, bool wordStart);
    void buildOptionModels();
    void toggleFlagAt(int proxyRow, bool scheduled);

    QPointer<RlvSortFilterProxyModel> m_proxy;
    RideTimeEstimates& m_estimates;
    velomira::generalgui::QuantityPrinter* m_printer;
    velomira::config::VelomiraSettings& m_settings;
    bool m_webRides;
    bool m_fourKEnabled;
    int m_currentRow = -1;
    velomira::model::RealLifeVideo m_autoSelectedRide;
    QStringList m_countries;
    int m_ridesFound = 0;
    int m_modelRevision = 0;
    bool m_modelRevisionPending = false;
    int m_rowsRevision = 0;
    bool m_rowsRevisionPending = false;
    QString m_syncStatusText;
    bool m_syncStatusVisible = false;
    bool m_importTimedOut = false;
    bool m_loading = false;
    bool m_failed = false;
    bool m_signInNeeded = false;
    QString m_nameFilter;
    int m_elevationGainMin = 0;
    int m_elevationGainMax = 1000;
    int m_difficultyMin = 0;
    int m_difficultyMax = 1500;
    int m_rideTimeMin = 0;
    int m_rideTimeMax = 7200;
    QVariantList m_sortOptions;
    QVariantList m_completedOptions;
};

} // namespace velomira::ridudegui
