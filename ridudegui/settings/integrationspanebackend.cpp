/*
 * Backs the pane that links a rider's account to Strava, TrainingPeaks and intervals.icu. Whether
 * a service is connected is read live from the account handler's saved profile, so nothing here
 * caches it and stateChanged tells the view to read again. Strava and TrainingPeaks work by
 * request signals, with the clients' own signals reporting back; intervals.icu instead uses a
 * typed key that is trimmed, written into the profile and then dropped from the field. A key test
 * runs one at a time and ends in endTest, whether by success, failure or timeout.
 */
#include "ridudegui/settings/integrationspanebackend.h"

#include "network/uploadservices/intervalsicuclient.h"
#include "network/uploadservices/thirdpartyuploadclient.h"
#include "network/velomiraaccounthandler.h"

namespace velomira::ridudegui {

using velomira::config::FullUserProfile;
using velomira::config::SavedUserProfile;
using velomira::network::IntervalsIcuClient;
using velomira::network::ThirdPartyUploadClient;
using velomira::network::VelomiraAccountHandler;

namespace {

// Builds the sentence in three steps: the address goes into both %1 places of the link, then name
// and link go into the sentence, then the sentence into the page. The two-argument arg fills %1
// and %2 in one pass, so a percent sign in the first value is not taken for a placeholder of the
// second.
QString serviceStatusHtml(bool connected, const QString& service, const QString& website)
{
    const QString link = QStringLiteral("<a href=\"https://%1\"><span style=\" text-decoration: underline;\">%1</span></a>")
                             .arg(website);
    const QString sentence = connected
        ? QStringLiteral("Connected with %1, your activities will be uploaded to %2 automatically.")
        : QStringLiteral("Connect with %1 to have your activities upload to %2 automatically.");
    return QStringLiteral("<html><head/><body><p>%1</p></body></html>").arg(sentence.arg(service, link));
}

} // namespace

// The clients may be null: the loop below skips a null one, and the later calls check again. The
// account handler is a reference and must outlive the pane.
IntegrationsPaneBackend::IntegrationsPaneBackend(VelomiraAccountHandler& accountHandler, ThirdPartyUploadClient* strava,
                                                 ThirdPartyUploadClient* trainingPeaks,
                                                 IntervalsIcuClient* intervalsIcu, QObject* parent)
    : SettingsPane(parent)
    , m_accountHandler(accountHandler)
    , m_strava(strava)
    , m_trainingPeaks(trainingPeaks)
    , m_intervalsIcu(intervalsIcu)
{
    // Assigned directly rather than through setStatus, since nothing can be listening to this
    // object's signals during construction.
    if (intervalsIcuConnected())
        m_statusHtml = keySavedHtml();
    m_testTimer.setSingleShot(true);
    m_testTimer.setInterval(kDefaultTestTimeout);
    // A timeout ends the test by the same route as an answer, so the flag and the connections are
    // reset in one place.
    connect(&m_testTimer, &QTimer::timeout, this,
            [this] { endTest(testFailedHtml(tr("intervals.icu did not answer in time."))); });
    // A login may bring in another rider's profile, so text typed before it is dropped and the
    // status is worked out again from the new profile. The base refreshAll is called by its full
    // name because the override's extra step, clearing the key, is already done.
    connect(&m_accountHandler, &VelomiraAccountHandler::userLoginCompleted, this, [this] {
        clearTypedKey();
        setStatus(intervalsIcuConnected() ? keySavedHtml() : QString());
        SettingsPane::refreshAll();
    });
    const std::pair<ThirdPartyUploadClient*, QString> services[] = {
        {strava, QStringLiteral("Strava")}, {trainingPeaks, QStringLiteral("TrainingPeaks")}};
    for (const auto& service : services) {
        ThirdPartyUploadClient* client = service.first;
        const QString name = service.second;
        if (!client)
            continue;
        // Picks the member that belongs to this client. The lambdas capture through this reference
        // and so reach the member itself, not a loop local; with this as the context object, the
        // connections go when the pane does.
        QString& waiting = client == strava ? m_stravaWaitingAddress : m_trainingPeaksWaitingAddress;
        connect(client, &ThirdPartyUploadClient::waitingForBrowser, this, [this, &waiting](const QUrl& address) {
            setWaitingAddress(waiting, address.toString(QUrl::FullyEncoded));
        });
        // Success and abandonment share one pointer type, which lets them sit in one braced list.
        // Both simply end the wait, so the address is emptied.
        for (auto ended :
             {&ThirdPartyUploadClient::authorizationSucceeded, &ThirdPartyUploadClient::authorizationAbandoned})
            connect(client, ended, this, [this, &waiting] { setWaitingAddress(waiting, {}); });
        connect(client, &ThirdPartyUploadClient::authorizationFailed, this,
                [this, &waiting] { setWaitingAddress(waiting, {}); });
        // Chained signal to signal: the view reads the connected flags again once the client
        // reports the end of the connection.
        connect(client, &ThirdPartyUploadClient::disconnected, this, &IntegrationsPaneBackend::stateChanged);
        // Adds the service name, which the client's message lacks as a separate value, and also
        // has the view read the state again after a failure.
        connect(client, &ThirdPartyUploadClient::disconnectFailed, this, [this, name](const QString& message) {
            emit disconnectFailed(name, message);
            emit stateChanged();
        });
    }
}

// Works on whichever member is passed in. Both addresses share one change signal, so the view
// reads both when either changes; setting an equal value emits nothing.
void IntegrationsPaneBackend::setWaitingAddress(QString& address, const QString& value)
{
    if (address == value)
        return;
    address = value;
    emit waitingAddressChanged();
}

bool IntegrationsPaneBackend::signedIn() const
{
    return m_accountHandler.userProfile().hasSavedUserProfile();
}

// Connected means that the profile holds a refresh token. The service itself is not asked, so a
// grant withdrawn over there does not show here until the token goes.
bool IntegrationsPaneBackend::stravaConnected() const
{
    return m_accountHandler.userProfile().savedUserProfile().hasStravaRefreshToken();
}

QString IntegrationsPaneBackend::stravaStatusHtml() const
{
    return serviceStatusHtml(stravaConnected(), QStringLiteral("Strava"), QStringLiteral("www.strava.com"));
}

bool IntegrationsPaneBackend::trainingPeaksConnected() const
{
    return m_accountHandler.userProfile().savedUserProfile().hasTrainingPeaksRefreshToken();
}

QString IntegrationsPaneBackend::trainingPeaksStatusHtml() const
{
    return serviceStatusHtml(trainingPeaksConnected(), QStringLiteral("TrainingPeaks"),
                             QStringLiteral("www.trainingpeaks.com"));
}

// True as soon as a key is stored, tested or not; that is why the saved text asks the rider to run
// the test.
bool IntegrationsPaneBackend::intervalsIcuConnected() const
{
    return m_accountHandler.userProfile().savedUserProfile().hasIntervalsIcuApiKey();
}

QString IntegrationsPaneBackend::keySavedHtml()
{
    return QStringLiteral("<html><body><span style=\"color:#3a8a3a;\">API key saved.</span> Click <b>Test "
                          "Connection</b> to verify it works.</body></html>");
}

QString IntegrationsPaneBackend::testPassedHtml()
{
    return QStringLiteral("<html><body><span style=\"color:#3a8a3a;\">Connection OK.</span> Rides will be uploaded "
                          "to Intervals.icu automatically.</body></html>");
}

QString IntegrationsPaneBackend::emptyKeyHtml()
{
    return QStringLiteral(
        "<html><body><span style=\"color:#a83a3a;\">Paste your API key into the field first.</span></body></html>");
}

// The message comes from outside this class and lands in rich text, so it is escaped: a < becomes
// &lt; and shows as a character instead of starting a tag.
QString IntegrationsPaneBackend::testFailedHtml(const QString& failure)
{
    return QStringLiteral("<html><body><span style=\"color:#a83a3a;\">Connection failed:</span> %1</body></html>")
        .arg(failure.toHtmlEscaped());
}

// Asks for the connection by signal and does nothing else; without a signed-in rider the call is
// silently ignored, as there is no profile for the tokens.
void IntegrationsPaneBackend::connectStrava()
{
    if (signedIn())
        emit requestStravaConnect();
}

void IntegrationsPaneBackend::connectTrainingPeaks()
{
    if (signedIn())
        emit requestTrainingPeaksConnect();
}

// Lets the code that ran the authorization announce its result. The success handler in the
// constructor only clears the waiting address, so the connected flags would otherwise stay stale
// in the view.
void IntegrationsPaneBackend::refreshStateAfterAuth()
{
    emit stateChanged();
}

// First of two steps: this only asks for a confirmation, and confirmStravaDisconnect does the work
// once the rider agrees.
void IntegrationsPaneBackend::disconnectStrava()
{
    if (stravaConnected())
        emit requestStravaDisconnectConfirm();
}

void IntegrationsPaneBackend::disconnectTrainingPeaks()
{
    if (trainingPeaksConnected())
        emit requestTrainingPeaksDisconnectConfirm();
}

void IntegrationsPaneBackend::disconnectIntervalsIcu()
{
    if (intervalsIcuConnected())
        emit requestIntervalsIcuDisconnectConfirm();
}

void IntegrationsPaneBackend::disconnectClient(ThirdPartyUploadClient* client, const QString& serviceName)
{
    // The clients are held in QPointers, which turn null when the object is destroyed, so this
    // covers a client that went away as well as one that was never given.
    if (!client) {
        emit disconnectFailed(serviceName, tr("%1 is not available.").arg(serviceName));
        return;
    }
    // The client withdraws the grant at the service as well as dropping the
    // tokens here; it reports back through disconnected or disconnectFailed.
    client->disconnectService();
}

void IntegrationsPaneBackend::confirmStravaDisconnect()
{
    // Checked again because the connection may have ended while the question was open.
    if (stravaConnected())
        disconnectClient(m_strava, QStringLiteral("Strava"));
}

void IntegrationsPaneBackend::confirmTrainingPeaksDisconnect()
{
    if (trainingPeaksConnected())
        disconnectClient(m_trainingPeaks, QStringLiteral("TrainingPeaks"));
}

void IntegrationsPaneBackend::confirmIntervalsIcuDisconnect()
{
    // Held by value, so the tests and the rebuilt profile below work from one snapshot.
    const FullUserProfile current = m_accountHandler.userProfile();
    if (!current.savedUserProfile().hasIntervalsIcuApiKey())
        return;
    // With a client, the disconnection is left to it. Without one, the key is emptied here and the
    // API part of the profile is carried over unchanged, since the profile is replaced as a whole.
    if (m_intervalsIcu)
        m_intervalsIcu->disconnectService();
    else
        m_accountHandler.replaceUserProfile(
            FullUserProfile(current.apiUserProfile(), current.savedUserProfile().withIntervalsIcuApiKey(QString())));
    m_typedKey.clear();
    setStatus(QString());
    emit intervalsIcuApiKeyChanged();
    emit stateChanged();
}

// Keeps the text in memory only; nothing reaches the profile until saveIntervalsIcuApiKey runs.
// The equality test stops a two-way binding from echoing forever.
void IntegrationsPaneBackend::setIntervalsIcuApiKey(const QString& key)
{
    if (key == m_typedKey)
        return;
    m_typedKey = key;
    emit intervalsIcuApiKeyChanged();
}

void IntegrationsPaneBackend::clearTypedKey()
{
    if (m_typedKey.isEmpty())
        return;
    m_typedKey.clear();
    emit intervalsIcuApiKeyChanged();
}

void IntegrationsPaneBackend::saveIntervalsIcuApiKey()
{
    if (!signedIn())
        return;
    // Pasted keys often bring spaces or a line break: " abc " is stored as "abc", and a field of
    // blanks counts as empty.
    const QString key = m_typedKey.trimmed();
    if (key.isEmpty()) {
        // An empty field over a stored key means nothing new was typed.
        setStatus(intervalsIcuConnected() ? keySavedHtml() : emptyKeyHtml());
        return;
    }
    // Read just before writing, so the replacement keeps the other settings as they are now and
    // changes the key alone.
    const FullUserProfile current = m_accountHandler.userProfile();
    m_accountHandler.replaceUserProfile(
        FullUserProfile(current.apiUserProfile(), current.savedUserProfile().withIntervalsIcuApiKey(key)));
    // Once stored, the key leaves the field: the pane shows it only as saved.
    clearTypedKey();
    setStatus(keySavedHtml());
    emit stateChanged();
}

void IntegrationsPaneBackend::testIntervalsIcuConnection()
{
    // A second press during a test is ignored; otherwise the stored connection handles would be
    // overwritten and the first pair could no longer be disconnected.
    if (m_testInFlight || !signedIn())
        return;
    if (!m_intervalsIcu) {
        setStatus(testFailedHtml(tr("intervals.icu is not available.")));
        return;
    }
    setStatus(tr("Testing connection..."));
    m_testInFlight = true;
    emit intervalsIcuTestInFlightChanged();
    // Connected for this test alone and released in endTest, so results the client reports at
    // other times do not change the status.
    m_testSucceeded = connect(m_intervalsIcu, &IntervalsIcuClient::testConnectionSucceeded, this,
                              [this] { endTest(testPassedHtml()); });
    m_testFailed = connect(m_intervalsIcu, &IntervalsIcuClient::testConnectionFailed, this,
                           [this](const QString& message) { endTest(testFailedHtml(message)); });
    // Started before the request, so an answer that arrives during the call already finds the
    // timer running and can stop it.
    m_testTimer.start();
    m_intervalsIcu->testConnection();
}

// Closes a test from any of its three endings. The connections and the timer go first, so a late
// answer cannot replace the result already shown; a call with no test running stops at the flag.
void IntegrationsPaneBackend::endTest(const QString& statusHtml)
{
    disconnect(m_testSucceeded);
    disconnect(m_testFailed);
    m_testTimer.stop();
    if (!m_testInFlight)
        return;
    m_testInFlight = false;
    emit intervalsIcuTestInFlightChanged();
    setStatus(statusHtml);
}

// Unsaved key text does not survive a refresh; a stored key is not touched.
void IntegrationsPaneBackend::refreshAll()
{
    clearTypedKey();
    SettingsPane::refreshAll();
}

void IntegrationsPaneBackend::setStatus(const QString& html)
{
    if (html == m_statusHtml)
        return;
    m_statusHtml = html;
    emit intervalsIcuStatusHtmlChanged();
}

} // namespace velomira::ridudegui
