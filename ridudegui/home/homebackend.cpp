/*
 * Fills the home page from two sources: the service's home answer and the local ride catalogue.
 * Becoming active, a login or a saved activity leads to ensureFresh(), which calls refresh() when
 * the data is old, and onReplyFinished() turns the JSON into rows of ready-made texts.
 * rebuildCatalogueLists() then derives the scheduled, top-rated and hero rides and adds difficulty
 * to the service's rows, so it has to run after they are parsed. The raw answers are kept so that
 * a change of units can rebuild the texts without a request. Articles have a request and state of
 * their own, and their bodies pass through an HTML allow-list before display.
 */
#include "ridudegui/home/homebackend.h"

#include "generalgui/quantityprinter.h"
#include "model/pointofinterest.h"
#include "model/unitconverter.h"
#include "network/jsonreplies.h"
#include "network/rideservicereplies.h"
#include "network/velomiraaccounthandler.h"
#include "network/velomiraapiclient.h"
#include "ridudegui/controls/externallinks.h"
#include "ridudegui/controls/quantitytexts.h"
#include "ridudegui/controls/ridetimetext.h"
#include "util/desktop/flagprovider.h"
#include "util/jsonnumbers.h"
#include "util/logging.h"
#include "video/rideimageprovider.h"

#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTimeZone>

#include <algorithm>
#include <chrono>
#include <memory>
#include <unordered_set>

Q_LOGGING_CATEGORY(lcHomeNet, "velomira.network")
Q_LOGGING_CATEGORY(lcHomeGui, "velomira.gui")

namespace velomira::ridudegui {

namespace {

const QString kSeparator = QStringLiteral("  \u00b7  ");
// Ten seconds, shared by the home and the article request.
constexpr std::chrono::milliseconds kTimeout(10000);

// A ride's time as its clock read: "6:43", never "6m" (which reads as metres).
QString durationText(int seconds)
{
    return generalgui::QuantityPrinter::formatClock(seconds);
}

// Maps the service's tier words to translated texts. The match is case-sensitive, and an unknown
// tier gives an empty text rather than the raw word.
QString ringsTierText(const QString& tier)
{
    if (tier == QLatin1String("Short"))
        return HomeBackend::tr("Short ride");
    if (tier == QLatin1String("Solid"))
        return HomeBackend::tr("Solid ride");
    if (tier == QLatin1String("Big"))
        return HomeBackend::tr("Big ride");
    if (tier == QLatin1String("Huge"))
        return HomeBackend::tr("Huge ride");
    if (tier == QLatin1String("Epic"))
        return HomeBackend::tr("Epic ride");
    return QString();
}

// Id 0 stands for no ride, so it is refused before the compare. rideForId() hands back a
// default-built video on a miss, and the id test turns that into false.
bool isOurRide(const RealLifeVideo& rlv, int rideId) { return rideId != 0 && rlv.id() == rideId; }

} // namespace

// Works on its own copy and touches just the keys that are present, so a figure the service left
// out stays missing instead of turning into a zero.
QVariantMap checkedLevel(QVariantMap level)
{
    // These figures end up in colours, bar widths and star rows of the page.
    for (const char* key : {"color", "textColor", "nextColor"})
        if (level.contains(QLatin1String(key)))
            level[QLatin1String(key)] = checkedColor(level.value(QLatin1String(key)).toString());
    if (level.contains(QStringLiteral("starPct")))
        level[QStringLiteral("starPct")] = std::clamp(level.value(QStringLiteral("starPct")).toDouble(), 0.0, 100.0);
    // Worked out even when the key is absent, because it is also the ceiling for "stars". With
    // starsPerLevel 50 and stars 12, both end up as 10; the lower bound of 1 keeps the star row
    // from having no places.
    const int perLevel = std::clamp(variantInt(level.value(QStringLiteral("starsPerLevel")), 0), 1, 10);
    if (level.contains(QStringLiteral("starsPerLevel")))
        level[QStringLiteral("starsPerLevel")] = perLevel;
    if (level.contains(QStringLiteral("stars")))
        level[QStringLiteral("stars")] = std::clamp(variantInt(level.value(QStringLiteral("stars")), 0), 0, perLevel);
    return level;
}

// The day, month, year order is fixed; the month's name follows the user's locale.
QString longDateText(const QDate& date) { return QLocale().toString(date, QStringLiteral("d MMM yyyy")); }

// An unknown type is labelled as news, so a new kind of post still gets a label. A type added here
// needs its colour in postLabelColor() too, or it shows in the news colour.
QString postLabel(const QString& type)
{
    if (type == QLatin1String("event"))
        return HomeBackend::tr("Event");
    if (type == QLatin1String("challenge"))
        return HomeBackend::tr("Challenge");
    if (type == QLatin1String("newRide"))
        return HomeBackend::tr("New ride");
    if (type == QLatin1String("appRelease"))
        return HomeBackend::tr("App release");
    return HomeBackend::tr("News");
}

QString postLabelColor(const QString& type)
{
    if (type == QLatin1String("event"))
        return QStringLiteral("#d63939");
    if (type == QLatin1String("challenge"))
        return QStringLiteral("#f76707");
    if (type == QLatin1String("newRide"))
        return QStringLiteral("#2fb344");
    if (type == QLatin1String("appRelease"))
        return QStringLiteral("#ae3ec9");
    return QStringLiteral("#206bc4");
}

// Takes a hash followed by 3, 6 or 8 hex digits. "#12345" has five and a name such as "red" has no
// hash, so both give the fallback.
QString checkedColor(const QString& text, const QString& fallback)
{
    static const QRegularExpression colour(QStringLiteral("^#([0-9A-Fa-f]{3}|[0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$"));
    return colour.match(text).hasMatch() ? text : fallback;
}

namespace {

QString escaped(const QString& text) { return text.toHtmlEscaped(); }

// Reads one attribute out of a tag's raw attribute text; the value comes back with its entities
// still in place, for the caller to decode. The name must stand at the start or after white space,
// so asking for "src" does not hit "data-src". It goes into the pattern as it is, so it has to be
// a plain word.
QString attributeOf(const QString& attributes, const QString& name)
{
    const QRegularExpression re(QStringLiteral("(?:^|\\s)%1\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))").arg(name),
                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(attributes);
    if (!m.hasMatch())
        return QString();
    // One group for each way of quoting: double, single, none. The start position tells a group
    // that matched an empty value from one that took no part, so src="" yields the empty text of
    // group 1.
    for (int i = 1; i <= 3; ++i)
        if (m.capturedStart(i) >= 0)
            return m.captured(i);
    return QString();
}

QString unescapedEntities(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("&quot;"), QLatin1String("\"")).replace(QLatin1String("&#39;"), QLatin1String("'"));
    t.replace(QLatin1String("&lt;"), QLatin1String("<")).replace(QLatin1String("&gt;"), QLatin1String(">"));
    // The ampersand has to come last. "&amp;lt;" then ends as the text "&lt;"; done first, it
    // would be decoded twice and become "<".
    return t.replace(QLatin1String("&amp;"), QLatin1String("&"));
}

// Other schemes are refused, and so are relative links, whose scheme is empty. For https a host is
// required as well.
bool linkAllowed(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && ((scheme == QLatin1String("https") && !url.host().isEmpty())
                             || scheme == QLatin1String("mailto"));
}

bool imageAllowed(const QUrl& url, const QStringList& hosts)
{
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("https"))
        return false;
    const QString host = url.host().toLower();
    // The host must equal an entry or end with a dot plus that entry: with "pics" listed,
    // "img.pics" passes and "mypics" does not. Empty entries are skipped, and an empty list lets
    // no image through.
    return std::any_of(hosts.begin(), hosts.end(), [&](const QString& allowed) {
        const QString a = allowed.toLower();
        return !a.isEmpty() && (host == a || host.endsWith(QLatin1Char('.') + a));
    });
}

} // namespace

// Builds new HTML instead of cutting pieces out of the old. Listed tags are written afresh without
// their attributes, links and images keep just a checked address, and text is decoded and escaped
// again. An unlisted tag vanishes but its text stays: <p class="x"><font>Hi</font></p> becomes
// <p>Hi</p>.
QString safeArticleHtml(const QString& body, bool isMarkdown, const QStringList& imageHosts)
{
    QString html = body;
    // Markdown is turned into HTML first, so both formats go through the same filter. Qt writes a
    // complete document with a head and styles, which the filter below drops as well.
    if (isMarkdown) {
        QTextDocument doc;
        doc.setMarkdown(body, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub
                                                              | QTextDocument::MarkdownNoHTML));
        html = doc.toHtml();
    }
    static const QStringList plain = {"p", "br", "b", "strong", "i", "em", "u", "s", "h1", "h2", "h3", "h4", "h5",
                                      "h6", "ul", "ol", "li", "blockquote", "code", "pre", "hr", "span", "div",
                                      "table", "tr", "td", "th", "thead", "tbody"};
    // For these the text between the tags goes too; otherwise style rules or script source would
    // show up as words in the article.
    static const QStringList dropWithContent = {"script", "style", "head", "title", "iframe", "object", "svg"};
    // Matches a tag, a comment or a declaration. The last two leave the name group empty, which
    // the loop uses to pass over them. A "<" with no letter or slash-and-letter after it, as in "a
    // < 3", matches nothing and is treated as text.
    static const QRegularExpression tag(QStringLiteral("<(/?)([A-Za-z][A-Za-z0-9]*)([^>]*)>|<!--.*?-->|<![^>]*>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    QString out;
    int pos = 0;
    QString skipping; // a dropped element whose content goes too
    auto it = tag.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Text between the previous match and this one. Decoding before escaping keeps an "&amp;"
        // in the source from coming out as "&amp;amp;".
        if (skipping.isEmpty())
            out += escaped(unescapedEntities(html.mid(pos, m.capturedStart() - pos)));
        // Moved on while skipping as well, so that dropped content is not picked up as text once
        // the skip ends.
        pos = m.capturedEnd();
        const bool closing = !m.captured(1).isEmpty();
        const QString name = m.captured(2).toLower();
        if (name.isEmpty())
            continue;
        // Inside a dropped element nothing counts but its own closing tag. If that is missing, the
        // rest of the body is left out.
        if (!skipping.isEmpty()) {
            if (closing && name == skipping)
                skipping.clear();
            continue;
        }
        if (dropWithContent.contains(name)) {
            // A self-closed element has no content and no closing tag to wait for, so it must not
            // start a skip. A stray closing tag is ignored likewise.
            if (!closing && !m.captured(3).trimmed().endsWith(QLatin1Char('/')))
                skipping = name;
            continue;
        }
        if (plain.contains(name)) {
            out += QStringLiteral("<%1%2>").arg(closing ? QStringLiteral("/") : QString(), name);
        } else if (name == QLatin1String("a")) {
            if (closing) {
                out += QStringLiteral("</a>");
            } else {
                const QUrl url(unescapedEntities(attributeOf(m.captured(3), QStringLiteral("href"))).trimmed());
                // A refused link keeps a bare <a>, so its text remains and the closing tag that
                // follows still has a partner.
                out += linkAllowed(url) ? QStringLiteral("<a href=\"%1\">").arg(escaped(url.toString()))
                                        : QStringLiteral("<a>");
            }
        } else if (name == QLatin1String("img") && !closing) {
            const QUrl url(unescapedEntities(attributeOf(m.captured(3), QStringLiteral("src"))).trimmed());
            // Both values go into one arg() call, which fills the markers in a single pass. With
            // two chained calls, a "%2F" inside the address would be taken for marker 2.
            if (imageAllowed(url, imageHosts))
                out += QStringLiteral("<img src=\"%1\" width=\"%2\">")
                           .arg(escaped(url.toString()), QStringLiteral("100%"));
        }
    }
    if (skipping.isEmpty())
        out += escaped(unescapedEntities(html.mid(pos)));
    return out;
}

HomeBackend::HomeBackend(SectionServices services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    // Age is measured on a running timer, not on the time of day, so a change of the system clock
    // does not make the page look fresh or stale.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    m_elapsedMs = [clock] { return clock->elapsed(); };
    // Set when the caller gave no opener, so openUrl() can call it without a test.
    if (!m_services.openUrl)
        m_services.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    if (m_services.account)
        connect(m_services.account, &network::VelomiraAccountHandler::userLoginCompleted, this,
                &HomeBackend::onUserLoginCompleted);
    if (m_services.api)
        connect(m_services.api, &network::VelomiraApiClient::activitySaved, this, &HomeBackend::onActivitySaved);
    // Home's pictures and flags ask again once their cache has them.
    connect(velomira::util::RideImageProvider::instance(), &velomira::util::RideImageProvider::imageLoaded, this,
            &HomeBackend::imageReady);
    connect(&velomira::util::FlagProvider::instance(), &velomira::util::FlagProvider::flagLoaded, this,
            &HomeBackend::flagReady);
    connect(&model::UnitSystemWatch::instance(), &model::UnitSystemWatch::systemChanged, this,
            [this] { setImperial(model::UnitConverter().system() == model::UnitConverter::Imperial); });
    // Remembered so that a later login can be told apart from the same rider signing in again; 0
    // means no valid profile.
    m_riderId = profileValid() ? profileId() : 0;
    updateRiderName();
    // The catalogue lists need no request, so the page can have its hero and ride rows before the
    // service has answered.
    rebuildCatalogueLists();
}

HomeBackend::~HomeBackend() = default;

// Rows hold finished texts such as "distanceText", so new units mean building the rows again. The
// service's rows come from the kept raw answers, with no new request.
void HomeBackend::setImperial(bool imperial)
{
    if (imperial == m_services.imperial)
        return;
    m_services.imperial = imperial;
    if (m_loaded) {
        m_recentRides = parseRecentRides(m_recentRidesAnswer);
        int rideAnnouncements = 0;
        m_posts = parsePosts(m_newsAnswer, &rideAnnouncements);
    }
    // Rebuilds the catalogue rows in the new units and also puts the difficulty back on the rows
    // just parsed, which come out of the parsers without it.
    rebuildCatalogueLists();
    emit homeChanged();
}

bool HomeBackend::profileValid() const { return m_services.api && m_services.api->currentUserProfile().isValid(); }
int HomeBackend::profileId() const { return m_services.api ? m_services.api->currentUserProfile().id() : 0; }

// A miss, id 0 or an absent catalogue gives a default-built video, so callers have to check the id
// before using it.
RealLifeVideo HomeBackend::rideForId(int rideId) const
{
    if (rideId == 0 || !m_services.webRides)
        return RealLifeVideo();
    for (const RealLifeVideo& rlv : m_services.webRides())
        if (rlv.id() == rideId)
            return rlv;
    return RealLifeVideo();
}

QString unitDistanceText(double km, bool imperial)
{
    // Callers hold kilometres and the printer is handed metres: 12.5 goes in as 12500.
    return generalgui::QuantityPrinter::formatDistance(km * 1000.0, imperial);
}

QString unitElevationText(double metres, bool imperial)
{
    return generalgui::QuantityPrinter::formatAltitude(metres, imperial);
}

// Goes through QJsonValue so that figures already turned into variants are read by the same
// whole-number code as raw JSON.
int variantInt(const QVariant& value, int fallback)
{
    return util::json::wholeInt(QJsonValue::fromVariant(value), fallback, lcHomeNet, "home figure");
}

QString HomeBackend::distanceText(double km) const { return unitDistanceText(km, m_services.imperial); }
QString HomeBackend::elevationText(double metres) const { return unitElevationText(metres, m_services.imperial); }

// Leaving the page just records the flag: ensureFresh() returns at once when inactive, and a
// running request carries on.
void HomeBackend::setActive(bool active)
{
    m_active = active;
    ensureFresh();
}

// The one gate for automatic loading, which callers may use freely. It does nothing while the page
// is inactive, a request is running, the data is recent or nobody is signed in.
void HomeBackend::ensureFresh()
{
    if (!m_active || m_homeReply)
        return;
    // Data of exactly kFreshMs still counts as fresh. A saved activity overrides the age through
    // m_stale, and m_loadedAt is -1 until a load has succeeded.
    const bool fresh = m_loaded && !m_stale && m_loadedAt >= 0 && m_elapsedMs() - m_loadedAt <= kFreshMs;
    if (fresh || !profileValid())
        return;
    // Cleared before the request goes out, not when it returns. An activity saved meanwhile sets
    // it again, and the check at the end of onReplyFinished() then loads once more.
    m_stale = false;
    refresh();
}

// Ignores the age of the data but still allows one request at a time, with m_homeReply as the
// marker.
void HomeBackend::refresh()
{
    if (m_homeReply || !profileValid())
        return;
    QNetworkRequest request = m_services.api->createRequest(QStringLiteral("/api/user/home"));
    auto* reply = new network::HomeReply(m_services.api->get(request, kTimeout));
    m_homeReply = reply;
    connect(reply, &network::NetworkReply::finished, this, &HomeBackend::onReplyFinished);
    // Covers a reply that ends without finished(). Without it m_loading would stay on and the page
    // would go on waiting. The pointer compare drops a signal from a reply that has since been
    // replaced.
    connect(reply, &network::NetworkReply::abandoned, this, [this, reply] {
        if (m_homeReply != reply)
            return;
        m_homeReply = nullptr;
        reply->deleteLater();
        m_loading = false;
        m_homeFailed = true;
        emit stateChanged();
    });
    m_loading = true;
    emit stateChanged();
}

// The same rider signing in again keeps the rows on screen. A different id clears them first, so
// one rider's recent rides are not shown to the next.
void HomeBackend::onUserLoginCompleted()
{
    const int id = profileId();
    if (id != m_riderId) {
        forgetRider();
        m_riderId = id;
    }
    updateRiderName();
    // Signed in now: the page's sign-in notice gives way.
    emit stateChanged();
    ensureFresh();
}

// Marked stale even when the page is inactive; the load then waits for the next setActive(true).
void HomeBackend::onActivitySaved()
{
    m_stale = true;
    ensureFresh();
}

void HomeBackend::forgetRider()
{
    if (network::HomeReply* reply = m_homeReply) {
        // Let go of and disconnected before abort(), so that nothing the abort sets off reaches
        // the handlers and reports a failure for the rider who left.
        m_homeReply = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
    m_recentRides.clear();
    m_recentRidesAnswer = {};
    m_newsAnswer = {};
    m_challenges.clear();
    m_level.clear();
    m_explorer.clear();
    m_homeFailed = m_loading = m_loaded = m_stale = false;
    m_loadedAt = -1;
    emit homeChanged();
    emit stateChanged();
}

void HomeBackend::updateRiderName()
{
    const QString name = m_services.api ? m_services.api->currentUserProfile().name().trimmed() : QString();
    if (name == m_riderName)
        return;
    m_riderName = name;
    emit riderNameChanged();
}

// Turns the service's ride entries into rows of display texts. Difficulty and flag are absent
// here; applyDifficulty() adds them from the catalogue.
QVariantList HomeBackend::parseRecentRides(const QJsonArray& rides) const
{
    QVariantList rows;
    for (const QJsonValue& value : rides) {
        const QJsonObject o = value.toObject();
        QVariantMap row;
        row[QStringLiteral("recordID")] = wholeNumberOf(o.value("recordID"));
        row[QStringLiteral("rideID")] = wholeNumberOf(o.value("rideID"));
        row[QStringLiteral("rideName")] = stringOf(o.value("rideName"));
        QDateTime when = QDateTime::fromString(stringOf(o.value("rideDate")), Qt::ISODate);
        // Converted before the date is taken, so the day is the rider's own: 23:30 UTC falls on
        // the next day one hour east. A date that can't be read leaves dateText empty.
        if (when.isValid())
            when = when.toLocalTime();
        row[QStringLiteral("rideDate")] = when;
        row[QStringLiteral("dateText")] = when.isValid() ? longDateText(when.date()) : QString();
        row[QStringLiteral("durationText")] = durationText(wholeNumberOf(o.value("durationSeconds")));
        row[QStringLiteral("distanceText")] = distanceText(lengthOf(o.value("distanceKm")));
        row[QStringLiteral("elevationText")] = elevationText(lengthOf(o.value("elevationM")));
        row[QStringLiteral("avgPwr")] = wholeNumberOf(o.value("avgPwr"));
        row[QStringLiteral("avgHR")] = wholeNumberOf(o.value("avgHR"));
        row[QStringLiteral("imageUrl")] = stringOf(o.value("imageUrl"));
        row[QStringLiteral("activityUrl")] = stringOf(o.value("activityUrl"));
        // The row's index is part of the key because record ids may repeat or be missing: two
        // entries with id 17 get "a:17:0" and "a:17:1".
        row[QStringLiteral("key")] = QStringLiteral("a:%1:%2").arg(wholeNumberOf(o.value("recordID"))).arg(rows.size());
        // The ring keys exist just for entries that carry rings, so their absence differs from a
        // count of zero.
        if (o.contains(QLatin1String("rings"))) {
            const int rings = wholeNumberOf(o.value("rings"));
            // The translation picks the plural form and inserts bare digits, which are then
            // swapped for the locale's grouping: 1234 reads "1,234" in English.
            row[QStringLiteral("ringsText")] = tr("%n Ring(s)", nullptr, rings).replace(QString::number(rings),
                                                                                        QLocale().toString(rings));
            // Colours go into markup, so anything but a plain colour is left out.
            row[QStringLiteral("ringsColor")] = checkedColor(stringOf(o.value("ringsColor")));
            row[QStringLiteral("ringsTextColor")] = checkedColor(stringOf(o.value("ringsTextColor")));
            row[QStringLiteral("ringsTierText")] = ringsTierText(stringOf(o.value("ringsTier")));
        }
        rows.append(row);
    }
    return rows;
}

// Adds to *rideAnnouncements without resetting it, so the caller passes a valid pointer to a count
// that starts at 0. New rides get a subtitle built from facts, other posts their summary.
QVariantList HomeBackend::parsePosts(const QJsonArray& news, int* rideAnnouncements) const
{
    QVariantList rows;
    for (const QJsonValue& value : news) {
        const QJsonObject o = value.toObject();
        const QString type = stringOf(o.value("type"));
        const bool ride = type == QLatin1String("newRide");
        const QDate date = QDate::fromString(stringOf(o.value("date")), Qt::ISODate);
        QString subtitle;
        if (ride) {
            QStringList facts;
            // Underscores in the country become spaces: "New_Zealand" is shown as "New Zealand".
            const QString country = stringOf(o.value("country")).replace(QLatin1Char('_'), QLatin1Char(' '));
            if (!country.isEmpty())
                facts << country;
            // A distance or climb that is not a number is left out of the line, rather than shown
            // as zero.
            if (o.value("distanceKm").isDouble())
                facts << distanceText(lengthOf(o.value("distanceKm")));
            if (o.value("climbM").isDouble())
                facts << tr("%1 climbing").arg(elevationText(lengthOf(o.value("climbM"))));
            subtitle = facts.join(kSeparator);
            ++*rideAnnouncements;
        } else {
            subtitle = stringOf(o.value("summary"));
        }
        QVariantMap row;
        row[QStringLiteral("type")] = type;
        row[QStringLiteral("label")] = postLabel(type);
        row[QStringLiteral("labelColor")] = postLabelColor(type);
        row[QStringLiteral("isRide")] = ride;
        row[QStringLiteral("title")] = stringOf(o.value("title"));
        row[QStringLiteral("subtitle")] = subtitle;
        row[QStringLiteral("dateText")] = date.isValid() ? longDateText(date) : QString();
        row[QStringLiteral("imageUrl")] = stringOf(o.value("imageUrl"));
        row[QStringLiteral("rideID")] = wholeNumberOf(o.value("rideID"));
        row[QStringLiteral("slug")] = stringOf(o.value("slug"));
        row[QStringLiteral("url")] = stringOf(o.value("url"));
        row[QStringLiteral("key")] = QStringLiteral("p:%1:%2").arg(stringOf(o.value("slug"))).arg(rows.size());
        rows.append(row);
    }
    return rows;
}

void HomeBackend::onReplyFinished()
{
    network::HomeReply* reply = m_homeReply;
    // sender() is set just while a signal is being delivered, so this has to stay a connected
    // slot; called directly it would return here. A reply that is no longer the current one is
    // ignored.
    if (!reply || sender() != reply)
        return;
    // Emptied before anything else, or the ensureFresh() at the end would take the finished
    // request for a running one.
    m_homeReply = nullptr;
    reply->deleteLater();
    m_loading = false;
    // A network error, a bad status and a missing reply all end up as an empty object, which
    // leaves one failure path below.
    const QJsonObject home = reply->reply() && reply->reply()->error() == QNetworkReply::NoError && reply->statusOk()
                                 ? reply->home()
                                 : QJsonObject();
    if (home.isEmpty()) {
        qCWarning(lcHomeNet).noquote() << "Home: /api/user/home failed --" << reply->statusCode()
                                       << QStringLiteral("\"%1\"").arg(reply->timingSummary());
        // Rows and m_loaded are left as they were, so an earlier answer stays available beside the
        // failure flag.
        m_homeFailed = true;
        emit stateChanged();
        return;
    }
    m_recentRidesAnswer = home.value("recentRides").toArray();
    m_newsAnswer = home.value("news").toArray();
    m_recentRides = parseRecentRides(m_recentRidesAnswer);
    QVariantList challenges;
    for (const QJsonValue& value : home.value("challenges").toArray()) {
        const QJsonObject o = value.toObject();
        QVariantMap row;
        row[QStringLiteral("challengeID")] = wholeNumberOf(o.value("challengeID"));
        row[QStringLiteral("name")] = stringOf(o.value("name"));
        row[QStringLiteral("imageUrl")] = stringOf(o.value("imageUrl"));
        row[QStringLiteral("lastDay")] = stringOf(o.value("lastDay"));
        // A figure the service left out is unknown, not "0 days left".
        row[QStringLiteral("daysLeft")] =
            challengeHasNoRealEnd(o) ? -1 : util::json::wholeInt(o.value("daysLeft"), -1, lcHomeNet, "daysLeft");
        row[QStringLiteral("totalRides")] = wholeNumberOf(o.value("totalRides"));
        row[QStringLiteral("doneRides")] = challengeProgress(o).done;
        row[QStringLiteral("hasBadge")] = o.value("hasBadge").toBool(false);
        row[QStringLiteral("key")] =
            QStringLiteral("c:%1:%2").arg(wholeNumberOf(o.value("challengeID"))).arg(challenges.size());
        challenges.append(row);
    }
    m_challenges = challenges;
    int rideAnnouncements = 0;
    m_posts = parsePosts(m_newsAnswer, &rideAnnouncements);
    qCDebug(lcHomeNet) << "Home: loaded" << m_recentRides.size() << "recent rides," << m_challenges.size()
                       << "live challenges," << m_posts.size() << "posts (" << rideAnnouncements
                       << "ride announcements)";
    // Level figures are bounded before the page sees them; of the explorer figures, the percentage
    // is bounded below.
    m_level = checkedLevel(home.value("level").toObject().toVariantMap());
    m_explorer = home.value("explorer").toObject().toVariantMap();
    if (m_explorer.contains(QStringLiteral("pct")))
        m_explorer[QStringLiteral("pct")] = std::clamp(m_explorer.value(QStringLiteral("pct")).toDouble(), 0.0, 100.0);
    m_loaded = true;
    m_homeFailed = false;
    // Has to be set before the closing ensureFresh(), which would otherwise find no load time and
    // send the request again.
    m_loadedAt = m_elapsedMs();
    // Needs the new recent rides, which it keeps out of the top-rated list, and the new posts, to
    // which it adds difficulty.
    rebuildCatalogueLists();
    emit homeChanged();
    emit stateChanged();
    // Loads again if an activity was saved while this request was under way.
    ensureFresh();
}

// The common row for scheduled, top-rated and hero rides. Metres are divided by 1000 because
// distanceText() takes kilometres: 42195 goes in as 42.195. The subtitle leaves out an empty
// country.
QVariantMap HomeBackend::catalogueRideRow(const RealLifeVideo& rlv) const
{
    QStringList facts;
    if (!rlv.country().isEmpty())
        facts << rlv.country();
    const QString distance = distanceText(rlv.totalDistance() / 1000.0);
    const QString elevation = elevationText(rlv.profile().elevationGain());
    facts << distance << elevation;
    QVariantMap row;
    row[QStringLiteral("rideID")] = rlv.id();
    row[QStringLiteral("rideName")] = rlv.name();
    row[QStringLiteral("subtitle")] = facts.join(kSeparator);
    row[QStringLiteral("ratingText")] = ratingText(rlv.rating());
    row[QStringLiteral("imageUrl")] = rlv.imageUrl().toString();
    row[QStringLiteral("country")] = rlv.country();
    row[QStringLiteral("distanceText")] = distance;
    row[QStringLiteral("elevationText")] = elevation;
    row[QStringLiteral("etaText")] = estimatedRideTimeText(rlv.estimatedRideTimeSeconds());
    setDifficulty(row, rlv);
    return row;
}

// Writes its three keys in each case, so a value from an earlier pass is overwritten with an empty
// text when the ride is unknown. A ride with a score below 1 counts as unscored: it has no
// difficulty text or colour but keeps its flag.
void HomeBackend::setDifficulty(QVariantMap& row, const RealLifeVideo& rlv) const
{
    const bool known = rlv.id() != 0;
    const bool scored = known && rlv.difficulty() >= 1;
    const auto category = velomira::model::difficultyCategoryfromScore(rlv.difficulty());
    row[QStringLiteral("difficultyText")] =
        scored ? QStringLiteral("%1 %2").arg(velomira::model::difficultyCategoryName(category)).arg(rlv.difficulty())
               : QString();
    row[QStringLiteral("difficultyColor")] = scored ? velomira::model::difficultyCategoryColor(category) : QString();
    row[QStringLiteral("flagCountry")] = known ? rlv.country() : QString();
}

void HomeBackend::applyDifficulty(QVariantList& rows) const
{
    for (QVariant& element : rows) {
        // toMap() gives a copy, so the changed map must be assigned back to the element below.
        // Rows without a ride id get the empty values.
        QVariantMap map = element.toMap();
        const int id = map.value(QStringLiteral("rideID")).toInt();
        setDifficulty(map, id >= 1 ? rideForId(id) : RealLifeVideo());
        element = map;
    }
}

void HomeBackend::rebuildCatalogueLists()
{
    // Held for the whole method, because best and newest point into this vector; it must not be
    // changed or replaced while they are in use.
    const std::vector<RealLifeVideo> rides = m_services.webRides ? m_services.webRides() : std::vector<RealLifeVideo>();
    QVariantList scheduled;
    int scheduledCount = 0;
    for (const RealLifeVideo& rlv : rides) {
        if (!rlv.scheduled())
            continue;
        // Counts past the five rows that are kept: with eight scheduled rides the page gets five
        // rows and the count 8.
        if (++scheduledCount <= 5)
            scheduled.append(catalogueRideRow(rlv));
    }
    // Rides from the recent list are kept out of the suggestions even where the catalogue does not
    // mark them as completed.
    std::unordered_set<int> recent;
    for (const QVariant& row : std::as_const(m_recentRides))
        recent.insert(row.toMap().value(QStringLiteral("rideID")).toInt());
    // Higher rating first, with popularity deciding between equal ratings. Used as the heap's
    // "less than", it puts the weakest of the kept rides at the front.
    auto better = [](const RealLifeVideo* a, const RealLifeVideo* b) {
        return a->rating() != b->rating() ? a->rating() > b->rating() : a->popularity() > b->popularity();
    };
    // A bounded heap of the best five: the catalogue can be long and this runs on every flag change.
    std::vector<const RealLifeVideo*> best;
    for (const RealLifeVideo& rlv : rides) {
        if (rlv.alreadyCompleted() || recent.count(rlv.id()) || rlv.popularity() <= 24 || !(rlv.rating() > 0))
            continue;
        if (best.size() < 5) {
            best.push_back(&rlv);
            std::push_heap(best.begin(), best.end(), better);
        } else if (better(&rlv, best.front())) {
            std::pop_heap(best.begin(), best.end(), better);
            best.back() = &rlv;
            std::push_heap(best.begin(), best.end(), better);
        }
    }
    // Sorting by the same order leaves the best ride first, which the hero choice below depends
    // on.
    std::sort_heap(best.begin(), best.end(), better);
    QVariantList topRated;
    for (const RealLifeVideo* rlv : best)
        topRated.append(catalogueRideRow(*rlv));

    // The hero is the ride with the latest valid release date, however old that is. Scheduled and
    // top-rated rides get their turn when no ride has such a date, and with none of the three the
    // map stays empty. Of equal dates, the first in the catalogue wins.
    QVariantMap hero;
    const RealLifeVideo* newest = nullptr;
    for (const RealLifeVideo& rlv : rides)
        if (rlv.releaseDate().isValid() && (!newest || rlv.releaseDate() > newest->releaseDate()))
            newest = &rlv;
    if (newest) {
        hero = catalogueRideRow(*newest);
        hero[QStringLiteral("reason")] = QStringLiteral("new");
        hero[QStringLiteral("releaseText")] = QLocale().toString(newest->releaseDate(), QStringLiteral("d MMM"));
    } else if (!scheduled.isEmpty()) {
        hero = scheduled.first().toMap();
        hero[QStringLiteral("reason")] = QStringLiteral("scheduled");
    } else if (!topRated.isEmpty()) {
        hero = topRated.first().toMap();
        hero[QStringLiteral("reason")] = QStringLiteral("topRated");
    }
    m_scheduledRides = scheduled;
    m_scheduledCount = scheduledCount;
    m_topRatedNotDone = topRated;
    m_heroRide = hero;
    emit catalogueListsChanged();
    // The service's rows take difficulty and flag from the catalogue, so they are done again on
    // each rebuild; a ride that joins the catalogue later gets its values then.
    if (!m_recentRides.isEmpty() || !m_posts.isEmpty()) {
        applyDifficulty(m_recentRides);
        applyDifficulty(m_posts);
        emit homeChanged();
    }
}

void HomeBackend::abortArticle()
{
    if (network::PostReply* reply = m_articleReply) {
        reply->abort();
        m_articleReply = nullptr;
    }
}

// Opens the article view at once in its loading state and fills it when the reply comes. A request
// for an earlier article is given up first, so the last one asked for wins.
void HomeBackend::openArticle(const QString& slug)
{
    if (slug.isEmpty() || !profileValid())
        return;
    abortArticle();
    // The slug is percent-encoded so that it remains one part of the path: "a/b" becomes "a%2Fb".
    const QString path = QStringLiteral("/api/user/posts/%1").arg(QString::fromLatin1(slug.toUtf8().toPercentEncoding()));
    QNetworkRequest request = m_services.api->createRequest(path);
    auto* reply = new network::PostReply(m_services.api->get(request, kTimeout));
    m_articleReply = reply;
    connect(reply, &network::NetworkReply::finished, this, [this, reply] {
        // Each reply cleans itself up, but the article state is touched just by the current one.
        // An answer for a post the rider has moved on from is thus dropped.
        reply->deleteLater();
        if (m_articleReply == reply)
            onArticleReplyFinished();
    });
    // A post whose network reply vanished must not leave the view spinning.
    connect(reply, &network::NetworkReply::abandoned, this, [this, reply] {
        reply->deleteLater();
        if (m_articleReply != reply)
            return;
        m_articleReply = nullptr;
        m_articleLoading = false;
        m_articleFailed = true;
        emit articleChanged();
    });
    // The old article is cleared so that it does not show under the new request. The slug is kept
    // because retryArticle() needs it.
    m_article.clear();
    m_articleSlug = slug;
    m_articleOpen = true;
    m_articleLoading = true;
    m_articleFailed = false;
    emit articleChanged();
}

void HomeBackend::retryArticle()
{
    // Needs an open view with a failed load, so a repeated press while the new request runs does
    // nothing.
    if (m_articleOpen && m_articleFailed)
        openArticle(m_articleSlug);
}

void HomeBackend::closeArticle()
{
    abortArticle();
    m_article.clear();
    m_articleFailed = m_articleOpen = m_articleLoading = false;
    emit articleChanged();
}

void HomeBackend::onArticleReplyFinished()
{
    network::PostReply* reply = m_articleReply;
    m_articleReply = nullptr;
    m_articleLoading = false;
    const QJsonObject post = reply && reply->reply() && reply->reply()->error() == QNetworkReply::NoError
                                     && reply->statusOk()
                                 ? reply->post()
                                 : QJsonObject();
    // Failed, refused and empty answers end here. The view stays open with the failure flag set,
    // which is the state retryArticle() asks for.
    if (post.isEmpty()) {
        qCWarning(lcHomeNet).noquote() << "Home: article failed --" << (reply ? reply->statusCode() : 0);
        m_articleFailed = true;
        emit articleChanged();
        return;
    }
    const QString type = stringOf(post.value("type"));
    const QDate date = QDate::fromString(stringOf(post.value("date")), Qt::ISODate);
    const bool markdown = stringOf(post.value("bodyFormat")) == QLatin1String("markdown");
    QVariantMap article;
    article[QStringLiteral("type")] = type;
    article[QStringLiteral("label")] = postLabel(type);
    article[QStringLiteral("labelColor")] = postLabelColor(type);
    article[QStringLiteral("title")] = stringOf(post.value("title"));
    article[QStringLiteral("summary")] = stringOf(post.value("summary"));
    article[QStringLiteral("dateText")] = date.isValid() ? longDateText(date) : QString();
    article[QStringLiteral("imageUrl")] = stringOf(post.value("imageUrl"));
    article[QStringLiteral("body")] = stringOf(post.value("body"));
    article[QStringLiteral("isMarkdown")] = markdown;
    // The view shows only this: the body after the allow-list.
    article[QStringLiteral("bodyHtml")] =
        safeArticleHtml(stringOf(post.value("body")), markdown, m_services.imageHosts);
    article[QStringLiteral("rideID")] = wholeNumberOf(post.value("rideID"));
    article[QStringLiteral("rideName")] = stringOf(post.value("rideName"));
    article[QStringLiteral("url")] = stringOf(post.value("url"));
    m_article = article;
    emit articleChanged();
}

// Rides are named by the service but opened from the local catalogue, which may not hold them. The
// return value tells the caller whether a request to open went out.
bool HomeBackend::openRide(int rideId)
{
    const RealLifeVideo ride = rideForId(rideId);
    if (!isOurRide(ride, rideId)) {
        qCInfo(lcHomeGui) << "Home: ride" << rideId << "is not in the catalogue (yet) -- not opened";
        return false;
    }
    emit openRideRequested(ride);
    return true;
}

bool HomeBackend::rideAgain(int rideId)
{
    const RealLifeVideo ride = rideForId(rideId);
    if (!isOurRide(ride, rideId)) {
        qCInfo(lcHomeGui) << "Home: ride" << rideId << "is not in the catalogue (yet) -- not opened";
        return false;
    }
    // Just web rides are asked about at the service; another ride opens straight away.
    if (!ride.isWebRide()) {
        emit openRideRequested(ride);
        return true;
    }
    // One question at a time: until it is answered, a further press, even for another ride,
    // reports true and starts nothing.
    if (m_rideAgainPending != 0)
        return true;
    m_rideAgainPending = rideId;
    network::ResumeRideReply* reply = m_services.api->requestResumableRide(ride);
    // The ride is captured by value, since the handlers run after this method has returned.
    connect(reply, &network::NetworkReply::finished, this, [this, reply, ride] {
        reply->deleteLater();
        m_rideAgainPending = 0;
        // Only a point inside the ride can be resumed: past its start and before its last 100 m.
        const double at = reply->resumeDistance();
        // For a ride of 20000 m, a stop at 12000 opens it on the Rides page, while 0 and 19900
        // open it the ordinary way.
        if (reply->resumeAvailable() && at > 0.0 && at < ride.totalDistance() - 100.0) {
            qCInfo(lcHomeGui) << "Home: Ride again" << ride.id() << "has an unfinished ride -- opening it on Rides";
            emit openRideInRidesRequested(ride);
        } else {
            emit openRideRequested(ride);
        }
    });
    // The ride still opens when no answer comes, so the press is not lost. The pending id must be
    // cleared here too, or later presses would be swallowed by the check above.
    connect(reply, &network::NetworkReply::abandoned, this, [this, reply, ride] {
        reply->deleteLater();
        m_rideAgainPending = 0;
        emit openRideRequested(ride);
    });
    return true;
}

void HomeBackend::openUrl(const QString& url)
{
    const QUrl link = QUrl(url, QUrl::TolerantMode);
    // Links that isSiteLink() does not accept for the configured domain are dropped without a
    // message.
    if (ExternalLinks::isSiteLink(link, m_services.websiteDomain))
        m_services.openUrl(link);
}

} // namespace velomira::ridudegui
