/*
 * Shows what a finished ride came to, takes the rider's choice and hands it back as an int. The
 * backend feeds figures and texts to the QML page; its invokables store a result and ask for the
 * window to close. runEndRunDialogQml() owns the backend for one dialog and, when a save is
 * requested, puts the save window in between. WindowRideDialogs offers that run, message boxes and
 * settings links through the RideDialogs interface, answering through a DialogRequest where one is
 * passed.
 */
#include "ridudegui/endrundialog.h"

#include "generalgui/settingspanelink.h"
#include "ridudegui/messagebox.h"
#include "ridudegui/ridestart/postridesummary.h"
#include "ridudegui/saveridedialogbackend.h"
#include "ridudegui/topleveldialog.h"
#include "util/upload/ridesaver.h"

#include <QCoreApplication>
#include <QQuickView>
#include <QTime>

using velomira::ride::EndRunDialogArguments;
using velomira::ride::EndRunResult;

namespace velomira::ridudegui {

// The arguments are kept by reference, so they must outlive the backend. The summary gets the ride
// part of the activity alone, while distanceText() and durationText() read the complete file.
EndRunDialogBackend::EndRunDialogBackend(const EndRunDialogArguments& arguments, QObject* parent)
    : QObject(parent)
    , m_arguments(arguments)
    , m_summary(new PostRideSummary(arguments.activityFile.onlyForRidePart(), arguments.ftp, arguments.riderWeightKg,
                                    this))
{
}

// Defined here because the conversion to QObject* needs the full PostRideSummary type, which the
// header just forward-declares.
QObject* EndRunDialogBackend::summaryObject() const
{
    return m_summary;
}

QString EndRunDialogBackend::title() const
{
    return m_arguments.phase == velomira::model::ActivityPhase::COOL_DOWN
        ? QCoreApplication::translate("QObject", "Save ride?")
        : QCoreApplication::translate("QObject", "End and save ride?");
}

bool EndRunDialogBackend::showCancel() const
{
    return m_arguments.phase != velomira::model::ActivityPhase::COOL_DOWN;
}

QString EndRunDialogBackend::rideName() const
{
    return m_arguments.startModel.rlv().name();
}

QString EndRunDialogBackend::distanceText() const
{
    // Metres to kilometres with two decimals: 23456 gives "23.46 km".
    return QStringLiteral("%1 km").arg(m_arguments.activityFile.endDistance() / 1000.0, 0, 'f', 2);
}

QString EndRunDialogBackend::durationText() const
{
    const qint64 ms = m_arguments.activityFile.totalDuration();
    // The milliseconds are added to midnight and printed as a clock: 3725000 becomes "1:02:05".
    return QTime(0, 0).addMSecs(int(ms)).toString(QStringLiteral("H:mm:ss"));
}

bool EndRunDialogBackend::canSkipToCoolDown() const
{
    return m_arguments.phase == velomira::model::ActivityPhase::RIDE;
}

void EndRunDialogBackend::save()
{
    // Emitted before finish(), so the save window has run by the time the result is set and the
    // close is asked for.
    emit saveRequested();
    finish(Result::SAVE);
}

void EndRunDialogBackend::discard()
{
    finish(Result::DISCARD);
}

void EndRunDialogBackend::continueRide()
{
    finish(Result::CONTINUE);
}

void EndRunDialogBackend::skipToCoolDown()
{
    // Tested again here because QML can invoke this in a phase where the skip does not apply; the
    // call then does nothing and the dialog stays open.
    if (canSkipToCoolDown())
        finish(Result::SKIP_TO_COOLING_DOWN);
}

void EndRunDialogBackend::finish(Result result)
{
    // Stored before the signal, since a listener may close the window at once and the runner then
    // reads result().
    m_result = result;
    emit shouldClose();
}

int runEndRunDialogQml(const EndRunDialogArguments& arguments,
                       const std::function<std::unique_ptr<velomira::util::RideSaver>()>& makeSaver,
                       const std::function<velomira::model::ActivityMetaData()>& makeMetaData, QWidget* parent)
{
    auto backend = std::make_unique<EndRunDialogBackend>(arguments);
    TopLevelDialog dialog;
    dialog.backend = backend.get();
    dialog.contextName = QStringLiteral("ert");
    dialog.source = QStringLiteral("qrc:/qt/qml/velomira/ridudegui/EndRunDialog.qml");
    dialog.title = QStringLiteral("Ride finished");
    dialog.minimumSize = QSize(640, 480);
    dialog.openingSize = QSize(900, 640);
    runTopLevelDialog(dialog, parent, [&](QQuickView* view) {
        // The view is the connection's context, so the lambda goes when the view does. It hides
        // the dialog first, leaving the save window alone on screen. Saver and metadata are made
        // inside it, so discard or continue builds neither.
        QObject::connect(backend.get(), &EndRunDialogBackend::saveRequested, view, [&, view] {
            view->hide();
            runSaveRideDialogQml(makeSaver(), arguments.startModel, makeMetaData(), arguments.activityFile,
                                 arguments.onSaveCommitted, parent);
        });
    });
    const int result = int(backend->result());
    backend.reset();
    return result;
}

WindowRideDialogs::WindowRideDialogs(SaverFactory makeSaver, MetaDataFactory makeMetaData, QWidget* parent)
    : m_makeSaver(std::move(makeSaver))
    , m_makeMetaData(std::move(makeMetaData))
    , m_parent(parent)
{
}

void WindowRideDialogs::showInformation(const QString& title, const QString& text)
{
    velomira::ui::information(m_parent, title, text);
}

void WindowRideDialogs::askQuestion(const velomira::ride::QuestionArguments& question,
                                    velomira::ride::DialogRequest* request)
{
    QList<velomira::ui::MessageButton> buttons;
    for (const velomira::ride::MessageButton& button : question.buttons)
        buttons << velomira::ui::MessageButton{button.text, button.value};
    request->answer(velomira::ui::showMessageCustom(velomira::ui::Question, m_parent, question.title, question.text,
                                                    buttons, question.defaultValue, question.escapeValue,
                                                    question.informativeText));
}

void WindowRideDialogs::openEndRunDialog(const EndRunDialogArguments& arguments,
                                         velomira::ride::DialogRequest* request)
{
    // The ride may go while the dialog is up; the answer then has no one to hear it.
    QPointer<velomira::ride::DialogRequest> guarded(request);
    // Wraps the metadata factory, which wants the arguments, into the callable without parameters
    // that the runner takes.
    const int result = runEndRunDialogQml(
        arguments, m_makeSaver, [this, &arguments] { return m_makeMetaData(arguments); }, m_parent);
    if (guarded)
        guarded->answer(result);
}

QString WindowRideDialogs::settingsPaneLink(const QString& paneKey, const QString& text) const
{
    return velomira::generalgui::settingsPaneLink(paneKey, text);
}

} // namespace velomira::ridudegui
