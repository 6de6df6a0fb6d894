#include "ridudegui/setup/firstrunwizard.h"

#include "config/velomirasettings.h"
#include "ridudegui/setup/addsensorconfigdialogbackend.h"
#include "ridudegui/controls/messagebox.h"
#include "ridudegui/controls/qmlmodule.h"
#include "ridudegui/setup/firstrunwizardbackend.h"
#include "ridudegui/setup/sensordialogs.h"
#include "ridudegui/controls/shelloverlayhost.h"
#include "ridudegui/controls/topleveldialog.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPalette>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>


namespace velomira::ridudegui {

namespace {

Q_LOGGING_CATEGORY(lcWizard, "velomira.gui")

const QString kWizardSource = QStringLiteral("qrc:/qt/qml/velomira/ridudegui/FirstRunWizard.qml");

// The other dialogs run their own loops, so they open after the QML call
// that asked for them has returned; the page's card follows once they close.
void runOnRequest(FirstRunWizardBackend* backend, void (FirstRunWizardBackend::*request)(),
                  const std::function<void()>& dialog, void (FirstRunWizardBackend::*announce)(), QObject* context)
{
    QObject::connect(backend, request, context, [backend, dialog, announce] {
        const QPointer<FirstRunWizardBackend> wizard(backend);
        if (dialog)
            dialog();
        if (wizard)
            (wizard->*announce)();
    }, Qt::QueuedConnection);
}

void wireRequests(FirstRunWizardBackend* backend, const FirstRunWizardServices& services, QObject* context)
{
    runOnRequest(backend, &FirstRunWizardBackend::configureSensorsRequested, services.configureSensors,
                 &FirstRunWizardBackend::refreshSensorSummary, context);
    runOnRequest(backend, &FirstRunWizardBackend::runNetworkTestRequested, services.runNetworkTest,
                 &FirstRunWizardBackend::refreshNetworkSummary, context);
}

void showInWindow(FirstRunWizardBackend* backend, const FirstRunWizardServices& services, QWidget* anchor)
{
    auto* view = new QQuickView;
    view->setTitle(QCoreApplication::translate("FirstRunWizard", "Velomira — First Run Setup"));
    view->setFlags(Qt::Dialog);
    view->setModality(Qt::ApplicationModal);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setMinimumSize(QSize(560, 480));
    prepareQmlEngine(*view->engine());
    view->setInitialProperties({{QStringLiteral("wizard"), QVariant::fromValue<QObject*>(backend)}});
    wireRequests(backend, services, view);
    QObject::connect(backend, &FirstRunWizardBackend::shouldClose, view, &QWindow::close);
    velomira::config::VelomiraSettings* settings = services.settings;
    const auto afterRun = services.afterRun;
    const auto endRun = [view, backend, settings, afterRun] {
        QObject::disconnect(view, &QWindow::visibleChanged, nullptr, nullptr);
        settings->setOnboardingCompleted(true);
        backend->deleteLater();
        view->deleteLater();
        if (afterRun)
            afterRun();
    };
    // The close box ends the run as well, without the back-end.
    QObject::connect(view, &QWindow::visibleChanged, view, [endRun](bool visible) {
        if (!visible)
            endRun();
    });
    // The sheet's colour from the first clear on, and nothing of the window
    // seen until its first frame is drawn.
    view->setColor(QGuiApplication::palette().color(QPalette::Window));
    view->setSource(QUrl(kWizardSource));
    // A wizard that does not load is not shown as an empty window; the run ends as if closed.
    if (view->status() != QQuickView::Ready || !view->rootObject()) {
        qCWarning(lcWizard).noquote() << "First-run wizard failed to load:" << view->errors();
        endRun();
        return;
    }
    keepUnseenUntilFirstFrame(view);
    placeDialogWindow(view, anchor, 640, 560);
}

} // namespace

void launchSetupWizard(const FirstRunWizardServices& services, QObject* owner, QWidget* anchor)
{
    services.settings->setOnboardingCompleted(false);
    auto* backend = new FirstRunWizardBackend(*services.settings, *services.accountHandler,
                                              *services.rideEtaEstimator, owner);
    const bool shown =
        runModalInShell(kWizardSource, OverlaySizing::Bounded,
                        QVariantMap{{QStringLiteral("wizard"), QVariant::fromValue<QObject*>(backend)}},
                        [backend, &services](QObject* context, const ShellOverlayHost::CloseFunction& close) {
                            wireRequests(backend, services, context);
                            QObject::connect(backend, &FirstRunWizardBackend::shouldClose, context, close);
                        });
    if (!shown) {
        showInWindow(backend, services, anchor);
        return;
    }
    // Closing the shell window or quitting while it was up ends the run too.
    services.settings->setOnboardingCompleted(true);
    backend->deleteLater();
    if (services.afterRun)
        services.afterRun();
}

void runCreateSensorConfigDialog(velomira::ant::ContinuousScanningAntCentralDispatch* dispatch,
                                 const velomira::config::FullUserProfile& profile, QWidget* parent)
{
    runSensorConfigDialog(dispatch, profile, QString(), parent);
}

} // namespace velomira::ridudegui
