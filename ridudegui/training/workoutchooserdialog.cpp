/*
 * Backs a QML dialog for picking a workout. A sort and filter proxy sits over the workout model,
 * while a separate list of rows is built from the model itself and keyed by source row numbers.
 * Selecting a proxy row copies the workout, resamples its power and starts a ride-time estimate,
 * worked out on another thread unless the ride is a loop. The estimate sets the duration warning,
 * which decides whether a choice closes the dialog or first raises a question. The run function
 * reads the outcome once the dialog has closed.
 */
#include "ridudegui/training/workoutchooserdialog.h"

#include "config/velomirasettings.h"
#include "importer/rideetaestimator.h"
#include "importer/workoutitemmodel.h"
#include "importer/workoutmanager.h"
#include "ridudegui/controls/messagebox.h"
#include "ridudegui/controls/shelloverlayhost.h"
#include "ridudegui/controls/topleveldialog.h"
#include "ridudegui/controls/workoutrows.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQmlContext>
#include <QQuickView>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <limits>

namespace velomira::ridudegui {

namespace {

// A loop gets this fixed figure in place of a calculated time, so with the 0.9 factor in
// applyEstimate only workouts above 77760 seconds, 21.6 hours, set the warning.
constexpr int kLoopRideSeconds = 24 * 60 * 60;
const QString kKeyPrefix = QStringLiteral("c:");
const QString kGeometryKey = QStringLiteral("geometry/WorkoutChooserDialog");
const QString kWorkoutSiteKey = QStringLiteral("workoutSiteUrl");
const QSize kMinimumSize(1100, 680);
const QSize kDefaultSize(1280, 820);

QString chooserTr(const char* text)
{
    return QCoreApplication::translate("velomira::ridudegui::WorkoutChooserDialogBackend", text);
}

// The whole rest of the key must be a decimal int; anything else names no row.
std::optional<int> rowOfKey(const QString& key)
{
    // "c:12" gives 12, while "12", "c:" and "c:1x" give nothing, and so does a number too large
    // for an int. "c:-1" does give -1, so the caller still has to check the range.
    if (!key.startsWith(kKeyPrefix))
        return std::nullopt;
    const QString digits = key.mid(kKeyPrefix.size());
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    if (!decimal.match(digits).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int row = digits.toInt(&ok);
    return ok ? std::optional<int>(row) : std::nullopt;
}

} // namespace

// The ride and the course are held by reference and must outlive this object; the model is taken
// over.
WorkoutChooserDialogBackend::WorkoutChooserDialogBackend(const model::RealLifeVideo& ride,
                                                         const model::Course& course, const std::set<QString>& tags,
                                                         std::unique_ptr<util::WorkoutItemModel>&& model,
                                                         const QString& workoutsFolder, int ftp,
                                                         const util::WorkoutManager* manager, QObject* parent)
    : QObject(parent)
    , m_ride(ride)
    , m_course(course)
    , m_model(std::move(model))
    , m_proxy(new QSortFilterProxyModel(this))
    , m_ftp(ftp)
    , m_manager(manager)
    , m_workoutsFolder(workoutsFolder)
{
    m_proxy->setSourceModel(m_model.get());
    m_proxy->setSortRole(util::WorkoutItemModel::sortRole);
    m_proxy->sort(0, Qt::AscendingOrder);

    for (const QString& tag : tags)
        m_availableTags << tag;

    const QString site = workoutSiteUrl();
    // All four arguments are filled in one call, so a percent sign and digit in the folder name
    // are not taken for a further placeholder. They are escaped because the text is HTML.
    m_explanation = QStringLiteral("\n        Add workouts to Velomira by adding .zwo, .erg or .mrc files in the folder "
                                   "<a href=\"%1\">%2</a>.<br>\n        Create or download your own workouts on "
                                   "websites like <a href=\"%3\">%4</a>.\n        ")
                        .arg(QUrl::fromLocalFile(workoutsFolder).toString().toHtmlEscaped(),
                             workoutsFolder.toHtmlEscaped(), site.toHtmlEscaped(),
                             QUrl(site).host().toHtmlEscaped());

    if (m_proxy->rowCount() > 0)
        setSelectedProxyRow(0);
    connect(m_model.get(), &QAbstractItemModel::dataChanged, this,
            &WorkoutChooserDialogBackend::updateSelectionFromCurrentWorkout);
    rebuildRows();
    connect(m_model.get(), &QAbstractItemModel::rowsInserted, this, &WorkoutChooserDialogBackend::rebuildRows);
    connect(m_model.get(), &QAbstractItemModel::rowsRemoved, this, &WorkoutChooserDialogBackend::rebuildRows);
    connect(m_model.get(), &QAbstractItemModel::dataChanged, this, &WorkoutChooserDialogBackend::rebuildRows);
    connect(m_model.get(), &QAbstractItemModel::modelReset, this, &WorkoutChooserDialogBackend::rebuildRows);
    if (m_manager) {
        connect(m_manager, &util::WorkoutManager::trainingLibraryFinished, this, [this](bool stored) {
            if (stored)
                rebuildRows();
        });
        connect(m_manager, &util::WorkoutManager::refusedFilesChanged, this,
                &WorkoutChooserDialogBackend::refusedFilesMessageChanged);
    }
}

QString WorkoutChooserDialogBackend::refusedFilesMessage() const
{
    if (!m_manager || m_manager->refusedFiles().isEmpty())
        return QString();
    return chooserTr("Could not import:") + QLatin1Char('\n') + m_manager->refusedFiles().join(QLatin1Char('\n'));
}

WorkoutChooserDialogBackend::~WorkoutChooserDialogBackend()
{
    // The proxy must let go of the model before the model goes.
    delete m_proxy;
}

QString WorkoutChooserDialogBackend::workoutSiteUrl()
{
    return config::VelomiraSettings().value(kWorkoutSiteKey, QStringLiteral("https://intervals.icu")).toString();
}

QAbstractItemModel* WorkoutChooserDialogBackend::workoutsModel() const
{
    return m_proxy;
}

QString WorkoutChooserDialogBackend::selectedAuthorLine() const
{
    return m_selected.author().isEmpty() ? QString() : chooserTr("Created by %1").arg(m_selected.author());
}

// Walks the source model, not the proxy, so the filter and the sort order leave this list alone.
// Each key holds the source row: if row 1 of three is empty, the keys are "c:0" and "c:2".
// Inserting or removing a workout shifts these numbers, so the list must then be rebuilt.
void WorkoutChooserDialogBackend::rebuildRows()
{
    QVariantList rows;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const model::Workout workout = m_model->workout(m_model->index(r, 0));
        if (workout.isEmpty())
            continue;
        QVariantMap row = workoutRow(workout, kKeyPrefix + QString::number(r),
                                     workout.webWorkout() ? QStringLiteral("velomira") : QStringLiteral("mine"), m_ftp);
        if (m_manager) {
            const QJsonObject entry = m_manager->trainingLibraryEntryFor(workout);
            if (!entry.isEmpty())
                applyLibraryEntry(row, entry);
        }
        rows.append(row);
    }
    m_rows = rows;
    emit workoutsChanged();
}

// A row outside the proxy is ignored, so a filter that matches nothing leaves the last selection
// in place. The samples are computed before selectedChanged because the power properties announce
// their changes through that signal.
void WorkoutChooserDialogBackend::setSelectedProxyRow(int row)
{
    if (row < 0 || row >= m_proxy->rowCount())
        return;
    m_selectedRow = row;
    m_selected = m_model->workout(m_proxy->mapToSource(m_proxy->index(row, 0)));
    resamplePowerSeries();
    emit selectedChanged();
    recalculateRideTime();
}

void WorkoutChooserDialogBackend::updateSelectionFromCurrentWorkout()
{
    if (m_selectedRow >= 0)
        setSelectedProxyRow(m_selectedRow);
}

void WorkoutChooserDialogBackend::resamplePowerSeries()
{
    int highest = 0;
    m_powerSamples = workoutPowerSeries(m_selected, m_ftp, &highest);
    // An empty series gives 0, a series that peaks at 0 or 1 gives 1, and one that peaks at 250
    // gives 250.
    m_maxPowerWatts = m_powerSamples.isEmpty() ? 0 : highest < 2 ? 1 : highest;
}

void WorkoutChooserDialogBackend::recalculateRideTime()
{
    // A loop is settled at once without a watcher, which is why rideWorkout completes the choice
    // itself in that case.
    if (m_ride.isLoop()) {
        applyEstimate(kLoopRideSeconds);
        return;
    }
    // The task works on copies only: the back-end may be gone when it ends.
    const model::RealLifeVideo ride = m_ride;
    const model::Course course = m_course;
    const model::Workout workout = m_selected;
    const int ftp = m_ftp;
    auto* watcher = new QFutureWatcher<int>(this);
    connect(watcher, &QFutureWatcher<int>::finished, this, [this, watcher, workout] {
        watcher->deleteLater();
        // The selection may have moved on while the task ran. If one workout was selected and then
        // another, the result for the first is dropped here and the second one's own watcher
        // delivers the estimate that counts.
        if (!(m_selected == workout))
            return;
        applyEstimate(watcher->result());
        if (m_pendingAccept)
            completeChoice();
    });
    // The future is set after the connection is made, so that a task that ends at once is still
    // noticed.
    watcher->setFuture(QtConcurrent::run([ride, course, workout, ftp] {
        util::RideEtaEstimator::RideTimeCalculationParameters parameters;
        parameters.riderWeight = 72.0;
        parameters.bikeWeight = 8.0;
        parameters.maximumSpeed = ride.maximumSpeed();
        const auto seconds = util::RideEtaEstimator::calculateRideTimeInForCourseWithVariablePower(
            ride, course, parameters,
            [workout, ftp](std::chrono::milliseconds elapsed) { return workout.powerForTime(elapsed, ftp); });
        // The count is capped at the largest int, as a plain cast could turn a very long time into
        // a negative one.
        return int(std::min<qint64>(seconds.count(), std::numeric_limits<int>::max()));
    }));
}

// Warns when the workout takes more than nine tenths of the estimated ride. For an estimate of
// 3600 seconds, a workout of 3240 seconds passes and one of 3241 warns. The signal goes out only
// when the answer changes.
void WorkoutChooserDialogBackend::applyEstimate(int seconds)
{
    m_estimate = seconds;
    const bool warning = double(m_selected.duration().count()) > 0.9 * double(seconds);
    if (warning == m_durationWarning)
        return;
    m_durationWarning = warning;
    emit durationWarningChanged();
}

void WorkoutChooserDialogBackend::completeChoice()
{
    // Clearing the flag first keeps a later estimate for the same workout from completing the
    // choice a second time.
    m_pendingAccept = false;
    if (m_durationWarning) {
        emit confirmTooLongRequested();
        return;
    }
    m_accepted = true;
    emit shouldClose();
}

void WorkoutChooserDialogBackend::rideWorkout(const QString& key)
{
    const std::optional<int> row = rowOfKey(key);
    if (!row || *row < 0 || *row >= m_model->rowCount())
        return;
    // The key names a source row, but the selection works in proxy rows. A workout that the filter
    // hides has no proxy row and is not chosen.
    const QModelIndex proxyIndex = m_proxy->mapFromSource(m_model->index(*row, 0));
    if (!proxyIndex.isValid())
        return;
    m_pendingAccept = true;
    setSelectedProxyRow(proxyIndex.row());
    if (m_ride.isLoop())
        completeChoice();
}

void WorkoutChooserDialogBackend::requestAccept()
{
    if (m_durationWarning) {
        emit confirmTooLongRequested();
        return;
    }
    // The flag is set before the signal since the caller reads it once the dialog has ended.
    m_accepted = true;
    emit shouldClose();
}

void WorkoutChooserDialogBackend::requestReject()
{
    m_accepted = false;
    emit shouldClose();
}

void WorkoutChooserDialogBackend::confirmTooLong()
{
    m_accepted = true;
    emit shouldClose();
}

void WorkoutChooserDialogBackend::setFilterText(const QString& text)
{
    if (text == m_filterText)
        return;
    m_filterText = text;
    m_proxy->setFilterKeyColumn(0);
    // The text is escaped, so brackets and dots typed by the user match themselves, and an empty
    // text lets all rows through.
    m_proxy->setFilterRegularExpression(
        QRegularExpression(QRegularExpression::escape(text), QRegularExpression::CaseInsensitiveOption));
    emit filterTextChanged();
    if (m_proxy->rowCount() > 0)
        setSelectedProxyRow(0);
    emit filterApplied();
}

void WorkoutChooserDialogBackend::toggleTag(const QString& tag, bool checked)
{
    if (checked)
        m_checkedTags.insert(tag);
    else
        m_checkedTags.erase(tag);
    rebuildTagFilter();
}

void WorkoutChooserDialogBackend::rebuildTagFilter()
{
    // A tag is a literal text: "a+b" must not turn into a pattern.
    QStringList parts;
    for (const QString& tag : m_checkedTags)
        parts << QRegularExpression::escape(tag);
    m_proxy->setFilterKeyColumn(3);
    // The set is sorted, so checking "sprint" and then "climb" gives "climb.*sprint". That matches
    // only a cell that names climb before sprint, so column 3 has to list its tags in the same
    // order. With no tag checked the empty pattern matches every row.
    m_proxy->setFilterRegularExpression(
        QRegularExpression(parts.join(QStringLiteral(".*")), QRegularExpression::CaseInsensitiveOption));
    if (m_proxy->rowCount() > 0)
        setSelectedProxyRow(0);
    emit filterApplied();
}

void WorkoutChooserDialogBackend::sortByColumn(int column)
{
    if (column < 0 || column > 2)
        return;
    // The starting state is column 0 ascending, as sorted in the constructor, so a first call with
    // 0 turns the order to descending.
    if (column == m_sortColumn) {
        m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    } else {
        m_sortColumn = column;
        m_sortOrder = Qt::AscendingOrder;
    }
    // Sorting renumbers the proxy rows, so the selected workout is remembered by its source index
    // and looked up again afterwards. The workout itself has not changed, so no new estimate is
    // started.
    const QModelIndex selectedSource =
        m_selectedRow >= 0 ? m_proxy->mapToSource(m_proxy->index(m_selectedRow, 0)) : QModelIndex();
    m_proxy->sort(m_sortColumn, m_sortOrder);
    emit sortChanged();
    const QModelIndex moved = selectedSource.isValid() ? m_proxy->mapFromSource(selectedSource) : QModelIndex();
    m_selectedRow = moved.isValid() ? moved.row() : 0;
    emit sortApplied(m_selectedRow);
}

bool runWorkoutChooserDialogQml(const model::RealLifeVideo& ride, const model::Course& course,
                                const std::set<QString>& tags, std::unique_ptr<util::WorkoutItemModel>&& model,
                                const QString& workoutsFolder, int ftp, QWidget* parent, model::Workout* chosen,
                                const util::WorkoutManager* manager)
{
    auto backend = std::make_unique<WorkoutChooserDialogBackend>(ride, course, tags, std::move(model),
                                                                 workoutsFolder, ftp, manager);
    TopLevelDialog dialog;
    dialog.backend = backend.get();
    dialog.propertyName = QStringLiteral("wcd");
    dialog.source = QStringLiteral("qrc:/qt/qml/velomira/ridudegui/WorkoutChooserDialog.qml");
    dialog.title = chooserTr("Choose Workout");
    dialog.minimumSize = kMinimumSize;
    dialog.openingSize = kDefaultSize;
    dialog.geometryKey = kGeometryKey;
    WorkoutChooserDialogBackend* chooser = backend.get();
    runTopLevelDialog(dialog, parent, [chooser, parent](QQuickView* view) {
        // The view is the connection's context, so the question can no longer be asked once the
        // view is gone. Answering No leaves the dialog open with nothing accepted.
        QObject::connect(chooser, &WorkoutChooserDialogBackend::confirmTooLongRequested, view, [chooser, parent] {
            const int answer = velomira::ui::warning(
                parent, chooserTr("Workout too long"),
                chooserTr("This workout will take longer than it will take to finish the ride.<br> Are you sure you want "
                   "to continue?"),
                velomira::ui::Yes | velomira::ui::No, velomira::ui::No);
            if (answer == velomira::ui::Yes)
                chooser->confirmTooLong();
        });
    });
    const bool accepted = backend->accepted();
    if (accepted && chosen)
        *chosen = backend->selectedWorkout();
    return accepted;
}

} // namespace velomira::ridudegui
