#include "maingui/shellstatusbackend.h"

#include "config/sensorconfiguration.h"
#include "sensor/isensorhub.h"
#include "tests/support/testenvironment.h"

#include <QSignalSpy>
#include <QTest>

using velomira::ant::AntSensorType;
using velomira::config::BleTrainerProtocol;
using velomira::config::FullUserProfile;
using velomira::config::NamedSensorConfigurationGroup;
using velomira::config::SensorConfiguration;
using velomira::config::SensorMap;
using velomira::model::LiveSession;
using velomira::ridudegui::ShellStatusBackend;
using velomira::ridudegui::UploadRecoveryAccess;

namespace {

// Adds nothing but the inherited constructors. It can be instantiated, so ISensorHub has no pure
// virtual functions; one added there must be implemented here before the tests build again. Tests
// emit its signals from outside, which works because Qt signals are public members.
class FakeHub : public velomira::sensor::ISensorHub
{
public:
    using ISensorHub::ISensorHub;
};

// Saves the sensors as one group and then selects that group by its name. Tests call it before
// they build the backend, so the configuration is in place when the backend is created.
void storeGroup(const SensorMap& sensors)
{
    const NamedSensorConfigurationGroup group(QStringLiteral("bike"), sensors, velomira::config::MEASURED_POWER);
    NamedSensorConfigurationGroup::addNamedSensorConfigurationGroup(group);
    NamedSensorConfigurationGroup::saveSelectedConfigurationGroup(group.name());
}

// An ANT sensor is identified by its device number, a Bluetooth sensor by its address, as in ble()
// below. Both kinds are described with an AntSensorType.
SensorConfiguration ant(AntSensorType type, int device) { return SensorConfiguration(type, device, {}); }
SensorConfiguration ble(AntSensorType type, const QString& address)
{
    return SensorConfiguration(type, address, QStringLiteral("Device"), BleTrainerProtocol{});
}

// Answers for the upload recovery and counts the retries asked of it. The callables from access()
// capture this, so the object must neither move nor die while a backend holds them. Tests declare
// it before the backend, since locals are destroyed in reverse order.
struct Uploads
{
    bool unfinished = false;
    int retries = 0;
    UploadRecoveryAccess access()
    {
        // The first callable reads the flag at each call, so a test can change the answer after
        // the backend is built.
        return {[this] { return unfinished; }, [this] { ++retries; }};
    }
};

} // namespace

class TestShellStatus : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void readingsLightOnlyConfiguredDevices_data();
    void readingsLightOnlyConfiguredDevices();
    void lightFallsDarkAfterTheWindow();
    void valueTextFollowsReadings();
    void trainerFollowsPowerOfTheSameDevice_data();
    void trainerFollowsPowerOfTheSameDevice();
    void adapterRemovalDarkensAntLightsOnly();
    void ridersCountTheRider();
    void manualRetryReportsOnce_data();
    void manualRetryReportsOnce();
    void failureOutsideARetryReportsNothing();
    void feedbackLinks();
    void rideStorageIsToldUntilStored();
    void ridesNotStoredAreToldWithATryAgain();

private:
    // Constructed with the test object, so it exists before init() first reads the settings.
    velomira::test::TestEnvironment m_env;
};

// Qt Test runs this before each test function and again before each data row, so a group stored
// for one row cannot configure sensors for the next.
void TestShellStatus::init()
{
    for (const auto& [name, group] : NamedSensorConfigurationGroup::readFromSettings(false))
        NamedSensorConfigurationGroup::removeConfigurationGroup(name);
}

// The test stores power meter 11 and trainer 17. Type and number must match the same entry: a
// SMART_TRAINER reading from 11 stays dark although 11 is a configured number, because the trainer
// entry says 17.
void TestShellStatus::readingsLightOnlyConfiguredDevices_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("lit");
    QTest::newRow("configured power meter") << 11 << int(AntSensorType::POWER) << true;
    QTest::newRow("another rider's meter") << 12 << int(AntSensorType::POWER) << false;
    QTest::newRow("trainer power against the trainer entry") << 17 << int(AntSensorType::SMART_TRAINER) << true;
    QTest::newRow("trainer type, power meter's number") << 11 << int(AntSensorType::SMART_TRAINER) << false;
}

void TestShellStatus::readingsLightOnlyConfiguredDevices()
{
    QFETCH(int, device);
    QFETCH(int, type);
    QFETCH(bool, lit);
    storeGroup({{AntSensorType::POWER, ant(AntSensorType::POWER, 11)},
                {AntSensorType::SMART_TRAINER, ant(AntSensorType::SMART_TRAINER, 17)}});
    FakeHub hub;
    Uploads uploads;
    ShellStatusBackend status(nullptr, nullptr, uploads.access(), &hub, nullptr, {}, nullptr);
    // Visibility follows from the configuration alone: no reading has arrived yet, and no heart
    // rate sensor is stored.
    QVERIFY(status.powerSensor()->visible());
    QVERIFY(!status.hrSensor()->visible());
    emit hub.powerReceived(device, AntSensorType(type), 200);
    QCOMPARE(status.powerSensor()->active(), lit);
    // A reading from a foreign device must leave no text behind either, not only a dark light.
    QCOMPARE(status.powerSensor()->valueText(), lit ? QStringLiteral("200 W") : QString());
}

void TestShellStatus::lightFallsDarkAfterTheWindow()
{
    storeGroup({{AntSensorType::HEART_RATE, ant(AntSensorType::HEART_RATE, 5)}});
    FakeHub hub;
    ShellStatusBackend status(nullptr, nullptr, {}, &hub, nullptr, {}, nullptr);
    auto* light = status.hrSensor();
    QSignalSpy activeSpy(light, &velomira::ridudegui::SensorLightIndicator::activeChanged);
    emit hub.heartRateReceived(5, AntSensorType::HEART_RATE, 140);
    emit hub.heartRateReceived(5, AntSensorType::HEART_RATE, 141);
    // The second reading finds the light already on, so it emits no further change.
    QCOMPARE(activeSpy.count(), 1);
    QVERIFY(light->timerRunning());
    // Returns at the next activeChanged, here the light going out. The extra 2000 ms give a slow
    // machine room before the wait counts as failed.
    QVERIFY(activeSpy.wait(velomira::ridudegui::SensorLightIndicator::ACTIVITY_WINDOW_MS + 2000));
    QVERIFY(!light->active());
    QVERIFY(light->valueText().isEmpty());
}

void TestShellStatus::valueTextFollowsReadings()
{
    storeGroup({{AntSensorType::CADENCE, ant(AntSensorType::CADENCE, 3)}});
    FakeHub hub;
    ShellStatusBackend status(nullptr, nullptr, {}, &hub, nullptr, {}, nullptr);
    auto* light = status.cadenceSensor();
    QSignalSpy textSpy(light, &velomira::ridudegui::SensorLightIndicator::valueTextChanged);
    // A zero before any real reading shows no text. After 90 the same zero is a value: the text
    // goes from empty to 90 rpm, stays for the repeated 90, then becomes 0 rpm, which makes two
    // changes for four readings.
    emit hub.cadenceReceived(3, AntSensorType::CADENCE, 0);
    QCOMPARE(light->valueText(), QString());
    emit hub.cadenceReceived(3, AntSensorType::CADENCE, 90);
    emit hub.cadenceReceived(3, AntSensorType::CADENCE, 90);
    emit hub.cadenceReceived(3, AntSensorType::CADENCE, 0);
    QCOMPARE(light->valueText(), QStringLiteral("0 rpm"));
    QCOMPARE(textSpy.count(), 2);
}

// The trainer light may follow a plain power reading only if both entries name the same device.
// For ANT the numbers decide, 40 and 40 against 40 and 41.
void TestShellStatus::trainerFollowsPowerOfTheSameDevice_data()
{
    QTest::addColumn<SensorConfiguration>("power");
    QTest::addColumn<SensorConfiguration>("trainer");
    QTest::addColumn<int>("device");
    QTest::addColumn<bool>("trainerLit");
    QTest::newRow("same ANT device") << ant(AntSensorType::POWER, 40) << ant(AntSensorType::SMART_TRAINER, 40) << 40
                                     << true;
    QTest::newRow("different ANT devices") << ant(AntSensorType::POWER, 40) << ant(AntSensorType::SMART_TRAINER, 41)
                                           << 40 << false;
    // Both Bluetooth rows send device number 0, so the number cannot tell the devices apart and
    // the configured addresses decide.
    QTest::newRow("same Bluetooth address") << ble(AntSensorType::POWER, "AA:BB")
                                            << ble(AntSensorType::SMART_TRAINER, "AA:BB") << 0 << true;
    QTest::newRow("other Bluetooth address") << ble(AntSensorType::POWER, "AA:BB")
                                             << ble(AntSensorType::SMART_TRAINER, "AA:CC") << 0 << false;
}

void TestShellStatus::trainerFollowsPowerOfTheSameDevice()
{
    QFETCH(SensorConfiguration, power);
    QFETCH(SensorConfiguration, trainer);
    QFETCH(int, device);
    QFETCH(bool, trainerLit);
    storeGroup({{AntSensorType::POWER, power}, {AntSensorType::SMART_TRAINER, trainer}});
    FakeHub hub;
    ShellStatusBackend status(nullptr, nullptr, {}, &hub, nullptr, {}, nullptr);
    emit hub.powerReceived(device, AntSensorType::POWER, 150);
    // The power light comes on in each row, so a dark trainer light means the devices differ and
    // not that the reading was lost.
    QVERIFY(status.powerSensor()->active());
    QCOMPARE(status.trainerSensor()->active(), trainerLit);
}

void TestShellStatus::adapterRemovalDarkensAntLightsOnly()
{
    storeGroup({{AntSensorType::HEART_RATE, ant(AntSensorType::HEART_RATE, 5)},
                {AntSensorType::POWER, ble(AntSensorType::POWER, "AA:BB")}});
    FakeHub antHub;
    FakeHub bleHub;
    // The ANT hub goes in before the Bluetooth hub; swapping them would attach the readings to the
    // wrong adapter.
    ShellStatusBackend status(nullptr, nullptr, {}, &antHub, &bleHub, {}, nullptr);
    bool present = true;
    // The callback reads the local variable by reference, so setting present below is enough to
    // unplug the adapter.
    status.setAntAdapterPresence([&] { return present; });
    emit antHub.heartRateReceived(5, AntSensorType::HEART_RATE, 120);
    emit bleHub.powerReceived(0, AntSensorType::POWER, 180);
    // A change notice while the adapter is still present must leave the lights alone.
    status.handleAntAdapterPresentChanged();
    QVERIFY(status.hrSensor()->active());
    present = false;
    status.handleAntAdapterPresentChanged();
    QVERIFY(!status.hrSensor()->active());
    QVERIFY(status.hrSensor()->valueText().isEmpty());
    // The power meter is a Bluetooth sensor, so losing the ANT adapter does not touch it.
    QVERIFY(status.powerSensor()->active());
}

void TestShellStatus::ridersCountTheRider()
{
    ShellStatusBackend status(nullptr, nullptr, {}, nullptr, nullptr, {}, nullptr);
    // With no sessions at all the count is 1, the rider at this program.
    QCOMPARE(status.ridersOnline(), 1);
    QCOMPARE(status.ridersRiding(), 0);
    QSignalSpy spy(&status, &ShellStatusBackend::ridersChanged);
    const LiveSession idle(1, 10, QStringLiteral("A"), std::nullopt);
    const LiveSession riding(2, 11, QStringLiteral("B"), 42);
    // Three sessions plus the rider give 4 online. Only the session with a value in its last
    // argument counts as riding.
    status.handleLiveSessionsChanged({idle, riding, idle});
    QCOMPARE(status.ridersOnline(), 4);
    QCOMPARE(status.ridersRiding(), 1);
    // The same sessions in another order give the same counts, so no second signal follows. The
    // first call changed both counts and still emitted once.
    status.handleLiveSessionsChanged({riding, idle, idle});
    QCOMPARE(spy.count(), 1);
}

// A result is reported unless the retry uploaded something and left nothing unfinished. It is an
// error exactly when something is still unfinished. In the first row no result is expected, so its
// error flag goes unchecked.
void TestShellStatus::manualRetryReportsOnce_data()
{
    QTest::addColumn<bool>("stillUnfinished");
    QTest::addColumn<bool>("uploadedNow");
    QTest::addColumn<int>("results");
    QTest::addColumn<bool>("isError");
    QTest::newRow("all uploaded now") << false << true << 0 << false;
    QTest::newRow("nothing was left") << false << false << 1 << false;
    QTest::newRow("some still unfinished") << true << true << 1 << true;
    QTest::newRow("nothing uploaded, some unfinished") << true << false << 1 << true;
}

void TestShellStatus::manualRetryReportsOnce()
{
    QFETCH(bool, stillUnfinished);
    QFETCH(bool, uploadedNow);
    QFETCH(int, results);
    QFETCH(bool, isError);
    Uploads uploads;
    // Set before the backend is built, since the retry has to be visible from the start.
    uploads.unfinished = true;
    ShellStatusBackend status(nullptr, nullptr, uploads.access(), nullptr, nullptr, {}, nullptr);
    QVERIFY(status.retryUploadsVisible());
    QSignalSpy resultSpy(&status, &ShellStatusBackend::retryUploadsResult);
    status.retryFailedUploads();
    QCOMPARE(uploads.retries, 1);
    QVERIFY(!status.retryUploadsEnabled());
    // The answer changes before the finish is handled, because the backend takes its new
    // visibility and its result from it.
    uploads.unfinished = stillUnfinished;
    status.handleUploadsFinished(uploadedNow);
    // A second finish without a new retry must add no result; it belongs to ordinary uploading.
    status.handleUploadsFinished(uploadedNow);
    QVERIFY(status.retryUploadsEnabled());
    QCOMPARE(status.retryUploadsVisible(), stillUnfinished);
    QCOMPARE(resultSpy.count(), results);
    if (results) {
        // The result signal carries its text as the second argument and the error flag as the
        // third. Only an error text links to the integration settings.
        QCOMPARE(resultSpy.first().at(2).toBool(), isError);
        QCOMPARE(resultSpy.first().at(1).toString().contains("velomira:settings/integrations"), isError);
    }
}

void TestShellStatus::failureOutsideARetryReportsNothing()
{
    Uploads uploads;
    ShellStatusBackend status(nullptr, nullptr, uploads.access(), nullptr, nullptr, {}, nullptr);
    QSignalSpy resultSpy(&status, &ShellStatusBackend::retryUploadsResult);
    QSignalSpy visibleSpy(&status, &ShellStatusBackend::retryUploadsVisibleChanged);
    // Uploads begin with nothing unfinished, so the retry turns visible only through the failure
    // handled next, and that counts as one change.
    uploads.unfinished = true;
    status.handleUploadFailed();
    QVERIFY(status.retryUploadsVisible());
    QCOMPARE(visibleSpy.count(), 1);
    QCOMPARE(resultSpy.count(), 0);
}

void TestShellStatus::feedbackLinks()
{
    // Both links are built by appending a path to the address given to the constructor.
    ShellStatusBackend status(nullptr, nullptr, {}, nullptr, nullptr, QStringLiteral("https://example.org"), nullptr);
    QCOMPARE(status.feedbackUrl(), QStringLiteral("https://example.org/feedback"));
    QCOMPARE(status.issueUrl(), QStringLiteral("https://example.org/issue"));
}

// Rides that wait for the database are told before the database's own wait,
// and the window hears of each change once; nothing is said once all is stored.
void TestShellStatus::rideStorageIsToldUntilStored()
{
    ShellStatusBackend status(nullptr, nullptr, {}, nullptr, nullptr, {}, nullptr);
    QSignalSpy changed(&status, &ShellStatusBackend::rideStorageNoticeChanged);
    QVERIFY(status.rideStorageNotice().isEmpty());
    // Each step sets the state and gives the total of signals so far. When the database stops
    // waiting but one ride still does, the notice stays the same and the total stays at 2. The
    // number and the word rides are joined by a no-break space.
    const struct
    {
        bool databaseWaiting;
        int ridesWaiting;
        const char* says;
        int changes;
    } steps[] = {
        {true, 0, "Rides you ride now are kept", 1},
        {true, 1, "Your ride is not stored yet", 2},
        {false, 1, "Your ride is not stored yet", 2},
        {false, 2, "2\u00a0rides are not stored yet", 3},
        {false, 0, "", 4},
        {false, 0, "", 4},
    };
    for (const auto& step : steps) {
        status.setRideStorage(step.databaseWaiting, step.ridesWaiting);
        // An empty expectation needs its own check, because any string contains the empty one and
        // contains() would pass for every notice.
        if (QByteArray(step.says).isEmpty())
            QVERIFY(status.rideStorageNotice().isEmpty());
        else
            QVERIFY2(status.rideStorageNotice().contains(step.says), qPrintable(status.rideStorageNotice()));
        QCOMPARE(changed.count(), step.changes);
    }
}

// The rides the database did not take are told until they are stored, and
// the rider's Try Again reaches whoever holds them.
void TestShellStatus::ridesNotStoredAreToldWithATryAgain()
{
    ShellStatusBackend status(nullptr, nullptr, {}, nullptr, nullptr, {}, nullptr);
    QSignalSpy changed(&status, &ShellStatusBackend::unstoredRidesNoticeChanged);
    int tries = 0;
    status.setUnstoredRidesStore([&tries] { ++tries; });
    QVERIFY(status.unstoredRidesNotice().isEmpty());
    status.setUnstoredRides(QStringLiteral("Your ride Alpe is not stored yet."));
    status.setUnstoredRides(QStringLiteral("Your ride Alpe is not stored yet."));
    QCOMPARE(changed.count(), 1);
    // Calls the method by name through the meta-object, so it must stay a slot or be invokable;
    // invokeMethod returns false when the name is not found.
    QVERIFY(QMetaObject::invokeMethod(&status, "storeUnstoredRides"));
    QCOMPARE(tries, 1);
    status.setUnstoredRides(QString());
    QCOMPARE(changed.count(), 2);
    QVERIFY(status.unstoredRidesNotice().isEmpty());
}

// The test class is declared in a source file rather than a header, so moc's output has to be
// included after it.
QTEST_MAIN(TestShellStatus)
#include "tst_shellstatus.moc"
