/*
 * Lets the user pick a recorded activity, checks it against the ride and course, and stores it
 * under a rider's name. The back-end opens no windows itself: it emits signals, and
 * runLoadCompetitorFromTcxDialogQml answers them with a file dialog and message boxes. A chosen
 * path comes back through loadTcx, which decides whether OK is enabled and keeps the accepted
 * activity in memory. Only requestAccept writes to the database, using what loadTcx kept.
 */
#include "ridudegui/ridestart/loadcompetitordialog.h"

#include "config/saveduserprofile.h"
#include "config/velomirasettings.h"
#include "ride/storage/activitydatabase.h"
#include "ride/storage/fitridereader.h"
#include "ride/storage/tcxridereader.h"
#include "ridudegui/controls/messagebox.h"
#include "ridudegui/controls/topleveldialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QQuickView>

using velomira::model::ActivityFile;
using velomira::model::GeoPosition;

namespace velomira::ridudegui {

LoadCompetitorFromTcxDialogBackend::LoadCompetitorFromTcxDialogBackend(
    const velomira::model::RealLifeVideo& ride, const velomira::model::Course& course,
    const velomira::config::VelomiraSettings& settings, const velomira::config::FullUserProfile& profile,
    velomira::ride::ActivityDatabase& database, QObject* parent)
    : CompetitorFileChoice(parent)
    , m_ride(ride)
    , m_course(course)
    , m_settings(settings)
    , m_database(database)
    , m_riderName(profile.isValid() ? profile.name() : tr("Unknown"))
{
}

void LoadCompetitorFromTcxDialogBackend::setRiderName(const QString& name)
{
    // Without this test, a field that writes its own value back would raise a needless change
    // signal.
    if (name == m_riderName)
        return;
    m_riderName = name;
    emit riderNameChanged();
}

QString LoadCompetitorFromTcxDialogBackend::acceptedFileName() const
{
    // m_acceptedPath can still hold an earlier good file after a later one was refused, so the
    // flag decides whether there is a name to show.
    return m_okEnabled ? QFileInfo(m_acceptedPath).fileName() : QString();
}

void LoadCompetitorFromTcxDialogBackend::requestChooseFile()
{
    emit chooseFileRequested(m_settings.tcxFolder());
}

void LoadCompetitorFromTcxDialogBackend::loadTcx(const QString& path)
{
    // Taken before any member changes, to tell further down whether the visible name became a
    // different one.
    const QString shownBefore = acceptedFileName();
    // The extension alone picks the reader, in any letter case: "ride.FIT" goes to the FIT reader
    // and everything else to the TCX reader. Both are given the course's start.
    const velomira::ride::RideFileTrack track =
        path.endsWith(QStringLiteral(".fit"), Qt::CaseInsensitive)
        ? velomira::ride::FitRideReader().readRideFromFit(path, m_course.start())
        : velomira::ride::TcxRideReader().readRideFromTcx(path, m_course.start());
    ActivityFile activity(m_ride.name(), m_course.name(), track.startTime, true);
    for (const auto& sample : track.samples)
        activity.addSample(sample);

    // The order saves work: the database is asked about duplicates only for a file that fits the
    // course. A refused file is therefore either a duplicate or a mismatch, never both, and gets
    // one warning.
    const bool matches = !track.samples.empty() && doesRideFileMatchCourse(activity);
    const bool duplicate = matches && m_database.isRideFileAlreadyInDatabase(m_ride, m_course, activity);
    // Path and activity are replaced together and only on success, so requestAccept cannot store
    // one file's samples under another file's path.
    if (matches && !duplicate) {
        m_acceptedPath = path;
        m_acceptedActivity = activity;
    }
    const bool ok = matches && !duplicate;
    // Refusing a file after a good one switches OK off again; the earlier choice does not come
    // back by itself.
    if (ok != m_okEnabled) {
        m_okEnabled = ok;
        emit okEnabledChanged();
    }
    // Checked apart from the flag, because a second good file changes the name while OK stays
    // enabled.
    if (acceptedFileName() != shownBefore)
        emit acceptedFileNameChanged();
    // The warnings come last: their handler shows a message box, and by then flag and name are
    // already settled.
    if (duplicate) {
        emit warning(tr("Duplicate Activity"),
                     tr("This file contains an activity that is already stored in your database."));
    } else if (!matches) {
        // A file without distances can never be longer than the course, so the note tells the user
        // the likely reason for the refusal.
        const QString note = activity.totalDistance() == 0.0
            ? QStringLiteral("\n\n") + tr("Note: There is no distance information in the file.")
            : QString();
        emit warning(tr("Not a file for this ride and course"),
                     tr("This file was not recorded for this ride and course. Velomira will not be able to use "
                        "it.%1")
                         .arg(note));
    }
}

GeoPosition LoadCompetitorFromTcxDialogBackend::firstGeoPositionFromRideFile(const ActivityFile& activity) const
{
    // A recording may begin before the device has a position, so leading samples without one are
    // passed over. The caller has to test the result with isValid().
    for (const auto& sample : activity.samples())
        if (sample.geoPosition().isValid())
            return sample.geoPosition();
    return GeoPosition::NULL_POSITION;
}

bool LoadCompetitorFromTcxDialogBackend::doesRideFileMatchCourse(const ActivityFile& activity) const
{
    // A file fits if it begins less than 10 metres from the course's start and is longer than the
    // course. For a course from 5000 to 25000, a file starting 6 metres away passes with a total
    // of 20100 but fails with exactly 20000.
    const GeoPosition first = firstGeoPositionFromRideFile(activity);
    if (!first.isValid())
        return false;
    const QGeoCoordinate atStart = m_ride.positionForDistance(m_course.start()).coordinate();
    // If the ride has no position at the course's start, the offset counts as 0 and the length
    // alone decides.
    const double offset = atStart.isValid() ? first.coordinate().distanceTo(atStart) : 0.0;
    return offset < 10.0 && activity.totalDistance() > m_course.end() - m_course.start();
}

bool LoadCompetitorFromTcxDialogBackend::saveRideToDatabase(const ActivityFile& activity, const QString& path)
{
    // Covers a name the user has cleared; the constructor's own fallback applies only to an
    // invalid profile.
    const QString name = m_riderName.isEmpty() ? tr("Unknown Rider") : m_riderName;
    // A stored summary has a row id; none means the database took nothing.
    return m_database.saveRideSummary(m_ride, m_course, activity, name, 75.0, path).id() > 0;
}

void LoadCompetitorFromTcxDialogBackend::requestAccept()
{
    // The window can call this whatever state its button is in, so the flag is tested again before
    // anything is stored.
    if (!m_okEnabled)
        return;
    // On failure the window stays open and the accepted file is kept, so OK can be tried again.
    // The database's own message is added when it has one.
    if (!saveRideToDatabase(m_acceptedActivity, m_acceptedPath)) {
        const QString why = m_database.lastStoreError();
        emit warning(tr("Activity not added"),
                     tr("The activity could not be stored in your database, so it cannot be used as a competitor.")
                         + (why.isEmpty() ? QString() : QStringLiteral("\n\n") + tr("The database said: %1").arg(why)));
        return;
    }
    emit information(tr("Activity added"), tr("Activity is added and can be used as a competitor"));
    emit shouldClose();
}

void LoadCompetitorFromTcxDialogBackend::requestReject()
{
    emit shouldClose();
}

void runLoadCompetitorFromTcxDialogQml(const velomira::model::RealLifeVideo& ride,
                                       const velomira::model::Course& course,
                                       const velomira::config::VelomiraSettings& settings,
                                       const velomira::config::FullUserProfile& profile,
                                       velomira::ride::ActivityDatabase& database, QWidget* parent)
{
    // Lives on the stack, which works because the dialog call below returns only after the window
    // has closed. The window and the lambdas refer to it by address until then.
    LoadCompetitorFromTcxDialogBackend backend(ride, course, settings, profile, database);
    TopLevelDialog dialog;
    dialog.backend = &backend;
    dialog.propertyName = QStringLiteral("ltcx");
    dialog.source = QStringLiteral("qrc:/qt/qml/velomira/ridudegui/LoadCompetitorFromTcxDialog.qml");
    dialog.title = QCoreApplication::translate("QObject", "Load competitor file for ride");
    dialog.minimumSize = QSize(440, 380);
    dialog.openingSize = QSize(520, 420);
    runTopLevelDialog(dialog, parent, [&](QQuickView* view) {
        // The view is the context of each connection, so the lambdas are disconnected when it is
        // destroyed.
        QObject::connect(&backend, &LoadCompetitorFromTcxDialogBackend::chooseFileRequested, view,
                         [&](const QString& folder) {
                             const QString path = QFileDialog::getOpenFileName(
                                 parent,
                                 QCoreApplication::translate("QObject", "Choose a file for %1 - %2")
                                     .arg(ride.name(), course.name()),
                                 folder, QCoreApplication::translate("QObject", "Activity Files (*.fit *.tcx)"));
                             // Cancelling gives an empty path, and the previous choice then stays
                             // as it was.
                             if (!path.isEmpty())
                                 backend.loadTcx(path);
                         });
        QObject::connect(&backend, &LoadCompetitorFromTcxDialogBackend::warning, view,
                         [parent](const QString& title, const QString& text) {
                             velomira::ui::warning(parent, title, text, velomira::ui::Ok);
                         });
        QObject::connect(&backend, &LoadCompetitorFromTcxDialogBackend::information, view,
                         [parent](const QString& title, const QString& text) {
                             velomira::ui::information(parent, title, text, velomira::ui::Ok);
                         });
    });
}

} // namespace velomira::ridudegui
