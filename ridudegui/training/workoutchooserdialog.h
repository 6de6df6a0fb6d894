#pragma once

#include "model/course.h"
#include "model/reallifevideo.h"
#include "model/workout.h"

#include <QAbstractItemModel>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>
#include <optional>
#include <set>

class QSortFilterProxyModel;
class QWidget;

namespace velomira::util {
class WorkoutItemModel;
class WorkoutManager;
}

namespace velomira::ridudegui {

// The Choose Workout dialog's back-end: the library's workouts as rows for the
// shared workouts pane, the selected one with its power series, and the choice,
// which waits for the ride-time estimate so that a workout longer than the
// ride can be questioned first. Lives for one run of the dialog.
class WorkoutChooserDialogBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The dialog's host makes its back-end")
    Q_PROPERTY(QAbstractItemModel* workoutsModel READ workoutsModel CONSTANT)
    Q_PROPERTY(QStringList availableTags READ availableTags CONSTANT)
    Q_PROPERTY(QString explanationHtml READ explanationHtml CONSTANT)
    Q_PROPERTY(int ftp READ ftp CONSTANT)
    Q_PROPERTY(QString filterText READ filterText WRITE setFilterText NOTIFY filterTextChanged)
    Q_PROPERTY(int sortColumn READ sortColumn NOTIFY sortChanged)
    Q_PROPERTY(bool sortAscending READ sortAscending NOTIFY sortChanged)
    Q_PROPERTY(QString selectedName READ selectedName NOTIFY selectedChanged)
    Q_PROPERTY(QString selectedAuthorLine READ selectedAuthorLine NOTIFY selectedChanged)
    Q_PROPERTY(QString selectedDescription READ selectedDescription NOTIFY selectedChanged)
    Q_PROPERTY(QVariantList powerSamples READ powerSamples NOTIFY selectedChanged)
    Q_PROPERTY(int maxPowerWatts READ maxPowerWatts NOTIFY selectedChanged)
    Q_PROPERTY(int workoutDurationSeconds READ workoutDurationSeconds NOTIFY selectedChanged)
    Q_PROPERTY(bool durationWarning READ durationWarning NOTIFY durationWarningChanged)
    Q_PROPERTY(QVariantList workouts READ workouts NOTIFY workoutsChanged)
    Q_PROPERTY(QString myWorkoutsFolder READ myWorkoutsFolder CONSTANT)
    Q_PROPERTY(QString refusedFilesMessage READ refusedFilesMessage NOTIFY refusedFilesMessageChanged)

public:
    WorkoutChooserDialogBackend(const model::RealLifeVideo& ride, const model::Course& course,
                                const std::set<QString>& tags, std::unique_ptr<util::WorkoutItemModel>&& model,
                                const QString& workoutsFolder, int ftp, const util::WorkoutManager* manager,
                                QObject* parent = nullptr);
    ~WorkoutChooserDialogBackend() override;

    QAbstractItemModel* workoutsModel() const;
    QStringList availableTags() const { return m_availableTags; }
    QString explanationHtml() const { return m_explanation; }
    int ftp() const { return m_ftp; }
    QString filterText() const { return m_filterText; }
    int sortColumn() const { return m_sortColumn; }
    bool sortAscending() const { return m_sortOrder == Qt::AscendingOrder; }
    QString selectedName() const { return m_selected.name(); }
    QString selectedAuthorLine() const;
    QString selectedDescription() const { return m_selected.description(); }
    QVariantList powerSamples() const { return m_powerSamples; }
    int maxPowerWatts() const { return m_maxPowerWatts; }
    int workoutDurationSeconds() const { return int(m_selected.duration().count()); }
    bool durationWarning() const { return m_durationWarning; }
    QVariantList workouts() const { return m_rows; }
    QString myWorkoutsFolder() const { return m_workoutsFolder; }
    // The files of the workouts folder that could not be read, each with its reason; empty when
    // none was refused.
    QString refusedFilesMessage() const;

    bool accepted() const { return m_accepted; }
    // The runner's answer to the question about a long workout.
    void confirmTooLong();
    const model::Workout& selectedWorkout() const { return m_selected; }
    int selectedProxyRow() const { return m_selectedRow; }
    bool choicePending() const { return m_pendingAccept; }
    std::optional<int> rideTimeEstimate() const { return m_estimate; }

    // The address of the site linked in the explanation for making workouts.
    static QString workoutSiteUrl();

public slots:
    void setFilterText(const QString& text);

public:
    Q_INVOKABLE void setSelectedProxyRow(int row);
    Q_INVOKABLE void sortByColumn(int column);
    Q_INVOKABLE void toggleTag(const QString& tag, bool checked);
    Q_INVOKABLE void requestAccept();
    Q_INVOKABLE void requestReject();
    Q_INVOKABLE void rideWorkout(const QString& key);

signals:
    void filterTextChanged();
    void selectedChanged();
    void durationWarningChanged();
    void filterApplied();
    void sortChanged();
    void sortApplied(int row);
    void confirmTooLongRequested();
    void shouldClose();
    void workoutsChanged();
    void refusedFilesMessageChanged();

private:
    void rebuildRows();
    void updateSelectionFromCurrentWorkout();
    void resamplePowerSeries();
    void recalculateRideTime();
    void rebuildTagFilter();
    void applyEstimate(int seconds);
    void completeChoice();

    const model::RealLifeVideo& m_ride;
    const model::Course& m_course;
    std::unique_ptr<util::WorkoutItemModel> m_model;
    QSortFilterProxyModel* m_proxy = nullptr;
    int m_ftp = 0;
    QStringList m_availableTags;
    std::set<QString> m_checkedTags;
    QString m_filterText;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QString m_explanation;
    int m_selectedRow = -1;
    model::Workout m_selected = model::Workout::createEmptyWorkout();
    QVariantList m_powerSamples;
    int m_maxPowerWatts = 0;
    std::optional<int> m_estimate;
    bool m_durationWarning = false;
    bool m_accepted = false;
    bool m_pendingAccept = false;
    const util::WorkoutManager* m_manager = nullptr;
    QString m_workoutsFolder;
    QVariantList m_rows;
};

// Runs the Choose Workout dialog in a modal window of its own until it closes;
// true when a workout was chosen, which is then copied into chosen (when given).
bool runWorkoutChooserDialogQml(const model::RealLifeVideo& ride, const model::Course& course,
                                const std::set<QString>& tags, std::unique_ptr<util::WorkoutItemModel>&& model,
                                const QString& workoutsFolder, int ftp, QWidget* parent, model::Workout* chosen,
                                const util::WorkoutManager* manager);

} // namespace velomira::ridudegui
