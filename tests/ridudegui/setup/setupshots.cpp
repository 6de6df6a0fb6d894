// The set-up dialogs in their states: sensor configuration, the Bluetooth
// and video tests, the first-run wizard, the terms and the sign-in dialog.
#include "screenshots/shotregistry.h"

#include "ant/channelid.h"
#include "ant/continuousscanningantcentraldispatch.h"
#include "config/apiuserprofile.h"
#include "config/credentialstore.h"
#include "config/profilesettings.h"
#include "config/sensorconfiguration.h"
#include "config/velomirasettings.h"
#include "importer/rideetaestimator.h"
#include "model/videoinformation.h"
#include "network/velomiraaccounthandler.h"
#include "network/velomiraapiclient.h"
#include "ridudegui/setup/addsensorconfigdialogbackend.h"
#include "ridudegui/setup/blescandialogbackend.h"
#include "ridudegui/setup/downloadtestdialogbackend.h"
#include "ridudegui/setup/firstrunwizardbackend.h"
#include "ridudegui/setup/logindialogbackend.h"
#include "ridudegui/setup/termsandconditionsdialogbackend.h"
#include "tests/support/ant/fakeantstick.h"
#include "tests/support/ble/fakeperipheral.h"
#include "tests/support/layout/layoutcheck.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceInfo>
#include <QBluetoothUuid>
#include <QJsonObject>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QStringList>

#include <functional>
#include <memory>

using velomira::ridudegui::FirstRunWizardBackend;

namespace {

// A Bluetooth stack of the catalogue's own that finds nothing by itself.
velomira::ble::test::FakeBleEnvironment& fakeBluetooth()
{
    // One stack for the Bluetooth test and the sensor dialog in all their states. It is made at
    // the first call, not before main(), when the registration at the end of this file runs.
    static velomira::ble::test::FakeBleEnvironment environment;
    return environment;
}

// Settings the shown back-ends need and nothing reads back.
velomira::config::VelomiraSettings& shotSettings()
{
    // The whole catalogue shares this one object, so what one state changes in it the next one
    // sees. That is why wizard() puts the download region back after its picture.
    static velomira::config::VelomiraSettings unused;
    return unused;
}

// An account handler of the catalogue's own, nobody signed in, whose web
// client points nowhere, and the dialog's back-end made over it.
class ShotAccounts : public QObject
{
public:
    explicit ShotAccounts(QObject* parent)
        : QObject(parent)
    {
        profiles = std::make_unique<velomira::config::ProfileSettings>(credentials);
        // The client and the handler need each other. The client gets a function that looks up the
        // handler when called, so it must not be called before the next statement has run. The
        // spelled-out return type keeps the profile a reference, where a deduced one would make a
        // copy.
        api = std::make_unique<velomira::network::VelomiraApiClient>(
            false, shotSettings(),
            [this]() -> const velomira::config::FullUserProfile& { return handler->userProfile(); });
        handler = std::make_unique<velomira::network::VelomiraAccountHandler>(*api, *profiles, shotSettings());
        estimator = std::make_unique<velomira::util::RideEtaEstimator>([this] { return handler->userProfile(); });
    }

    // Declared first because members are destroyed from the last to the first: the store outlives
    // the profile settings made over it, and those outlive the handler.
    velomira::config::MemoryCredentialStore credentials;
    std::unique_ptr<velomira::config::ProfileSettings> profiles;
    std::unique_ptr<velomira::network::VelomiraApiClient> api;
    std::unique_ptr<velomira::network::VelomiraAccountHandler> handler;
    std::unique_ptr<velomira::util::RideEtaEstimator> estimator;
    // Made over the handler, so it goes before it.
    std::unique_ptr<QObject> backend;
};

// The sign-in dialog's back-end showing the given status; it signs nobody in.
class ShownSignIn : public velomira::ridudegui::LoginDialogBackend
{
public:
    ShownSignIn(velomira::network::VelomiraAccountHandler* accounts, const QString& status, const QString& tone,
                bool signInEnabled)
        : LoginDialogBackend(accounts)
    {
        // The base class constructor has already run, so these values replace the ones it set.
        // They are written straight to the fields without a signal, so they have to be in place
        // before the scene reads them.
        m_statusText = status;
        m_statusTone = tone;
        m_signInEnabled = signInEnabled;
    }
};

// The Bluetooth test bench's back-end showing the given state, over a
// Bluetooth stack of its own that finds nothing. "devices" lists three.
class ShownBleScan : public velomira::ridudegui::BleScanDialogBackend
{
public:
    ShownBleScan(const QVariantMap& shown, QObject* parent)
        : BleScanDialogBackend(parent, fakeBluetooth().context())
    {
        // The field's current value is the fallback, so a key missing from the map keeps what the
        // base class set. An empty map therefore shows the dialog as it opens.
        const auto text = [&](const char* name, QString& field) { field = shown.value(name, field).toString(); };
        const auto flag = [&](const char* name, bool& field) { field = shown.value(name, field).toBool(); };
        text("statusText", m_status);
        flag("scanButtonEnabled", m_scanEnabled);
        // Has to come after statusText: without an adapter the base class's own text replaces
        // whatever the map gave. The no-adapter state relies on this, as its map still holds the
        // "Connected" line of the defaults.
        flag("hasAdapter", m_hasAdapter);
        if (!m_hasAdapter)
            m_status = noAdapterText();
        flag("connectButtonEnabled", m_connectEnabled);
        flag("disconnectButtonEnabled", m_disconnectEnabled);
        flag("ftmsControlVisible", m_panelVisible);
        flag("ftmsControlEnabled", m_panelEnabled);
        if (shown.value("devices").toBool()) {
            // The first name carries markup, so the picture tells whether the list draws names as
            // plain text, and the third device has no name at all. currentDeviceIndex counts in
            // this order: 0 is the trainer, 1 the strap.
            m_devices = {QBluetoothDeviceInfo(QBluetoothAddress(QStringLiteral("C0:FF:EE:00:00:02")),
                                              QStringLiteral("Garage <b>Trainer</b>"), 0),
                         QBluetoothDeviceInfo(QBluetoothAddress(QStringLiteral("C0:FF:EE:00:00:01")),
                                              QStringLiteral("Strap"), 0),
                         QBluetoothDeviceInfo(QBluetoothAddress(QStringLiteral("C0:FF:EE:00:00:03")), QString(), 0)};
        }
        m_currentIndex = shown.value("currentDeviceIndex", m_currentIndex).toInt();
        // Entry i fills m_values[i], so the names must keep the order of that array, and the 7 in
        // the loop must follow if one is added.
        const char* values[] = {"bpmValue",      "powerValue",    "cadenceValue", "speedValue",
                                "wheelRpmValue", "distanceValue", "elapsedValue"};
        for (int i = 0; i < 7; ++i)
            text(values[i], m_values[i]);
    }
};

// The video settings test's back-end showing the given state; it measures nothing.
class ShownDownloadTest : public velomira::ridudegui::DownloadTestDialogBackend
{
public:
    ShownDownloadTest(const QVariantMap& shown, QObject* parent)
        : DownloadTestDialogBackend(shotSettings(), {}, parent)
    {
        // Missing keys fall back to the field's own value, as in ShownBleScan.
        const auto text = [&](const char* name, QString& field) { field = shown.value(name, field).toString(); };
        m_startButtonEnabled = shown.value("startButtonEnabled", m_startButtonEnabled).toBool();
        m_okButtonEnabled = shown.value("okButtonEnabled", m_okButtonEnabled).toBool();
        text("currentDownloadRegionText", m_currentDownloadRegionText);
        text("currentSpeedText", m_currentSpeedText);
        m_testProgressPercent = shown.value("testProgressPercent", m_testProgressPercent).toInt();
        text("europeSpeedText", m_europeSpeedText);
        text("northAmericaSpeedText", m_northAmericaSpeedText);
        text("bestDownloadRegionText", m_bestDownloadRegionText);
        text("decodingStatusText", m_decodingStatusText);
        m_decodingProgressPercent = shown.value("decodingProgressPercent", m_decodingProgressPercent).toInt();
        text("decodingSpeedText", m_decodingSpeedText);
        text("optimalVideoQualityText", m_optimalVideoQualityText);
    }
};

// The sensor configuration dialog's back-end over an ANT+ dispatch on the
// fake stick (plugged in, so "Found") and the catalogue's Bluetooth stack;
// what it lists comes the way the dispatch and the scan announce sensors.
class ShownSensorConfig : public velomira::ridudegui::AddSensorConfigDialogBackend
{
public:
    using Dispatch = velomira::ant::ContinuousScanningAntCentralDispatch;

    ShownSensorConfig(Dispatch* dispatch, bool fixedPower, QObject* parent)
        : AddSensorConfigDialogBackend(dispatch, rider(fixedPower), {}, parent, fakeBluetooth().context())
        , m_antDispatch(dispatch)
    {
        // The dispatch becomes a child and is deleted with the dialog. QObject deletes children in
        // its own destructor, which runs after the back-end's, so the dispatch is still there
        // while the back-end cleans up.
        dispatch->setParent(this);
    }

    static ShownSensorConfig* open(bool fixedPower, QObject* parent)
    {
        // The base class constructor takes the dispatch, so it has to be made and initialised
        // before the dialog. That is why states go through this function and not through the
        // constructor.
        auto* dispatch = new Dispatch(shotSettings(), std::make_shared<velomira::ant::test::FakeAntStick>());
        dispatch->initialize();
        return new ShownSensorConfig(dispatch, fixedPower, parent);
    }

    // The garage: a Bluetooth trainer that also measures power, a Bluetooth
    // belt, and an ANT+ trainer with a cadence sensor.
    void findTheGarage()
    {
        // The states pick sensors by their position in the dialog's lists, and those lists are
        // filled from these announcements. Adding a sensor here can change what an index such as 1
        // selects.
        findBle(QStringLiteral("C0:FF:EE:00:00:02"), QStringLiteral("Garage <i>Trainer</i>"),
                {QBluetoothUuid(quint16(0x1818)), QBluetoothUuid(quint16(0x1826)),
                 QBluetoothUuid(QStringLiteral("{6e40fec1-b5a3-f393-e0a9-e50e24dcca9e}"))});
        findBle(QStringLiteral("C0:FF:EE:00:00:01"), QStringLiteral("Chest <b>Strap</b>"),
                {QBluetoothUuid(quint16(0x180D))});
        // The ANT+ trainer is one device in two roles: the same number 4242 is announced as a
        // power meter and as a smart trainer. The product information follows the find it belongs
        // to.
        for (const auto type : {velomira::ant::AntSensorType::POWER, velomira::ant::AntSensorType::SMART_TRAINER}) {
            emit m_antDispatch->sensorFound(4242, type);
            emit m_antDispatch->productInformationReceived(velomira::ant::ChannelId(4242, type, 5),
                                                           velomira::ant::ProductInformation(32, 7));
        }
        emit m_antDispatch->sensorFound(31, velomira::ant::AntSensorType::CADENCE);
    }

    // Kept apart from the garage because the virtual wheel state alone wants a speed sensor.
    void findAntSpeedSensor() { emit m_antDispatch->sensorFound(8, velomira::ant::AntSensorType::SPEED); }

    void askToReplace(const QString& name)
    {
        // Puts the question up directly, without a save and without a stored configuration of that
        // name. The signal is needed because the field is written past any setter.
        m_overwriteName = name;
        emit overwriteNameChanged();
    }

private:
    static const velomira::config::FullUserProfile& rider(bool fixedPower)
    {
        // The two riders differ in accessLevel alone: 0 for the one who may use fixed power, 5 for
        // the one who may not. The fixed_power field is 0 for both, so it does not make the
        // difference.
        const auto profile = [](int accessLevel) {
            return velomira::config::FullUserProfile(
                velomira::config::ApiUserProfile::fromJson(QJsonObject{{"userID", 1234},
                                                                       {"userName", "Rider"},
                                                                       {"jwt_token", QString()},
                                                                       {"accessLevel", accessLevel},
                                                                       {"fixed_power", 0}}),
                velomira::config::SavedUserProfile());
        };
        // Static because the base class is handed a reference while the dialog is still being
        // built, when a member would not exist yet. They also outlast each dialog that refers to
        // them.
        static const velomira::config::FullUserProfile allowed = profile(0);
        static const velomira::config::FullUserProfile restricted = profile(5);
        return fixedPower ? allowed : restricted;
    }

    void findBle(const QString& address, const QString& name, const QList<QBluetoothUuid>& services)
    {
        QBluetoothDeviceInfo device(QBluetoothAddress(address), name, 0);
        // A device description made by hand has no known core configuration, so it is marked as
        // Low Energy here, as a device found by a Low Energy scan would be.
        device.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
        device.setServiceUuids(services);
        // Calls the back-end's own handler for a found device, since the fake stack finds nothing
        // by itself.
        onBleDeviceDiscovered(device);
    }

    // Owned as a child of this object, not through this pointer, which is kept so that the sensor
    // signals can be sent from the dispatch.
    Dispatch* m_antDispatch;
};

std::function<void(QQmlContext*, QObject*)> terms(bool agreed)
{
    // Returns a function that builds the scene later, so the arguments are captured by value. The
    // back-end belongs to owner and is gone when the picture's owner is.
    return [=](QQmlContext* context, QObject* owner) {
        auto* backend = new velomira::ridudegui::TermsAndConditionsDialogBackend(owner);
        backend->setAgreed(agreed);
        setSceneProperty(context, QStringLiteral("tac"), backend);
    };
}

std::function<void(QQmlContext*, QObject*)> signIn(const QString& status, bool signInEnabled,
                                                   const QString& tone = QStringLiteral("working"))
{
    return [=](QQmlContext* context, QObject* owner) {
        auto* accounts = new ShotAccounts(owner);
        // An empty status gets an empty tone too, so the idle dialog does not carry the default
        // "working". The back-end has no parent; ShotAccounts holds it and drops it before the
        // handler it uses.
        accounts->backend = std::make_unique<ShownSignIn>(accounts->handler.get(), status,
                                                          status.isEmpty() ? QString() : tone, signInEnabled);
        setSceneProperty(context, QStringLiteral("loginDialog"), accounts->backend.get());
    };
}

// The first-run wizard's back-end over the catalogue's accounts, with the
// sensor configurations named saved and the rider's download region set in
// the catalogue's settings while the picture is drawn, and the rider's steps
// taken on it.
std::function<void(QQmlContext*, QObject*)> wizard(const QStringList& configurations,
                                                   const std::function<void(FirstRunWizardBackend&)>& steps = {})
{
    return [=](QQmlContext* context, QObject* owner) {
        using velomira::config::NamedSensorConfigurationGroup;
        // Removes by name, so each configuration name a state passes to wizard() has to be listed
        // here as well. A name left out would stay stored and turn up in later pictures.
        const auto forget = [] {
            for (const char* name : {"Garage <Trainer>", "Road bike + HR strap"})
                NamedSensorConfigurationGroup::removeConfigurationGroup(QString::fromUtf8(name));
        };
        // Clears the names before adding any, so the state with no configurations really shows
        // none, whatever ran before it.
        forget();
        for (const QString& name : configurations) {
            // Each saved group holds just this one heart rate belt; the states tell the groups
            // apart by their names.
            const velomira::config::SensorConfiguration belt(velomira::ant::AntSensorType::HEART_RATE, 7, {});
            NamedSensorConfigurationGroup::addNamedSensorConfigurationGroup(NamedSensorConfigurationGroup(
                name, {{velomira::ant::AntSensorType::HEART_RATE, belt}}, velomira::config::MEASURED_POWER));
        }
        // The rider's region, as their account set it.
        const int region = shotSettings().downloadRegion();
        // A fixed region makes the network page look the same on each run.
        shotSettings().setDownloadRegion(int(velomira::model::DownloadRegion::EUROPE));
        // Runs when the picture's owner goes. By then this builder has long returned, so the
        // cleanup and the old region are captured by value. Qt sends destroyed() before it deletes
        // the children, so the accounts and the wizard's back-end still exist while it runs.
        QObject::connect(owner, &QObject::destroyed, [forget, region] {
            forget();
            shotSettings().setDownloadRegion(region);
        });
        auto* accounts = new ShotAccounts(owner);
        auto backend =
            std::make_unique<FirstRunWizardBackend>(shotSettings(), *accounts->handler, *accounts->estimator);
        // The steps are taken before the back-end is handed to the scene, so the page is drawn
        // from their result at once. An empty function means no steps.
        if (steps)
            steps(*backend);
        setSceneProperty(context, QStringLiteral("wizard"), backend.get());
        // Moving the pointer does not move the back-end, so the address given to the scene above
        // stays good. From here on the accounts own it and destroy it before the handler and
        // estimator it refers to.
        accounts->backend = std::move(backend);
    };
}

// The Bluetooth test's status line is drawn inside the window, its text whole.
QStringList statusLineInView(QQuickWindow& window)
{
    // A check returns its complaints as text, and an empty list means the picture is right. A line
    // that cannot be found is reported too, so renaming the item cannot make the check pass.
    auto* line = window.contentItem()->findChild<QQuickItem*>(QStringLiteral("bleStatusLine"));
    if (!line)
        return {QStringLiteral("the status line is missing")};
    // In the coordinates of the scene, so it can be compared with the window's own rectangle. A
    // height under 20 counts as out of view as well, which catches a line squeezed flat.
    const QRectF shown = line->mapRectToScene(QRectF(0, 0, line->width(), line->height()));
    QStringList faults;
    if (!line->isVisible() || shown.height() < 20 || !QRectF(0, 0, window.width(), window.height()).contains(shown))
        faults << QStringLiteral("the status line is not in view: %1,%2 %3x%4")
                      .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height());
    return faults;
}

// The sign-in dialog shows its whole body without scrolling, and every
// button it shows lies whole inside the sheet (body buttons inside the part
// of the body in view).
QStringList signInFitsItsWindow(QQuickWindow& window)
{
    auto* dialog = window.contentItem()->findChild<QQuickItem*>(QStringLiteral("loginDialog"));
    // Searched for inside the dialog, so the body of some other dialog in the window is not taken
    // for it. Without a dialog the body is null too, and one test covers both.
    auto* body = dialog ? dialog->findChild<QQuickItem*>(QStringLiteral("dialogBody")) : nullptr;
    if (!body)
        return {QStringLiteral("the sign-in dialog or its body is missing")};
    QStringList faults;
    // Both heights are read by property name from the body. Half a pixel is allowed, so fractional
    // layout sizes are not taken for scrolling: 400.4 in 400 passes, 401 in 400 does not.
    const double contentHeight = body->property("contentHeight").toDouble();
    const double viewHeight = body->property("availableHeight").toDouble();
    if (contentHeight > viewHeight + 0.5)
        faults << QStringLiteral("the body scrolls: %1 px of content in %2 px").arg(contentHeight).arg(viewHeight);
    // Two rectangles, because the body can hide part of its content: a body button must lie in the
    // part in view, while the others, such as those of a footer, need only lie on the sheet.
    const QRectF sheet = dialog->mapRectToScene(QRectF(0, 0, dialog->width(), dialog->height()));
    const QRectF bodyView = body->mapRectToScene(QRectF(0, 0, body->width(), body->height()));
    // The type is tested by its class name, which needs no private Qt header. Buttons that are
    // hidden or have no object name are passed over, so a new button is checked only once it is
    // named.
    for (const QQuickItem* button : dialog->findChildren<QQuickItem*>()) {
        if (!button->inherits("QQuickAbstractButton") || !button->isVisible() || button->objectName().isEmpty())
            continue;
        bool shown = true;
        for (const QQuickItem* up = button; up && shown; up = up->parentItem())
            shown = up->isVisible();
        if (!shown)
            continue;
        // Climbs through the parents to learn whether the button sits in the body at any depth.
        bool inBody = false;
        for (const QQuickItem* up = button->parentItem(); up && !inBody; up = up->parentItem())
            inBody = up == body;
        const QRectF box = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
        // The size is tested as well as the place: a button squeezed to less than a pixel could
        // lie within the rectangle and still not be seen.
        if (!(inBody ? bodyView : sheet).contains(box) || box.width() < 1 || box.height() < 1)
            faults << QStringLiteral("button %1 is not whole: %2,%3 %4x%5")
                          .arg(button->objectName())
                          .arg(box.x())
                          .arg(box.y())
                          .arg(box.width())
                          .arg(box.height());
        // Its words and marks lie on its own ground, whole: none runs past
        // its edge in a narrow card.
        const auto* ground = button->property("background").value<QQuickItem*>();
        // A button without a background item is measured by its own rectangle.
        const QRectF groundBox = ground ? ground->mapRectToScene(QRectF(0, 0, ground->width(), ground->height())) : box;
        for (const QQuickItem* text : velomira::test::visibleTexts(const_cast<QQuickItem*>(button))) {
            const QRectF painted = velomira::test::paintedTextRect(text);
            // Both tests are needed: text cut short with an ellipsis fits its button perfectly, so
            // its painted rectangle alone would not give it away. The half pixel again allows for
            // rounding.
            if (!groundBox.adjusted(-0.5, -0.5, 0.5, 0.5).contains(painted) || text->property("truncated").toBool())
                faults << QStringLiteral("%1 is not whole on button %2: %3,%4 %5x%6 on %7,%8 %9x%10")
                              .arg(velomira::test::describeItem(text), button->objectName())
                              .arg(painted.x())
                              .arg(painted.y())
                              .arg(painted.width())
                              .arg(painted.height())
                              .arg(groundBox.x())
                              .arg(groundBox.y())
                              .arg(groundBox.width())
                              .arg(groundBox.height());
        }
    }
    return faults;
}

QList<State> setupStates()
{
    QList<State> list;
    // Sensor configuration dialog: its back-end after the rider's steps.
    using SensorSteps = std::function<void(ShownSensorConfig&)>;
    // Makes the scene builder for one state of the dialog. The builder runs after setupStates()
    // has returned, so steps, flag and title are copied into it.
    const auto sensorConfig = [](const SensorSteps& steps, bool fixedPower = true,
                                 const QString& title = QStringLiteral("Create New Sensor Configuration")) {
        return [=](QQmlContext* context, QObject* owner) {
            // The steps run on the finished back-end but before the scene gets it, so the dialog
            // is drawn in its final state.
            auto* dialog = ShownSensorConfig::open(fixedPower, owner);
            if (steps)
                steps(*dialog);
            setSceneProperty(context, QStringLiteral("addSensorConfig"), dialog);
            setSceneProperty(context, QStringLiteral("addSensorConfigTitle"), title);
        };
    };
    // The garage found, its trainer's power, the cadence sensor and the belt
    // picked: the trainer is suggested for resistance too.
    const auto paired = [](const QString& name) {
        return [=](ShownSensorConfig& dialog) {
            // Has to come first: the indexes below point into lists that are empty until the
            // sensors have been announced.
            dialog.findTheGarage();
            dialog.setConfigurationName(name);
            dialog.setPowerMeterIndex(1);
            dialog.setCadenceIndex(1);
            dialog.setHeartRateIndex(1);
        };
    };
    list << State{"sensor-config", "just-opened", "SensorConfigDialog.qml", {}, true, false, sensorConfig({}), true};
    // Opened as the shell opens it: the name box has the keys, its ring shows.
    list << State{"sensor-config",
                  "opened-ready-for-a-name",
                  "SensorConfigDialog.qml",
                  {{"opened", true}},
                  false,
                  false,
                  sensorConfig({}),
                  true};
    list << State{"sensor-config",
                  "paired-with-suggestion",
                  "SensorConfigDialog.qml",
                  {},
                  true,
                  false,
                  sensorConfig(paired(QStringLiteral("Garage")))};
    list << State{
        "sensor-config",
        "editing-named",
        "SensorConfigDialog.qml",
        {},
        false,
        false,
        sensorConfig(paired(QStringLiteral("Home trainer")), true, QStringLiteral("Edit Sensor Configuration"))};
    list << State{"sensor-config",
                  "virtual-wheel-override",
                  "SensorConfigDialog.qml",
                  {},
                  false,
                  false,
                  sensorConfig([](ShownSensorConfig& dialog) {
                      dialog.findTheGarage();
                      // Found before the indexes are set, for the same reason as the garage:
                      // without it the speed list would have no ANT+ sensor to pick. No power
                      // source is picked in this state.
                      dialog.findAntSpeedSensor();
                      dialog.setConfigurationName(QStringLiteral("Garage"));
                      dialog.setCadenceIndex(1);
                      dialog.setSpeedIndex(1);
                      dialog.setHeartRateIndex(1);
                      dialog.setWheelOverride(true);
                      dialog.setCustomWheelSize(2105);
                  })};
    list << State{"sensor-config",
                  "asks-before-replacing",
                  "SensorConfigDialog.qml",
                  {},
                  false,
                  false,
                  sensorConfig([paired](ShownSensorConfig& dialog) {
                      // The first call makes the steps for that name and the second takes them on
                      // this dialog. The question then carries the same name as the configuration
                      // being made.
                      paired(QStringLiteral("Garage"))(dialog);
                      dialog.askToReplace(QStringLiteral("Garage"));
                  })};
    // An account without fixed power and no power source picked: Save says why it cannot.
    list << State{"sensor-config",
                  "no-fixed-power-right-short-window",
                  "SensorConfigDialog.qml",
                  {{"overlayHeight", 560}},
                  true,
                  false,
                  sensorConfig(
                      [](ShownSensorConfig& dialog) {
                          // The power meter index is not touched, and the false passed below picks
                          // the rider without fixed power. Both are needed for the message: either
                          // a power source or the right to fixed power would remove its reason.
                          dialog.findTheGarage();
                          dialog.setConfigurationName(QStringLiteral("Garage"));
                          dialog.setCadenceIndex(1);
                          dialog.setHeartRateIndex(1);
                      },
                      false),
                  true};

    // Bluetooth test bench: its back-end showing a given state.
    const auto bleScan = [](const QVariantMap& changes) {
        return [=](QQmlContext* context, QObject* owner) {
            // The defaults are a connected trainer in mid-ride. A state names only what differs
            // from them, so a key added here shows in the other states built through this function
            // too.
            QVariantMap m{{"statusText", "Connected — subscribed to FTMS characteristics."},
                          {"scanButtonEnabled", true},
                          {"connectButtonEnabled", false},
                          {"disconnectButtonEnabled", true},
                          {"devices", true},
                          {"currentDeviceIndex", 0},
                          {"bpmValue", "128"},
                          {"powerValue", "212"},
                          {"cadenceValue", "88"},
                          {"speedValue", "31.4"},
                          {"wheelRpmValue", "—"},
                          {"distanceValue", "12650"},
                          {"elapsedValue", "1534"},
                          {"ftmsControlVisible", true},
                          {"ftmsControlEnabled", true}};
            // insert() replaces the value of a key that is already there, so the state's entries
            // win over the defaults.
            for (auto it = changes.cbegin(); it != changes.cend(); ++it)
                m.insert(it.key(), it.value());
            setSceneProperty(context, QStringLiteral("bleScan"), new ShownBleScan(m, owner));
        };
    };
    // Does not go through bleScan, because bleScan({}) would show the connected trainer. An empty
    // map leaves the back-end's own starting values.
    list << State{
        "ble-test", "just-opened", "BleScanDialog.qml", {}, false, false, [](QQmlContext* context, QObject* owner) {
            setSceneProperty(context, QStringLiteral("bleScan"), new ShownBleScan({}, owner));
        }};
    list << State{"ble-test", "trainer-connected", "BleScanDialog.qml", {}, true, false, bleScan({})};
    // Index 1 is the strap, the device the message names. The readings are not overridden, so the
    // defaults such as 128 and 212 remain in the map.
    list << State{"ble-test", "refused-long-status", "BleScanDialog.qml", {}, false, false,
                  bleScan({{"disconnectButtonEnabled", false}, {"connectButtonEnabled", true},
                           {"ftmsControlVisible", false}, {"currentDeviceIndex", 1},
                           {"statusText", "“Strap” is already connected through your active Sensor "
                                          "Configuration, and Bluetooth LE allows only one connection per device. "
                                          "To test it here, switch to a configuration without it in Settings → "
                                          "Sensors, then reopen this dialog."}})};
    // No adapter in a window of 1280x720: the list says there is none, Scan
    // and Save are off, and the line that says why is in view without scrolling.
    State noAdapter{"ble-test",
                    "no-adapter-1280x720",
                    "BleScanDialog.qml",
                    {{"overlayWidth", 1280}, {"overlayHeight", 720}},
                    true,
                    false,
                    bleScan({{"devices", false},
                             {"hasAdapter", false},
                             {"currentDeviceIndex", -1},
                             {"disconnectButtonEnabled", false},
                             {"ftmsControlVisible", false},
                             {"bpmValue", "\u2014"},
                             {"powerValue", "\u2014"},
                             {"cadenceValue", "\u2014"},
                             {"speedValue", "\u2014"},
                             {"distanceValue", "\u2014"},
                             {"elapsedValue", "\u2014"}})};
    // Set by name after the rest, as the check follows fields that this state leaves at their
    // defaults. The status text itself comes from ShownBleScan, since hasAdapter is false.
    noAdapter.check = statusLineInView;
    list << noAdapter;
    // Video settings test: its back-end showing a given state.
    const auto downloadTest = [](const QVariantMap& changes) {
        // Built like bleScan: the defaults are a download at 45 per cent with both buttons off,
        // and a state overrides what it needs.
        return [=](QQmlContext* context, QObject* owner) {
            QVariantMap m{{"startButtonEnabled", false}, {"okButtonEnabled", false},
                          {"currentDownloadRegionText", "North America"}, {"currentSpeedText", "18342 kb/s"},
                          {"testProgressPercent", 45}, {"europeSpeedText", "48210 kb/s"},
                          {"northAmericaSpeedText", "18342 kb/s"}, {"bestDownloadRegionText", "-"},
                          {"decodingStatusText", ""}, {"decodingProgressPercent", 0}, {"decodingSpeedText", "-"},
                          {"optimalVideoQualityText", "-"}};
            for (auto it = changes.cbegin(); it != changes.cend(); ++it)
                m.insert(it.key(), it.value());
            setSceneProperty(context, QStringLiteral("downloadTest"), new ShownDownloadTest(m, owner));
        };
    };
    // Shared by the two states after the download. North America ends at 21507, below the 48210 of
    // Europe, so Europe is named as the best region.
    const QVariantMap downloadDone{{"currentSpeedText", "21507 kb/s"}, {"northAmericaSpeedText", "21507 kb/s"},
                                   {"testProgressPercent", 100},
                                   {"bestDownloadRegionText", "<b>Europe @ 48210 kb/s</b>"}};
    // A copy, so the decoding results stay out of downloadDone, which the failed state starts from
    // as well.
    QVariantMap decodingDone = downloadDone;
    decodingDone.insert({{"startButtonEnabled", true}, {"okButtonEnabled", true}, {"decodingStatusText", "Ready"},
                         {"decodingProgressPercent", 100}, {"decodingSpeedText", "87 frames per second"},
                         {"optimalVideoQualityText", "1080 HD"}});
    QVariantMap decodingFailed = downloadDone;
    // okButtonEnabled is not set, so it stays off from the defaults, as do the dashes for decoding
    // speed and best quality. Start is on, so the test can be run again.
    decodingFailed.insert({{"startButtonEnabled", true}, {"decodingProgressPercent", 0},
                           {"decodingStatusText", "The test video could not be decoded"}});
    // Built from an empty map, because downloadTest({}) would show the download under way.
    list << State{"video-test",
                  "just-opened",
                  "DownloadTestDialog.qml",
                  {},
                  false,
                  false,
                  [](QQmlContext* context, QObject* owner) {
                      setSceneProperty(context, QStringLiteral("downloadTest"), new ShownDownloadTest({}, owner));
                  }};
    list << State{"video-test", "downloading", "DownloadTestDialog.qml", {}, true, false, downloadTest({})};
    list << State{"video-test", "complete", "DownloadTestDialog.qml", {}, true, false, downloadTest(decodingDone)};
    list << State{"video-test", "decoding-failed", "DownloadTestDialog.qml", {}, false, false,
                  downloadTest(decodingFailed)};
    // Europe's default figure has to be overridden along with the others, or the picture would
    // show a speed from a server it says cannot be reached.
    list << State{"video-test", "servers-unreachable-short-window", "DownloadTestDialog.qml",
                  {{"overlayHeight", 560}}, false, false,
                  downloadTest({{"startButtonEnabled", true}, {"currentDownloadRegionText", ""},
                                {"currentSpeedText", "Unable to reach the Velomira server. Check your connection "
                                                     "and try again."},
                                {"testProgressPercent", 0}, {"europeSpeedText", "-"},
                                {"northAmericaSpeedText", "-"}})};
    // The demo's first run before it had the test files: both regions fail and the video cannot be fetched.
    list << State{"video-test", "nothing-measured", "DownloadTestDialog.qml", {}, false, false,
                  downloadTest({{"startButtonEnabled", true}, {"currentSpeedText", "-"}, {"testProgressPercent", 100},
                                {"europeSpeedText", "-"}, {"northAmericaSpeedText", "-"},
                                {"bestDownloadRegionText", "<b>Could not be measured</b> — check your internet "
                                                           "connection and run the test again."},
                                {"decodingStatusText", "Unable to download test file"}})};
    // First-run wizard: each page, over its back-end for a rider with the default weights.
    const QStringList saved{QStringLiteral("Garage <Trainer>"), QStringLiteral("Road bike + HR strap")};
    // The position in this list is the page number given to the wizard, so the order has to follow
    // the order of its pages. The states further down use the same numbers: 2 is sensors, 4 is
    // ride-display, 5 is done.
    const char* wizardPages[] = {"welcome", "rider-profile", "sensors", "network-video", "ride-display", "done"};
    for (int page = 0; page < 6; ++page)
        list << State{"setup-wizard", wizardPages[page], "FirstRunWizard.qml", {{"page", page}}, page < 2,
                      false,          wizard(saved)};
    // The unit system is switched before the page is shown, so page 1 comes up in imperial units
    // with nothing to redraw.
    list << State{
        "setup-wizard",
        "rider-profile-imperial",
        "FirstRunWizard.qml",
        {{"page", 1}},
        false,
        false,
        wizard(saved, [](FirstRunWizardBackend& backend) { backend.setUnitSystem(QStringLiteral("Imperial")); })};
    // The empty list still goes through wizard(), which removes the configurations an earlier
    // state may have left.
    list << State{"setup-wizard", "sensors-none-yet", "FirstRunWizard.qml", {{"page", 2}}, false, false, wizard({})};
    // Tab on Next: the ring stands outside the accent, in every theme.
    list << State{"setup-wizard", "tabbed-to-next", "FirstRunWizard.qml", {{"page", 3}, {"tabTo", "wizardNext"}}, true,
                  false,          wizard(saved)};
    list << State{"setup-wizard",
                  "ride-display-compact-overlay",
                  "FirstRunWizard.qml",
                  {{"page", 4}, {"overlayWidth", 700}, {"overlayHeight", 560}},
                  false,
                  false,
                  wizard(saved)};
    list << State{"setup-wizard",
                  "done-own-window",
                  "FirstRunWizard.qml",
                  {{"page", 5}, {"card", false}, {"overlayWidth", 640}, {"overlayHeight", 560}},
                  false,
                  false,
                  wizard(saved)};
    list << State{"setup-wizard",
                  "welcome-narrow-overlay",
                  "FirstRunWizard.qml",
                  {{"page", 0}, {"overlayWidth", 240}, {"overlayHeight", 700}},
                  false,
                  false,
                  wizard(saved)};
    list << State{"terms", "not-agreed", "TermsDialog.qml", {}, true, false, terms(false)};
    list << State{"terms", "agreed", "TermsDialog.qml", {}, true, false, terms(true)};
    // Idle means no status text, and signIn() then leaves the tone empty as well.
    list << State{"sign-in", "idle", "SignInDialog.qml", {}, true, false, signIn({}, true)};
    // Opened as the shell opens it: Space or Return presses the Google button.
    list << State{"sign-in",       "opened-on-the-google-button", "SignInDialog.qml", {{"opened", true}}, false, false,
                  signIn({}, true)};
    // The button is off while the browser has the sign-in. The tone is not given, so it is
    // "working".
    list << State{"sign-in", "signing-in", "SignInDialog.qml", {}, true, false,
                  signIn(QStringLiteral("Performing sign in a web browser window."), false)};
    list << State{"sign-in",
                  "timed-out",
                  "SignInDialog.qml",
                  {},
                  true,
                  false,
                  signIn(QStringLiteral("Sign-in didn't complete. You can try again, or close this window and sign "
                                        "in later."),
                         true, QStringLiteral("failure"))};
    list << State{"sign-in",
                  "done",
                  "SignInDialog.qml",
                  {},
                  true,
                  false,
                  signIn(QStringLiteral("Signing in complete, this dialog will close automatically."), false,
                         QStringLiteral("success"))};
    // The window is 340 high, where the body is expected to scroll. signInFitsItsWindow is
    // therefore not attached here: it would report that scrolling.
    list << State{"sign-in",
                  "start-up-window-scrolls",
                  "SignInDialog.qml",
                  {{"windowHeight", 340}},
                  false,
                  false,
                  signIn(QStringLiteral("Sign-in didn't complete. You can try again, or close this window and sign "
                                        "in later."),
                         true, QStringLiteral("failure"))};
    list << State{"sign-in",
                  "card-in-shell",
                  "SignInCard.qml",
                  {},
                  true,
                  false,
                  signIn(QStringLiteral("Performing sign in a web browser window."), false)};
    // The shell's window at a rider's sizes, and the narrowest card: the
    // start-up window at its least width.
    for (const QSize window : {QSize(1600, 1000), QSize(1280, 720), QSize(440, 720)}) {
        // The size goes into the name, for instance card-in-1280x720-window, so the three pictures
        // do not share one.
        State fits{"sign-in",
                   QStringLiteral("card-in-%1x%2-window").arg(window.width()).arg(window.height()),
                   "SignInCard.qml",
                   {{"windowWidth", window.width()}, {"windowHeight", window.height()}},
                   false,
                   false,
                   signIn({}, true),
                   true};
        // The picture alone would not fail when a button is cut off. With the check attached, a
        // state whose card no longer fits is reported with the item and its coordinates.
        fits.check = signInFitsItsWindow;
        list << fits;
    }
    return list;
}

// The variable exists for its initialiser, which adds the states to the catalogue before main()
// runs. setupStates is passed as a function and not called here, and nothing else reads the flag,
// hence the attribute that keeps the compiler quiet.
[[maybe_unused]] const bool setupShotsRegistered = addShots({QStringLiteral("setup"), setupStates, {}});

} // namespace
