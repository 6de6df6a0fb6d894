/*
 * Filters and orders a ride list by the settings of a filter bar. Each setter stores its value and
 * has the rows tested again; filterAcceptsRow() then reads the ride from the source model and
 * combines all stored settings. Ordering goes through one stored comparator, which setSortField()
 * swaps and lessThan() calls. Ride times and pre-downloads come from outside the source model, so
 * changes to them have to be reported through the two slots.
 */
#include "ridudegui/catalog/rlvsortfilterproxymodel.h"

#include "ridudegui/catalog/videolistmodel.h"
#include "video/predownloadlookup.h"

#include <cmath>

namespace velomira::ridudegui {

using velomira::model::RealLifeVideo;

namespace {

// Expects an index of the source model, as filterAcceptsRow() builds and lessThan() receives.
// Returns a copy, which is a default-constructed ride if the role holds none.
RealLifeVideo rideOf(const QModelIndex& index)
{
    return index.data(VideoListModel::RlvRole).value<RealLifeVideo>();
}

// For the filter only; sorting compares the unrounded gain. A gain of 499.6 becomes 500 and so
// passes a minimum of 500.
int roundedGain(const RealLifeVideo& rlv)
{
    return int(std::lround(rlv.profile().elevationGain()));
}

} // namespace

// Keeps a reference to the lookup, which must outlive this object. The ride-time function must be
// callable from the start, since the filter calls it for each row it tests, whatever the sort
// field.
RlvSortFilterProxyModel::RlvSortFilterProxyModel(const velomira::video::PreDownloadLookup& preDownloads,
                                                 RideTimeFor rideTime, QObject* parent)
    : QSortFilterProxyModel(parent), preDownloadManager(preDownloads), rideTimeFor(std::move(rideTime))
{
    comparator = comparatorFor(ReleaseDate);
    invalidate();
    // Until sort() is called, a proxy keeps the source model's order and does not use lessThan().
    sort(0, Qt::AscendingOrder);
}

// A comparator answers whether the left ride comes first, and the sort itself stays ascending.
// Release date, popularity and rating compare with > so that the highest value leads.
RlvSortFilterProxyModel::Comparator RlvSortFilterProxyModel::comparatorFor(int field) const
{
    switch (field) {
    case ReleaseDate:
        return [](const RealLifeVideo& l, const RealLifeVideo& r) {
            // An invalid date's day number is below every valid one.
            return l.releaseDate().toJulianDay() > r.releaseDate().toJulianDay();
        };
    case Difficulty:
        return [](const RealLifeVideo& l, const RealLifeVideo& r) { return l.difficulty() < r.difficulty(); };
    case RideTime:
        return [this](const RealLifeVideo& l, const RealLifeVideo& r) {
            const int left = rideTimeFor(l);
            const int right = rideTimeFor(r);
            // An unknown time goes after a known one, and two unknown ones count as equal, which
            // keeps the ordering consistent. With left -1 and right 3600 the answer is false, the
            // other way round it is true.
            if (left < 0 || right < 0)
                return left >= 0 && right < 0;
            return left < right;
        };
    case Elevation:
        return [](const RealLifeVideo& l, const RealLifeVideo& r) {
            return l.profile().elevationGain() < r.profile().elevationGain();
        };
    case Distance:
        return [](const RealLifeVideo& l, const RealLifeVideo& r) {
            return l.profile().totalDistance() < r.profile().totalDistance();
        };
    case Popularity:
        return [](const RealLifeVideo& l, const RealLifeVideo& r) { return l.popularity() > r.popularity(); };
    case Rating:
        return [](const RealLifeVideo& l, const RealLifeVideo& r) { return l.rating() > r.rating(); };
    // Name, and any number outside the enum.
    default:
        return [](const RealLifeVideo& l, const RealLifeVideo& r) {
            return QString::compare(l.name(), r.name(), Qt::CaseInsensitive) < 0;
        };
    }
}

void RlvSortFilterProxyModel::setSortField(int field)
{
    sortField = field;
    comparator = comparatorFor(field);
    // Column and order are the same for every field, so invalidate() is what makes the rows follow
    // the new comparator.
    invalidate();
    sort(0, Qt::AscendingOrder);
}

void RlvSortFilterProxyModel::setNameFilter(const QString& text, bool wordStart)
{
    static const QRegularExpression notPlain(QStringLiteral("[^a-zA-Z0-9\\s]"));
    // Splits an accented letter into its base letter and a mark, which the next step turns into an
    // optional space: "Céret" becomes "Ce\s?ret" and finds the folded name "Ceret". Only letters,
    // digits and white space of the typed text are left as they are, so it cannot bring in pattern
    // syntax of its own.
    QString folded = text.normalized(QString::NormalizationForm_KD);
    folded.replace(notPlain, QStringLiteral("\\s?"));
    nameExpression = QRegularExpression(wordStart ? QStringLiteral("\\b") + folded : folded,
                                        QRegularExpression::CaseInsensitiveOption);
    // The word also selects a ride type, which filterAcceptsRow() takes as an alternative to a
    // name match. Other texts clear it, or the type of the last search would go on letting rides
    // through.
    if (folded.toLower().contains(QStringLiteral("gravel")))
        rideTypeMatch = velomira::model::RideType(2);
    else
        rideTypeMatch.reset();
    invalidateRowsFilter();
}

// Compared exactly, case included; an empty string lets every country through.
void RlvSortFilterProxyModel::setCountryFilter(const QString& country)
{
    countryFilter = country;
    invalidateRowsFilter();
}

void RlvSortFilterProxyModel::setElevationGainRange(double minimum, double maximum)
{
    elevationGainMinimum = minimum;
    elevationGainMaximum = maximum;
    invalidateRowsFilter();
}

void RlvSortFilterProxyModel::setDifficultyRange(int minimum, int maximum)
{
    difficultyMinimum = minimum;
    difficultyMaximum = maximum;
    invalidateRowsFilter();
}

// Both limits are in seconds and belong to the range: with the initial 0 to 7200, a ride of 7200
// passes and one of 7201 does not.
void RlvSortFilterProxyModel::setEstimatedRideTimeRange(int minimum, int maximum)
{
    rideTimeMinimum = minimum;
    rideTimeMaximum = maximum;
    invalidateRowsFilter();
}

void RlvSortFilterProxyModel::setFilterCompleted(int option)
{
    completedOption = option;
    invalidateRowsFilter();
}

void RlvSortFilterProxyModel::setFilterOnlyPreDownloaded(bool on)
{
    onlyPreDownloaded = on;
    invalidateRowsFilter();
}

void RlvSortFilterProxyModel::setFilterOnlyRidesWithOtherRiders(bool on)
{
    onlyWithOtherRiders = on;
    invalidateRowsFilter();
}

void RlvSortFilterProxyModel::onPreDownloadsChanged()
{
    invalidateRowsFilter();
}

// The range filter depends on the estimates under every sort field, so it runs again in both
// branches. The order depends on them only when sorting by ride time.
void RlvSortFilterProxyModel::onRideTimesChanged()
{
    if (sortField == RideTime)
        invalidate();
    else
        invalidateRowsFilter();
}

bool RlvSortFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QModelIndex idx = sourceModel()->index(sourceRow, 0, sourceParent);
    const RealLifeVideo rlv = rideOf(idx);
    const QString normalizedName = idx.data(VideoListModel::NormalizedNameRole).toString();

    const bool nameOk = nameExpression.pattern().isEmpty() || nameExpression.match(normalizedName).hasMatch();
    const bool rideTypeOk = rideTypeMatch.has_value() && rlv.rideType() == *rideTypeMatch;
    const bool countryOk = countryFilter.isEmpty() || rlv.country() == countryFilter;
    const bool difficultyOk = difficultyMinimum <= rlv.difficulty() && rlv.difficulty() <= difficultyMaximum;
    const int gain = roundedGain(rlv);
    const bool elevationOk = elevationGainMinimum <= gain && gain <= elevationGainMaximum;
    const int seconds = rideTimeFor(rlv);
    const bool rideTimeOk = seconds < 0 || (rideTimeMinimum <= seconds && seconds <= rideTimeMaximum);
    bool completedOk = true;
    switch (completedOption) {
    case NotCompleted:
        completedOk = !rlv.alreadyCompleted();
        break;
    case Completed:
        completedOk = rlv.alreadyCompleted();
        break;
    case Favorites:
        completedOk = rlv.isFavorite();
        break;
    case Scheduled:
        completedOk = rlv.scheduled();
        break;
    default:
        break;
    }
    // The lookup is asked only while its filter is on, as || stops at the first true operand.
    const bool preDownloadedOk = !onlyPreDownloaded || preDownloadManager.isPreDownloadPresentOnThisComputer(rlv);
    const bool ridersOk = !onlyWithOtherRiders || idx.data(VideoListModel::NrOfLiveRidersRole).toInt() > 0;
    return (nameOk || rideTypeOk) && countryOk && difficultyOk && elevationOk && rideTimeOk && completedOk
           && preDownloadedOk && ridersOk;
}

// The indexes belong to the source model, not to this proxy. Overriding this means the proxy's
// sort role plays no part in the comparison.
bool RlvSortFilterProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    return comparator(rideOf(left), rideOf(right));
}

} // namespace velomira::ridudegui
