#pragma once

#include "model/reallifevideo.h"
#include "model/ridephysics.h"

#include <QRegularExpression>
#include <QSortFilterProxyModel>

#include <functional>
#include <optional>

namespace velomira::video {
class PreDownloadLookup;
}

namespace velomira::ridudegui {

// Filters one tab's ride list by the filter bar's settings and orders it by
// one of eight fields. GUI thread only.
class RlvSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    enum SortField {
        ReleaseDate = 0,
        Name = 1,
        Difficulty = 2,
        RideTime = 3,
        Elevation = 4,
        Distance = 5,
        Popularity = 6,
        Rating = 7,
    };
    enum CompletedOption {
        AllRides = 0,
        NotCompleted = 1,
        Completed = 2,
        Favorites = 3,
        Scheduled = 4,
    };

    // Seconds of a whole ride, or a negative number while not known yet: such
    // a ride passes every ride-time range and sorts after the known ones.
    using RideTimeFor = std::function<int(const velomira::model::RealLifeVideo&)>;

    RlvSortFilterProxyModel(const velomira::video::PreDownloadLookup& preDownloads, RideTimeFor rideTime,
                            QObject* parent = nullptr);

    void setSortField(int field);
    void setNameFilter(const QString& text, bool wordStart);
    void setCountryFilter(const QString& country);
    void setElevationGainRange(double minimum, double maximum);
    void setDifficultyRange(int minimum, int maximum);
    void setEstimatedRideTimeRange(int minimum, int maximum);
    void setFilterCompleted(int option);
    void setFilterOnlyPreDownloaded(bool on);
    void setFilterOnlyRidesWithOtherRiders(bool on);

    QString namePattern() const { return nameExpression.pattern(); }

public slots:
    // The pre-downloads on this computer changed.
    void onPreDownloadsChanged();
    // New ride-time estimates arrived.
    void onRideTimesChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    using Comparator = std::function<bool(const velomira::model::RealLifeVideo&, const velomira::model::RealLifeVideo&)>;
    Comparator comparatorFor(int field) const;

    QRegularExpression nameExpression;
    std::optional<velomira::model::RideType> rideTypeMatch;
    QString countryFilter;
    int difficultyMinimum = 0;
    int difficultyMaximum = 1500;
    double elevationGainMinimum = 0.0;
    double elevationGainMaximum = 10000.0;
    int rideTimeMinimum = 0;
    int rideTimeMaximum = 7200;
    int completedOption = AllRides;
    bool onlyPreDownloaded = false;
    bool onlyWithOtherRiders = false;
    int sortField = ReleaseDate;
    Comparator comparator;
    const velomira::video::PreDownloadLookup& preDownloadManager;
    RideTimeFor rideTimeFor;
};

} // namespace velomira::ridudegui
