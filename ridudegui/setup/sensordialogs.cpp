#include "ridudegui/setup/sensordialogs.h"

#include "ridudegui/controls/messagebox.h"
#include "ridudegui/controls/shelloverlayhost.h"
#include "ridudegui/controls/topleveldialog.h"
#include "ridudegui/setup/addsensorconfigdialogbackend.h"
#include "ridudegui/setup/blescandialogbackend.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

namespace velomira::ridudegui {

namespace {

const QString kSensorDialogSource = QStringLiteral("qrc:/qt/qml/velomira/ridudegui/AddSensorConfigDialog.qml");
const QString kBleScanSource = QStringLiteral("qrc:/qt/qml/velomira/ridudegui/BleScanDialog.qml");

QString hostText(const char* text)
{
    return QCoreApplication::translate("PreferencesQmlWindow", text);
}

} // namespace

void runSensorConfigDialog(velomira::ant::ContinuousScanningAntCentralDispatch* dispatch,
                           const velomira::config::FullUserProfile& profile, const QString& configurationName,
                           QWidget* parent)
{
    auto* backend = new AddSensorConfigDialogBackend(dispatch, profile, configurationName);
    const QString title = configurationName.isEmpty() ? hostText("Create New Sensor Configuration")
                                                      : hostText("Edit Sensor Configuration");
    QObject::connect(backend, &AddSensorConfigDialogBackend::noAntStickWarningRequested, backend, [parent] {
        velomira::ui::warning(parent, hostText("No ANT USB stick found"),
                              hostText("Velomira was unable to find a ANT USB stick. An ANT USB stick is needed for "
                                       "Velomira to work."),
                              velomira::ui::Ok);
    });
    const QString heading = QStringLiteral("addSensorConfigTitle");
    const bool shown = runModalInShell(
        kSensorDialogSource, OverlaySizing::Bounded,
        QVariantMap{{QStringLiteral("addSensorConfig"), QVariant::fromValue<QObject*>(backend)}, {heading, title}},
        [backend](QObject* context, const ShellOverlayHost::CloseFunction& close) {
            QObject::connect(backend, &AddSensorConfigDialogBackend::shouldClose, context, close);
        });
    if (!shown) {
        TopLevelDialog dialog;
        dialog.backend = backend;
        dialog.propertyName = QStringLiteral("addSensorConfig");
        dialog.properties = {{heading, title}};
        dialog.source = kSensorDialogSource;
        dialog.title = title;
        dialog.minimumSize = QSize(520, 540);
        dialog.openingSize = QSize(560, 640);
        runTopLevelDialog(dialog, parent);
    }
    // Its Bluetooth scan may still report; it goes with it.
    backend->deleteLater();
}

bool runBleScanDialog(QWidget* parent)
{
    auto* backend = new BleScanDialogBackend;
    bool saveRequested = false;
    const bool shown = runModalInShell(
        kBleScanSource, OverlaySizing::Bounded,
        QVariantMap{{QStringLiteral("bleScan"), QVariant::fromValue<QObject*>(backend)}},
        [backend, &saveRequested](QObject* context, const ShellOverlayHost::CloseFunction& close) {
            QObject::connect(backend, &BleScanDialogBackend::shouldClose, context, close);
            QObject::connect(backend, &BleScanDialogBackend::saveToConfigurationRequested, context,
                             [&saveRequested, close] {
                                 saveRequested = true;
                                 close();
                             });
        });
    if (!shown) {
        TopLevelDialog dialog;
        dialog.backend = backend;
        dialog.propertyName = QStringLiteral("bleScan");
        dialog.source = kBleScanSource;
        dialog.title = hostText("BLE Sensor Diagnostic — does not save to ride configuration");
        dialog.minimumSize = QSize(600, 600);
        dialog.openingSize = QSize(620, 720);
        dialog.geometryKey = QStringLiteral("geometry/BleScanDialog");
        runTopLevelDialog(dialog, parent, [backend, &saveRequested](QQuickView* view) {
            QObject::connect(backend, &BleScanDialogBackend::saveToConfigurationRequested, view,
                             [&saveRequested, view] {
                                 saveRequested = true;
                                 view->close();
                             });
        });
    }
    // A scan or a test connection may still report; they go with it.
    backend->deleteLater();
    return saveRequested;
}

} // namespace velomira::ridudegui
