/*
 * Keeps the application-wide settings as typed values on top of a text-based store. Single values
 * are read through a short-lived QSettings on the default store, while writes go through this
 * object, so the reading methods can stay const. Modes are stored as words, and a word that is not
 * recognised gives a default. The state of the store has to be noted at start-up before anything
 * is written, because the onboarding answer, and through it the start screen, depends on whether
 * the store was empty then.
 */
#include "config/velomirasettings.h"

#include "util/logging.h"

#include <QDebug>
#include <QMetaEnum>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>
#include <array>
#include <atomic>
#include <utility>

namespace velomira::config {

namespace {

// NotNoted is kept apart from Empty so that onboardingCompleted() can tell "not looked yet" from
// "looked and found nothing". The atomic lets other threads read the state while it is being set.
enum class NotedStore { NotNoted, Empty, HoldsKeys };
std::atomic<NotedStore> notedStore{NotedStore::NotNoted};

// Made at start-up on the GUI thread and taken there once.
SettingsFileReport& startupReport()
{
    // Created on first use and not guarded by a lock, hence the one-thread rule.
    static SettingsFileReport report;
    return report;
}

const QString kTop;
const QString kDisplay = QStringLiteral("display");
const QString kWebApi = QStringLiteral("webApi");
const QString kRide = QStringLiteral("ride");

QString documents()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// Only the application's own file counts: values a deployment supplies in the
// organisation's shared file beneath it do not make an installation set up.
bool storeHoldsAnyKey()
{
    QSettings own;
    own.setFallbacksEnabled(false);
    return !own.allKeys().isEmpty();
}

// Maps a stored text to its enumerator by exact comparison; any other text
// gives the fallback.
template <std::size_t N>
int enumFromText(const QString& text, const std::array<const char*, N>& texts, int fallback)
{
    // The index found is returned as the enumerator's value, so a table must list its texts in the
    // order of the enum.
    for (std::size_t i = 0; i < N; ++i) {
        if (text == QLatin1String(texts[i]))
            return int(i);
    }
    return fallback;
}

// These tables serve both directions: the readers turn a position into an enumerator, the setters
// index with the enumerator. Reordering a table or its enum would give stored words another
// meaning. New entries belong at the end of both.
const std::array<const char*, 5> kMainViewModeTexts{"all", "allProfileOnTop", "videoAndProfile", "videoAndMetrics",
                                                    "videoOnly"};
const std::array<const char*, 5> kProfileModeTexts{"both", "full", "short", "workout", "workoutAndFull"};
const std::array<const char*, 5> kOpacityTexts{"light", "lighter", "normal", "darker", "dark"};

} // namespace

VelomiraSettings::VelomiraSettings() = default;

VelomiraSettings::~VelomiraSettings() = default;

void VelomiraSettings::noteStoreStateAtStartup()
{
    // Must run before the first write of the session: a single key written earlier would make a
    // fresh installation look like one already in use. The temporary QSettings is needed just for
    // the path of the file.
    startupReport() = checkSettingsFile(QSettings().fileName());
    notedStore = storeHoldsAnyKey() ? NotedStore::HoldsKeys : NotedStore::Empty;
}

SettingsFileReport VelomiraSettings::takeStartupReport()
{
    // Leaves a default report behind, so a second call gets an empty one and the same finding is
    // not reported twice.
    return std::exchange(startupReport(), SettingsFileReport());
}

QVariant VelomiraSettings::read(const QString& group, const QString& key, const QVariant& fallback) const
{
    // A separate object starts at the root of the store, so a group or array open on this object
    // cannot shift the key. QSettings objects on the same file share their data within a process,
    // so a value set by write() is visible here at once, before any sync().
    QSettings settings;
    if (!group.isEmpty())
        settings.beginGroup(group);
    return settings.value(key, fallback);
}

bool VelomiraSettings::hasKey(const QString& group, const QString& key) const
{
    QSettings settings;
    if (!group.isEmpty())
        settings.beginGroup(group);
    return settings.contains(key);
}

void VelomiraSettings::write(const QString& group, const QString& key, const QVariant& value)
{
    // The group is opened relative to this object's current one, so no other group may be open
    // when write() is called. Without the matching endGroup() below, the next write would land
    // inside this group: "ui/theme" would become "display/ui/theme".
    if (!group.isEmpty())
        beginGroup(group);
    setValue(key, value);
    if (!group.isEmpty())
        endGroup();
}

QDateTime VelomiraSettings::termsAndConditionsAcceptedDateTime() const
{
    return read(kTop, QStringLiteral("termsAndConditionsAcceptedDateTime"), QDateTime()).toDateTime();
}

void VelomiraSettings::setTermsAndConditionsAcceptedDateTime(const QDateTime& when)
{
    write(kTop, QStringLiteral("termsAndConditionsAcceptedDateTime"), when);
}

QString VelomiraSettings::defaultVideoFolder() const
{
    return documents() + QStringLiteral("/") + QStringLiteral("Velomira/Videos");
}

QStringList VelomiraSettings::videoFolders() const
{
    // The default folder is listed whatever the store holds. The single root key and then the
    // array are added to it.
    QStringList folders{defaultVideoFolder()};
    QSettings settings;
    const QString legacy = settings.value(QStringLiteral("videoFolder")).toString();
    if (!legacy.isEmpty())
        folders.append(legacy);
    const int size = settings.beginReadArray(QStringLiteral("videoFolders"));
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        // Within the array this name stands for "videoFolders/1/videoFolder" when i is 0, since
        // QSettings numbers array entries from 1; it is not the root key read above.
        const QString folder = settings.value(QStringLiteral("videoFolder")).toString();
        if (!folders.contains(folder, Qt::CaseSensitive))
            folders.append(folder);
    }
    settings.endArray();
    // Sorted by character code, so upper-case letters come before lower-case ones and the order
    // does not show when a folder was added.
    std::sort(folders.begin(), folders.end());
    return folders;
}

bool VelomiraSettings::addVideoFolder(const QString& folder)
{
    // The comparison runs against the merged list, so the default folder and the one under the
    // root key are refused too, not just those in the array.
    if (videoFolders().contains(folder, Qt::CaseSensitive))
        return false;
    // Reading the array serves to learn its size, and it must be closed before writing starts.
    // With two folders stored, the size becomes 3 and index 2 is filled, which creates
    // "videoFolders/3/videoFolder" and leaves the first two entries untouched.
    const int size = beginReadArray(QStringLiteral("videoFolders"));
    endArray();
    beginWriteArray(QStringLiteral("videoFolders"), size + 1);
    setArrayIndex(size);
    setValue(QStringLiteral("videoFolder"), folder);
    endArray();
    return true;
}

void VelomiraSettings::removeVideoFolder(const QString& folder)
{
    // The root key has to go before the list is read, or videoFolders() would pick the folder up
    // again from there.
    if (QSettings::contains(QStringLiteral("videoFolder")) && value(QStringLiteral("videoFolder")).toString() == folder)
        remove(QStringLiteral("videoFolder"));
    QStringList folders = videoFolders();
    folders.removeOne(folder);
    // The old array is dropped as a whole because a shorter one would not overwrite its tail:
    // going from three folders to two would leave "videoFolders/3/videoFolder" behind. The
    // rewritten array also takes in the default folder, which the reader then skips as a
    // duplicate.
    remove(QStringLiteral("videoFolders"));
    beginWriteArray(QStringLiteral("videoFolders"), int(folders.size()));
    for (int i = 0; i < folders.size(); ++i) {
        setArrayIndex(i);
        setValue(QStringLiteral("videoFolder"), folders.at(i));
    }
    endArray();
}

QString VelomiraSettings::tcxFolder() const
{
    return read(kTop, QStringLiteral("tcxSaveFolder"), documents() + QStringLiteral("/") + QStringLiteral("Velomira/Rides"))
        .toString();
}

void VelomiraSettings::setTcxFolder(const QString& folder)
{
    // No folder chosen is no change: rides would otherwise be written to the working folder.
    if (folder.isEmpty())
        return;
    write(kTop, QStringLiteral("tcxSaveFolder"), folder);
}

QString VelomiraSettings::screenshotFolder() const
{
    return read(kTop, QStringLiteral("screenshotSaveFolder"),
                documents() + QStringLiteral("/") + QStringLiteral("Velomira/Screenshots"))
        .toString();
}

bool VelomiraSettings::hdVideoEnabled() const
{
    return read(kTop, QStringLiteral("hdVideoEnabled"), true).toBool();
}

void VelomiraSettings::setHdVideoEnabled(bool enabled)
{
    write(kTop, QStringLiteral("hdVideoEnabled"), enabled);
}

bool VelomiraSettings::fourkVideoEnabled() const
{
    return read(kTop, QStringLiteral("4kVideoEnabled"), false).toBool();
}

void VelomiraSettings::set4kVideoEnabled(bool enabled)
{
    write(kTop, QStringLiteral("4kVideoEnabled"), enabled);
}

QByteArray VelomiraSettings::themeId() const
{
    // Empty as long as no theme is stored; applyTheme() answers an empty id with the default
    // theme, so the default is not pinned in the store.
    return read(kTop, QStringLiteral("ui/theme"), QString()).toString().toLatin1();
}

void VelomiraSettings::setThemeId(const QByteArray& id)
{
    write(kTop, QStringLiteral("ui/theme"), QString::fromLatin1(id));
}

bool VelomiraSettings::onboardingCompleted() const
{
    const QString key = QStringLiteral("onboarding/completed");
    // An explicit flag wins over anything noted at start-up. This lookup also sees the shared
    // fallback files, unlike storeHoldsAnyKey(), so a deployment can supply the flag.
    if (hasKey(kTop, key))
        return read(kTop, key, false).toBool();
    // Without a flag, a store that held keys at start-up counts as set up, and one that was empty
    // does not. The noted state keeps that answer steady: a new installation stays "not completed"
    // even after its first run has written other settings.
    switch (notedStore.load()) {
    case NotedStore::Empty:
        return false;
    case NotedStore::HoldsKeys:
        return true;
    case NotedStore::NotNoted:
        break;
    }
    // With nothing noted, the store is examined now, so the answer can change as soon as some key
    // is written.
    return storeHoldsAnyKey();
}

void VelomiraSettings::setOnboardingCompleted(bool completed)
{
    write(kTop, QStringLiteral("onboarding/completed"), completed);
}

QString VelomiraSettings::startScreen() const
{
    const QString stored = read(kTop, QStringLiteral("ui/startScreen"), QString()).toString();
    if (stored == QLatin1String("home") || stored == QLatin1String("rides") || stored == QLatin1String("training")
        || stored == QLatin1String("challenges"))
        return stored;
    // With no valid choice stored, new installations open on "home" and those already set up on
    // "rides".
    return onboardingCompleted() ? QStringLiteral("rides") : QStringLiteral("home");
}

void VelomiraSettings::setStartScreen(const QString& screen)
{
    // "rides" needs no test of its own, because it is also what an unknown name is stored as.
    const bool kept = screen == QLatin1String("home") || screen == QLatin1String("training")
        || screen == QLatin1String("challenges");
    write(kTop, QStringLiteral("ui/startScreen"), kept ? screen : QStringLiteral("rides"));
}

void VelomiraSettings::decideStartScreen()
{
    // Fixes the computed choice in the store. Otherwise a start screen of "home" would turn into
    // "rides" once onboarding is completed. An existing key is left alone, even if its text is not
    // a known screen.
    if (!hasKey(kTop, QStringLiteral("ui/startScreen")))
        setStartScreen(startScreen());
}

bool VelomiraSettings::cloudSyncedDataFolderWarningShown() const
{
    return read(kTop, QStringLiteral("warnings/cloudSyncedDataFolderShown"), false).toBool();
}

void VelomiraSettings::setCloudSyncedDataFolderWarningShown(bool shown)
{
    write(kTop, QStringLiteral("warnings/cloudSyncedDataFolderShown"), shown);
}

bool VelomiraSettings::credentialFileNoticeShown() const
{
    return read(kTop, QStringLiteral("warnings/credentialFileShown"), false).toBool();
}

void VelomiraSettings::setCredentialFileNoticeShown(bool shown)
{
    write(kTop, QStringLiteral("warnings/credentialFileShown"), shown);
}

QString VelomiraSettings::language() const
{
    return read(kTop, QStringLiteral("ui/language"), QStringLiteral("en")).toString();
}

void VelomiraSettings::setLanguage(const QString& language)
{
    // An empty text must not be stored: the "en" fallback applies to a missing key, so language()
    // would return the empty text.
    if (language.isEmpty())
        return;
    write(kTop, QStringLiteral("ui/language"), language);
}

Qt::AspectRatioMode VelomiraSettings::videoAspectRatio() const
{
    const QString text = read(kDisplay, QStringLiteral("aspectRatioMode"), QStringLiteral("KeepAspectRatioByExpanding"))
                             .toString();
    // Any text other than "KeepAspectRatio" means expanding; the setter likewise stores any other
    // mode, Qt::IgnoreAspectRatio included, as expanding.
    return text == QLatin1String("KeepAspectRatio") ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding;
}

void VelomiraSettings::setVideoAspectRatio(Qt::AspectRatioMode mode)
{
    write(kDisplay, QStringLiteral("aspectRatioMode"),
          mode == Qt::KeepAspectRatio ? QStringLiteral("KeepAspectRatio") : QStringLiteral("KeepAspectRatioByExpanding"));
}

QString VelomiraSettings::clientId()
{
    const QString key = QStringLiteral("clientId");
    // Created on the first call and stable afterwards, which is why this getter is not const. The
    // 16 bytes of the UUID become 32 hex digits without dashes or braces.
    if (!hasKey(kTop, key))
        write(kTop, key, QString::fromLatin1(QUuid::createUuid().toRfc4122().toHex()));
    return read(kTop, key, QString()).toString();
}

QString VelomiraSettings::webApiKey() const
{
    return read(kWebApi, QStringLiteral("apiKey"), QStringLiteral(VELOMIRA_WEB_API_KEY)).toString();
}

QString VelomiraSettings::webApiProductionUrl() const
{
    // The macro is the build-time fallback; a value stored in the "webApi" group takes precedence,
    // so an installation can be pointed at another server without a rebuild.
    return read(kWebApi, QStringLiteral("productionUrl"), QStringLiteral(VELOMIRA_WEB_API_URL)).toString();
}

QString VelomiraSettings::webApiStagingUrl() const
{
    return read(kWebApi, QStringLiteral("stagingUrl"), QStringLiteral(VELOMIRA_WEB_API_STAGING_URL)).toString();
}

QString VelomiraSettings::staticFileHostUrl() const
{
    return read(kWebApi, QStringLiteral("staticFileHostUrl"), QStringLiteral("https://static.velomira.com")).toString();
}

QString VelomiraSettings::googleClientId() const
{
    return read(kWebApi, QStringLiteral("googleClientId"), QStringLiteral(VELOMIRA_GOOGLE_CLIENT_ID)).toString();
}

QString VelomiraSettings::googleClientSecret() const
{
    return read(kWebApi, QStringLiteral("googleClientSecret"), QStringLiteral(VELOMIRA_GOOGLE_CLIENT_SECRET))
        .toString();
}

QString VelomiraSettings::googleAuthorizationUrl() const
{
    return read(kWebApi, QStringLiteral("googleAuthorizationUrl"), QStringLiteral(VELOMIRA_GOOGLE_AUTHORIZATION_URL))
        .toString();
}

QString VelomiraSettings::googleTokenUrl() const
{
    return read(kWebApi, QStringLiteral("googleTokenUrl"), QStringLiteral(VELOMIRA_GOOGLE_TOKEN_URL)).toString();
}

VelomiraSettings::RideControlsPlacement VelomiraSettings::rideControlsPlacement() const
{
    // The boolean merely picks the fallback. If it is true and no placement is stored, the
    // controls go below the video; once "over_video" is stored, the boolean no longer matters.
    const bool classic = read(kDisplay, QStringLiteral("classicRideViewLayout"), false).toBool();
    const QString fallback = classic ? QStringLiteral("below_video") : QStringLiteral("over_video");
    const QString text = read(kDisplay, QStringLiteral("rideControlsPlacement"), fallback).toString();
    return text == QLatin1String("below_video") ? BELOW_VIDEO : OVER_VIDEO;
}

void VelomiraSettings::setRideControlsPlacement(int placement)
{
    write(kDisplay, QStringLiteral("rideControlsPlacement"),
          placement == BELOW_VIDEO ? QStringLiteral("below_video") : QStringLiteral("over_video"));
}

bool VelomiraSettings::rideControlsBelowVideo() const
{
    return rideControlsPlacement() == BELOW_VIDEO;
}

QString VelomiraSettings::rideHudTheme() const
{
    const QString key = QStringLiteral("rideHudTheme");
    // Until a theme is stored, the answer follows the controls' placement and changes with it. A
    // stored name is returned unchecked.
    if (hasKey(kDisplay, key))
        return read(kDisplay, key, QString()).toString();
    return rideControlsBelowVideo() ? QStringLiteral("classic") : QStringLiteral("modern");
}

void VelomiraSettings::setRideHudTheme(const QString& theme)
{
    write(kDisplay, QStringLiteral("rideHudTheme"), theme);
}

VelomiraSettings::MainViewMode VelomiraSettings::rideViewMainViewMode() const
{
    const QString text = read(kDisplay, QStringLiteral("mainViewMode"), QStringLiteral("all")).toString();
    return MainViewMode(enumFromText(text, kMainViewModeTexts, ALL));
}

void VelomiraSettings::setRideViewMainViewMode(int mode)
{
    // The range check protects the array access below. ALL is not tested because it is the
    // fallback anyway: a mode of 7 is stored as "all".
    const bool known = mode >= ALL_PROFILE_ON_TOP && mode <= VIDEO_ONLY;
    write(kDisplay, QStringLiteral("mainViewMode"), QLatin1String(kMainViewModeTexts[known ? mode : ALL]));
}

VelomiraSettings::ProfileMode VelomiraSettings::rideViewProfileMode() const
{
    const QString text = read(kDisplay, QStringLiteral("profileMode"), QStringLiteral("both")).toString();
    // The text table is shared with the workout setting, but here just "full" and "short" are
    // accepted; "workout" under this key reads as BOTH. The setter applies the same restriction
    // before it indexes the table.
    if (text == QLatin1String("full"))
        return FULL;
    if (text == QLatin1String("short"))
        return SHORT;
    return BOTH;
}

void VelomiraSettings::setRideViewProfileMode(int mode)
{
    const ProfileMode stored = (mode == SHORT || mode == FULL) ? ProfileMode(mode) : BOTH;
    write(kDisplay, QStringLiteral("profileMode"), QLatin1String(kProfileModeTexts[stored]));
}

VelomiraSettings::ProfileMode VelomiraSettings::rideViewWorkoutProfileMode() const
{
    // Workouts have their own key, so a choice made there does not alter the profile of ordinary
    // rides. "both" and "short" are not valid here and read as WORKOUT.
    const QString text = read(kDisplay, QStringLiteral("profileModeWorkout"), QStringLiteral("workout")).toString();
    if (text == QLatin1String("full"))
        return FULL;
    if (text == QLatin1String("workoutAndFull"))
        return WORKOUT_AND_FULL;
    return WORKOUT;
}

void VelomiraSettings::setRideViewWorkoutProfileMode(int mode)
{
    const ProfileMode stored = (mode == WORKOUT_AND_FULL || mode == FULL) ? ProfileMode(mode) : WORKOUT;
    write(kDisplay, QStringLiteral("profileModeWorkout"), QLatin1String(kProfileModeTexts[stored]));
}

VelomiraSettings::MapMode VelomiraSettings::rideViewMapMode() const
{
    const QString text = read(kDisplay, QStringLiteral("mapMode"), QStringLiteral("off")).toString();
    return text == QLatin1String("street") ? STREET : OFF;
}

void VelomiraSettings::setRideViewMapMode(int mode)
{
    // Any mode other than OFF is stored as "street", whereas the reader takes any text other than
    // "street" as OFF.
    write(kDisplay, QStringLiteral("mapMode"), mode == OFF ? QStringLiteral("off") : QStringLiteral("street"));
}

QString VelomiraSettings::rideMapSize() const
{
    const QString text = read(kDisplay, QStringLiteral("rideMapSize"), QStringLiteral("small")).toString();
    // The setter stores whatever it is given, so the check happens on reading: a stored "huge"
    // gives "small".
    if (text == QLatin1String("medium") || text == QLatin1String("large"))
        return text;
    return QStringLiteral("small");
}

void VelomiraSettings::setRideMapSize(const QString& size)
{
    write(kDisplay, QStringLiteral("rideMapSize"), size);
}

VelomiraSettings::LayoutOrientation VelomiraSettings::orientationMetricsBar() const
{
    const QString text =
        read(kDisplay, QStringLiteral("layoutOrientationMetricsBar"), QStringLiteral("horizontal_bottom")).toString();
    return text == QLatin1String("vertical_left") ? VERTICAL_LEFT : HORIZONTAL_BOTTOM;
}

void VelomiraSettings::setOrientationMetricsBar(int orientation)
{
    write(kDisplay, QStringLiteral("layoutOrientationMetricsBar"),
          orientation == VERTICAL_LEFT ? QStringLiteral("vertical_left") : QStringLiteral("horizontal_bottom"));
}

VelomiraSettings::MetricsOpacity VelomiraSettings::metricsOpacity() const
{
    // Two different defaults meet here: a missing key counts as "lighter", while a text that is
    // not in the table gives NORMAL.
    const QString text = read(kDisplay, QStringLiteral("metrics_opacity"), QStringLiteral("lighter")).toString();
    return MetricsOpacity(enumFromText(text, kOpacityTexts, NORMAL));
}

void VelomiraSettings::setMetricsOpacity(int opacity)
{
    // Keeps the index inside the table; a value outside LIGHT to DARK is stored as "normal".
    const bool known = opacity >= LIGHT && opacity <= DARK;
    write(kDisplay, QStringLiteral("metrics_opacity"), QLatin1String(kOpacityTexts[known ? opacity : NORMAL]));
}

void VelomiraSettings::sync()
{
    // QSettings::sync() is not virtual, so a call through a QSettings pointer or reference
    // bypasses this method and its log line. The status is read afterwards so that it covers this
    // sync.
    QSettings::sync();
    const char* statusName = QMetaEnum::fromType<QSettings::Status>().valueToKey(status());
    // Logs the file of this object beside the one a default QSettings opens, which is where read()
    // looks. If the two paths differ, written values would not be found again.
    qInfo().noquote() << "SETTINGSDIAG: sync() status=" << statusName << " sharedFile=" << fileName()
                      << " probeFile=" << QSettings().fileName();
}

} // namespace velomira::config
