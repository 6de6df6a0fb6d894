/*
 * Stands between the ride catalogue's view and its sort and filter proxy. Choices made in the view
 * go down to the proxy; the proxy's row changes come back up as revision counters, a ride count
 * and an automatic selection of the first row. The loading state is derived from the unfiltered
 * row count and three flags set from outside. One switch, fixed at construction, tells the web
 * catalogue from the local one and decides which options, presets and requests apply. The proxy
 * may be absent, in which case queries give empty results and filters have no effect on rows.
 */
#include "ridudegui/catalog/catalogbackend.h"

#include "config/velomirasettings.h"
#include "generalgui/quantityprinter.h"
#include "model/pointofinterest.h"
#include "model/unitconverter.h"
#include "ridudegui/catalog/rlvsortfilterproxymodel.h"
#include "ridudegui/catalog/videolistmodel.h"
#include "ridudegui/controls/ridetimeestimates.h"
#include "ridudegui/controls/ridetimetext.h"
#include "util/desktop/flagprovider.h"
#include "video/rideimageprovider.h"

#include <QStandardPaths>
#include <QTimer>

#include <cmath>

using velomira::generalgui::QuantityPrinter;
using velomira::model::RealLifeVideo;

namespace velomira::ridudegui {

namespace {

// A position at 0°, 0° is a track without a fix, not a ride in the Gulf of Guinea.
bool isNullIsland(const QGeoCoordinate& coordinate)
{
    // Both values must be near zero, so a ride on the equator at 32° east is kept. The tolerance
    // of 1e-6 degrees is about 11 cm on the ground.
    return std::abs(coordinate.latitude()) <= 1e-6 && std::abs(coordinate.longitude()) <= 1e-6;
}

// One entry of a choice list. The value is what the view hands back to applySortField or
// applyCompletedOption when the entry is picked.
QVariantMap option(const QString& text, int value)
{
    return {{QStringLiteral("text"), text}, {QStringLiteral("value"), value}};
}

QColor categoryColor(velomira::model::DifficultyCategory category)
{
    return QColor::fromString(velomira::model::difficultyCategoryColor(category));
}

} // namespace

CatalogBackend::CatalogBackend(RlvSortFilterProxyModel* proxy, RideTimeEstimates& estimates,
                               velomira::config::VelomiraSettings& settings, bool webRides, QObject* parent)
    : QObject(parent), m_proxy(proxy), m_estimates(estimates), m_printer(new QuantityPrinter(this)),
      m_settings(settings), m_webRides(webRides), m_fourKEnabled(settings.fourkVideoEnabled())
{
    connect(&velomira::model::UnitSystemWatch::instance(), &velomira::model::UnitSystemWatch::systemChanged, this,
            &CatalogBackend::unitSystemChanged);
    // The source model is looked up only here, so the proxy must already have it when it is passed
    // in; one set later would not be listened to.
    if (proxy) {
        connect(proxy, &QAbstractItemModel::rowsInserted, this, &CatalogBackend::onProxyRowsChanged);
        connect(proxy, &QAbstractItemModel::rowsRemoved, this, &CatalogBackend::onProxyRowsChanged);
        connect(proxy, &QAbstractItemModel::modelReset, this, &CatalogBackend::onProxyRowsChanged);
        connect(proxy, &QAbstractItemModel::layoutChanged, this, &CatalogBackend::onProxyRowsChanged);
        // Changed data leaves the rows where they are, so the cards are read again but the
        // selection and the rows revision stay untouched.
        connect(proxy, &QAbstractItemModel::dataChanged, this, &CatalogBackend::bumpModelRevision);
        if (QAbstractItemModel* source = proxy->sourceModel()) {
            connect(source, &QAbstractItemModel::rowsInserted, this, &CatalogBackend::sourceCountChanged);
            connect(source, &QAbstractItemModel::rowsRemoved, this, &CatalogBackend::sourceCountChanged);
            connect(source, &QAbstractItemModel::modelReset, this, &CatalogBackend::sourceCountChanged);
            connect(source, &QAbstractItemModel::layoutChanged, this, &CatalogBackend::sourceCountChanged);
        }
    }
    // The setters of these flags only emit their own signal; these connections are what brings the
    // loading state up to date. A new flag used in updateLoading needs a connection here as well.
    connect(this, &CatalogBackend::sourceCountChanged, this, &CatalogBackend::updateLoading);
    connect(this, &CatalogBackend::importTimedOutChanged, this, &CatalogBackend::updateLoading);
    connect(this, &CatalogBackend::failedChanged, this, &CatalogBackend::updateLoading);
    connect(this, &CatalogBackend::signInNeededChanged, this, &CatalogBackend::updateLoading);
    // Set directly, as nobody can be connected to loadingChanged yet.
    m_loading = webRides && sourceCount() == 0;
    connect(velomira::util::RideImageProvider::instance(), &velomira::util::RideImageProvider::imageLoaded, this,
            &CatalogBackend::onImageLoadedFromSingleton);
    connect(&velomira::util::FlagProvider::instance(), &velomira::util::FlagProvider::flagLoaded, this,
            &CatalogBackend::onFlagLoadedFromSingleton);
    // Estimates arriving change the card texts, not the rows.
    connect(&estimates, &RideTimeEstimates::estimatesArrived, this, &CatalogBackend::bumpModelRevision);
    buildOptionModels();
    // Release date is not among the local catalogue's sort options, so that one opens sorted by
    // name. The connections above are already in place and see any row change this causes.
    if (proxy)
        proxy->setSortField(webRides ? RlvSortFilterProxyModel::ReleaseDate : RlvSortFilterProxyModel::Name);
}

CatalogBackend::~CatalogBackend() = default;

QAbstractItemModel* CatalogBackend::model() const
{
    return m_proxy.data();
}

// Takes the row unchecked, with -1 for no selection. It announces only the changed number;
// selectRow is what reports the ride.
void CatalogBackend::setCurrentRow(int row)
{
    if (m_currentRow == row)
        return;
    m_currentRow = row;
    emit currentRowChanged();
}

// Counts rows before filtering, so a filter that hides every ride is not mistaken for a catalogue
// that is still loading.
int CatalogBackend::sourceCount() const
{
    if (!m_proxy || !m_proxy->sourceModel())
        return 0;
    return m_proxy->sourceModel()->rowCount();
}

QString CatalogBackend::mapCacheDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/maps/catalogue");
}

// Gives a default ride for a row out of range or without a proxy, so callers can pass -1 or an
// outdated row and test isValid() on the result.
RealLifeVideo CatalogBackend::rlvForProxyRow(int row) const
{
    if (!m_proxy || row < 0 || row >= m_proxy->rowCount())
        return {};
    return m_proxy->index(row, 0).data(VideoListModel::RlvRole).value<RealLifeVideo>();
}

void CatalogBackend::setCountries(const QStringList& countries)
{
    if (countries == m_countries)
        return;
    m_countries = countries;
    emit countriesChanged();
}

// Sets the outer limits and widens or narrows the filter to them at once, replacing any range
// picked before. The limits are kept because resetFilters returns to them; applyElevationGainRange
// changes the filter alone.
void CatalogBackend::setElevationGainBounds(int min, int max)
{
    m_elevationGainMin = min;
    m_elevationGainMax = max;
    if (m_proxy)
        m_proxy->setElevationGainRange(min, max);
    emit elevationGainBoundsChanged();
}

// Works like the elevation bounds, except that resetFilters restores these only for the web
// catalogue.
void CatalogBackend::setDifficultyBounds(int min, int max)
{
    m_difficultyMin = min;
    m_difficultyMax = max;
    if (m_proxy)
        m_proxy->setDifficultyRange(min, max);
    emit difficultyBoundsChanged();
}

void CatalogBackend::setRideTimeBounds(int min, int max)
{
    m_rideTimeMin = min;
    m_rideTimeMax = max;
    if (m_proxy)
        m_proxy->setEstimatedRideTimeRange(min, max);
    emit rideTimeBoundsChanged();
}

void CatalogBackend::setSyncStatus(const QString& text, bool visible)
{
    m_syncStatusText = text;
    m_syncStatusVisible = visible;
    emit syncStatusChanged();
}

void CatalogBackend::setImportTimedOut(bool timedOut)
{
    if (m_importTimedOut == timedOut)
        return;
    m_importTimedOut = timedOut;
    emit importTimedOutChanged();
}

void CatalogBackend::setFailed(bool failed)
{
    if (m_failed == failed)
        return;
    m_failed = failed;
    emit failedChanged();
}

void CatalogBackend::setSignInNeeded(bool needed)
{
    if (m_signInNeeded == needed)
        return;
    m_signInNeeded = needed;
    emit signInNeededChanged();
}

void CatalogBackend::retry()
{
    if (!m_webRides)
        return;
    // Loading again from here on: the import's next answer settles it.
    setFailed(false);
    setImportTimedOut(false);
    // Emitted after the flags are cleared: a receiver that fails at once sets them again, and
    // clearing them afterwards would wipe out that new failure.
    emit retryRequested();
}

void CatalogBackend::requestSignIn()
{
    if (m_webRides)
        emit signInRequested();
}

// Derives the state afresh from its inputs and signals only a change. A web catalogue with 0 rows
// and no flag set is loading; the first row, or any one of the three flags, ends that.
void CatalogBackend::updateLoading()
{
    // Only the web catalogue arrives over the network; the local one is there or empty.
    const bool loading = m_webRides && !m_importTimedOut && !m_failed && !m_signInNeeded && sourceCount() == 0;
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void CatalogBackend::setNameFilter(const QString& text, bool wordStart)
{
    // Passed on before the comparison below, because wordStart may differ while the text is the
    // same, and only the text is remembered here.
    if (m_proxy)
        m_proxy->setNameFilter(text, wordStart);
    if (m_nameFilter == text)
        return;
    m_nameFilter = text;
    emit nameFilterChanged();
}

// Reports the ride even when the row was already current, so selecting it again still reaches the
// receivers of rowSelected. The current row is set first, so they read the new one.
void CatalogBackend::selectRow(int row)
{
    if (!m_proxy || row < 0 || row >= m_proxy->rowCount())
        return;
    setCurrentRow(row);
    const RealLifeVideo rlv = rlvForProxyRow(row);
    if (rlv.isValid())
        emit rowSelected(rlv, 0);
}

// Searches the proxy's rows one by one, so a ride hidden by the filters is not found and gives
// false. The view is asked to scroll to the row only after it has been selected.
bool CatalogBackend::selectRide(int rideId)
{
    if (!m_proxy)
        return false;
    const int rows = m_proxy->rowCount();
    for (int row = 0; row < rows; ++row) {
        if (rlvForProxyRow(row).id() == rideId) {
            selectRow(row);
            emit rowRevealRequested(row);
            return true;
        }
    }
    return false;
}

// A row that does not exist gives -1, which keeps it apart from a ride with 0 live riders.
int CatalogBackend::liveRidersAt(int proxyRow) const
{
    if (!m_proxy || proxyRow < 0 || proxyRow >= m_proxy->rowCount())
        return -1;
    return m_proxy->index(proxyRow, 0).data(VideoListModel::NrOfLiveRidersRole).toInt();
}

bool CatalogBackend::isFavoriteAt(int proxyRow) const
{
    const RealLifeVideo rlv = rlvForProxyRow(proxyRow);
    return rlv.isValid() && rlv.isFavorite();
}

bool CatalogBackend::isScheduledAt(int proxyRow) const
{
    const RealLifeVideo rlv = rlvForProxyRow(proxyRow);
    return rlv.isValid() && rlv.scheduled();
}

// Only asks for the change: nothing is switched here, and the cards follow once the model's data
// changes. The argument chooses the flag, true for scheduled and false for favorite; it is not the
// flag's new value.
void CatalogBackend::toggleFlagAt(int proxyRow, bool scheduled)
{
    if (!m_webRides)
        return;
    const RealLifeVideo rlv = rlvForProxyRow(proxyRow);
    if (rlv.isValid() && rlv.isWebRide())
        emit rideFlagToggleRequested(rlv.id(), scheduled);
}

void CatalogBackend::toggleFavoriteAt(int proxyRow)
{
    toggleFlagAt(proxyRow, false);
}

void CatalogBackend::toggleScheduledAt(int proxyRow)
{
    toggleFlagAt(proxyRow, true);
}

// Places at most one pin per ride, at its first usable position. The row stored in a pin is a
// proxy row, so the pins have to be read again after filtering or sorting.
QVariantList CatalogBackend::mapPins() const
{
    QVariantList pins;
    if (!m_proxy)
        return pins;
    const int rows = m_proxy->rowCount();
    pins.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        const RealLifeVideo rlv = rlvForProxyRow(row);
        if (!rlv.isValid())
            continue;
        const auto& positions = rlv.positions();
        // Limits the search on long tracks. If positions 0 to 2 have no fix, the pin goes to
        // position 3; a ride without a fix in its first 50 positions gets no pin.
        const std::size_t looked = std::min<std::size_t>(50, positions.size());
        for (std::size_t i = 0; i < looked; ++i) {
            const QGeoCoordinate coordinate = positions[i].coordinate();
            if (!coordinate.isValid() || isNullIsland(coordinate))
                continue;
            const QColor color = categoryColor(rlv.difficultyCategory());
            // The same color is given twice, as a QColor and as bare hex digits: "#ff8800" becomes
            // "ff8800".
            pins.append(QVariantMap{{QStringLiteral("row"), row},
                                    {QStringLiteral("lat"), coordinate.latitude()},
                                    {QStringLiteral("lon"), coordinate.longitude()},
                                    {QStringLiteral("color"), color},
                                    {QStringLiteral("colorHex"), color.name().mid(1)},
                                    {QStringLiteral("name"), rlv.name()}});
            break;
        }
    }
    return pins;
}

// Positions without a fix are left out, so an index into the route is not an index into the ride's
// positions.
QVariantList CatalogBackend::routeAt(int proxyRow) const
{
    QVariantList route;
    if (!m_proxy || proxyRow < 0 || proxyRow >= m_proxy->rowCount())
        return route;
    const RealLifeVideo rlv = rlvForProxyRow(proxyRow);
    route.reserve(qsizetype(rlv.positions().size()));
    for (const auto& position : rlv.positions()) {
        const QGeoCoordinate coordinate = position.coordinate();
        if (coordinate.isValid() && !isNullIsland(coordinate))
            route.append(QVariant::fromValue(coordinate));
    }
    return route;
}

int CatalogBackend::unitSystem() const
{
    return velomira::model::UnitConverter().system();
}

// The unit is asked for with the same distance and precision as the number, so that the two always
// belong together.
QString CatalogBackend::distanceTextFor(const RealLifeVideo& rlv) const
{
    const double distance = rlv.totalDistance();
    return QStringLiteral("%1 %2").arg(m_printer->printDistance(distance, QuantityPrinter::LowPrecision, 5),
                                       m_printer->unitForDistance(QuantityPrinter::LowPrecision, distance));
}

QString CatalogBackend::elevationTextFor(const RealLifeVideo& rlv) const
{
    return QStringLiteral("%1 %2").arg(m_printer->printAltitude(rlv.profile().elevationGain()),
                                       m_printer->unitForAltitude());
}

// A negative answer means there is no estimate yet. When estimates arrive, the model revision is
// raised, which is the cards' cue to ask again.
QString CatalogBackend::etaTextFor(const RealLifeVideo& rlv) const
{
    const int seconds = m_estimates.secondsFor(rlv);
    // The estimate is on its way; the card reads again when it arrives.
    if (seconds < 0)
        return QStringLiteral("~…");
    return estimatedRideTimeText(seconds);
}

QString CatalogBackend::difficultyPillText(const RealLifeVideo& rlv) const
{
    return QStringLiteral("%1 %2").arg(velomira::model::difficultyCategoryName(rlv.difficultyCategory()))
        .arg(rlv.difficulty());
}

QColor CatalogBackend::difficultyColor(const RealLifeVideo& rlv) const
{
    return categoryColor(rlv.difficultyCategory());
}

QString CatalogBackend::difficultyValueLabel(int score) const
{
    return QStringLiteral("%1 (%2)").arg(score).arg(
        velomira::model::difficultyCategoryName(velomira::model::difficultyCategoryfromScore(score)));
}

QColor CatalogBackend::difficultyColorForScore(int score) const
{
    return categoryColor(velomira::model::difficultyCategoryfromScore(score));
}

QString CatalogBackend::elevationValueLabel(int gain) const
{
    return QStringLiteral("%1 %2").arg(m_printer->printAltitude(gain), m_printer->unitForAltitude());
}

QString CatalogBackend::rideTimeValueLabel(int seconds) const
{
    // The cards' own words for a ride time, so that the range reads as they do.
    return rideTimeText(seconds);
}

// Passes wordStart as false, while resetFilters chooses it by the kind of catalogue.
void CatalogBackend::applyNameFilter(const QString& text)
{
    setNameFilter(text, false);
}

// The choice goes straight to the proxy and is not kept here, as with the other apply methods
// below. The view has to reset its own controls when filtersReset arrives.
void CatalogBackend::applyCountryFilter(const QString& country)
{
    if (m_proxy)
        m_proxy->setCountryFilter(country);
}

void CatalogBackend::applyOnlyPreDownloaded(bool on)
{
    if (m_proxy)
        m_proxy->setFilterOnlyPreDownloaded(on);
}

void CatalogBackend::applyOnlyWithOtherRiders(bool on)
{
    if (m_proxy)
        m_proxy->setFilterOnlyRidesWithOtherRiders(on);
}

void CatalogBackend::applyCompletedOption(int optionValue)
{
    if (m_proxy)
        m_proxy->setFilterCompleted(optionValue);
}

void CatalogBackend::applySortField(int sortFieldValue)
{
    if (m_proxy)
        m_proxy->setSortField(sortFieldValue);
}

// Narrows the filter within the bounds without changing them, so a reset can still return to the
// full range.
void CatalogBackend::applyElevationGainRange(int lo, int hi)
{
    if (m_proxy)
        m_proxy->setElevationGainRange(lo, hi);
}

void CatalogBackend::applyDifficultyRange(int lo, int hi)
{
    if (m_proxy)
        m_proxy->setDifficultyRange(lo, hi);
}

void CatalogBackend::applyRideTimeRange(int lo, int hi)
{
    if (m_proxy)
        m_proxy->setEstimatedRideTimeRange(lo, hi);
}

// Returns the ranges to the bounds last set, not to fixed numbers. The sort order is left alone,
// which the presets below rely on when they set their own or keep the current one.
void CatalogBackend::resetFilters()
{
    setNameFilter(QString(), m_webRides);
    if (m_proxy) {
        m_proxy->setCountryFilter(QString());
        m_proxy->setFilterOnlyPreDownloaded(false);
        m_proxy->setFilterOnlyRidesWithOtherRiders(false);
        m_proxy->setFilterCompleted(RlvSortFilterProxyModel::AllRides);
        m_proxy->setElevationGainRange(m_elevationGainMin, m_elevationGainMax);
        m_proxy->setEstimatedRideTimeRange(m_rideTimeMin, m_rideTimeMax);
        if (m_webRides)
            m_proxy->setDifficultyRange(m_difficultyMin, m_difficultyMax);
    }
    emit filtersReset();
}

// The reset has to come first, as it sets the completed filter to AllRides and would undo the
// preset. For the same reason presetApplied follows filtersReset: the view's controls end up on
// the preset.
void CatalogBackend::showScheduledRides()
{
    resetFilters();
    if (m_proxy)
        m_proxy->setFilterCompleted(RlvSortFilterProxyModel::Scheduled);
    // The -1 tells the view that the sort order was not changed.
    emit presetApplied(RlvSortFilterProxyModel::Scheduled, -1);
}

void CatalogBackend::showTopRatedNotCompleted()
{
    resetFilters();
    if (m_proxy) {
        m_proxy->setFilterCompleted(RlvSortFilterProxyModel::NotCompleted);
        m_proxy->setSortField(RlvSortFilterProxyModel::Rating);
    }
    emit presetApplied(RlvSortFilterProxyModel::NotCompleted, RlvSortFilterProxyModel::Rating);
}

// Gathers a burst of changes into one: the first call starts a zero timer and further calls are
// dropped until it fires. With 200 calls in one pass of the event loop the revision rises by 1.
void CatalogBackend::bumpModelRevision()
{
    if (m_modelRevisionPending)
        return;
    m_modelRevisionPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the signal, so that a change made by a receiver starts a new timer
        // instead of being lost.
        m_modelRevisionPending = false;
        ++m_modelRevision;
        emit modelRevisionChanged();
    });
}

// Gathers calls in the same way, but is raised only when rows come, go or move, for users that
// need not follow changed card texts.
void CatalogBackend::bumpRowsRevision()
{
    if (m_rowsRevisionPending)
        return;
    m_rowsRevisionPending = true;
    QTimer::singleShot(0, this, [this] {
        m_rowsRevisionPending = false;
        ++m_rowsRevision;
        emit rowsRevisionChanged();
    });
}

// The revisions follow from the event loop, while the ride count and the selection are brought up
// to date at once.
void CatalogBackend::onProxyRowsChanged()
{
    bumpModelRevision();
    bumpRowsRevision();
    // The setting is compared on row changes because nothing here listens to the settings
    // themselves.
    const bool fourK = m_settings.fourkVideoEnabled();
    if (fourK != m_fourKEnabled) {
        m_fourKEnabled = fourK;
        emit fourKEnabledChanged();
    }
    const int rows = m_proxy ? m_proxy->rowCount() : 0;
    if (rows != m_ridesFound) {
        m_ridesFound = rows;
        emit ridesFoundChanged();
    }
    if (rows > 0) {
        const RealLifeVideo first = rlvForProxyRow(0);
        // The same ride still selected at the top needs no new report. In other cases the
        // selection moves to row 0, also when another row was current.
        if (m_currentRow == 0 && first.isValid() && first == m_autoSelectedRide)
            return;
        // Remembered before selecting: if a receiver of rowSelected causes another row change, the
        // nested call finds this ride at row 0 and returns above.
        m_autoSelectedRide = first;
        selectRow(0);
        return;
    }
    // With no rows left nothing is current. A ride that comes back later is then selected and
    // reported anew.
    setCurrentRow(-1);
    m_autoSelectedRide = RealLifeVideo();
}

void CatalogBackend::onImageLoadedFromSingleton(const QUrl& url)
{
    emit imageReady(url);
}

void CatalogBackend::onFlagLoadedFromSingleton(const QString& country)
{
    emit flagReady(country);
}

// Appends without clearing, so it must run only once. The local catalogue gets four sort options,
// by name, ride time, distance and elevation, and no completed options at all.
void CatalogBackend::buildOptionModels()
{
    const auto web = [this](QVariantList& list, const QString& text, int value) {
        if (m_webRides)
            list.append(option(text, value));
    };
    web(m_sortOptions, tr("Release date, newest first"), RlvSortFilterProxyModel::ReleaseDate);
    m_sortOptions.append(option(tr("Ride name"), RlvSortFilterProxyModel::Name));
    web(m_sortOptions, tr("Difficulty"), RlvSortFilterProxyModel::Difficulty);
    m_sortOptions.append(option(tr("Ride time"), RlvSortFilterProxyModel::RideTime));
    m_sortOptions.append(option(tr("Distance"), RlvSortFilterProxyModel::Distance));
    m_sortOptions.append(option(tr("Elevation"), RlvSortFilterProxyModel::Elevation));
    web(m_sortOptions, tr("Popularity"), RlvSortFilterProxyModel::Popularity);
    web(m_sortOptions, tr("Rating"), RlvSortFilterProxyModel::Rating);

    web(m_completedOptions, tr("All rides"), RlvSortFilterProxyModel::AllRides);
    web(m_completedOptions, tr("My favorite rides"), RlvSortFilterProxyModel::Favorites);
    web(m_completedOptions, tr("My scheduled rides"), RlvSortFilterProxyModel::Scheduled);
    web(m_completedOptions, tr("Rides I have not completed"), RlvSortFilterProxyModel::NotCompleted);
    web(m_completedOptions, tr("Rides I have completed"), RlvSortFilterProxyModel::Completed);
}

} // namespace velomira::ridudegui
