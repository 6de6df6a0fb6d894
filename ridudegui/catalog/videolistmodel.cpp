/*
 * Holds a list of rides in memory and serves each one by role, whole or as single values. Rides
 * and their search names lie in two vectors that share the row number, so setVideos() and clear()
 * change both together. Live rider counts are kept apart, by ride id, and outlast a change of the
 * list. Updates that name a ride by its id look up its row first and announce just that row.
 */
#include "ridudegui/catalog/videolistmodel.h"

#include "util/logging.h"

#include <QRegularExpression>

#include <array>

namespace velomira::ridudegui {

using velomira::model::RealLifeVideo;

namespace {

struct Folding
{
    QRegularExpression characters;
    QString replacement;
};

// Lets normalizeRlvName() skip the whole table for plain names. It has to list every character
// that foldings() replaces: a name whose only special character is missing here would come back
// unfolded.
const QRegularExpression& triggerCharacters()
{
    static const QRegularExpression expression(QStringLiteral("[$/:ÀÁÄÙÛÜÖàáäçèéêëïñóöùûü()]"));
    return expression;
}

// Built once, on first use. No replacement contains a character that another entry looks for, so
// the order of the entries does not change the result; a new entry should keep it that way.
const std::array<Folding, 17>& foldings()
{
    static const std::array<Folding, 17> table{{
        {QRegularExpression(QStringLiteral("[:/]")), QStringLiteral("-")},
        {QRegularExpression(QStringLiteral("[$]")), QStringLiteral("s")},
        {QRegularExpression(QStringLiteral("[()]")), QString()},
        {QRegularExpression(QStringLiteral("[ÁÀ]")), QStringLiteral("A")},
        {QRegularExpression(QStringLiteral("[Ä]")), QStringLiteral("Ae")},
        {QRegularExpression(QStringLiteral("[ÜÛÙ]")), QStringLiteral("U")},
        {QRegularExpression(QStringLiteral("[Ö]")), QStringLiteral("Oe")},
        {QRegularExpression(QStringLiteral("[áà]")), QStringLiteral("a")},
        {QRegularExpression(QStringLiteral("[ä]")), QStringLiteral("ae")},
        {QRegularExpression(QStringLiteral("[ç]")), QStringLiteral("c")},
        {QRegularExpression(QStringLiteral("[ëêéè]")), QStringLiteral("e")},
        {QRegularExpression(QStringLiteral("[ï]")), QStringLiteral("i")},
        {QRegularExpression(QStringLiteral("[ñ]")), QStringLiteral("n")},
        {QRegularExpression(QStringLiteral("[ó]")), QStringLiteral("o")},
        {QRegularExpression(QStringLiteral("[ö]")), QStringLiteral("oe")},
        {QRegularExpression(QStringLiteral("[ûù]")), QStringLiteral("u")},
        {QRegularExpression(QStringLiteral("[ü]")), QStringLiteral("ue")},
    }};
    return table;
}

} // namespace

VideoListModel::VideoListModel(QObject* parent) : QAbstractListModel(parent) {}

int VideoListModel::rowCount(const QModelIndex&) const
{
    return int(rides.size());
}

QVariant VideoListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const RealLifeVideo& rlv = rides[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return rlv.name();
    case RlvRole:
        return QVariant::fromValue(rlv);
    case NormalizedNameRole:
        return normalizedNames[std::size_t(index.row())];
    case NrOfLiveRidersRole: {
        // A ride without an entry in the map counts as having no live riders.
        const auto found = nrOfSessionsPerRide.find(rlv.id());
        return found == nrOfSessionsPerRide.end() ? 0 : found->second;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> VideoListModel::roleNames() const
{
    return {{Qt::DisplayRole, "display"},
            {RlvRole, "rlv"},
            {NormalizedNameRole, "normalizedName"},
            {NrOfLiveRidersRole, "nrOfLiveRiders"}};
}

// The result serves searching, while DisplayRole keeps the name as written. "Zürich (Höhe)"
// becomes "Zuerich Hoehe": the umlauts turn into two letters each and the brackets vanish.
QString VideoListModel::normalizeRlvName(const RealLifeVideo& rlv)
{
    QString name = rlv.name();
    if (!name.contains(triggerCharacters()))
        return name;
    for (const Folding& folding : foldings())
        name.replace(folding.characters, folding.replacement);
    return name;
}

// Announces the rides as newly inserted rows and none as removed, so a filled list needs clear()
// first.
void VideoListModel::setVideos(const std::vector<RealLifeVideo>& rlvs)
{
    if (rlvs.empty()) {
        rides.clear();
        normalizedNames.clear();
        return;
    }
    // The last row is inclusive: three rides are announced as rows 0 to 2.
    beginInsertRows(QModelIndex(), 0, int(rlvs.size()) - 1);
    rides = rlvs;
    normalizedNames.clear();
    normalizedNames.reserve(rides.size());
    // The names must be complete before endInsertRows(), because a proxy filters the new rows on
    // that signal and reads NormalizedNameRole.
    for (const RealLifeVideo& rlv : rides)
        normalizedNames.push_back(normalizeRlvName(rlv));
    endInsertRows();
}

void VideoListModel::clear()
{
    // With no rides the range would run from 0 to -1, which beginRemoveRows() does not accept.
    if (rides.empty()) {
        normalizedNames.clear();
        return;
    }
    beginRemoveRows(QModelIndex(), 0, int(rides.size()) - 1);
    rides.clear();
    normalizedNames.clear();
    endRemoveRows();
}

// Replaces all counts at once, so a ride missing from the new map drops to zero.
void VideoListModel::setNrOfSessionsPerRideMap(std::unordered_map<int, int> map)
{
    nrOfSessionsPerRide = std::move(map);
}

// The count is stored before the row is looked up, so one that arrives ahead of its ride is there
// when the list is loaded.
void VideoListModel::updateNrOfSessionsPerRideMap(int rideId, int count)
{
    nrOfSessionsPerRide[rideId] = count;
    const int row = firstRowOf(rideId);
    if (row < 0) {
        qCInfo(lcGui).noquote() << QStringLiteral("Live riders: ride %1 -> %2 (not in the loaded catalog)").arg(rideId).arg(count);
        return;
    }
    qCInfo(lcGui).noquote()
        << QStringLiteral("Live riders: \"%1\" (%2) -> %3").arg(rides[std::size_t(row)].name()).arg(rideId).arg(count);
    emit dataChanged(index(row), index(row), {NrOfLiveRidersRole});
}

// Does nothing for an unknown ride or one already marked, which spares views and proxies a
// needless signal.
void VideoListModel::markRideCompleted(int rideId)
{
    const int row = firstRowOf(rideId);
    if (row < 0 || rides[std::size_t(row)].alreadyCompleted())
        return;
    rides[std::size_t(row)].setAlreadyCompleted(true);
    emit dataChanged(index(row), index(row), {RlvRole, Qt::DisplayRole});
}

// Changes no data here; the signal makes views read the ride again and a dynamically filtering
// proxy test its row anew.
void VideoListModel::refreshRide(int rideId)
{
    const int row = firstRowOf(rideId);
    if (row >= 0)
        emit dataChanged(index(row), index(row), {RlvRole, Qt::DisplayRole});
}

void VideoListModel::onVideoChanged(const RealLifeVideo& rlv)
{
    for (RealLifeVideo& ride : rides) {
        if (ride == rlv)
            ride = rlv;
    }
}

// Searches from the top, so the first row wins if an id occurs twice. Callers must check for -1
// before using the result as a vector position.
int VideoListModel::firstRowOf(int rideId) const
{
    for (std::size_t row = 0; row < rides.size(); ++row) {
        if (rides[row].id() == rideId)
            return int(row);
    }
    return -1;
}

} // namespace velomira::ridudegui
