/*
 * Fetches the rider's challenge lists and one open challenge from the service, and turns the JSON
 * into variant maps and lists for the page to bind to. The list request and the detail request run
 * side by side, each held in its own pointer, and a handler changes state only while that pointer
 * still names its reply. Showing the page, signing in and saving an activity all end in
 * ensureFresh(), which asks again only while the section is active and the data is missing, stale
 * or old. The last detail answer is kept, so a change of units rewrites the open challenge without
 * a request.
 */
#include "ridudegui/challenges/challengesbackend.h"

#include "model/pointofinterest.h"
#include "model/unitconverter.h"
#include "network/jsonreplies.h"
#include "network/velomiraaccounthandler.h"
#include "network/velomiraapiclient.h"
#include "ridudegui/controls/externallinks.h"
#include "ridudegui/controls/quantitytexts.h"
#include "util/jsonnumbers.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLocale>
#include <QLoggingCategory>

#include <algorithm>
#include <chrono>
#include <memory>

Q_LOGGING_CATEGORY(lcChallengesNet, "velomira.network")
Q_LOGGING_CATEGORY(lcChallengesGui, "velomira.gui")

namespace velomira::ridudegui {

namespace {

constexpr std::chrono::milliseconds kTimeout(10000);
// Five minutes: a list that is 300000 ms old is still kept, one of 300001 ms is asked for again at
// the next ensureFresh().
constexpr qint64 kFreshMs = 300000;

// Beyond any ride's score or rating; a figure past them is no figure.
constexpr qint64 kHighestDifficulty = 100000;
constexpr double kHighestRating = 100.0;

// -1 stands for a missing or non-numeric figure, so that a real 0 can be told from no figure at
// all.
int countOf(const QJsonValue& value) { return value.isDouble() ? wholeNumberOf(value) : -1; }

QString dateText(const QDate& date, const char* pattern) { return QLocale().toString(date, QLatin1String(pattern)); }

// Both levels must agree: the transfer ended without a network error and the reply's own status
// check passed. The inner reply is tested for null before its error is read.
bool replySucceeded(network::NetworkReply* reply)
{
    return reply && reply->reply() && reply->reply()->error() == QNetworkReply::NoError && reply->statusOk();
}

} // namespace

// The argument is moved into m_services by the initialiser list, so the body must read m_services
// and not the parameter.
ChallengesBackend::ChallengesBackend(SectionServices services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    // Shared ownership, because the clock has to outlive this constructor and a std::function must
    // be copyable. It counts from here and does not follow changes of the system time, so the age
    // of the list is unaffected by them.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    m_elapsedMs = [clock] { return clock->elapsed(); };
    m_today = [] { return QDate::currentDate(); };
    // An opener handed in by the caller wins; the desktop's is filled in only when there is none,
    // so openUrl() can call it without a check.
    if (!m_services.openUrl)
        m_services.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    if (m_services.account)
        connect(m_services.account, &network::VelomiraAccountHandler::userLoginCompleted, this,
                &ChallengesBackend::onUserLoginCompleted);
    // Remembers whose data will be loaded, 0 for nobody. onUserLoginCompleted() compares against
    // it to tell a repeated login from a change of rider.
    m_riderId = profileValid() ? m_services.api->currentUserProfile().id() : 0;
    if (m_services.api)
        connect(m_services.api, &network::VelomiraApiClient::activitySaved, this, &ChallengesBackend::onActivitySaved);
    connect(&model::UnitSystemWatch::instance(), &model::UnitSystemWatch::systemChanged, this,
            [this] { setImperial(model::UnitConverter().system() == model::UnitConverter::Imperial); });
}

ChallengesBackend::~ChallengesBackend() = default;

// refresh() and fetchDetail() check this before they touch m_services.api, so it also serves as
// their null test.
bool ChallengesBackend::profileValid() const
{
    return m_services.api && m_services.api->currentUserProfile().isValid();
}

// Linear search that returns the first match. An id of 0 is not looked up, and a miss gives a
// default-built ride, so callers compare the returned id with the one they asked for.
RealLifeVideo ChallengesBackend::rideForId(int rideId) const
{
    if (rideId != 0 && m_services.webRides)
        for (const RealLifeVideo& rlv : m_services.webRides())
            if (rlv.id() == rideId)
                return rlv;
    return RealLifeVideo();
}

// Builds the rows of the three lists as well as the head of the open challenge, so a key added
// here appears in both. It writes no distances or climbs, which is why setImperial() can leave the
// lists alone.
QVariantMap ChallengesBackend::challengeRow(const QJsonObject& obj, const QString& status) const
{
    const QDate start = QDate::fromString(stringOf(obj.value("startDate")), Qt::ISODate);
    const QDate last = challengeLastDay(obj);
    QString range;
    // The start drops its year when both ends share it: "1 Jun – 30 Jun 2030", but "20 Dec 2030 –
    // 5 Jan 2031". With only a valid end that day stands alone, and without one the text stays
    // empty.
    if (start.isValid() && last.isValid())
        range = QStringLiteral("%1 \u2013 %2")
                    .arg(dateText(start, start.year() == last.year() ? "d MMM" : "d MMM yyyy"),
                         dateText(last, "d MMM yyyy"));
    else if (last.isValid())
        range = dateText(last, "d MMM yyyy");
    // Stays 0 for upcoming challenges, and for live ones that lack a valid start or end.
    double elapsed = 0.0;
    if (status == QLatin1String("past")) {
        elapsed = 1.0;
    } else if (status == QLatin1String("live") && start.isValid() && last.isValid()) {
        // The last day counts in full, hence the extra day. From 1 June to 30 June the span is 30;
        // on 16 June 15 days have passed, giving 0.5, and on 30 June 29/30. The bar is full only
        // once the last day is over.
        const qint64 span = start.daysTo(last.addDays(1));
        if (span > 0)
            elapsed = std::clamp(double(start.daysTo(m_today())) / double(span), 0.0, 1.0);
    }
    const int total = countOf(obj.value("totalRides"));
    const ChallengeProgress figures = challengeProgress(obj);
    QVariantMap row;
    row[QStringLiteral("challengeID")] = wholeNumberOf(obj.value("challengeID"));
    row[QStringLiteral("name")] = stringOf(obj.value("name"));
    row[QStringLiteral("description")] = stringOf(obj.value("description"));
    row[QStringLiteral("imageUrl")] = stringOf(obj.value("imageUrl"));
    row[QStringLiteral("status")] = status;
    row[QStringLiteral("dateRangeText")] = range;
    row[QStringLiteral("startText")] = start.isValid() ? dateText(start, "d MMM yyyy") : QString();
    row[QStringLiteral("endText")] = last.isValid() ? dateText(last, "d MMM yyyy") : QString();
    row[QStringLiteral("elapsed")] = elapsed;
    // -1 means there are no days to show, either because the challenge has no real end or because
    // the service sent no number.
    row[QStringLiteral("daysLeft")] = challengeHasNoRealEnd(obj) ? -1 : countOf(obj.value("daysLeft"));
    row[QStringLiteral("totalRides")] = total;
    row[QStringLiteral("doneRides")] = figures.done;
    row[QStringLiteral("progress")] = figures.fraction;
    row[QStringLiteral("hasBadge")] = obj.value("hasBadge").toBool(false);
    return row;
}

QVariantMap ChallengesBackend::leaderboardRow(const QJsonObject& entry) const
{
    // A negative time is shown as zero. 3725 seconds become "1:02:05": the hours are not padded,
    // minutes and seconds take two digits.
    const int seconds = std::max(0, wholeNumberOf(entry.value("timeSeconds")));
    QVariantMap row;
    row[QStringLiteral("rank")] = wholeNumberOf(entry.value("rank"));
    row[QStringLiteral("name")] = stringOf(entry.value("name"));
    row[QStringLiteral("rides")] = wholeNumberOf(entry.value("rides"));
    row[QStringLiteral("timeText")] = QStringLiteral("%1:%2:%3")
                                          .arg(seconds / 3600)
                                          .arg((seconds % 3600) / 60, 2, 10, QLatin1Char('0'))
                                          .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    row[QStringLiteral("distanceText")] =
        localizedDistanceText(lengthOf(entry.value("distanceKm")), m_services.imperial);
    row[QStringLiteral("elevationText")] =
        localizedElevationText(lengthOf(entry.value("elevationM")), m_services.imperial);
    // Past 100 too: a rider who rode more than the challenge asks sees the figure, over a full bar.
    // A rider the service gives no figure for has none, not 0 %: the row shows no percentage then.
    if (entry.value("percentComplete").isDouble())
        row[QStringLiteral("percent")] = std::max(0, wholeNumberOf(entry.value("percentComplete")));
    row[QStringLiteral("isYou")] = entry.value("isYou").toBool(false);
    return row;
}

// The maps are built afresh from the JSON, so a missing board comes out as 0 riders with an empty
// entry list instead of an empty map.
QVariantMap ChallengesBackend::leaderboard(const QJsonObject& board) const
{
    QVariantList entries;
    for (const QJsonValue& entry : board.value("entries").toArray()) {
        // Ties share a rank and names repeat, so the place in the board keeps rows apart.
        QVariantMap row = leaderboardRow(entry.toObject());
        row[QStringLiteral("key")] = QStringLiteral("e:%1").arg(entries.size());
        entries.append(row);
    }
    QVariantMap map;
    map[QStringLiteral("riders")] = std::max(0, wholeNumberOf(board.value("riders")));
    map[QStringLiteral("entries")] = entries;
    // A rider who is not on the board gets an invalid QVariant, so the page can tell "no own row"
    // from a row of zeros.
    map[QStringLiteral("you")] = board.value("you").isObject() ? QVariant(leaderboardRow(board.value("you").toObject()))
                                                               : QVariant();
    return map;
}

// Becoming active is itself a reason to look for old data; becoming inactive makes ensureFresh()
// return at once.
void ChallengesBackend::setActive(bool active)
{
    m_active = active;
    ensureFresh();
}

// Does nothing while the section is inactive or nobody is signed in. The stale flags stay set in
// that case, so the reload happens at the next call that passes this test.
void ChallengesBackend::ensureFresh()
{
    if (!m_active || !profileValid())
        return;
    // While a detail request is running the flag is left set for a later call.
    if (m_detailStale && m_detailOpen && !m_detailReply) {
        m_detailStale = false;
        const int id = m_challenge.value(QStringLiteral("challengeID")).toInt();
        // No reset, so the old figures stay on show until the new ones arrive. The id is 0 when
        // the open challenge never loaded; that case is left to retryChallenge().
        if (id > 0)
            fetchDetail(id, false);
    }
    // A running list request is not doubled. A stale mark set meanwhile survives, and
    // onListFinished() comes back here to act on it.
    if (m_listReply)
        return;
    if (!m_loaded || m_listStale || m_loadedAt < 0 || m_elapsedMs() - m_loadedAt > kFreshMs) {
        m_listStale = false;
        refresh();
    }
}

// Asks for the list whatever its age; the age test is in ensureFresh(). A call during a running
// request is dropped.
void ChallengesBackend::refresh()
{
    if (m_listReply || !profileValid())
        return;
    QNetworkRequest request = m_services.api->createRequest(QStringLiteral("/api/user/challenges"));
    auto* reply = new network::JsonReply(m_services.api->get(request, kTimeout));
    m_listReply = reply;
    connect(reply, &network::NetworkReply::finished, this, &ChallengesBackend::onListFinished);
    // A reply that is abandoned gets the same treatment as a failed one, since loading() would
    // otherwise stay true. The pointer comparison skips a request that has already been replaced
    // or dropped.
    connect(reply, &network::NetworkReply::abandoned, this, [this, reply] {
        if (m_listReply != reply)
            return;
        m_listReply = nullptr;
        reply->deleteLater();
        m_listFailed = true;
        emit stateChanged();
    });
    // Sent after m_listReply is set, because loading() is derived from that pointer.
    emit stateChanged();
}

void ChallengesBackend::onListFinished()
{
    network::JsonReply* reply = m_listReply;
    if (!reply || sender() != reply)
        return;
    // Cleared before any signal goes out: listeners then read loading() as false, and
    // ensureFresh() at the end is free to start a new request. deleteLater() keeps the reply
    // readable for the rest of this method.
    m_listReply = nullptr;
    reply->deleteLater();
    const QJsonObject lists = replySucceeded(reply) ? reply->jsonObject().value("challenges").toObject() : QJsonObject();
    // Only a missing or empty "challenges" object counts as a failure. An object holding three
    // empty arrays is a valid answer for a rider without challenges.
    if (lists.isEmpty()) {
        qCWarning(lcChallengesNet).noquote() << "Challenges: list failed --" << reply->statusCode();
        // failed() also requires that nothing was loaded before, so a failed reload leaves the
        // earlier rows on show without an error.
        m_listFailed = true;
        emit stateChanged();
        return;
    }
    // The JSON key doubles as the status of its rows, and challengeRow() compares against exactly
    // these words.
    auto rows = [&](const char* name) {
        QVariantList list;
        for (const QJsonValue& value : lists.value(QLatin1String(name)).toArray())
        {
            QVariantMap row = challengeRow(value.toObject(), QLatin1String(name));
            // List name, id and position make the key, for instance "live:7:0", so rows stay
            // distinct even if the same id comes twice.
            row[QStringLiteral("key")] = QStringLiteral("%1:%2:%3").arg(QLatin1String(name)).arg(row.value("challengeID").toInt()).arg(list.size());
            list.append(row);
        }
        return list;
    };
    m_live = rows("live");
    m_upcoming = rows("upcoming");
    m_past = rows("past");
    qCDebug(lcChallengesNet) << "Challenges: loaded" << m_live.size() << "live," << m_upcoming.size() << "upcoming,"
                             << m_past.size() << "past (last year)";
    m_loaded = true;
    m_listFailed = false;
    m_loadedAt = m_elapsedMs();
    emit listChanged();
    emit stateChanged();
    // An activity saved while this request was running left m_listStale set, and this answer may
    // not contain it yet, so the list is asked for once more.
    ensureFresh();
}

void ChallengesBackend::onUserLoginCompleted()
{
    const int id = m_services.api ? m_services.api->currentUserProfile().id() : 0;
    if (id != m_riderId) {
        // Read before the old rider's data is dropped. The challenge stays open for the new rider
        // but is fetched with a reset, because completed rides and the own leaderboard row differ
        // from rider to rider.
        const int keep = m_detailOpen ? m_challenge.value(QStringLiteral("challengeID")).toInt() : 0;
        forgetRider();
        m_riderId = id;
        if (keep > 0)
            fetchDetail(keep, true);
    }
    // Signed in now: the page's sign-in notice gives way.
    emit stateChanged();
    ensureFresh();
}

void ChallengesBackend::onActivitySaved()
{
    m_listStale = true;
    // A closed detail has nothing to renew, since the next openChallenge() fetches it anyway.
    m_detailStale = m_detailOpen;
    ensureFresh();
}

void ChallengesBackend::forgetRider()
{
    if (network::JsonReply* reply = m_listReply) {
        m_listReply = nullptr;
        // Disconnected before the abort, so neither the finished nor the abandoned handler runs
        // for the old rider's reply. That leaves its deletion to this method.
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
    abortDetail();
    m_live.clear();
    m_upcoming.clear();
    m_past.clear();
    m_listFailed = m_loaded = m_listStale = m_detailStale = false;
    // -1 marks "never loaded", which ensureFresh() treats as too old whatever the clock says.
    m_loadedAt = -1;
    emit listChanged();
    emit stateChanged();
}

void ChallengesBackend::abortDetail()
{
    if (network::JsonReply* reply = m_detailReply) {
        reply->abort();
        m_detailReply = nullptr;
    }
}

void ChallengesBackend::openChallenge(int challengeId) { fetchDetail(challengeId, true); }

// Acts only on an open challenge that failed, so a stray call cannot restart one that is loading
// or shown.
void ChallengesBackend::retryChallenge()
{
    if (m_detailOpen && m_detailFailed)
        fetchDetail(m_detailId, true);
}

// With reset the page is emptied and shows loading, as for a newly opened challenge. Without it
// the request runs unseen behind the figures already on show.
void ChallengesBackend::fetchDetail(int challengeId, bool reset)
{
    if (challengeId <= 0 || !profileValid())
        return;
    abortDetail();
    // Kept apart from m_challenge, which a reset empties, so retryChallenge() still knows which
    // challenge to ask for.
    m_detailId = challengeId;
    QNetworkRequest request = m_services.api->createRequest(QStringLiteral("/api/user/challenges/%1").arg(challengeId));
    auto* reply = new network::JsonReply(m_services.api->get(request, kTimeout));
    m_detailReply = reply;
    // This handler also deletes replies that are no longer the current one, so the deletion comes
    // before the comparison.
    connect(reply, &network::NetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (m_detailReply == reply)
            onDetailFinished();
    });
    // A challenge whose network reply vanished must not spin forever.
    connect(reply, &network::NetworkReply::abandoned, this, [this, reply] {
        reply->deleteLater();
        if (m_detailReply != reply)
            return;
        m_detailReply = nullptr;
        m_detailLoading = false;
        // Losing a silent reload is no failure for the page: with an earlier answer still in
        // m_challenge, that answer stays.
        m_detailFailed = m_challenge.isEmpty();
        emit detailChanged();
    });
    // The old contents are cleared in one go before the signal, so the page does not see the
    // previous challenge's rides under the new one.
    if (reset) {
        m_challenge.clear();
        m_detailAnswer = {};
        m_rides.clear();
        m_fastest.clear();
        m_distance.clear();
        m_detailOpen = m_detailLoading = true;
        m_detailFailed = false;
        emit detailChanged();
    }
}

void ChallengesBackend::onDetailFinished()
{
    network::JsonReply* reply = m_detailReply;
    m_detailReply = nullptr;
    m_detailLoading = false;
    const QJsonObject obj = replySucceeded(reply) ? reply->jsonObject().value("challenge").toObject() : QJsonObject();
    if (obj.isEmpty()) {
        qCWarning(lcChallengesNet).noquote() << "Challenges: detail failed --" << (reply ? reply->statusCode() : 0);
        // Only a challenge with nothing to show becomes an error; after a failed silent reload the
        // previous answer stays on show.
        m_detailFailed = m_challenge.isEmpty();
        emit detailChanged();
        return;
    }
    m_detailAnswer = obj;
    showDetail(obj);
    qCDebug(lcChallengesNet) << "Challenges: opened" << m_challenge.value("challengeID").toInt() << "--"
                             << m_rides.size() << "rides," << m_fastest.value("riders").toInt()
                             << "riders on the board";
    emit detailChanged();
}

void ChallengesBackend::setImperial(bool imperial)
{
    if (imperial == m_services.imperial)
        return;
    // Stored even when no challenge is open, so the next one is written in the right units.
    m_services.imperial = imperial;
    if (m_challenge.isEmpty() || m_detailAnswer.isEmpty())
        return;
    showDetail(m_detailAnswer);
    emit detailChanged();
}

// Fills the four detail members from one answer and emits nothing; both callers send
// detailChanged() afterwards, when all of them match.
void ChallengesBackend::showDetail(const QJsonObject& obj)
{
    QVariantMap map = challengeRow(obj, stringOf(obj.value("status")));
    map[QStringLiteral("websiteUrl")] = stringOf(obj.value("websiteUrl"));
    QVariantList rides;
    // The totals add up the raw kilometres and metres and are turned into text once at the end, so
    // the rounding of the single rows does not pile up.
    double km = 0.0, metres = 0.0;
    qint64 difficulty = 0;
    for (const QJsonValue& value : obj.value("rides").toArray()) {
        const QJsonObject ride = value.toObject();
        const int rideId = wholeNumberOf(ride.value("rideID"));
        // A difficulty without a usable value counts as 0. Such a ride gets neither text nor
        // colour below and adds nothing to the total.
        const int score = int(util::json::wholeNumber(ride.value("difficulty"), 0, kHighestDifficulty, lcChallengesNet,
                                                      "difficulty")
                                  .value_or(0));
        const double rideKm = lengthOf(ride.value("distanceKm"));
        const double rideMetres = lengthOf(ride.value("elevationM"));
        const auto category = velomira::model::difficultyCategoryfromScore(score);
        const RealLifeVideo known = rideForId(rideId);
        // The picture can come only from the local catalogue. A ride that is not in it is still
        // listed, with the name and figures the service sent, but without an image.
        const bool inCatalogue = rideId != 0 && known.id() == rideId;
        QVariantMap row;
        row[QStringLiteral("rideID")] = rideId;
        row[QStringLiteral("rideName")] = stringOf(ride.value("rideName"));
        row[QStringLiteral("sortOrder")] = wholeNumberOf(ride.value("sortOrder"));
        row[QStringLiteral("distanceKm")] = rideKm;
        row[QStringLiteral("distanceText")] = localizedDistanceText(rideKm, m_services.imperial);
        row[QStringLiteral("elevationM")] = rideMetres;
        row[QStringLiteral("elevationText")] = localizedElevationText(rideMetres, m_services.imperial);
        row[QStringLiteral("difficulty")] = score;
        row[QStringLiteral("difficultyText")] =
            score >= 1 ? QStringLiteral("%1 (%2)").arg(score).arg(velomira::model::difficultyCategoryName(category))
                       : QString();
        row[QStringLiteral("difficultyColor")] =
            score >= 1 ? velomira::model::difficultyCategoryColor(category) : QString();
        row[QStringLiteral("popularity")] = wholeNumberOf(ride.value("popularity"));
        const double rating =
            util::json::realNumber(ride.value("rating"), 0.0, kHighestRating, lcChallengesNet, "rating").value_or(0.0);
        row[QStringLiteral("rating")] = rating;
        row[QStringLiteral("ratingText")] = QString::number(rating, 'f', 2);
        row[QStringLiteral("completed")] = ride.value("completed").toBool(false);
        row[QStringLiteral("inCatalogue")] = inCatalogue;
        row[QStringLiteral("imageUrl")] = inCatalogue ? known.imageUrl().toString() : QString();
        // The position is part of the key, so a ride listed twice gives two keys, such as "r:12:0"
        // and "r:12:3".
        row[QStringLiteral("key")] = QStringLiteral("r:%1:%2").arg(rideId).arg(rides.size());
        rides.append(row);
        km += rideKm;
        metres += rideMetres;
        difficulty += score;
    }
    m_rides = rides;
    map[QStringLiteral("totalDistanceText")] = localizedDistanceText(km, m_services.imperial);
    map[QStringLiteral("totalElevationText")] = localizedElevationText(metres, m_services.imperial);
    map[QStringLiteral("totalDifficulty")] = difficulty;
    map[QStringLiteral("totalDifficultyText")] = QLocale().toString(difficulty);
    m_challenge = map;
    const QJsonObject boards = obj.value("leaderboards").toObject();
    m_fastest = leaderboard(boards.value("fastest").toObject());
    m_distance = leaderboard(boards.value("distance").toObject());
}

void ChallengesBackend::closeChallenge()
{
    abortDetail();
    m_challenge.clear();
    m_detailAnswer = {};
    m_rides.clear();
    m_fastest.clear();
    m_distance.clear();
    // The stale mark goes too, or ensureFresh() would carry it over to the next challenge opened.
    m_detailStale = m_detailFailed = m_detailOpen = m_detailLoading = false;
    emit detailChanged();
}

// Returns false without a signal when the catalogue lacks the ride, so the caller can tell the
// rider that nothing was opened.
bool ChallengesBackend::openRide(int rideId)
{
    const RealLifeVideo ride = rideForId(rideId);
    if (rideId == 0 || ride.id() != rideId) {
        qCInfo(lcChallengesGui) << "Challenges: ride" << rideId << "is not in the catalogue (yet) -- not opened";
        return false;
    }
    emit openRideRequested(ride);
    return true;
}

// The address comes from the service's answer, so only https pages of the configured web site are
// passed on; other links are dropped without a message.
void ChallengesBackend::openUrl(const QString& url)
{
    const QUrl link(url, QUrl::TolerantMode);
    if (ExternalLinks::isSiteLink(link, m_services.websiteDomain))
        m_services.openUrl(link);
}

} // namespace velomira::ridudegui
